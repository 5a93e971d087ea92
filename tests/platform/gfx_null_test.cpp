// The null graphics back end: fixture queries, format answers, loss and reset, the memory
// budget, locks with real bytes, the refusals it records, and the count of live objects.
#include "platform/gfx_null.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

using namespace platform;
using namespace platform::gfx;

// Owns a null system, an 8 x 4 device and the log they record into. The system keeps the address
// of the log member, so a copy of this object would go on recording into the original's log. Tests
// release the resources they create before it goes out of scope.
struct NullDeviceFixture {
  explicit NullDeviceFixture(NullGfxFixture fixture = DefaultNullFixture()) {
    // The log is set on the by-value parameter, replacing any log the caller chose and leaving the
    // caller's fixture untouched.
    fixture.log = &log;
    system = CreateNullGfxSystem(fixture);
    GfxPresentParameters parameters;
    parameters.backBufferWidth = 8;
    parameters.backBufferHeight = 4;
    parameters.backBufferFormat = kFormatX8R8G8B8;
    // Without this flag the back buffer could not be locked, which the lock test does to read its
    // bytes.
    parameters.flags = kPresentFlagLockableBackBuffer;
    // The result is kept instead of asserted, because one test expects creation to fail.
    created = system->CreateDevice(0, kDeviceHal, 0, kCreateHardwareVertexProcessing, &parameters, &device);
    // Drops what creation recorded, so log[0] is the first call the test itself makes.
    log.clear();
  }
  ~NullDeviceFixture() {
    // The device is null when creation was scripted to fail. It goes before the system that made
    // it.
    if (device != nullptr) device->Release();
    system->Release();
  }
  // Joins the recorded names with single spaces, in call order, so a whole sequence can be
  // compared as one string. Refused calls are included.
  std::string Names() const {
    std::string names;
    for (const GfxCall& call : log) names += std::string(names.empty() ? "" : " ") + call.name;
    return names;
  }
  GfxCallLog log;
  IGfxSystem* system = nullptr;
  IGfxDevice* device = nullptr;
  GfxResult created = kGfxInvalidCall;
};

TEST(GfxFormats, BitsPerPixelAndVertexSizesKeepTheirCodes) {
  struct Case {
    u32 format, bits;
  };
  // Formats are plain numbers here, so the table pins the codes themselves and not just the
  // constants that name them. Codes without a per-pixel size answer 0.
  const Case cases[] = {{20, 24}, {21, 32}, {22, 32}, {23, 16}, {24, 16}, {25, 16}, {26, 16}, {27, 8},
                        {28, 8},  {29, 16}, {30, 16}, {40, 16}, {41, 8},  {50, 8},  {51, 16}, {52, 8},
                        {60, 16}, {61, 16}, {62, 32}, {63, 32}, {64, 32}, {65, 32}, {70, 16}, {71, 32},
                        {73, 16}, {75, 32}, {77, 32}, {79, 32}, {80, 16}, {0, 0},   {101, 0}, {0x31545844, 0}};
  for (const Case& c : cases) EXPECT_EQ(GetFormatBitsPerPixel(c.format), c.bits) << c.format;
  EXPECT_EQ(kFvfScreenVertex, 0x1C4u);
  EXPECT_EQ(FvfStride(0x1C4), 32u);
  // Position and normal take 12 bytes each and the diffuse colour 4, which leaves 16 of the 44 for
  // the 0x200 part.
  EXPECT_EQ(FvfStride(kFvfXyz | kFvfNormal | kFvfDiffuse | 0x200), 44u);
  // A list needs 2 * 3 = 6 vertices for two triangles; a strip needs 2 + 2 = 4, as each triangle
  // after the first adds one.
  EXPECT_EQ(PrimitiveVertexCount(kPrimitiveTriangleList, 2), 6u);
  EXPECT_EQ(PrimitiveVertexCount(kPrimitiveTriangleStrip, 2), 4u);
  // World matrices are numbered from 256, so index 3 is transform 259.
  EXPECT_EQ(WorldMatrix(3), 259u);
}

