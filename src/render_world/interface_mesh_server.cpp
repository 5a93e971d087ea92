// The interfaceMeshes slot on the mesh preview: the interface's counted objects are the mesh
// library's meshes (anything else draws nothing), its 0xRRGGBB colours become the preview's
// packed bytes, its context pair the preview's frame words, its phase the rotor angle.
#include "render_world/interface_mesh_server.h"

#include "mesh/drawing_state.h"
#include "mesh/mesh.h"
#include "render_world/mesh_preview.h"
#include "ui/interface_meshes.h"

namespace {

// Turns the interface's mesh calls into calls and global writes on the mesh preview. The server
// has no fields: context words and rotor angle go into globals and stay in force until someone
// sets them again. Both drawing methods pass their objects through AsMesh, which gives null for
// null and for anything that is not a CMesh.
CMesh* AsMesh(CRefCounted* object) { return object != nullptr ? dynamic_cast<CMesh*>(object) : nullptr; }

// 0xRRGGBB to red in byte 0.
u32 PackedBytes(u32 colour) { return (colour >> 16 & 0xFF) | (colour & 0xFF00) | (colour & 0xFF) << 16; }

class CInterfaceMeshServer final : public IInterfaceMeshes {
 public:
  bool BeginInterfaceMeshes() override { return BeginMeshPreview(); }
  void SetInterfaceMeshLight(u32 lightColour, u32 ambientColour, float dirX, float dirY, float dirZ) override {
    // Red and blue change places: 0xFF8000 becomes 0x0080FF.
    SetPreviewLighting(PackedBytes(lightColour), PackedBytes(ambientColour), dirX, dirY, dirZ);
  }
  void SetInterfaceMeshContext(u32 low, u32 high) override {
    PreviewFrameWords[0] = low;
    PreviewFrameWords[1] = high;
  }
  // Only the low byte counts, so a caller may let the phase run on: 300 becomes 44.
  void SetMeshRotationPhase(u32 phase) override { ObjectRotorAngle = phase & 255; }
  i32 DrawInterfaceMesh(CRefCounted* const meshes[kInterfaceMeshSlots], const UIRect& client,
                        const InterfaceMeshView& view, u32 selector1, u32 selector2, u32 ambientColour) override {
    CPreviewMeshSet set;
    set.main = AsMesh(meshes[0]);
    // Slot 0 is the main mesh, then come all weapons, then all subweapons. With two mounts, slots
    // 1 and 2 are weapons, 3 and 4 subweapons.
    for (u32 k = 0; k < kPreviewMounts; ++k) {
      set.weapon[k] = AsMesh(meshes[1 + k]);
      set.subweapon[k] = AsMesh(meshes[1 + kPreviewMounts + k]);
    }
    const i32 rect[4] = {client.left, client.top, client.right, client.bottom};
    CPreviewPose pose;
    pose.distance = view.distance, pose.cameraYaw = view.cameraYaw, pose.cameraPitch = view.cameraPitch;
    pose.yaw = view.rotation[0], pose.pitch = view.rotation[1], pose.roll = view.rotation[2];
    pose.offsetX = view.offsetX, pose.offsetY = view.offsetY;
    return DrawMeshPreview(set, rect, pose, selector1, selector2, ambientColour);
  }
  u32 DrawInterfaceAnimation(CRefCounted* object, const float p[kInterfaceAnimationParameters]) override {
    CMesh* mesh = AsMesh(object);
    if (mesh == nullptr) return 0;
    return DrawPreviewAttachment(mesh, p[0], p[1], p[2], p[3], p[4], p[5]) ? 1 : 0;
  }
  void EndInterfaceMeshes(const UIRect&) override { EndMeshPreview(); }
};

CInterfaceMeshServer server;

}  // namespace

void RegisterInterfaceMeshService() {
  // A server already installed stays, so a second call changes nothing.
  if (!interfaceMeshes.IsServed()) interfaceMeshes.Install(&server);
}
