// The graphics device that the renderer draws through: a system object with adapters, modes,
// format checks and capabilities that creates one device, and the device with its scenes,
// states, transforms, textures, buffers and draws. The codes keep the numbers the renderer
// stores in its tables. Two back ends: null (records every call, for logic tests) and gl
// (OpenGL 3.3 core through an SDL2 window context or an offscreen EGL context).
//
// Invariants: every object is counted (created with one reference, freed at zero) and holds
// the device or system it came from; only the main thread may call in (another thread's call
// is refused with kGfxInvalidCall); results are values, never exceptions.
#pragma once

#include <string>

#include "platform/types.h"
#include "platform/window.h"

namespace platform::gfx {

using GfxResult = u32;
inline constexpr GfxResult kGfxOk = 0;
inline constexpr GfxResult kGfxInvalidCall = 0x8876086C;
inline constexpr GfxResult kGfxNotAvailable = 0x8876086A;
inline constexpr GfxResult kGfxDeviceLost = 0x88760868;
inline constexpr GfxResult kGfxDeviceNotReset = 0x88760869;
inline constexpr GfxResult kGfxOutOfVideoMemory = 0x8876017C;
inline constexpr GfxResult kGfxOutOfMemory = 0x8007000E;

enum GfxFormat : u32 {
  kFormatUnknown = 0,
  kFormatR8G8B8 = 20,
  kFormatA8R8G8B8 = 21,
  kFormatX8R8G8B8 = 22,
  kFormatR5G6B5 = 23,
  kFormatX1R5G5B5 = 24,
  kFormatA1R5G5B5 = 25,
  kFormatA4R4G4B4 = 26,
  kFormatR3G3B2 = 27,
  kFormatA8 = 28,
  kFormatA8R3G3B2 = 29,
  kFormatX4R4G4B4 = 30,
  kFormatA8P8 = 40,
  kFormatP8 = 41,
  kFormatL8 = 50,
  kFormatA8L8 = 51,
  kFormatA4L4 = 52,
  kFormatV8U8 = 60,
  kFormatL6V5U5 = 61,
  kFormatX8L8V8U8 = 62,
  kFormatQ8W8V8U8 = 63,
  kFormatV16U16 = 64,
  kFormatW11V11U10 = 65,
  kFormatD16Lockable = 70,
  kFormatD32 = 71,
  kFormatD15S1 = 73,
  kFormatD24S8 = 75,
  kFormatD24X8 = 77,
  kFormatD24X4S4 = 79,
  kFormatD16 = 80,
  kFormatIndex16 = 101,
  kFormatIndex32 = 102,
};

// Bits per pixel of a format code; 0 for block-compressed, video and unknown codes.
u32 GetFormatBitsPerPixel(u32 format);

enum GfxDeviceType : u32 { kDeviceHal = 1, kDeviceRef = 2, kDeviceSoftware = 3 };
enum GfxResourceType : u32 {
  kResourceSurface = 1, kResourceVolume = 2, kResourceTexture = 3, kResourceVolumeTexture = 4,
  kResourceCubeTexture = 5, kResourceVertexBuffer = 6, kResourceIndexBuffer = 7,
};
enum GfxUsage : u32 {
  kUsageRenderTarget = 0x1, kUsageDepthStencil = 0x2, kUsageWriteOnly = 0x8,
  kUsageSoftwareProcessing = 0x10, kUsageDoNotClip = 0x20, kUsagePoints = 0x40, kUsageDynamic = 0x200,
};
enum GfxPool : u32 { kPoolDefault = 0, kPoolManaged = 1, kPoolSystemMemory = 2, kPoolScratch = 3 };
enum GfxLockFlags : u32 {
  kLockReadOnly = 0x10, kLockNoSysLock = 0x800, kLockNoOverwrite = 0x1000, kLockDiscard = 0x2000,
  kLockNoDirtyUpdate = 0x8000,
};
enum GfxClearFlags : u32 { kClearTarget = 1, kClearZBuffer = 2, kClearStencil = 4 };
enum GfxCreateFlags : u32 {
  kCreateMultithreaded = 0x4, kCreatePureDevice = 0x10, kCreateSoftwareVertexProcessing = 0x20,
  kCreateHardwareVertexProcessing = 0x40, kCreateMixedVertexProcessing = 0x80,
};
enum GfxSwapEffect : u32 { kSwapDiscard = 1, kSwapFlip = 2, kSwapCopy = 3 };
inline constexpr u32 kPresentFlagLockableBackBuffer = 0x1;

// Flexible vertex format bits; a vertex shader value with bit 0 set is a shader handle instead.
enum GfxFvf : u32 {
  kFvfXyz = 0x2, kFvfXyzRhw = 0x4, kFvfXyzB1 = 0x6, kFvfXyzB2 = 0x8, kFvfXyzB3 = 0xA,
  kFvfXyzB4 = 0xC, kFvfXyzB5 = 0xE, kFvfPositionMask = 0xE, kFvfNormal = 0x10, kFvfPSize = 0x20,
  kFvfDiffuse = 0x40, kFvfSpecular = 0x80, kFvfTexCountMask = 0xF00, kFvfTexCountShift = 8,
  kFvfLastBetaUByte4 = 0x1000,
};
inline constexpr u32 kFvfScreenVertex = kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | 0x100;  // 0x1C4
// Bytes of one vertex of a flexible vertex format (two-component texture coordinates).
u32 FvfStride(u32 fvf);

// Stream declaration words of a vertex shader (CreateVertexShader): a stream, a register with its data type, the end.
enum GfxDeclType : u32 {
  kDeclFloat1 = 0, kDeclFloat2 = 1, kDeclFloat3 = 2, kDeclFloat4 = 3, kDeclColor = 4, kDeclUByte4 = 5,
  kDeclShort2 = 6, kDeclShort4 = 7,
};
inline constexpr u32 kDeclEnd = 0xFFFFFFFF;
inline constexpr u32 DeclStream(u32 stream) { return 0x20000000u | stream; }
inline constexpr u32 DeclRegister(u32 reg, u32 type) { return 0x40000000u | (type << 16) | reg; }
inline constexpr bool IsDeclStream(u32 word) { return (word >> 29) == 1; }
inline constexpr bool IsDeclRegister(u32 word) { return (word >> 29) == 2; }
inline constexpr u32 DeclRegisterOf(u32 word) { return word & 0xFFFF; }
inline constexpr u32 DeclTypeOf(u32 word) { return (word >> 16) & 0xFF; }
// Bytes of one element of a declaration type; 0 for an unknown type.
u32 DeclTypeBytes(u32 type);

enum GfxPrimitive : u32 {
  kPrimitivePointList = 1, kPrimitiveLineList = 2, kPrimitiveLineStrip = 3,
  kPrimitiveTriangleList = 4, kPrimitiveTriangleStrip = 5, kPrimitiveTriangleFan = 6,
};
// Vertices (or indices) that primitiveCount primitives of the kind use; 0 for an unknown kind.
u32 PrimitiveVertexCount(u32 primitive, u32 primitiveCount);

enum GfxTransform : u32 { kTransformView = 2, kTransformProjection = 3, kTransformTexture0 = 16, kTransformWorld = 256 };
inline constexpr u32 WorldMatrix(u32 index) { return kTransformWorld + index; }

enum GfxRenderState : u32 {
  kRsZEnable = 7, kRsFillMode = 8, kRsShadeMode = 9, kRsZWriteEnable = 14, kRsAlphaTestEnable = 15,
  kRsLastPixel = 16, kRsSrcBlend = 19, kRsDestBlend = 20, kRsCullMode = 22, kRsZFunc = 23,
  kRsAlphaRef = 24, kRsAlphaFunc = 25, kRsDitherEnable = 26, kRsAlphaBlendEnable = 27,
  kRsFogEnable = 28, kRsSpecularEnable = 29, kRsFogColor = 34, kRsFogTableMode = 35,
  kRsFogStart = 36, kRsFogEnd = 37, kRsFogDensity = 38, kRsZBias = 47, kRsStencilEnable = 52,
  kRsTextureFactor = 60, kRsWrap0 = 128, kRsClipping = 136, kRsLighting = 137, kRsAmbient = 139,
  kRsFogVertexMode = 140, kRsColorVertex = 141, kRsLocalViewer = 142, kRsNormalizeNormals = 143,
  kRsDiffuseMaterialSource = 145, kRsSpecularMaterialSource = 146, kRsAmbientMaterialSource = 147,
  kRsEmissiveMaterialSource = 148, kRsVertexBlend = 151, kRsClipPlaneEnable = 152,
  kRsSoftwareVertexProcessing = 153, kRsPointSize = 154, kRsColorWriteEnable = 168,
  kRsBlendOp = 171, kRsStateCount = 176,
};
enum GfxStageState : u32 {
  kTssColorOp = 1, kTssColorArg1 = 2, kTssColorArg2 = 3, kTssAlphaOp = 4, kTssAlphaArg1 = 5,
  kTssAlphaArg2 = 6, kTssBumpEnvMat00 = 7, kTssBumpEnvMat01 = 8, kTssBumpEnvMat10 = 9, kTssBumpEnvMat11 = 10,
  kTssTexCoordIndex = 11, kTssAddressU = 13, kTssAddressV = 14,
  kTssBorderColor = 15, kTssMagFilter = 16, kTssMinFilter = 17, kTssMipFilter = 18,
  kTssMipMapLodBias = 19, kTssMaxMipLevel = 20, kTssMaxAnisotropy = 21, kTssBumpEnvLScale = 22,
  kTssBumpEnvLOffset = 23, kTssTextureTransformFlags = 24, kTssAddressW = 25,
  kTssColorArg0 = 26, kTssAlphaArg0 = 27, kTssResultArg = 28, kTssStateCount = 29,
};
inline constexpr u32 kMaxTextureStages = 8;
// kTssTexCoordIndex: the coordinate set in the low word, or coordinates generated per vertex.
enum GfxTexCoordIndex : u32 { kTciPassThru = 0, kTciCameraSpaceNormal = 0x10000, kTciCameraSpacePosition = 0x20000 };
// kTssTextureTransformFlags: how many coordinates the stage's texture matrix hands on.
enum GfxTextureTransform : u32 { kTtffDisable = 0, kTtffCount1 = 1, kTtffCount2 = 2, kTtffCount3 = 3, kTtffCount4 = 4 };
enum GfxTextureOp : u32 {
  kTopDisable = 1, kTopSelectArg1 = 2, kTopSelectArg2 = 3, kTopModulate = 4, kTopModulate2x = 5,
  kTopModulate4x = 6, kTopAdd = 7, kTopAddSigned = 8, kTopAddSigned2x = 9, kTopSubtract = 10,
  kTopAddSmooth = 11, kTopBlendDiffuseAlpha = 12, kTopBlendTextureAlpha = 13,
  kTopBlendFactorAlpha = 14, kTopBlendCurrentAlpha = 16, kTopDotProduct3 = 24,
};
enum GfxTextureArg : u32 {
  kTaDiffuse = 0, kTaCurrent = 1, kTaTexture = 2, kTaTFactor = 3, kTaSpecular = 4, kTaTemp = 5,
  kTaSelectMask = 0xF, kTaComplement = 0x10, kTaAlphaReplicate = 0x20,
};
enum GfxBlend : u32 {
  kBlendZero = 1, kBlendOne = 2, kBlendSrcColor = 3, kBlendInvSrcColor = 4, kBlendSrcAlpha = 5,
  kBlendInvSrcAlpha = 6, kBlendDestAlpha = 7, kBlendInvDestAlpha = 8, kBlendDestColor = 9,
  kBlendInvDestColor = 10, kBlendSrcAlphaSat = 11,
};
enum GfxBlendOp : u32 { kBlendOpAdd = 1, kBlendOpSubtract = 2, kBlendOpRevSubtract = 3, kBlendOpMin = 4, kBlendOpMax = 5 };
enum GfxCompare : u32 {
  kCmpNever = 1, kCmpLess = 2, kCmpEqual = 3, kCmpLessEqual = 4, kCmpGreater = 5,
  kCmpNotEqual = 6, kCmpGreaterEqual = 7, kCmpAlways = 8,
};
// Cull codes name the winding culled, as seen on the y-down screen.
enum GfxCull : u32 { kCullNone = 1, kCullClockwise = 2, kCullCounterClockwise = 3 };
enum GfxTextureAddress : u32 { kAddressWrap = 1, kAddressMirror = 2, kAddressClamp = 3, kAddressBorder = 4 };
enum GfxTextureFilter : u32 { kFilterNone = 0, kFilterPoint = 1, kFilterLinear = 2, kFilterAnisotropic = 3 };
enum GfxZBufferType : u32 { kZFalse = 0, kZTrue = 1, kZW = 2 };
enum GfxFog : u32 { kFogNone = 0, kFogExp = 1, kFogExp2 = 2, kFogLinear = 3 };
enum GfxColorWrite : u32 { kColorWriteRed = 1, kColorWriteGreen = 2, kColorWriteBlue = 4, kColorWriteAlpha = 8 };
enum GfxVertexBlend : u32 { kVertexBlendDisable = 0, kVertexBlend1Weight = 1, kVertexBlend2Weights = 2, kVertexBlend3Weights = 3 };
enum GfxLightType : u32 { kLightPoint = 1, kLightSpot = 2, kLightDirectional = 3 };
inline constexpr u32 kGammaNoCalibration = 0;
inline constexpr u32 kCursorImmediateUpdate = 1;

// Capability bits of the fields below.
enum : u32 {
  kCaps2FullScreenGamma = 0x20000,
  kDevCapsHwTransformAndLight = 0x10000,
  kDevCapsPureDevice = 0x100000,
  kRasterCapsDither = 0x1,
  kRasterCapsFogVertex = 0x80,
  kRasterCapsFogTable = 0x100,
  kBlendCapsAll = 0x1FFF,  // one bit per blend code, code n at bit n - 1 (ONE is 0x2)
  kCmpCapsAll = 0xFF,      // one bit per compare code, code n at bit n - 1 (ALWAYS is 0x80)
  kTextureOpCapsDotProduct3 = 0x00800000,
  kCursorCapsColor = 0x1,
};
inline constexpr u32 VertexShaderVersion(u32 major, u32 minor) { return 0xFFFE0000 | (major << 8) | minor; }
inline constexpr u32 PixelShaderVersion(u32 major, u32 minor) { return 0xFFFF0000 | (major << 8) | minor; }

struct GfxCaps {
  u32 deviceType = kDeviceHal;
  u32 adapterOrdinal = 0;
  u32 caps = 0, caps2 = 0, caps3 = 0;
  u32 presentationIntervals = 0;
  u32 cursorCaps = 0;
  u32 devCaps = 0;
  u32 primitiveMiscCaps = 0;
  u32 rasterCaps = 0;
  u32 zCmpCaps = 0;
  u32 srcBlendCaps = 0;
  u32 destBlendCaps = 0;
  u32 alphaCmpCaps = 0;
  u32 shadeCaps = 0;
  u32 textureCaps = 0;
  u32 textureFilterCaps = 0;
  u32 textureAddressCaps = 0;
  u32 maxTextureWidth = 0, maxTextureHeight = 0;
  u32 maxAnisotropy = 0;
  u32 textureOpCaps = 0;
  u32 maxTextureBlendStages = 0;
  u32 maxSimultaneousTextures = 0;
  u32 vertexProcessingCaps = 0;
  u32 maxActiveLights = 0;
  u32 maxVertexBlendMatrices = 0;
  u32 maxPrimitiveCount = 0;
  u32 maxVertexIndex = 0;
  u32 maxStreams = 0;
  u32 maxStreamStride = 0;
  u32 vertexShaderVersion = 0;
  u32 maxVertexShaderConst = 0;
  u32 pixelShaderVersion = 0;
};

struct GfxAdapterIdentifier {
  std::string driver;
  std::string description;
  u32 driverVersionHigh = 0, driverVersionLow = 0;
  u32 vendorId = 0, deviceId = 0, subSysId = 0, revision = 0;
  u8 deviceIdentifier[16] = {};
  u32 whqlLevel = 0;
};

struct GfxDisplayMode {
  u32 width = 0, height = 0;
  u32 refreshRate = 0;  // 0: the adapter's default
  u32 format = kFormatUnknown;
  bool operator==(const GfxDisplayMode&) const = default;
};

struct GfxPresentParameters {
  u32 backBufferWidth = 0, backBufferHeight = 0;  // 0 when windowed: the client area decides
  u32 backBufferFormat = kFormatUnknown;
  u32 backBufferCount = 0;
  u32 multiSampleType = 0;
  u32 swapEffect = kSwapDiscard;
  WindowHandle deviceWindow = 0;
  bool windowed = true;
  bool enableAutoDepthStencil = false;
  u32 autoDepthStencilFormat = kFormatUnknown;
  u32 flags = 0;
  u32 fullScreenRefreshRate = 0;
  u32 presentationInterval = 0;
};

struct GfxViewport {
  u32 x = 0, y = 0, width = 0, height = 0;
  float minZ = 0.0f, maxZ = 1.0f;
  bool operator==(const GfxViewport&) const = default;
};

struct GfxMatrix {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};  // row vectors: v * M
};

