// Checks and link patches over a script image, done on the host copy before it is mapped.
#include "script/script_linker.h"

#include "sandbox/machine.h"
#include "script/script_code.h"
#include "script/ubx_image.h"

namespace {

// Validates a script image against its own sizes, then patches it in place for the addresses it
// will run at. CheckScriptImage only reads; LinkScriptImage writes without testing offsets again,
// so it needs that verdict first and must run once per image, since a second pass would add the
// bases twice. The offset is widened to 64 bits here because 0xFFFFFFFE + 4 would wrap to 2 and
// pass as inside.
bool WordInside(u32 offset, u32 size) { return u64(offset) + 4 <= size; }

u32 ReadWord(const CByteArray& code, u32 offset) {
  return u32(code[i32(offset)]) | u32(code[i32(offset + 1)]) << 8 |
         u32(code[i32(offset + 2)]) << 16 | u32(code[i32(offset + 3)]) << 24;
}

void WriteWord(CByteArray& code, u32 offset, u32 value) {
  for (u32 i = 0; i < 4; ++i) code[i32(offset + i)] = u8(value >> (8 * i));
}

}  // namespace

bool CheckScriptImage(const CScriptImage& image, u32 nativeCount) {
  const u32 codeSize = u32(image.codeImage.GetSize());
  const u32 dataSize = u32(image.dataImage.GetSize());
  if (image.instanceDataSize < kMinInstanceDataSize ||
      image.instanceDataSize > kMaxInstanceDataSize) {
    return false;
  }
  // A larger count from the caller must not admit an index at or past kMaxNatives.
  if (nativeCount > sandbox::kMaxNatives) nativeCount = sandbox::kMaxNatives;
  for (const CNativeCallSite& site : image.nativeCallSites) {
    if (!WordInside(site.codeOffset, codeSize) || site.nativeIndex >= nativeCount) return false;
  }
  for (u32 offset : image.relocations) {
    if (!WordInside(offset, codeSize)) return false;
  }
  for (u32 offset : image.states) {
    if (offset >= codeSize) return false;
  }
  for (u32 offset : image.events) {
    // Event 0 means no handler and passes even with empty code, whereas a state of 0 is a real
    // offset.
    if (offset != 0 && offset >= codeSize) return false;
  }
  for (const CScriptFunctionRecord& record : image.functions) {
    if (record.code == 0) continue;
    if (record.code >= codeSize) return false;
    // A class without data can only point at offset 0, which its option readers never reach.
    if (record.descriptor >= dataSize && !(dataSize == 0 && record.descriptor == 0)) return false;
  }
  return true;
}

void LinkScriptImage(CScriptImage& image, u32 codeBase, u32 dataBase) {
  for (const CNativeCallSite& site : image.nativeCallSites) {
    const u32 operand = codeBase + site.codeOffset;
    // The displacement counts from the end of the operand: with the operand at 0x1010 and the
    // entry at 0x5000 it is 0x5000 - 0x1014 = 0x3FEC.
    WriteWord(image.codeImage, site.codeOffset,
              sandbox::Machine::NativeEntry(site.nativeIndex) - (operand + 4));
  }
  for (u32 offset : image.relocations) {
    WriteWord(image.codeImage, offset, ReadWord(image.codeImage, offset) + dataBase);
  }
  for (CScriptFunctionRecord& record : image.functions) {
    if (record.code != 0) record.code += codeBase;
  }
  for (u32& entry : image.events) {
    if (entry != 0) entry += codeBase;
  }
  for (u32& entry : image.states) entry += codeBase;
}
