// What the interface framework asks of the renderer's world above it: three-dimensional meshes
// drawn inside a control's rectangle in the middle of drawing the interface. The meshes are the
// mesh library's, held here as counted objects. While nothing serves it nothing is drawn.
#pragma once

#include "core/base_objects.h"
#include "core/service.h"
#include "platform/types.h"
#include "ui/display_item.h"

// The mesh slots of a button: the main mesh, four weapons, a mesh on each weapon.
inline constexpr i32 kInterfaceMeshSlots = 9;
inline constexpr i32 kInterfaceAnimationParameters = 6;

// Where the preview camera stands and how the model is turned and moved.
struct InterfaceMeshView {
  float distance = 0.0f, cameraYaw = 0.0f, cameraPitch = 0.0f;
  float rotation[3] = {};  // radians
  float offsetX = 0.0f, offsetY = 0.0f;
};

class IInterfaceMeshes {
 public:
  virtual ~IInterfaceMeshes() = default;
  // false when meshes cannot be drawn now (one bracket is open already).
  virtual bool BeginInterfaceMeshes() { return false; }
  // Colours 0xRRGGBB.
  virtual void SetInterfaceMeshLight(u32 lightColour, u32 ambientColour, float dirX, float dirY, float dirZ) {
    (void)lightColour, (void)ambientColour, (void)dirX, (void)dirY, (void)dirZ;
  }
  // The pair of frame words every mesh drawn next takes.
  virtual void SetInterfaceMeshContext(u32 low, u32 high) { (void)low, (void)high; }
  // The angle index (0..255) spinning mesh parts turn by.
  virtual void SetMeshRotationPhase(u32 phase) { (void)phase; }
  // Slot 0 drawn into the rectangle with the others mounted on it; 1 without a main mesh.
  virtual i32 DrawInterfaceMesh(CRefCounted* const meshes[kInterfaceMeshSlots], const UIRect& client,
                                const InterfaceMeshView& view, u32 selector1, u32 selector2, u32 ambientColour) {
    (void)meshes, (void)client, (void)view, (void)selector1, (void)selector2, (void)ambientColour;
    return 1;
  }
  // A further part over the mesh; the renderer's answer.
  virtual u32 DrawInterfaceAnimation(CRefCounted* mesh, const float parameters[kInterfaceAnimationParameters]) {
    (void)mesh, (void)parameters;
    return 0;
  }
  virtual void EndInterfaceMeshes(const UIRect& client) { (void)client; }
};
extern CServiceSlot<IInterfaceMeshes> interfaceMeshes;