struct GfxColorValue {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};
struct GfxVector {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};
struct GfxLight {
  u32 type = kLightDirectional;
  GfxColorValue diffuse, specular, ambient;
  GfxVector position, direction;
  float range = 0.0f, falloff = 0.0f, attenuation0 = 0.0f, attenuation1 = 0.0f, attenuation2 = 0.0f;
  float theta = 0.0f, phi = 0.0f;
};
struct GfxMaterial {
  GfxColorValue diffuse, ambient, specular, emissive;
  float power = 0.0f;
};

struct GfxGammaRamp {
  u16 red[256] = {}, green[256] = {}, blue[256] = {};
};

struct GfxRect {
  i32 left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};
struct GfxPoint {
  i32 x = 0, y = 0;
};
struct GfxLockedRect {
  i32 pitch = 0;  // bytes from one row to the next
  void* bits = nullptr;
};
struct GfxSurfaceDesc {
  u32 format = kFormatUnknown;
  u32 type = kResourceSurface;
  u32 usage = 0;
  u32 pool = kPoolDefault;
  u32 size = 0;
  u32 width = 0, height = 0;
};
struct GfxBufferDesc {
  u32 format = kFormatUnknown;  // index format, or 0 for vertex buffers
  u32 type = kResourceVertexBuffer;
  u32 usage = 0;
  u32 pool = kPoolDefault;
  u32 size = 0;
  u32 fvf = 0;
};

