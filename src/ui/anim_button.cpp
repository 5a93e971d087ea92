// The animated button: creation and its caption window, the meshes and rotation it holds, the
// animation map, and its drawing: background quad, lit mesh, animations, caption window.
#include "ui/anim_button.h"

#include "render/interface_render_state.h"
#include "render/render_driver.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_clock.h"
#include "ui/ui_game.h"

// Draws a button whose face is a lit mesh with further animations drawn after it, and keeps the
// state they are drawn from. Callers set meshes, selectors, view and rotation; Render then replays
// the cached face, lays a background quad, draws the meshes through the interfaceMeshes service
// and ends with the caption window. Animations are kept by key, and DrawMeshes writes each one's
// result back for GetAnimationResult to read. The caption window points back at its button, which
// clears that pointer before letting go.
CServiceSlot<IInterfaceMeshes> interfaceMeshes("interface meshes");

namespace {

constexpr u32 kButtonTypeMask = 0xF;
constexpr u32 kCaptionWindowStyle = 0x400001;
constexpr i32 kCaptionWindowSkin = 2;
constexpr u32 kOpaqueBlack = 0xFF000000;
constexpr u32 kAnimationBuckets = 17;
constexpr float kSinglePi = 3.1415925f;

// The low four bits of the style select the type. Type 7 is refused outright; 2, 3, 4 and 9 pass
// only with kAnimStyleAllowChecks.
bool RefusedKind(u32 itemStyle) {
  const u32 type = itemStyle & kButtonTypeMask;
  if (type == 7) return true;  // a group frame
  const bool checks = type == 2 || type == 3 || type == 4 || type == 9;
  return checks && !(itemStyle & kAnimStyleAllowChecks);
}

// Dropping the low four bits puts 16 consecutive keys in one bucket: 0x100 to 0x10F all give 16 %
// 17 = 16.
u32 BucketOfKey(u32 key) { return (key >> 4) % kAnimationBuckets; }

}  // namespace

// Null once ReleaseEverything has cut the link, so whoever still holds the window must expect
// that.
CUIElement* CAnimButtonWindow::GetParent() { return button; }

void CAnimButtonWindow::Render(u32 renderFlags) {
  if ((dialogState & kDialogHidden) || (state & kElementHidden)) return;
  // The first null from GetChild ends the list, so the children must be numbered without gaps.
  for (i32 i = 0;; ++i) {
    CUIElement* child = GetChild(i);
    if (child == nullptr) break;
    child->Render(renderFlags);
  }
}

CAnimButton::~CAnimButton() { ReleaseEverything(); }

void CAnimButton::ReleaseEverything() {
  animations.RemoveAll();
  for (CRefPtr<CRefCounted>& mesh : meshes) mesh.Release();
  // The window is reference counted and may outlive the button, so its back pointer is cleared
  // before the reference goes.
  if (captionWindow) captionWindow->button = nullptr;
  captionWindow.Release();
}

i32 CAnimButton::Create(u32 itemStyle, const UIRect& r, CDialog* newParent, i32 id, CSkin* buttonSkin) {
  // Both ways to fail return before the caption window is made, so a refused call leaves none
  // behind.
  if (RefusedKind(itemStyle)) return 0;
  if (buttonSkin == nullptr) buttonSkin = GetSkin(kDefaultAnimButtonSkin);
  const CWideString empty;
  if (!CButton::Create(&empty, itemStyle, 0, r, newParent, id, buttonSkin)) return 0;
  captionWindow.Attach(new CAnimButtonWindow(this));
  captionWindow->Create(itemStyle | kCaptionWindowStyle, rect, GetSkin(kCaptionWindowSkin));
  captionWindow->SetRect(rect);
  animations.SetBucketCount(kAnimationBuckets);
  // With spin on, rotation is a rate per tick, otherwise a fixed angle. At 0.125 the first angle
  // grows by 1 every 8 ticks.
  rotation[0] = 0.125f, rotation[1] = rotation[2] = 0.0f;
  if (!(itemStyle & kAnimStyleNoSpin)) controlState |= kAnimButtonSpin;
  if (itemStyle & kAnimStyleNoDepth) controlState |= kAnimButtonNoDepth;
  selector[0] = selector[1] = 0;
  meshContext[0] = meshContext[1] = 0;
  return 1;
}

void CAnimButton::SetFrames(CRefCounted* const newMeshes[kInterfaceMeshSlots], u32 selector1, float view1,
                            float view2, float view3, float view4, float view5) {
  SetFramesEx(newMeshes, selector1, 0, view1, view2, view3, view4, view5);
}