TEST(GfxNull, HeadlessAdapterListsModesFrom640UpToTheDesktopAtBothDepths) {
  setenv("ORVANTA_HEADLESS_DISPLAY", "1024x768", 1);
  const auto adapters = AdaptersFromDisplays(EnumerateDisplayDevices());
  // The variable is removed before the first assertion, so a failure that leaves the test early
  // cannot change the display seen by later tests.
  unsetenv("ORVANTA_HEADLESS_DISPLAY");
  ASSERT_EQ(adapters.size(), 1u);
  EXPECT_EQ(adapters[0].identifier.description, "Headless display");
  EXPECT_EQ(adapters[0].desktop, (GfxDisplayMode{1024, 768, 0, kFormatX8R8G8B8}));
  const auto& modes = adapters[0].modes;
  ASSERT_FALSE(modes.empty());
  // The list starts with the smallest size in the 16-bit format.
  EXPECT_EQ(modes.front(), (GfxDisplayMode{640, 480, 0, kFormatR5G6B5}));
  for (u32 format : {kFormatR5G6B5, kFormatX8R8G8B8}) {
    for (GfxDisplayMode size : {GfxDisplayMode{800, 600}, GfxDisplayMode{1024, 768}}) {
      // size is a copy, so the format under test can be set on it before the whole mode is
      // compared.
      size.format = format;
      EXPECT_NE(std::find(modes.begin(), modes.end(), size), modes.end()) << size.width << " " << format;
    }
  }
  for (const GfxDisplayMode& mode : modes) {
    EXPECT_GE(mode.width, 640u);
    EXPECT_LE(mode.width, 1024u);
    EXPECT_LE(mode.height, 768u);
  }
}

TEST(GfxNull, FixtureAnswersAdapterQueriesAndCaps) {
  NullGfxFixture fixture;
  GfxAdapter adapter;
  adapter.identifier.description = "Test card";
  // The desktop is 16-bit while the 800 x 600 entry in the mode list is 32-bit, so an answer taken
  // from the wrong one would show.
  adapter.desktop = {800, 600, 60, kFormatR5G6B5};
  adapter.modes = {{640, 480, 0, kFormatR5G6B5}, {800, 600, 60, kFormatX8R8G8B8}};
  fixture.adapters = {adapter};
  fixture.caps.vertexShaderVersion = VertexShaderVersion(1, 0);
  fixture.caps.destBlendCaps = 0x1;
  GfxCallLog log;
  fixture.log = &log;
  IGfxSystem* system = CreateNullGfxSystem(fixture);
  EXPECT_EQ(system->GetAdapterCount(), 1u);
  GfxAdapterIdentifier identifier;
  EXPECT_EQ(system->GetAdapterIdentifier(0, 0, &identifier), kGfxOk);
  EXPECT_EQ(identifier.description, "Test card");
  // With one adapter, index 1 is the first one out of range.
  EXPECT_EQ(system->GetAdapterIdentifier(1, 0, &identifier), kGfxInvalidCall);
  ASSERT_EQ(system->GetAdapterModeCount(0), 2u);
  GfxDisplayMode mode;
  EXPECT_EQ(system->EnumAdapterModes(0, 1, &mode), kGfxOk);
  EXPECT_EQ(mode, (GfxDisplayMode{800, 600, 60, kFormatX8R8G8B8}));
  // Two modes exist, so index 2 is one past the end.
  EXPECT_EQ(system->EnumAdapterModes(0, 2, &mode), kGfxInvalidCall);
  EXPECT_EQ(system->GetAdapterDisplayMode(0, &mode), kGfxOk);
  EXPECT_EQ(mode.format, static_cast<u32>(kFormatR5G6B5));
  GfxCaps caps;
  EXPECT_EQ(system->GetDeviceCaps(0, kDeviceHal, &caps), kGfxOk);
  // Version 1.0 packs as major 1 in the second byte and minor 0 in the lowest, under the 0xFFFE
  // marker.
  EXPECT_EQ(caps.vertexShaderVersion, 0xFFFE0100u);
  // The fixture offers only bit 0x1, so a set 0x2 would mean the caps were not passed through as
  // given.
  EXPECT_EQ(caps.destBlendCaps & 0x2, 0u);
  EXPECT_EQ(system->GetDeviceCaps(0, kDeviceRef, &caps), kGfxNotAvailable);
  // Nine system calls were made above, refused ones included; creating the system adds no entry.
  // Index 4 is therefore the first EnumAdapterModes, whose second argument is mode 1, and index 5
  // is the refused one.
  ASSERT_EQ(log.size(), 9u);
  EXPECT_STREQ(log[4].name, "EnumAdapterModes");
  EXPECT_EQ(log[4].args[1], 1u);
  EXPECT_EQ(log[5].result, kGfxInvalidCall);
  system->Release();
}

