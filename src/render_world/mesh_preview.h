// Three-dimensional models inside an interface control's rectangle, in the middle of drawing
// the interface: a main mesh with up to four weapons, each with an optional mesh mounted on
// it, and further attachments, seen by a preview camera of their own. The preview borrows
// CurrentCamera, CurrentView, the view index and the device viewport between
// BeginMeshPreview and EndMeshPreview and gives them back. Main thread, inside the frame.
//
// - Previews do not nest: a Begin while one is open is refused with a trace line.
// - From a DrawMeshPreview on, the attachments drawn after it share its rectangle, its
//   interface pass and its fog off; the viewport is the whole back buffer again, fog on, after
//   EndMeshPreview, whatever the meshes answered.
#pragma once

#include "platform/types.h"

class CMesh;

inline constexpr u32 kPreviewMounts = 4;
// The slot the model is turned about; undefined, it turns about its origin.
inline constexpr u32 kPreviewPivotSlot = 55;

// The interface stores these before it draws: the four frame counters, two in each, the
// lower half first; every mesh of the preview takes them.
extern u32 PreviewFrameWords[2];

struct CPreviewMeshSet {
  CMesh* main = nullptr;
  CMesh* weapon[kPreviewMounts] = {};
  CMesh* subweapon[kPreviewMounts] = {};  // mounted on weapon k at its mount point 0
};

struct CPreviewPose {
  float distance = 10.0f, cameraYaw = 0.0f, cameraPitch = 0.0f;  // the preview camera
  float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;                    // the model, radians
  float offsetX = 0.0f, offsetY = 0.0f;
};

// false when a preview is open already.
bool BeginMeshPreview();
// Colours as packed bytes, the first component in byte 0; the direction is kept as given.
void SetPreviewLighting(u32 objectColour, u32 sunColour, float dirX, float dirY, float dirZ);
// rect: left, top, right, bottom in pixels. Non-zero when a mesh reported something drawn;
// 1 at once without a main mesh.
i32 DrawMeshPreview(const CPreviewMeshSet& meshes, const i32 rect[4], const CPreviewPose& pose, u32 sideColour,
                    u32 frameByte, u32 bannerColour);
// A further part at (x, y, z) of the model's axes, turned by the angles (radians).
bool DrawPreviewAttachment(CMesh* mesh, float yaw, float pitch, float roll, float x, float y, float z);
void EndMeshPreview();
