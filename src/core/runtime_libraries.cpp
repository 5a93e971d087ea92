// Binding of the JPEG and socket libraries through their tables of function names.
#include "core/runtime_libraries.h"

#include <cstddef>

// Binds two optional libraries at run time, each through a table that pairs a function's name with
// the address of its pointer in a global struct. Loading first releases what an earlier load left,
// then opens the module and walks the table to fill the struct. Releasing walks the same table to
// clear it. The module handle alone records whether a library counts as loaded.
JpegLibraryFunctions jpegLibrary;
SocketLibraryFunctions socketLibrary;

namespace {

struct FunctionSlot {
  const char* name = nullptr;
  platform::ModuleFunction* pointer = nullptr;
};

// One macro argument gives both the name looked up and the member filled, so the two cannot drift
// apart.
#define ORVANTA_JPEG_SLOT(name) {#name, &jpegLibrary.name},
#define ORVANTA_SOCKET_SLOT(name) {#name, &socketLibrary.name},

const FunctionSlot kJpegSlots[] = {ORVANTA_JPEG_FUNCTIONS(ORVANTA_JPEG_SLOT)};
const FunctionSlot kSocketSlots[] = {ORVANTA_SOCKET_FUNCTIONS(ORVANTA_SOCKET_SLOT)};

// Adding or removing a function in the header's lists stops the build here until the count is
// changed too.
static_assert(sizeof(kJpegSlots) / sizeof(kJpegSlots[0]) == 6);
static_assert(sizeof(kSocketSlots) / sizeof(kSocketSlots[0]) == 48);

#undef ORVANTA_JPEG_SLOT
#undef ORVANTA_SOCKET_SLOT

platform::ModuleHandle jpegHandle = nullptr;
platform::ModuleHandle socketHandle = nullptr;

// Pointers into a released library would dangle, so they are cleared with it.
template <std::size_t N>
void Release(platform::ModuleHandle& handle, const FunctionSlot (&slots)[N]) {
  // A null handle makes unloading twice, or before any load, do nothing.
  if (handle == nullptr) return;
  platform::FreeModule(handle);
  handle = nullptr;
  for (const FunctionSlot& slot : slots) *slot.pointer = nullptr;
}

}  // namespace

bool LoadJpegLibrary(const char* name) {
  Release(jpegHandle, kJpegSlots);
  jpegHandle = platform::LoadModule(name);
  if (jpegHandle == nullptr) return false;
  for (const FunctionSlot& slot : kJpegSlots) {
    *slot.pointer = platform::GetModuleFunction(jpegHandle, slot.name);
  }
  return true;
}

void UnloadJpegLibrary() { Release(jpegHandle, kJpegSlots); }

bool IsJpegLibraryLoaded() { return jpegHandle != nullptr; }

bool LoadSocketLibrary(const char* name) {
  Release(socketHandle, kSocketSlots);
  socketHandle = platform::LoadModule(name);
  if (socketHandle == nullptr) return false;
  for (const FunctionSlot& slot : kSocketSlots) {
    *slot.pointer = platform::GetModuleFunction(socketHandle, slot.name);
    // The handle is kept, so IsSocketLibraryLoaded answers true even after this false; the next
    // load or unload releases the module.
    if (*slot.pointer == nullptr) return false;
  }
  return true;
}

void UnloadSocketLibrary() { Release(socketHandle, kSocketSlots); }

bool IsSocketLibraryLoaded() { return socketHandle != nullptr; }
