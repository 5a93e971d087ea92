// The interface viewer's scene.
#include "ui_view/ui_view_scene.h"

#include <stdlib.h>

#include <cstdio>
#include <cstring>

#include "core/file_system.h"
#include "core/translation.h"
#include "platform/gfx_device.h"
#include "render/flat_triangles.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "render/screen_drawing.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/popup_menu.h"
#include "ui/resource_table.h"
#include "ui/skin_set.h"
#include "ui/ui_manager.h"
#include "ui/video.h"
#include "ui_view/sample_controls.h"
#include "ui_view/sample_fields.h"

namespace ui_view {

namespace {

// Compiles a resource script, registers its resources for the interface to load from, and runs a
// dialog or menu of it, or a message box, under procedures that print what they receive. A view is
// used in order: Start makes the device, LoadInterface mounts the data and skins, one of the Show
// methods opens something, and DrawFrame then runs timers and draws while Showing holds. Failures
// leave their text in reason. The entry table in this static and the menu-ended flag are shared by
// all views in the process, so two views cannot keep different scripts registered.
std::vector<CResourceEntry>& EntryStore() {
  static std::vector<CResourceEntry> entries;
  return entries;
}

void PrintCommand(u32 message, u32 wParam) {
  std::printf("message %u wParam %u\n", message, wParam);
  std::fflush(stdout);
}

// The sample controls and fields see each message first, and what they claim goes no further. Of
// the rest, a video's end and a command are printed here, and everything else goes to the dialog's
// default procedure.
i32 PrintingProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (HandleSampleMessage(dialog, message, wParam, lParam) || HandleFieldMessage(dialog, message, wParam, lParam)) {
    return 1;
  }
  if (message == kMessageVideoEnded) {
    // A video told its dialog it has ended: the sheet ends with the video's id.
    PrintCommand(message, wParam);
    dialog->EndDialog(i32(wParam));
    return 1;
  }
  if (message != kDialogCommand) return CDialog::DefaultProc(dialog, message, wParam, lParam);
  PrintCommand(message, wParam);
  // Check boxes and radio buttons only change their mark; any other item ends the dialog.
  const CButton* button = dynamic_cast<const CButton*>(dialog->GetItem(i32(wParam)));
  // An item that is not a button, or an id with no item, counts as a push button, so its command
  // ends the dialog.
  const u32 kind = button != nullptr ? button->Kind() : u32(kButtonPush);
  if (kind != kButtonCheckBox && kind != kButtonRadio) dialog->EndDialog(i32(wParam));
  return 1;
}

// Kept outside the view because the menu procedure is a plain function with no view at hand:
// PrintingMenuProc sets it, ShowMenu clears it and Showing reads it.
bool menuEnded = false;

i32 PrintingMenuProc(CPopupMenu*, u32 message, u32 wParam, u32) {
  if (message != kMenuMessageCommand && message != kMenuMessageClosed) return 1;
  std::printf("menu %u wParam %u\n", message, wParam);
  std::fflush(stdout);
  menuEnded = true;
  return 1;
}

// Printing is only a side step: MessageBoxProc still gets every message, the printed command
// included, and its answer is the one returned.
i32 PrintingBoxProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (message == kDialogCommand) PrintCommand(message, wParam);
  return MessageBoxProc(dialog, message, wParam, lParam);
}

// The host folder as a game path through drive Z:, the host's root.
std::string GameFolder(const std::string& host) {
  // A path that cannot be resolved gives null here; the folder is then used as it was given, and
  // freeing null does nothing. "/data/demo" becomes "Z:\data\demo".
  char* resolved = realpath(host.c_str(), nullptr);
  std::string path = "Z:" + std::string(resolved != nullptr ? resolved : host.c_str());
  std::free(resolved);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

}  // namespace

// The dialog and menu are released while the manager and device still stand, then the manager
// shuts down, then the device goes. The factory is put back last, and only if Start had saved one.
CUIView::~CUIView() {
  if (dialog != nullptr) dialog->Release();
  if (menu != nullptr) menu->Release();
  CUIManager::Shutdown();
  if (device) RenderReleaseDevice(0);
  if (previousFactory != nullptr) gfxSystemFactory = previousFactory;
}

bool CUIView::Start(platform::WindowHandle onWindow) {
  window = onWindow;
  // Must precede the making of the device; the last argument 0 leaves a value already in the
  // environment alone.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  previousFactory = gfxSystemFactory;
  gfxSystemFactory = platform::gfx::CreateGlGfxSystem;
  device = CreateRenderDeviceOfSize(kViewWidth, kViewHeight, window) != 0;
  if (!device) reason = "no GL device: " + platform::gfx::GlUnavailableReason();
  // Interface colours are drawn as given: the screen lights' constant entry white, no lights.
  for (ScreenLight& light : screenLights) light = ScreenLight();
  screenLights[2].colour[0] = screenLights[2].colour[1] = screenLights[2].colour[2] = 1.0f;
  return device;
}

bool CUIView::LoadInterface(const std::string& dataFolder, const std::string& skinSet) {
  const std::string data = GameFolder(dataFolder);
  FileSystem().AddPath(data.c_str(), "Interface\\*.*");
  FileSystem().AddPath(data.c_str(), "Language\\*.lan");
  FileSystem().AddPath(data.c_str(), "Video\\*.*");
  // The lobby screen's own banner.
  FileSystem().AddPath(data.c_str(), "Banners\\*.*");
  LoadLanguageFiles();
  SetUIScreenSize(i32(kViewWidth), i32(kViewHeight));
  if (CUIManager::Startup(skinSet.c_str()) == 0) {
    reason = "the skin set " + skinSet + " cannot be loaded";
    return false;
  }
  return true;
}