class IGfxUnknown {
 public:
  virtual u32 AddRef() = 0;
  // Answers the references left; at zero the object is gone.
  virtual u32 Release() = 0;

 protected:
  virtual ~IGfxUnknown() = default;
};

class IGfxSurface : public IGfxUnknown {
 public:
  virtual GfxResult GetDesc(GfxSurfaceDesc* desc) = 0;
  // Pixels in the format, top row first; rect null for the whole surface. One lock at a time.
  virtual GfxResult LockRect(GfxLockedRect* locked, const GfxRect* rect, u32 flags) = 0;
  virtual GfxResult UnlockRect() = 0;
};

// What SetTexture binds on a stage: a 2-D texture or a cube.
class IGfxBaseTexture : public IGfxUnknown {
 public:
  virtual u32 GetType() = 0;  // kResourceTexture or kResourceCubeTexture
  virtual u32 GetLevelCount() = 0;
};

class IGfxTexture : public IGfxBaseTexture {
 public:
  u32 GetType() override { return kResourceTexture; }
  virtual GfxResult GetLevelDesc(u32 level, GfxSurfaceDesc* desc) = 0;
  // One lock per level at a time; the level keeps its bytes between locks.
  virtual GfxResult LockRect(u32 level, GfxLockedRect* locked, const GfxRect* rect, u32 flags) = 0;
  virtual GfxResult UnlockRect(u32 level) = 0;
  // One level as a surface, holding the texture; level 0 of a render-target texture can be
  // drawn into (SetRenderTarget).
  virtual GfxResult GetSurfaceLevel(u32 level, IGfxSurface** surface) = 0;
};

