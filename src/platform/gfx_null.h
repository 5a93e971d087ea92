// The null graphics back end: every call is recorded as made, without shadow state; lockable
// resources have real storage for byte-exact checks. A fixture gives the adapters, format
// answers and capabilities, and scripts the faults a test wants to see.
#pragma once

#include <limits>
#include <map>
#include <vector>

#include "platform/gfx_device.h"
#include "platform/gfx_standard.h"

namespace platform::gfx {

struct GfxCall {
  const char* name = "";  // the interface's function name
  u32 args[4] = {};
  GfxResult result = kGfxOk;
};
using GfxCallLog = std::vector<GfxCall>;

// A combination that CheckDeviceFormat accepts; usage and resource type must match exactly.
struct NullFormatRule {
  u32 usage = 0;
  u32 resourceType = kResourceTexture;
  u32 format = kFormatUnknown;
};

struct NullGfxFixture {
  std::vector<GfxAdapter> adapters;
  std::vector<u32> backBufferFormats;  // what CheckDeviceType accepts on the hardware type
  std::vector<NullFormatRule> formats;
  GfxCaps caps;
  bool referenceDevice = false;  // GetDeviceCaps also answers the reference type
  // Each TestCooperativeLevel answers the next entry; kGfxOk once the script ran out.
  std::vector<GfxResult> cooperativeScript;
  bool failCreateDevice = false;
  bool failReset = false;
  bool failPresent = false;
  // A test of what waits on a shown picture makes the null system stand for a visible one.
  bool showsBackBuffer = false;
  // GetDeviceCaps answers this many times, then fails.
  u32 deviceCapsAnswers = std::numeric_limits<u32>::max();
  // Texture and buffer bytes that may be alive at once; past it creation answers out of memory.
  u64 memoryBudget = std::numeric_limits<u64>::max();
  // The back buffer's bytes after creation and each reset (zero when shorter).
  std::vector<u8> backBufferBytes;
  GfxCallLog* log = nullptr;  // not owned; null records nothing
  // Not owned; when set, each user-pointer draw leaves its vertex bytes and 16-bit indices here.
  std::vector<u8>* drawnVertices = nullptr;
  std::vector<u16>* drawnIndices = nullptr;
  // Not owned; when set, they hold c0-c95 of vertex shaders and c0-c7 of pixel shaders as written.
  std::vector<float>* vertexConstants = nullptr;
  std::vector<float>* pixelConstants = nullptr;
  // Not owned; when set, each accepted SetTransform, SetLight and SetMaterial leaves its value.
  std::map<u32, GfxMatrix>* transforms = nullptr;
  std::map<u32, GfxLight>* lights = nullptr;
  GfxMaterial* material = nullptr;
};

// The displays' adapters with the GL back end's answers and capabilities.
NullGfxFixture DefaultNullFixture();
IGfxSystem* CreateNullGfxSystem(const NullGfxFixture& fixture);

}  // namespace platform::gfx