TEST(GfxNull, CheckDeviceFormatAnswersPerFormatAndUsage) {
  NullDeviceFixture null;
  struct Case {
    u32 usage, type, format;
    GfxResult expected;
  };
  // The answer depends on usage and resource type as well as format: R5G6B5 is fine as a plain
  // texture but not as a render target, and A8R8G8B8 is a render target as a texture but not as a
  // bare surface.
  const Case cases[] = {
      {0, kResourceTexture, kFormatA8R8G8B8, kGfxOk},
      {0, kResourceTexture, kFormatX8R8G8B8, kGfxOk},
      {0, kResourceTexture, kFormatR5G6B5, kGfxOk},
      {0, kResourceTexture, kFormatX1R5G5B5, kGfxOk},
      {0, kResourceTexture, kFormatA1R5G5B5, kGfxOk},
      {0, kResourceTexture, kFormatA4R4G4B4, kGfxOk},
      {0, kResourceTexture, kFormatX4R4G4B4, kGfxOk},
      {0, kResourceTexture, kFormatR8G8B8, kGfxNotAvailable},
      {0, kResourceTexture, kFormatR3G3B2, kGfxNotAvailable},
      {0, kResourceTexture, kFormatA8R3G3B2, kGfxNotAvailable},
      {kUsageDepthStencil, kResourceSurface, kFormatD16, kGfxOk},
      {kUsageDepthStencil, kResourceSurface, kFormatD24X8, kGfxOk},
      {kUsageDepthStencil, kResourceSurface, kFormatD24S8, kGfxOk},
      {kUsageDepthStencil, kResourceSurface, kFormatD32, kGfxNotAvailable},
      {kUsageDepthStencil, kResourceSurface, kFormatD15S1, kGfxNotAvailable},
      {kUsageRenderTarget, kResourceTexture, kFormatA8R8G8B8, kGfxOk},
      {kUsageRenderTarget, kResourceTexture, kFormatX8R8G8B8, kGfxOk},
      {kUsageRenderTarget, kResourceTexture, kFormatR5G6B5, kGfxNotAvailable},
      {kUsageRenderTarget, kResourceSurface, kFormatA8R8G8B8, kGfxNotAvailable},
      {kUsageDepthStencil, kResourceSurface, kFormatA8R8G8B8, kGfxNotAvailable},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(null.system->CheckDeviceFormat(0, kDeviceHal, kFormatX8R8G8B8, c.usage, c.type, c.format), c.expected)
        << "usage " << c.usage << " format " << c.format;
    // The standard answers of the GL back end are the same table.
    EXPECT_EQ(StandardFormatAnswer(c.usage, c.type, c.format), c.expected) << c.format;
  }
  // The reference device refuses even a format that the hardware device accepts.
  EXPECT_EQ(null.system->CheckDeviceFormat(0, kDeviceRef, kFormatX8R8G8B8, 0, kResourceTexture, kFormatA8R8G8B8),
            kGfxNotAvailable);
  for (u32 format : {kFormatR5G6B5, kFormatX1R5G5B5, kFormatX4R4G4B4, kFormatX8R8G8B8, kFormatA8R8G8B8}) {
    EXPECT_EQ(null.system->CheckDeviceType(0, kDeviceHal, format, format, false), kGfxOk) << format;
  }
  for (u32 format : {kFormatR8G8B8, kFormatR3G3B2, kFormatA8R3G3B2}) {
    EXPECT_EQ(null.system->CheckDeviceType(0, kDeviceHal, format, format, false), kGfxNotAvailable) << format;
  }
  EXPECT_EQ(null.system->CheckDeviceType(0, kDeviceRef, kFormatR5G6B5, kFormatR5G6B5, false), kGfxNotAvailable);
}