// Faces in the device's order; each face's rows run top first, as a 2-D texture's.
enum GfxCubeFace : u32 {
  kCubeFacePositiveX = 0, kCubeFaceNegativeX = 1, kCubeFacePositiveY = 2, kCubeFaceNegativeY = 3,
  kCubeFacePositiveZ = 4, kCubeFaceNegativeZ = 5, kCubeFaceCount = 6,
};

// Six square faces of one edge length with their mip levels, locked face by face. Pixel
// shaders sample it with a direction (the texture coordinates' x, y and z).
class IGfxCubeTexture : public IGfxBaseTexture {
 public:
  u32 GetType() override { return kResourceCubeTexture; }
  virtual GfxResult GetLevelDesc(u32 level, GfxSurfaceDesc* desc) = 0;
  // One lock per face and level at a time; the level keeps its bytes between locks.
  virtual GfxResult LockRect(u32 face, u32 level, GfxLockedRect* locked, const GfxRect* rect, u32 flags) = 0;
  virtual GfxResult UnlockRect(u32 face, u32 level) = 0;
};

class IGfxVertexBuffer : public IGfxUnknown {
 public:
  virtual GfxResult GetDesc(GfxBufferDesc* desc) = 0;
  // size 0 locks from offset to the end.
  virtual GfxResult Lock(u32 offset, u32 size, u8** data, u32 flags) = 0;
  virtual GfxResult Unlock() = 0;
};

