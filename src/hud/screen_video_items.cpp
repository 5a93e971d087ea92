// Video items of the front-end screens.
#include "hud/screen_video_items.h"

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/trace_log.h"
#include "hud/background_files.h"
#include "ui/dialog.h"
#include "ui/video.h"

namespace {

// Puts the layout's videos on a front-end screen. CreateVideoItems picks the items whose key
// equals the whole screen code, page included, and whose file exists, then creates, opens and
// starts each one. A failing item is taken down and skipped, so the others still play.
constexpr u32 kVideoFileString = 0x1701;  // Video\%s.kvq
constexpr u32 kVideoItemStyle = 0x90010000;
constexpr i32 kFirstVideoItemId = 0x12B56A13;

}  // namespace

bool ScreenVideoExists(const char* name) {
  CNarrowString path;
  MakeResourcePath(path, kVideoFileString, nullptr, name);
  return FileSystem().GetFileStamp(path.Text()) != 0;
}

i32 CreateVideoItems(CDialog* window, u32 code, i32 addToWindow) {
  if (window == nullptr) return 0;
  const CMainMenuVideoItems& items = MainMenuVideoItems();
  i32 made = 0;
  for (i32 i = 0; i < items.GetSize(); ++i) {
    const CMainMenuVideoItem& item = items[i];
    if (item.key != code || !ScreenVideoExists(item.name.Text())) continue;
    // Made on the window, the control's creation reference is the window's.
    auto* video = new CVideo;
    const UIRect rect{item.left, item.top, item.right, item.bottom};
    // The id follows the layout index, not the number made: index 2 gets 0x12B56A15 even when
    // earlier items were skipped.
    const i32 id = kFirstVideoItemId + i;
    if (!video->CreateNarrow("", nullptr, kVideoItemStyle, 0, rect, window, id)) {
      // Create can fail before or after the window took the control; asking the window decides who
      // drops the reference.
      if (window->GetItem(id) == video) window->RemoveChild(video);
      else video->Release();
      continue;
    }
    video->SetFadeMusic(0);
    if (!video->OpenFile(item.name.Text(), nullptr) || !video->Start()) {
      window->RemoveChild(video);
      continue;
    }
    if (addToWindow) window->MoveChildToFront(video);
    WriteTraceLog("Screen video %s on screen %04x\n", item.name.Text(), unsigned(code));
    made = 1;
  }
  return made;
}