TEST(GfxNull, LostDeviceResetsOnceDefaultPoolResourcesAreGone) {
  NullGfxFixture fixture = DefaultNullFixture();
  // Each TestCooperativeLevel call takes the next entry. The test uses three before the reset and
  // the fourth after it; a fifth call, past the end, still answers kGfxOk.
  fixture.cooperativeScript = {kGfxDeviceLost, kGfxDeviceLost, kGfxDeviceNotReset, kGfxOk};
  NullDeviceFixture null(fixture);
  ASSERT_EQ(null.created, kGfxOk);
  IGfxTexture* managed = nullptr;
  IGfxTexture* dynamic = nullptr;
  IGfxVertexBuffer* buffer = nullptr;
  ASSERT_EQ(null.device->CreateTexture(4, 4, 1, 0, kFormatA8R8G8B8, kPoolManaged, &managed), kGfxOk);
  // This is the one resource in the default pool, and so the one that blocks the reset further
  // down.
  ASSERT_EQ(null.device->CreateTexture(4, 4, 1, 0, kFormatA8R8G8B8, kPoolDefault, &dynamic), kGfxOk);
  ASSERT_EQ(null.device->CreateVertexBuffer(64, kUsageWriteOnly, 0, kPoolManaged, &buffer), kGfxOk);
  GfxLockedRect locked;
  ASSERT_EQ(managed->LockRect(0, &locked, nullptr, 0), kGfxOk);
  // This byte and the last byte of the vertex buffer are marks that must survive the loss and the
  // reset.
  static_cast<u8*>(locked.bits)[5] = 0xAB;
  managed->UnlockRect(0);
  u8* vertices = nullptr;
  // A size of 0 locks the whole buffer, so index 63 is in range.
  ASSERT_EQ(buffer->Lock(0, 0, &vertices, 0), kGfxOk);
  vertices[63] = 0xCD;
  buffer->Unlock();

  EXPECT_EQ(null.device->TestCooperativeLevel(), kGfxDeviceLost);
  EXPECT_EQ(null.device->TestCooperativeLevel(), kGfxDeviceLost);
  EXPECT_EQ(null.device->TestCooperativeLevel(), kGfxDeviceNotReset);
  GfxPresentParameters parameters;
  parameters.backBufferWidth = 8;
  parameters.backBufferHeight = 4;
  parameters.backBufferFormat = kFormatX8R8G8B8;
  // Refused while the default pool texture lives; the same call succeeds once it is released.
  EXPECT_EQ(null.device->Reset(&parameters), kGfxInvalidCall);
  // Release returns the references left, so 0 means the texture is really gone.
  EXPECT_EQ(dynamic->Release(), 0u);
  EXPECT_EQ(null.device->Reset(&parameters), kGfxOk);
  EXPECT_EQ(null.device->TestCooperativeLevel(), kGfxOk);
  EXPECT_EQ(null.device->TestCooperativeLevel(), kGfxOk);

  ASSERT_EQ(managed->LockRect(0, &locked, nullptr, kLockReadOnly), kGfxOk);
  EXPECT_EQ(static_cast<u8*>(locked.bits)[5], 0xAB);
  managed->UnlockRect(0);
  // The pointer starts at offset 60, so index 3 is byte 63, written before the loss.
  ASSERT_EQ(buffer->Lock(60, 4, &vertices, kLockReadOnly), kGfxOk);
  EXPECT_EQ(vertices[3], 0xCD);
  buffer->Unlock();
  managed->Release();
  buffer->Release();
  // The refused Reset is listed as well as the accepted one, while Release calls leave no entry.
  EXPECT_EQ(null.Names(),
            "CreateTexture CreateTexture CreateVertexBuffer LockRect UnlockRect Lock Unlock TestCooperativeLevel TestCooperativeLevel TestCooperativeLevel Reset "
            "Reset TestCooperativeLevel TestCooperativeLevel LockRect UnlockRect Lock Unlock");
}