class IGfxIndexBuffer : public IGfxUnknown {
 public:
  virtual GfxResult GetDesc(GfxBufferDesc* desc) = 0;
  virtual GfxResult Lock(u32 offset, u32 size, u8** data, u32 flags) = 0;
  virtual GfxResult Unlock() = 0;
};

class IGfxDevice : public IGfxUnknown {
 public:
  // kGfxOk, kGfxDeviceLost (skip the frame) or kGfxDeviceNotReset (Reset now).
  virtual GfxResult TestCooperativeLevel() = 0;
  // Refused while a default-pool resource lives; managed resources survive.
  virtual GfxResult Reset(GfxPresentParameters* parameters) = 0;
  virtual GfxResult GetDeviceCaps(GfxCaps* caps) = 0;
  virtual GfxResult BeginScene() = 0;
  virtual GfxResult EndScene() = 0;
  // rects null with count 0 clears the viewport.
  virtual GfxResult Clear(u32 count, const GfxRect* rects, u32 flags, u32 color, float z, u32 stencil) = 0;
  virtual GfxResult Present(const GfxRect* source, const GfxRect* dest, WindowHandle window, const void* dirty) = 0;
  virtual GfxResult GetBackBuffer(u32 index, u32 type, IGfxSurface** surface) = 0;
  // What draws and clears go to: the back buffer until SetRenderTarget; one reference each.
  virtual GfxResult GetRenderTarget(IGfxSurface** surface) = 0;
  // kGfxNotAvailable when the device has no depth buffer.
  virtual GfxResult GetDepthStencilSurface(IGfxSurface** surface) = 0;
  // target: the back buffer or level 0 of a render-target texture, held while it is the
  // target; null keeps the current one. depth: the device's depth surface, or null to draw
  // without depth. The viewport becomes the whole target. Reset goes back to the back buffer.
  virtual GfxResult SetRenderTarget(IGfxSurface* target, IGfxSurface* depth) = 0;
  // Copies rectangles of one surface into another of the same format: rects null copies the
  // whole source, points null keeps each rectangle's place. Nothing is copied unless every
  // rectangle lies inside both.
  virtual GfxResult CopyRects(IGfxSurface* source, const GfxRect* rects, u32 count, IGfxSurface* dest,
                              const GfxPoint* points) = 0;

