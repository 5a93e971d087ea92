// Draws one rigid mesh of the data with the data's own effect files from a fixed camera, and
// lists the parts that no valid technique can draw.
// Usage:
//   mesh_view [--data FOLDER] [--trees] [--png out.png] NAME
//       offscreen; the picture to out.png (NAME.png when not given)
//   mesh_view [--data FOLDER] [--trees] --window [--frames N] [--png out.png] NAME
//       a window on the SDL2 back end until Escape, a close request or N frames
// FOLDER (the current folder when not given) holds the data's archives ("*.wd") and loose
// files (meshes, textures, effect files under "shaders\"), as the demo data set does. NAME is
// a mesh name such as Tank; --fixture in its place draws the viewer's fixture tank. --trees
// draws in the tree pass.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "core/base_objects.h"
#include "core/file_system.h"
#include "core/random.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_texture_folders.h"
#include "mesh/rigid_mesh_batch.h"
#include "mesh_view/mesh_view_scene.h"
#include "platform/keyboard.h"
#include "platform/window.h"
#include "render/render_state.h"
#include "support/fixture_meshes.h"
#include "view_window/view_window.h"

namespace {

constexpr auto kFramePeriod = std::chrono::milliseconds(16);

struct CViewOptions {
  std::string data = ".";
  std::string png;
  std::string name;
  bool window = false;
  bool trees = false;
  bool fixture = false;
  long frames = 0;
};

bool quitWindow = false;

// The host folder as a game path through drive Z:, the host's root.
std::string GameFolder(const std::string& host) {
  char* resolved = realpath(host.c_str(), nullptr);
  std::string path = "Z:" + std::string(resolved != nullptr ? resolved : host.c_str());
  std::free(resolved);
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

platform::LResult ViewWindowProc(platform::WindowHandle window, u32 message, platform::WParam wParam,
                                 platform::LParam lParam) {
  if ((message == platform::kMessageKeyDown && wParam == platform::kVkEscape) || message == platform::kMessageClose) {
    quitWindow = true;
    return 0;
  }
  return platform::DefWindowProc(window, message, wParam, lParam);
}

// The mesh the options name, held; null with a message when it is not a rigid mesh of the data.
CRefPtr<CMeshObject> LoadViewedMesh(const CViewOptions& options) {
  CRefPtr<CMeshObject> mesh;
  if (options.fixture) {
    mesh.Attach(new CMeshObject);
    testing_support::BuildFixtureTank(*mesh);
    return mesh;
  }
  CRefPtr<CMesh> held;
  held.Attach(CMesh::LoadFile(options.name.c_str(), -1, nullptr));
  if (auto* object = dynamic_cast<CMeshObject*>(held.Get())) {
    mesh.Reset(object);
  } else {
    std::fprintf(stderr, "mesh_view: no mesh %s in %s\n", options.name.c_str(), options.data.c_str());
  }
  return mesh;
}

void PrintParts(const char* name, const CRigidMeshBatch& batch, u32 triangles, u32 queued) {
  std::printf("%s: %d parts, %u triangles drawn, %u queued\n", name, batch.parts.GetSize(), triangles, queued);
  for (const std::string& line : mesh_view::UndrawableParts(batch)) std::printf("%s\n", line.c_str());
}

int Draw(const CViewOptions& options, platform::WindowHandle window) {
  mesh_view::CMeshView view;
  if (!view.Start(window)) {
    std::fprintf(stderr, "mesh_view: %s\n", view.FailureReason().c_str());
    return 1;
  }
  CRefPtr<CMeshObject> mesh = LoadViewedMesh(options);
  if (!mesh) return 1;
  if (!view.Show(*mesh)) {
    std::fprintf(stderr, "mesh_view: %s is skinned, which the viewer does not draw\n", options.name.c_str());
    return 1;
  }
  const u32 passFlags = options.trees ? kPassTrees : kPassFlagsOutsideFrame;
  long frames = 0;
  while (window != 0 && !quitWindow && (options.frames <= 0 || frames < options.frames)) {
    platform::WindowMessage message;
    while (platform::PeekMessage(&message, true)) platform::DispatchMessage(message);
    view.DrawFrame(passFlags, false);
    ++frames;
    std::this_thread::sleep_for(kFramePeriod);
  }
  const u32 triangles = view.DrawFrame(passFlags, true);
  PrintParts(options.name.c_str(), *view.Batch(), triangles, view.Queued());
  const std::string png = !options.png.empty() || window != 0 ? options.png : options.name + ".png";
  if (!png.empty() && !testing_support::WritePngFile(png, view.Capture())) {
    std::fprintf(stderr, "mesh_view: %s could not be written\n", png.c_str());
    return 1;
  }
  return 0;
}

int RunWindow(const CViewOptions& options) {
  return view_window::RunInWindow("mesh_view", mesh_view::kViewWidth, mesh_view::kViewHeight, &ViewWindowProc,
                                  [&](platform::WindowHandle window) { return Draw(options, window); });
}

}  // namespace

int main(int argc, char** argv) {
  CViewOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--data" && hasValue) {
      options.data = argv[++i];
    } else if (arg == "--png" && hasValue) {
      options.png = argv[++i];
    } else if (arg == "--frames" && hasValue) {
      options.frames = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--window") {
      options.window = true;
    } else if (arg == "--trees") {
      options.trees = true;
    } else if (options.name.empty() && arg == "--fixture") {
      options.fixture = true;
      options.name = "FixtureTank";
    } else if (options.name.empty() && arg.rfind("--", 0) != 0) {
      options.name = arg;
    } else {
      std::fprintf(stderr, "mesh_view: unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  if (options.name.empty()) {
    std::fprintf(stderr, "usage: mesh_view [--data FOLDER] [--trees] [--window [--frames N]] [--png out.png] NAME\n");
    return 2;
  }
  BuildMathTables();
  const std::string data = GameFolder(options.data);
  FileSystem().AddPath(data.c_str(), "*.wd");
  // Every loose file below the folder, as the game's data path mounts it: the demo data's
  // meshes, textures and effects are loose files.
  FileSystem().AddPath(data.c_str(), ">");
  // The meshes' textures, where the game's start-up finds them too.
  if (!options.fixture) SetMainMeshTextureFolder("Textures");
  return options.window ? RunWindow(options) : Draw(options, 0);
}