void CAnimButton::SetFramesEx(CRefCounted* const newMeshes[kInterfaceMeshSlots], u32 selector1, u32 selector2,
                              float view1, float view2, float view3, float view4, float view5) {
  // References first, so that a mesh given again is never let go in between.
  for (i32 i = 0; i < kInterfaceMeshSlots; ++i) meshes[i].Reset(newMeshes != nullptr ? newMeshes[i] : nullptr);
  SetAnimation(selector1, view1, view2, view3, view4, view5);
  // Must follow SetAnimation, which sets selector[1] back to 0.
  selector[1] = selector2;
}

void CAnimButton::SetAnimation(u32 selector1, float view1, float view2, float view3, float view4, float view5) {
  selector[0] = selector1, selector[1] = 0;
  // DrawMeshes reads these in order as distance, x offset, y offset, camera yaw and camera pitch.
  view[0] = view1, view[1] = view2, view[2] = view3, view[3] = view4, view[4] = view5;
}

// The arguments are tenths of pi: 10 is stored as about 3.14159 and 5 as about 1.5708.
// SetRotationRaw stores its arguments unscaled.
void CAnimButton::SetRotation(float x, float y, float z) {
  rotation[0] = x * kSinglePi * 0.1f;
  rotation[1] = y * kSinglePi * 0.1f;
  rotation[2] = z * kSinglePi * 0.1f;
}

void CAnimButton::SetRotationRaw(float x, float y, float z) { rotation[0] = x, rotation[1] = y, rotation[2] = z; }

void CAnimButton::GetRotation(float* x, float* y, float* z) {
  // While spinning, the stored rate is multiplied by the tick counter, so the answer changes with
  // time; uiGame is used only in that case.
  const float k = (controlState & kAnimButtonSpin) ? float(uiGame->TickCounter()) : 1.0f;
  *x = rotation[0] * k, *y = rotation[1] * k, *z = rotation[2] * k;
}

CAnimButton::AnimationNode* CAnimButton::FindAnimation(u32 key) const {
  for (AnimationNode* node = animations.Head(BucketOfKey(key)); node != nullptr; node = node->next) {
    if (node->key == key) return node;
  }
  return nullptr;
}

// A key already present keeps its node and gets a new entry, so no key has two nodes. The last
// result of the replaced entry goes with it.
void CAnimButton::AddAnimation(u32 key, CRefCounted* mesh, const float parameters[kInterfaceAnimationParameters]) {
  CRefPtr<CAnimButtonAnimation> entry;
  entry.Attach(new CAnimButtonAnimation);
  entry->mesh.Reset(mesh);
  for (i32 i = 0; i < kInterfaceAnimationParameters; ++i) entry->parameters[i] = parameters[i];
  AnimationNode* node = FindAnimation(key);
  if (node == nullptr) {
    node = animations.AddAtHead(BucketOfKey(key));
    node->key = key;
  }
  node->animation = entry;
}

void CAnimButton::RemoveAnimation(u32 key) {
  AnimationNode* node = FindAnimation(key);
  if (node == nullptr) return;
  animations.Remove(node);
  if (animations.GetCount() == 0) animations.RemoveAll();
}

// The result dates from the last time DrawMeshes drew the animation. An unknown key answers 0,
// which callers can't tell from a result of 0.
u32 CAnimButton::GetAnimationResult(u32 key) const {
  const AnimationNode* node = FindAnimation(key);
  return node != nullptr ? node->animation->result : 0;
}

// Only the first three parameters change, and an unknown key is ignored.
void CAnimButton::SetAnimationParams(u32 key, float p1, float p2, float p3) {
  AnimationNode* node = FindAnimation(key);
  if (node == nullptr) return;
  node->animation->parameters[0] = p1;
  node->animation->parameters[1] = p2;
  node->animation->parameters[2] = p3;
}

// The caption window is the only child. Null for any other index, or after the window is released,
// tells a caller walking the children to stop.
CUIElement* CAnimButton::GetChild(i32 index) { return index == 0 ? captionWindow.Get() : nullptr; }