  virtual GfxResult SetViewport(const GfxViewport* viewport) = 0;
  virtual GfxResult GetViewport(GfxViewport* viewport) = 0;
  virtual GfxResult SetTransform(u32 state, const GfxMatrix* matrix) = 0;
  virtual GfxResult GetTransform(u32 state, GfxMatrix* matrix) = 0;
  virtual GfxResult SetRenderState(u32 state, u32 value) = 0;
  virtual GfxResult GetRenderState(u32 state, u32* value) = 0;
  virtual GfxResult SetTextureStageState(u32 stage, u32 type, u32 value) = 0;
  virtual GfxResult GetTextureStageState(u32 stage, u32 type, u32* value) = 0;
  // A 2-D texture or a cube, on any stage; null unbinds.
  virtual GfxResult SetTexture(u32 stage, IGfxBaseTexture* texture) = 0;

  // usage kUsageRenderTarget: one level in the default pool, of a format CheckDeviceFormat
  // accepts for render targets (X8R8G8B8 and A8R8G8B8 on GL); it starts black.
  virtual GfxResult CreateTexture(u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool,
                                  IGfxTexture** texture) = 0;
  // Faces start black; a level count of 0 makes the whole chain.
  virtual GfxResult CreateCubeTexture(u32 edge, u32 levels, u32 usage, u32 format, u32 pool,
                                      IGfxCubeTexture** texture) = 0;
  virtual GfxResult CreateVertexBuffer(u32 length, u32 usage, u32 fvf, u32 pool, IGfxVertexBuffer** buffer) = 0;
  virtual GfxResult CreateIndexBuffer(u32 length, u32 usage, u32 format, u32 pool, IGfxIndexBuffer** buffer) = 0;

