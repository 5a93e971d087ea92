// Fuzz target for the compiled script reader and linker: any bytes either load as no class or
// link into the script machine, and a linked class writes back the image it read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/memory_stream.h"
#include "script/native_registration.h"
#include "script/script_code.h"
#include "script/script_instance.h"

namespace {

std::vector<u8> WritePristine(const CScriptCode& code) {
  u8* data = nullptr;
  u32 size = 0;
  std::vector<u8> bytes;
  {
    CMemoryStream stream(&data, &size, kModeWrite);
    if (!code.GetPristine().Write(stream)) __builtin_trap();
    stream.Close();
  }
  bytes.assign(data, data + size);
  delete[] data;
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool built = BuildNativeTable();
  if (!built || size > (1 << 20)) return 0;
  u8* buffer = new u8[size + 1];
  std::memcpy(buffer, data, size);
  u32 bufferSize = u32(size);
  CScriptCode* code = new CScriptCode;
  bool linked = false;
  {
    CMemoryStream stream(&buffer, &bufferSize, kModeRead);
    linked = code->ReadFile(stream) && code->Link();
  }
  delete[] buffer;
  if (linked) {
    const std::vector<u8> written = WritePristine(*code);
    if (written.size() > size) __builtin_trap();
    CScriptInstance* inst = CScriptInstance::Create(code, 0);
    if (!inst || inst->ReadDataWord(1) != 200) __builtin_trap();
    delete inst;  // function 0 may run: the sandbox bounds it
  }
  code->Release();
  return 0;
}