TEST(GfxNull, ScriptedFailuresOfCreationAndReset) {
  NullGfxFixture fixture = DefaultNullFixture();
  fixture.failCreateDevice = true;
  NullDeviceFixture failing(fixture);
  EXPECT_EQ(failing.created, kGfxNotAvailable);
  // The out pointer stays null on failure, which the fixture's destructor relies on.
  EXPECT_EQ(failing.device, nullptr);

  // The same local fixture can be used again, as the first device took a copy of it.
  fixture.failCreateDevice = false;
  fixture.failReset = true;
  NullDeviceFixture resetting(fixture);
  ASSERT_EQ(resetting.created, kGfxOk);
  GfxPresentParameters parameters;
  parameters.backBufferFormat = kFormatX8R8G8B8;
  EXPECT_NE(resetting.device->Reset(&parameters), kGfxOk);
}

TEST(GfxNull, TexturesPastTheBudgetFailUntilOneIsReleased) {
  NullGfxFixture fixture = DefaultNullFixture();
  // Room for exactly two 64 x 64 textures at 4 bytes a pixel: 2 * 16384 = 32768 bytes.
  fixture.memoryBudget = 2 * 64 * 64 * 4;
  NullDeviceFixture null(fixture);
  IGfxTexture* first = nullptr;
  IGfxTexture* second = nullptr;
  IGfxTexture* third = nullptr;
  ASSERT_EQ(null.device->CreateTexture(64, 64, 1, 0, kFormatA8R8G8B8, kPoolManaged, &first), kGfxOk);
  ASSERT_EQ(null.device->CreateTexture(64, 64, 1, 0, kFormatX8R8G8B8, kPoolManaged, &second), kGfxOk);
  EXPECT_EQ(null.device->CreateTexture(64, 64, 1, 0, kFormatA8R8G8B8, kPoolManaged, &third), kGfxOutOfVideoMemory);
  EXPECT_EQ(third, nullptr);
  // Nothing is left of the budget, so even a single pixel of 2 bytes is refused.
  EXPECT_EQ(null.device->CreateTexture(1, 1, 1, 0, kFormatR5G6B5, kPoolManaged, &third), kGfxOutOfVideoMemory);
  first->Release();
  // Releasing the first texture gives back 16384 bytes, exactly what this one needs.
  EXPECT_EQ(null.device->CreateTexture(64, 64, 1, 0, kFormatA8R8G8B8, kPoolManaged, &third), kGfxOk);
  second->Release();
  third->Release();
  // Entries 0 and 1 are the two textures that fitted; the refusal is recorded with its own result.
  EXPECT_EQ(null.log[2].result, kGfxOutOfVideoMemory);
  EXPECT_STREQ(null.log[2].name, "CreateTexture");
}