  // A flexible vertex format code, or a handle from CreateVertexShader (bit 0 set).
  virtual GfxResult SetVertexShader(u32 handle) = 0;
  virtual GfxResult GetVertexShader(u32* handle) = 0;
  // A stream declaration (DeclStream, DeclRegister, ..., kDeclEnd) and, unless null, a vs 1.x
  // token function (platform/shader_asm.h). A function above the device's vertex shader
  // version is refused unless render state 153 (software vertex processing) is on.
  virtual GfxResult CreateVertexShader(const u32* declaration, const u32* function, u32* handle, u32 usage) = 0;
  virtual GfxResult DeleteVertexShader(u32 handle) = 0;
  // Registers c0-c95, four floats each.
  virtual GfxResult SetVertexShaderConstant(u32 reg, const void* data, u32 count) = 0;
  // A ps 1.x token function up to the device's pixel shader version.
  virtual GfxResult CreatePixelShader(const u32* function, u32* handle) = 0;
  virtual GfxResult DeletePixelShader(u32 handle) = 0;
  // A handle from CreatePixelShader, or 0 for the fixed-function stages.
  virtual GfxResult SetPixelShader(u32 handle) = 0;
  // Registers c0-c7 of pixel shaders.
  virtual GfxResult SetPixelShaderConstant(u32 reg, const void* data, u32 count) = 0;
  // Whether a vertex shader (or vertex format) and a pixel shader (or 0) work together.
  virtual GfxResult ValidateShaders(u32 vertexShader, u32 pixelShader) = 0;

