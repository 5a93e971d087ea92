// Builds data files in code for the file-system tests: stream headers, loose files with a
// chosen last-write time, .wd archives, and settings files in a temporary config folder.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace fixture {

using Bytes = std::vector<u8>;
using Guid = std::array<u8, 16>;

inline constexpr u32 kArchiveTag = 0x02004457;

// A GUID whose bytes are all different from those of other seeds.
Guid MakeGuid(u8 seed);
// "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x" over the Windows layout.
std::string GuidText(const Guid& guid);

Bytes ToBytes(const std::string& text);
Bytes Deflate(const Bytes& data, int level = 6);

struct HeaderParts {
  std::string name;
  u32 tag = 0;
  std::optional<Guid> guid;
  bool compressed = false;  // flag 0x01: the header is its own zlib stream
  bool text = false;        // flag 0x04
  std::optional<std::string> link;  // flag 0x40, then a u8 length and the text
};

// The header alone (a zlib stream when compressed); empty when nothing is announced.
Bytes StreamHeader(const HeaderParts& header);
// Header followed by the body, the body deflated when the header says compressed.
Bytes LooseFile(const HeaderParts& header, const Bytes& body);

struct WdEntry {
  std::string name;
  Bytes data;
  bool deflated = false;            // flag 0x01
  u8 extraFlags = 0;                // 0x02, 0x04 as the entry should carry them
  std::optional<std::string> link;  // flag 0x40
  std::string headerName;           // flag 0x08 when not empty
  u32 tag = 0;                      // flag 0x10 when not zero
  std::optional<Guid> guid;         // flag 0x20
};

// Directory bytes without the trailing length word (stamp, count, entries), with the given
// data offsets.
Bytes DirectoryBody(u64 stamp, const std::vector<WdEntry>& entries,
                    const std::vector<u32>& offsets);

class WdArchiveWriter {
 public:
  WdArchiveWriter& Stamp(u64 stamp);
  // Archive header flag 0x01: header and directory are zlib streams.
  WdArchiveWriter& CompressDirectory(bool on = true);
  WdArchiveWriter& HeaderGuid(const Guid& guid);
  WdArchiveWriter& Raw(const std::string& name, const std::string& data);
  WdArchiveWriter& Deflated(const std::string& name, const std::string& data);
  WdArchiveWriter& Link(const std::string& name, const std::string& target);
  WdArchiveWriter& GuidLink(const std::string& name, const Guid& target);
  WdArchiveWriter& Add(const WdEntry& entry);
  // The entry added last, to give it its own header name, tag or GUID.
  WdEntry& Last() { return entries_.back(); }

  Bytes Build() const;

 private:
  u64 stamp_ = 0;
  bool compressDirectory_ = false;
  std::optional<Guid> headerGuid_;
  std::vector<WdEntry> entries_;
};

// Win32 file time of a Unix time in seconds.
u64 FileTimeFromUnix(i64 seconds);

// Writes bytes to a host path (folders created) and sets its last-write time (a Win32 file
// time, whole seconds are enough).
void WriteHostFile(const std::string& hostPath, const Bytes& bytes, u64 lastWrite);
Bytes ReadHostFile(const std::string& hostPath);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Host() const { return host_; }
  // The game path ("Z:\...") of the folder, or of a relative name under it.
  std::string Game(const std::string& relative = std::string()) const;
  std::string HostOf(const std::string& relative) const;

 private:
  std::string host_;
};

struct RegValue {
  std::string key;  // under the root, e.g. "Software\\...\\FileSystem"
  std::string name;
  std::string value;
};

// Points ORVANTA_CONFIG_DIR at a temporary folder holding the given machine.reg and user.reg
// and reloads the settings; the destructor restores the previous folder.
class TempConfig {
 public:
  TempConfig(const std::vector<RegValue>& machine, const std::vector<RegValue>& user);
  ~TempConfig();
  TempConfig(const TempConfig&) = delete;
  TempConfig& operator=(const TempConfig&) = delete;

 private:
  TempFolder folder_;
  std::optional<std::string> previous_;
};

}  // namespace fixture