TEST(GfxNull, LocksKeepBytesWithThePitchAndRefuseASecondLock) {
  NullGfxFixture fixture = DefaultNullFixture();
  // 8 * 4 pixels of 4 bytes are 128 bytes, each holding its own offset, to match the back buffer
  // that NullDeviceFixture asks for.
  for (u32 i = 0; i < 8 * 4 * 4; ++i) fixture.backBufferBytes.push_back(static_cast<u8>(i));
  // Counted before the inner scope and compared after it closes, so the device and system must be
  // gone too, along with the texture, buffer and surface.
  const u32 liveBefore = GfxLiveObjectCount();
  {
    NullDeviceFixture null(fixture);
    IGfxTexture* texture = nullptr;
    // A level count of 0 asks for the full chain, here 4 x 4, 2 x 2 and 1 x 1.
    ASSERT_EQ(null.device->CreateTexture(4, 4, 0, 0, kFormatR5G6B5, kPoolManaged, &texture), kGfxOk);
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    GfxSurfaceDesc desc;
    ASSERT_EQ(texture->GetLevelDesc(1, &desc), kGfxOk);
    EXPECT_EQ(desc.width, 2u);
    // Level 1 is 2 x 2 pixels of 2 bytes.
    EXPECT_EQ(desc.size, 8u);

    GfxLockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), kGfxOk);
    // Four pixels of 2 bytes make a row of 8 bytes, with no padding.
    EXPECT_EQ(locked.pitch, 8);
    u8* row = static_cast<u8*>(locked.bits);
    for (u32 i = 0; i < 32; ++i) row[i] = static_cast<u8>(0xA0 + i);
    GfxLockedRect again;
    EXPECT_EQ(texture->LockRect(0, &again, nullptr, 0), kGfxInvalidCall);
    // Locks are held per level, so level 1 can be locked while level 0 still is.
    EXPECT_EQ(texture->LockRect(1, &again, nullptr, 0), kGfxOk);
    EXPECT_EQ(texture->UnlockRect(1), kGfxOk);
    EXPECT_EQ(texture->UnlockRect(0), kGfxOk);
    // The level is no longer locked, so a second unlock is refused.
    EXPECT_EQ(texture->UnlockRect(0), kGfxInvalidCall);
    // The rectangle is left, top, right, bottom. Its first byte is row 1 * 8 plus column 2 * 2, so
    // offset 12; one pitch and one byte further on is offset 21, or 16 + 5.
    const GfxRect corner{2, 1, 4, 3};
    ASSERT_EQ(texture->LockRect(0, &locked, &corner, kLockReadOnly), kGfxOk);
    const u8* start = static_cast<const u8*>(locked.bits);
    EXPECT_EQ(start[0], 0xA0 + 8 + 4);
    EXPECT_EQ(start[locked.pitch + 1], 0xA0 + 16 + 5);
    texture->UnlockRect(0);
    // The right edge 5 is past the width of 4.
    const GfxRect outside{2, 1, 5, 3};
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), kGfxInvalidCall);

    IGfxVertexBuffer* buffer = nullptr;
    ASSERT_EQ(null.device->CreateVertexBuffer(32, 0, kFvfScreenVertex, kPoolManaged, &buffer), kGfxOk);
    u8* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, kLockDiscard), kGfxOk);
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), kGfxInvalidCall);
    buffer->Unlock();
    // 16 + 17 is 33, one byte past the 32-byte buffer. The earlier lock was undone first, so only
    // the range can cause this refusal.
    EXPECT_EQ(buffer->Lock(16, 17, &data, 0), kGfxInvalidCall);

    IGfxSurface* back = nullptr;
    ASSERT_EQ(null.device->GetBackBuffer(0, 0, &back), kGfxOk);
    ASSERT_EQ(back->LockRect(&locked, nullptr, kLockReadOnly), kGfxOk);
    // Eight pixels of 4 bytes.
    EXPECT_EQ(locked.pitch, 32);
    // The back buffer starts with the bytes supplied by the fixture.
    EXPECT_EQ(std::memcmp(locked.bits, fixture.backBufferBytes.data(), fixture.backBufferBytes.size()), 0);
    EXPECT_EQ(back->LockRect(&again, nullptr, 0), kGfxInvalidCall);
    EXPECT_EQ(back->UnlockRect(), kGfxOk);
    EXPECT_EQ(back->Release(), 0u);
    texture->Release();
    buffer->Release();
  }
  EXPECT_EQ(GfxLiveObjectCount(), liveBefore);
}