  virtual GfxResult SetStreamSource(u32 stream, IGfxVertexBuffer* buffer, u32 stride) = 0;
  virtual GfxResult SetIndices(IGfxIndexBuffer* buffer, u32 baseVertexIndex) = 0;
  virtual GfxResult DrawPrimitive(u32 primitive, u32 startVertex, u32 primitiveCount) = 0;
  virtual GfxResult DrawIndexedPrimitive(u32 primitive, u32 minIndex, u32 vertexCount, u32 startIndex,
                                         u32 primitiveCount) = 0;
  virtual GfxResult DrawPrimitiveUP(u32 primitive, u32 primitiveCount, const void* vertices, u32 stride) = 0;
  virtual GfxResult DrawIndexedPrimitiveUP(u32 primitive, u32 minIndex, u32 vertexCount, u32 primitiveCount,
                                           const void* indices, u32 indexFormat, const void* vertices,
                                           u32 stride) = 0;

  virtual GfxResult SetLight(u32 index, const GfxLight* light) = 0;
  virtual GfxResult LightEnable(u32 index, bool enable) = 0;
  virtual GfxResult SetMaterial(const GfxMaterial* material) = 0;

  virtual void SetGammaRamp(u32 flags, const GfxGammaRamp* ramp) = 0;
  virtual void GetGammaRamp(GfxGammaRamp* ramp) = 0;
  virtual void SetCursorPosition(i32 x, i32 y, u32 flags) = 0;
  // Answers whether the cursor was shown before.
  virtual bool ShowCursor(bool show) = 0;
};

class IGfxSystem : public IGfxUnknown {
 public:
  // False where no picture ever reaches a screen: nothing drawn needs time to be seen.
  virtual bool ShowsBackBuffer() const { return true; }
  virtual u32 GetAdapterCount() = 0;
  virtual GfxResult GetAdapterIdentifier(u32 adapter, u32 flags, GfxAdapterIdentifier* identifier) = 0;
  virtual u32 GetAdapterModeCount(u32 adapter) = 0;
  virtual GfxResult EnumAdapterModes(u32 adapter, u32 mode, GfxDisplayMode* out) = 0;
  virtual GfxResult GetAdapterDisplayMode(u32 adapter, GfxDisplayMode* out) = 0;
  virtual GfxResult CheckDeviceType(u32 adapter, u32 deviceType, u32 displayFormat, u32 backBufferFormat,
                                    bool windowed) = 0;
  virtual GfxResult CheckDeviceFormat(u32 adapter, u32 deviceType, u32 adapterFormat, u32 usage,
                                      u32 resourceType, u32 format) = 0;
  virtual GfxResult GetDeviceCaps(u32 adapter, u32 deviceType, GfxCaps* caps) = 0;
  virtual GfxResult CreateDevice(u32 adapter, u32 deviceType, WindowHandle focusWindow, u32 behaviorFlags,
                                 GfxPresentParameters* parameters, IGfxDevice** device) = 0;
};

// ORVANTA_GFX ("null" or "gl") chooses; otherwise gl while the SDL video back end runs and null
// when headless. gl under headless video draws offscreen.
enum class GfxKind { Null, Gl };
GfxKind ChosenGfxKind();
// The system object of the chosen kind with one reference, or null when it cannot start.
IGfxSystem* CreateGfxSystem();
IGfxSystem* CreateGfxSystem(GfxKind kind);
// Null when the GL back end cannot start (no library, no display, no context).
IGfxSystem* CreateGlGfxSystem();
// The reason the latest GL start failed, for the message of a test or tool that skips.
std::string GlUnavailableReason();
// Systems, devices and resources of every back end alive now, for leak checks.
u32 GfxLiveObjectCount();

}  // namespace platform::gfx
