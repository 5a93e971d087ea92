// CVirtualFile: a file stream opened by a virtual name. Reading goes to the loose file or
// into the archive at the entry's data; writing creates a loose file under the output
// folder, which registers itself when it is closed.
#pragma once

#include "core/file_stream.h"
#include "core/strings.h"
#include "platform/types.h"

class CVirtualFile : public CFileStream {
 public:
  CVirtualFile() = default;
  CVirtualFile(const char* name, u32 mode);
  // Opens the name registered for the GUID (an unknown GUID fails as the empty name does).
  CVirtualFile(const u8 guid[16], u32 mode);
  ~CVirtualFile() override;

  // Fails with state 4 for a name that is not registered (reading) or that would leave the
  // output folder (writing).
  bool Open(const char* name, u32 mode);
  // After a good write the file is registered; after a failed one it is deleted.
  bool Close() override;

  const CNarrowString& GetName() const { return name; }
  // Bytes of the opened data: the whole file's, or the entry's stored size (less a
  // byte-order mark that was skipped).
  u32 GetDataSize() const { return dataSize; }

 private:
  bool OpenForReading(const char* virtualName, u32 mode);

  CNarrowString name;
  CNarrowString writtenPath;  // disk path of a file being written
  CNarrowString writtenFolder;
  u32 dataSize = 0;
};

// Opens for reading the name that FormatFilePath builds from folder, format and arguments.
bool OpenVirtualFileFormatted(CVirtualFile& stream, const char* folder, const char* format, ...);