TEST(GfxNull, DrawsOutsideASceneOrPastTheVerticesAreRefusedAndRecorded) {
  NullDeviceFixture null;
  // The highest index is 3, which fits the 4 vertices declared; past differs in one index, 4,
  // which is the first outside them.
  const u16 quad[6] = {2, 1, 0, 3, 1, 2};
  const u16 past[6] = {2, 1, 0, 4, 1, 2};
  u8 vertices[4 * 32] = {};
  // The arguments are those of the accepted draw below, so the missing BeginScene is the only
  // reason for this refusal.
  EXPECT_EQ(null.device->DrawIndexedPrimitiveUP(kPrimitiveTriangleList, 0, 4, 2, quad, kFormatIndex16, vertices, 32),
            kGfxInvalidCall);
  ASSERT_EQ(null.device->BeginScene(), kGfxOk);
  // Scenes do not nest.
  EXPECT_EQ(null.device->BeginScene(), kGfxInvalidCall);
  EXPECT_EQ(null.device->DrawIndexedPrimitiveUP(kPrimitiveTriangleList, 0, 4, 2, quad, kFormatIndex16, vertices, 32),
            kGfxOk);
  EXPECT_EQ(null.device->DrawIndexedPrimitiveUP(kPrimitiveTriangleList, 0, 4, 2, past, kFormatIndex16, vertices, 32),
            kGfxInvalidCall);

  IGfxVertexBuffer* buffer = nullptr;
  IGfxIndexBuffer* indices = nullptr;
  // Six vertices of 32 bytes, two more than the quad needs, leave room to move the base vertex.
  ASSERT_EQ(null.device->CreateVertexBuffer(6 * 32, 0, 0, kPoolManaged, &buffer), kGfxOk);
  ASSERT_EQ(null.device->CreateIndexBuffer(sizeof quad, 0, kFormatIndex16, kPoolManaged, &indices), kGfxOk);
  u8* data = nullptr;
  indices->Lock(0, 0, &data, 0);
  std::memcpy(data, quad, sizeof quad);
  indices->Unlock();
  null.device->SetStreamSource(0, buffer, 32);
  null.device->SetIndices(indices, 2);  // the minimum index and the count start at the base vertex
  // Base vertex 2 plus the highest index 3 reaches vertex 5, the last of the six.
  EXPECT_EQ(null.device->DrawIndexedPrimitive(kPrimitiveTriangleList, 0, 4, 0, 2), kGfxOk);
  null.device->SetIndices(indices, 3);  // the last index now reaches vertex 6 of a 6-vertex buffer
  EXPECT_EQ(null.device->DrawIndexedPrimitive(kPrimitiveTriangleList, 0, 4, 0, 2), kGfxInvalidCall);
  // One triangle from vertex 3 uses 3, 4 and 5; starting at 4 it would need vertex 6.
  EXPECT_EQ(null.device->DrawPrimitive(kPrimitiveTriangleList, 3, 1), kGfxOk);
  EXPECT_EQ(null.device->DrawPrimitive(kPrimitiveTriangleList, 4, 1), kGfxInvalidCall);
  buffer->Release();
  // The released buffer no longer serves its stream, so even the first triangle is refused.
  EXPECT_EQ(null.device->DrawPrimitive(kPrimitiveTriangleList, 0, 1), kGfxInvalidCall);
  indices->Release();
  EXPECT_EQ(null.device->EndScene(), kGfxOk);

  // Collects just the refused calls in order, which shows that a refusal is recorded along with
  // its result.
  std::string refused;
  for (const GfxCall& call : null.log) {
    if (call.result != kGfxOk) refused += std::string(refused.empty() ? "" : " ") + call.name;
  }
  EXPECT_EQ(refused,
            "DrawIndexedPrimitiveUP BeginScene DrawIndexedPrimitiveUP DrawIndexedPrimitive DrawPrimitive DrawPrimitive");
}

