// The editor's tool panel built afresh, all seven tabs in the object panel's tab control on the
// demo data's skins (goal 5 ms), beside creating the same number of plain buttons into one page
// in the same run (paired_runs.h). A goal this machine misses is reported with its figures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/registry_settings.h"
#include "core/translation.h"
#include "demo_data/demo_folder.h"
#include "editor/tool_panel.h"
#include "hud/interface_manager.h"
#include "hud/interface_scheme.h"
#include "hud/interface_windows.h"
#include "hud/side_panels.h"
#include "paired_runs.h"
#include "support/interface_fonts.h"
#include "support/wd_archive_writer.h"
#include "ui/button.h"
#include "ui/skin_set.h"
#include "ui/tab_control.h"
#include "ui/tab_page.h"
#include "ui/ui_manager.h"

namespace {

constexpr const char* kKey = "Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem";

// The demo data as the game's data path, its language and interface scheme loaded, and the
// editor's object panel with its empty tab control on a 1024 x 768 screen.
struct CPanelWorld {
  CPanelWorld() {
    demo_data::DemoFolderOptions options;
    options.source = ORVANTA_DEMO_SOURCE;
    options.data = data.Host();
    options.introVideo = false;
    std::string error;
    if (!demo_data::WriteDemoFolder(options, error)) {
      std::fprintf(stderr, "demo data: %s\n", error.c_str());
      return;
    }
    config.emplace(std::vector<fixture::RegValue>{{kKey, "DataPath", data.Game() + "/>"}, {kKey, "OutputDir", out.Game()}},
                   std::vector<fixture::RegValue>{});
    OpenRegistryRoots();
    StartVirtualFileSystem("orvanta.exe", "Orvanta", "00000000-0000-0000-0000-000000000009", 0x01004F52);
    LoadLanguageFiles();
    SetUIScreenSize(1024, 768);
    IInterfaceManager().SetDisplayModeSize(1024, 768);
    if (!UseInterfaceScheme("Default")) return;
    InterfaceState |= kStateObjectPanelShown;
    CreateEditorObjectPanel();
    ok = EditorToolTabControl() != nullptr;
  }
  ~CPanelWorld() {
    DestroyInterfaceWindows(0);
    ForgetInterfaceScheme();
    CUIManager::Shutdown();
    ClearTranslationTable();
    ResetVirtualFileSystem();
    CloseRegistryRoots();
  }
  testing_support::ScopedFixedGlyphs glyphs;
  fixture::TempFolder data, out;
  std::optional<fixture::TempConfig> config;
  bool ok = false;
};

i32 CountControls(const CEditorToolPanel& panel) {
  i32 n = 0;
  for (i32 kind = 0; kind < kEditorTabCount; ++kind)
    if (CTabPage* page = panel.Page(kind)) n += page->GetChildCount();
  return n;
}

void BM_ToolPanelRefreshBesideButtons(benchmark::State& state) {
  CPanelWorld world;
  if (!world.ok) {
    state.SkipWithError("the demo data's object panel could not be built");
    return;
  }
  CEditorToolPanel panel;
  const CEditorToolState tools;
  panel.Refresh(tools);
  const i32 controls = CountControls(panel);
  const CWideString caption(u"Button");
  CPaired time;
  time.Run(
      state, [&] { benchmark::DoNotOptimize(panel.Refresh(tools)); },
      [&] {
        CRefPtr<CTabPage> page;
        page.Attach(new CTabPage);
        UIRect area{};
        EditorToolTabControl()->GetInnerRect(&area);
        page->Create(0x10000001, area, nullptr);
        for (i32 i = 0; i < controls; ++i) {
          const i32 x = area.left + (i % 16) * 8, y = area.top + (i / 16) * 8;
          CButton* button = new CButton;
          if (!button->CreateSimple(caption, 0x90000000, {x, y, x + 8, y + 8}, page.Get(), 2000 + i, GetSkin(3))) button->Release();
        }
        benchmark::DoNotOptimize(page->GetChildCount());
      });
  time.Report(state, "us_refresh_goal_5000", "us_buttons_created");
  state.counters["controls"] = double(controls);
  state.counters["tabs"] = double(panel.TabCount());
  panel.ReleasePages();
}
BENCHMARK(BM_ToolPanelRefreshBesideButtons)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