// The registered table is touched only after a successful compile, so a script with errors leaves
// the earlier resources in place.
bool CUIView::Register(const std::string& script) {
  resource_compiler::CompileResult result = resource_compiler::CompileResourceFile(script);
  if (!result.ok) {
    reason = result.error;
    return false;
  }
  resources = std::move(result.resources);
  std::vector<CResourceEntry>& store = EntryStore();
  store.clear();
  for (const resource_compiler::CompiledResource& r : resources) {
    // The bytes are handed over as a pointer into resources, not as a copy, so that vector must
    // stay unchanged while the entries are registered.
    store.push_back({r.type, r.numbered, r.id, r.name.c_str(), r.bytes.data(), u32(r.bytes.size())});
  }
  ClearResources();
  RegisterResources(store.data(), u32(store.size()));
  return true;
}

bool CUIView::ShowMenu(const std::string& script, const std::string& name, u32 flags, i32 x, i32 y) {
  if (!Register(script)) return false;
  if (menu != nullptr) menu->Release();
  menu = LoadMenuResource(name.c_str());
  if (menu == nullptr) {
    reason = "no menu " + name + " in " + script;
    return false;
  }
  // Cleared before Show, so that an end reported while the menu opens is not wiped out afterwards.
  menuEnded = false;
  // A context menu gets an empty rectangle at its point; the strip gets the full width and no
  // height, {0, 0, 640, 0}.
  const UIRect at = (flags & kShowContext) ? UIRect{x, y, x, y} : UIRect{0, 0, i32(kViewWidth), 0};
  if (menu->Show(at, &PrintingMenuProc, flags, 0) == 0) {
    reason = "the menu " + name + " does not fit the view";
    return false;
  }
  return true;
}

bool CUIView::ShowDialog(const std::string& script, const std::string& name, i32 skinNumber) {
  if (!Register(script)) return false;
  CSkin* skin = nullptr;
  // A negative number skips the lookup and leaves skin null. The check comes before the old dialog
  // is released, so an unknown number leaves that dialog held.
  if (skinNumber >= 0 && (skin = GetSkin(skinNumber)) == nullptr) {
    reason = "no skin " + std::to_string(skinNumber) + " in the skin set";
    return false;
  }
  if (dialog != nullptr) dialog->Release();
  dialog = new CDialog;
  if (dialog->LoadFromResource(name.c_str(), skin) == 0) {
    reason = "no dialog " + name + " in " + script;
    return false;
  }
  FillSampleControls(dialog);
  FillSampleFields(dialog);
  // The controls are filled by now; the printing procedure is handed over only with this call.
  if (dialog->Run(&PrintingProc, 0, 1, 0) != 1) {
    reason = "the dialog " + name + " refused to run";
    return false;
  }
  return true;
}

bool CUIView::ShowMessageBox(const std::string& key, u32 flags) {
  CWideString text;
  if (!GetTranslation(text, key.c_str())) {
    reason = "no text " + key + " in the language tables";
    return false;
  }
  if (dialog != nullptr) dialog->Release();
  // The leading :: picks the global function over this method of the same name. The box is given
  // the address of boxResult, so the view has to outlive it.
  dialog = ::ShowMessageBox(text, flags, &PrintingBoxProc, &boxResult, nullptr, nullptr, 0);
  if (dialog == nullptr) {
    reason = "the message box " + key + " cannot be made";
    return false;
  }
  // The view's own reference, matched by the Release in the destructor or before the next dialog
  // or box.
  dialog->AddRef();
  return true;
}

bool CUIView::DialogOpen() const { return dialog != nullptr && dialog->IsOpen(); }

bool CUIView::Showing() const { return DialogOpen() || (menu != nullptr && !menuEnded); }

void CUIView::DrawFrame(bool capture) {
  if (!device) return;
  CColor background;
  // The background's bytes are unpacked on a scale of 0 to 255: 0xFF203040 gives red 32, green 48,
  // blue 64.
  background.red = float((kViewBackground >> 16) & 255);
  background.green = float((kViewBackground >> 8) & 255);
  background.blue = float(kViewBackground & 255);
  background.alpha = 255.0f;
  if (RenderDriver.RenderBeginFrame(&background, 1) == 0) return;
  // Timers run before the drawing, so what they change is in this same frame.
  CUIManager::DispatchTimers();
  CUIManager::RenderAll();
  // Batched triangles have to be drawn out before the capture below, or the picture would lack
  // them.
  if (RenderDriver.RenderFlushVertexBatch) RenderDriver.RenderFlushVertexBatch();
  if (capture) {
    pixels.assign(size_t(kViewWidth) * kViewHeight, 0);
    // The corners are inclusive: 0 to 639 and 0 to 479, filling the 307200 pixels reserved above.
    RenderDriver.RenderCaptureBackBuffer(0, 0, i32(kViewWidth) - 1, i32(kViewHeight) - 1, pixels.data());
  }
  RenderDriver.RenderEndFrame(window != 0 ? 1 : 0);
}

// Gives the last frame drawn with capture set; frames drawn without it leave pixels as they were.
testing_support::RgbImage CUIView::Capture() const {
  return testing_support::ImageOfPixels(pixels, kViewWidth, kViewHeight);
}

}  // namespace ui_view