TEST(GfxNull, RecordsStatesShadersAndLightsAsCalled) {
  NullDeviceFixture null;
  null.device->SetRenderState(kRsCullMode, kCullClockwise);
  // The repeated value is recorded again: the log shows calls as made, with no filtering of
  // redundant states.
  null.device->SetRenderState(kRsCullMode, kCullClockwise);
  null.device->SetRenderState(kRsSoftwareVertexProcessing, 1);
  null.device->SetTextureStageState(1, kTssColorOp, kTopDisable);
  GfxMatrix bone;
  null.device->SetTransform(WorldMatrix(2), &bone);
  u32 handle = 0;
  const u32 declaration[] = {0xFFFFFFFF};
  ASSERT_EQ(null.device->CreateVertexShader(declaration, nullptr, &handle, 0), kGfxOk);
  // Shader handles are odd, which tells them apart from an even vertex format code such as
  // kFvfScreenVertex; SetVertexShader takes either.
  EXPECT_EQ(handle & 1, 1u);
  EXPECT_EQ(null.device->SetVertexShader(handle), kGfxOk);
  // handle + 2 is odd as well, but no shader was created under it.
  EXPECT_EQ(null.device->SetVertexShader(handle + 2), kGfxInvalidCall);
  EXPECT_EQ(null.device->SetVertexShader(kFvfScreenVertex), kGfxOk);
  const float constants[8] = {};
  // Eight floats fill two registers, 94 and 95. Starting at 95 would need register 96, one past
  // the last.
  EXPECT_EQ(null.device->SetVertexShaderConstant(94, constants, 2), kGfxOk);
  EXPECT_EQ(null.device->SetVertexShaderConstant(95, constants, 2), kGfxInvalidCall);
  GfxLight light;
  null.device->SetLight(0, &light);
  null.device->LightEnable(0, true);
  GfxMaterial material;
  null.device->SetMaterial(&material);
  null.device->SetCursorPosition(-1, 10, kCursorImmediateUpdate);
  u32 value = 0;
  // A state set earlier cannot be read back here, yet the attempt is the sixteenth entry in the
  // log.
  EXPECT_EQ(null.device->GetRenderState(kRsCullMode, &value), kGfxInvalidCall);
  ASSERT_EQ(null.log.size(), 16u);
  EXPECT_EQ(null.log[1].args[0], static_cast<u32>(kRsCullMode));
  EXPECT_EQ(null.log[1].args[1], static_cast<u32>(kCullClockwise));
  EXPECT_EQ(null.log[2].args[0], 153u);
  EXPECT_EQ(null.log[4].args[0], 258u);
  EXPECT_STREQ(null.log[12].name, "LightEnable");
  // Arguments are stored unsigned, so the cursor's x of -1 appears as 0xFFFFFFFF.
  EXPECT_EQ(null.log[14].args[0], 0xFFFFFFFFu);
}

TEST(GfxNull, AnotherThreadsCallIsRefusedAndRecorded) {
  NullDeviceFixture null;
  GfxResult fromThread = kGfxOk;
  std::thread other([&] { fromThread = null.device->BeginScene(); });
  // The join comes before fromThread and the log are read, so the two threads do not touch them at
  // the same time.
  other.join();
  EXPECT_EQ(fromThread, kGfxInvalidCall);
  ASSERT_EQ(null.log.size(), 1u);
  EXPECT_STREQ(null.log[0].name, "BeginScene");
  EXPECT_EQ(null.log[0].result, kGfxInvalidCall);
  // The refused call opened no scene; had it done so, this one would be refused as nested.
  EXPECT_EQ(null.device->BeginScene(), kGfxOk);
  null.device->EndScene();
}

}  // namespace