void CAnimButton::DrawBackground(const UIRect& client) {
  const CSkinPart* part = skin != nullptr ? skin->GetPart(GetSkinPartId()) : nullptr;
  // Stays black when there is no part, or when the part has neither a centre picture nor a text
  // colour.
  u32 colour = kOpaqueBlack;
  if (part != nullptr && part->source[kPieceCentre].Width() > 0 && part->source[kPieceCentre].Height() > 0) {
    colour = 0;  // the part's picture shows through
  } else if (const u32* textColour = part != nullptr ? part->FindProperty(kPropertyTextColour) : nullptr) {
    colour = *textColour;
  }
  const float* offsets = InterfaceRenderState.pointOffsets;
  const float dx = float(CurrentDrawOffset[0]), dy = float(CurrentDrawOffset[1]);
  const bool depthBuffer = InterfaceRenderState.depthBufferInUse != 0;
  if (RenderDriver.RenderUnbindTexture) RenderDriver.RenderUnbindTexture(nullptr);
  if (RenderDriver.RenderSetAlphaBlend) RenderDriver.RenderSetAlphaBlend();
  // Switched to 0 for the quad and back to 1 afterwards, only where a depth buffer is in use. Each
  // driver call is tested first because its pointer may be null.
  if (depthBuffer && RenderDriver.RenderSetDepthFunc) RenderDriver.RenderSetDepthFunc(0);
  if (RenderDriver.RenderDrawQuad) {
    RenderDriver.RenderDrawQuad(float(client.left) + dx + offsets[0], float(client.right) + dx + offsets[1],
                                float(client.top) + dy + offsets[0], float(client.bottom) + dy + offsets[1], 0.0f,
                                1.0f, 0.0f, 1.0f, SwapRedBlue(colour), InterfaceRenderState.interfaceDepth - 0.001f);
  }
  if (depthBuffer && RenderDriver.RenderSetDepthFunc) RenderDriver.RenderSetDepthFunc(1);
  if (RenderDriver.RenderDisableBlend) RenderDriver.RenderDisableBlend();
}

void CAnimButton::DrawMeshes(const UIRect& client) {
  const CSkinPart* part = skin != nullptr ? skin->GetPart(GetSkinPartId()) : nullptr;
  // A part without its light values is lit by zeros rather than read past its block.
  u32 light[5] = {};
  if (part != nullptr) {
    const u32* values = part->FindProperty(kPropertyMeshLight);
    const u32 count = part->PropertyValueCount(kPropertyMeshLight);
    for (u32 i = 0; values != nullptr && i < count && i < 5; ++i) light[i] = values[i];
  }
  // Leaves before the depth function is changed, so there is nothing to restore.
  if (!interfaceMeshes->BeginInterfaceMeshes()) return;
  // The last three values are signed numbers in unsigned storage: 0xFFFFFFFF has to arrive as -1,
  // not as 4294967295.
  interfaceMeshes->SetInterfaceMeshLight(light[0], light[1], float(i32(light[2])), float(i32(light[3])),
                                         float(i32(light[4])));
  const bool noDepth = (controlState & kAnimButtonNoDepth) != 0;
  if (noDepth && RenderDriver.RenderSetDepthFunc) RenderDriver.RenderSetDepthFunc(0);
  // Slot 0 decides: without it the main mesh is not drawn, whatever the other slots hold, while
  // the animations below still are.
  if (meshes[0]) {
    interfaceMeshes->SetInterfaceMeshContext(meshContext[0], meshContext[1]);
    const float k = (controlState & kAnimButtonSpin) ? float(UITickCount.load()) : 1.0f;
    InterfaceMeshView pose;
    pose.distance = view[0], pose.cameraYaw = view[3], pose.cameraPitch = view[4];
    for (i32 i = 0; i < 3; ++i) pose.rotation[i] = rotation[i] * k;
    pose.offsetX = view[1], pose.offsetY = view[2];
    CRefCounted* slots[kInterfaceMeshSlots];
    for (i32 i = 0; i < kInterfaceMeshSlots; ++i) slots[i] = meshes[i].Get();
    interfaceMeshes->DrawInterfaceMesh(slots, client, pose, selector[0], selector[1], light[1]);
  }
  for (AnimationNode* node = animations.First(); node != nullptr; node = animations.Next(node)) {
    // Replaces the main mesh's context, so that the animations are not drawn with it.
    interfaceMeshes->SetInterfaceMeshContext(0, 0);
    CAnimButtonAnimation& entry = *node->animation;
    entry.result = interfaceMeshes->DrawInterfaceAnimation(entry.mesh.Get(), entry.parameters);
  }
  interfaceMeshes->EndInterfaceMeshes(client);
  if (noDepth && RenderDriver.RenderSetDepthFunc) RenderDriver.RenderSetDepthFunc(1);
}

void CAnimButton::Render(u32 renderFlags) {
  // Set before the hidden test, so a hidden button passes the phase on as well.
  interfaceMeshes->SetMeshRotationPhase(InterfacePhase);
  if ((controlState & kControlHidden) || (state & kElementHidden)) return;
  // Drawn from back to front. The cached face has to come before the background quad, which has
  // colour 0 when the part has a picture, and the caption comes last to lie over the meshes.
  if (cache.GetSize() > 0) cache[0]->Replay(*this, renderFlags);
  UIRect client;
  GetClientRect(&client);
  DrawBackground(client);
  DrawMeshes(client);
  if (captionWindow) captionWindow->Render(0);
}
