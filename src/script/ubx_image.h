// CScriptImage: the content of one compiled script file (.ubx) in memory, with the file's
// reader and writer.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "platform/types.h"

class CStream;

inline constexpr u32 kScriptFileMagic = 0x00584255;  // "UBX\0"
inline constexpr u32 kScriptFileVersion = 0x00030000;
// Reading refuses any block larger than this, whatever the stream still holds.
inline constexpr u32 kMaxScriptBlockBytes = 1u << 24;

// The 32-bit operand of a relative call at codeOffset is bound to native nativeIndex.
struct CNativeCallSite {
  u32 codeOffset = 0;
  u32 nativeIndex = 0;

  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
  bool operator==(const CNativeCallSite&) const = default;
};

struct CScriptFunctionRecord {
  u32 code = 0;        // code offset of the body; 0 = no body
  u32 descriptor = 0;  // data offset of the option-list descriptor
  u32 values[3] = {};  // kept, copied and saved, never interpreted

  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
  bool operator==(const CScriptFunctionRecord&) const = default;
};

using CNativeCallSiteArray = CGrowArray<CNativeCallSite, CPlainTraits<CNativeCallSite, 8>>;
using CScriptFunctionArray =
    CGrowArray<CScriptFunctionRecord, CPlainTraits<CScriptFunctionRecord, 20>>;

class CScriptImage : public CFlagObject {
 public:
  // Reads the file layout, replacing the whole content. False on a wrong magic or version, a
  // block that the stream cannot hold or larger than kMaxScriptBlockBytes, or a short stream.
  bool ReadFile(CStream& stream);
  // Writes the file layout; true when the stream is still good.
  bool Write(CStream& stream) const;
  // Copies everything but the flags.
  void CopyFrom(const CScriptImage& other);

  CByteArray codeImage;
  CByteArray dataImage;
  CNativeCallSiteArray nativeCallSites;
  CIntArray relocations;  // code offsets of words that hold data offsets
  CScriptFunctionArray functions;
  CIntArray events;  // code offsets; 0 = no handler
  CIntArray states;  // code offsets; 0 is code offset 0
  u32 instanceDataSize = 0;
};
