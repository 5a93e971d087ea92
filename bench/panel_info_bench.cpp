// The panel's timed work, each beside an empty timer pass over 61 windows (the pass every frame
// pays anyway, each window's timer returning at once) in the same iterations:
// - 60 extended tooltips on their owners, the mouse resting on one of them with its tooltip
//   shown, through one timer pass of the window stack (goal 5 us);
// - the command panel's Refresh with nothing changed, a unit of the local player shown, on the
//   description page and on the state-line page (goal 2 us);
// - the group bar's Refresh with nothing changed: ten groups of twelve, the first wholly
//   selected (goal 5 us).
// The panel and the bar stand in the panel tests' world: their skins at scale 1, the panel's
// texts translated, headless.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_fonts.h"
#include "core/memory.h"
#include "hud/panel/command_panel.h"
#include "hud/panel/group_bar.h"
#include "hud/panel/rich_tooltips.h"
#include "hud/panel_info_fixture.h"
#include "paired_runs.h"
#include "ui/control.h"
#include "ui/input_system.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/text_element.h"
#include "ui/ui_clock.h"
#include "ui/ui_manager.h"

namespace {

constexpr i32 kTooltips = 60;

class CBenchWindow : public CUIElement {
 public:
  i32 OnTimer(u32) override { return 1; }
};

// A button without a skin: hit where its rectangle is.
class CBenchOwner : public CControl {
 public:
  i32 HitTest(i32 x, i32 y) override { return rect.Contains(x, y) ? 1 : 0; }
};

// The tooltips' skin: a part whose property block names font 0, a frame of 8 pixels each way.
void InstallTipSkin() {
  static const bool installed = [] {
    SetUIScreenSize(640, 480);
    UIScaleX = 1.0f;
    AddFont(BenchArialFont());
    const u32 words[] = {0, 0xFFFFFFFFu, 0xFFFFFFFFu};
    CRefPtr<CSkinPart> part;
    part.Attach(new CSkinPart);
    part->propertyCount = 3;
    part->properties = static_cast<u32*>(AllocateZeroed(sizeof(words)));
    for (u32 i = 0; i < 3; ++i) part->properties[i] = words[i];
    CSkin* skin = new CSkin;
    skin->parts.SetBucketCount(17);
    skin->parts.SetAt(0, part);
    skin->fixedWidth = 8;
    skin->fixedHeight = 8;
    SetSkin(kDefaultTipSkin, skin);
    return true;
  }();
  (void)installed;
}

// The reference: as many windows as the tooltips' pass visits (the tooltips and the one owner on
// the stack), off the stack, each timer called as the manager's pass calls it.
class CEmptyTimerPass {
 public:
  CEmptyTimerPass() {
    for (i32 i = 0; i < kTooltips + 1; ++i) {
      CBenchWindow* window = new CBenchWindow;
      windows.emplace_back();
      windows.back().Reset(window);
      window->Create({i, i, i + 10, i + 10}, nullptr);
    }
  }
  void Run() {
    for (size_t i = windows.size(); i-- > 0;) {
      CRefPtr<CUIElement> window(windows[i].Get());
      window->OnTimer(UITickCount.load());
    }
  }

 private:
  std::vector<CRefPtr<CUIElement>> windows;
};

// The owners in a row of buttons 20 pixels wide, the mouse in the middle of the first one; the
// clock stepped once per pass.
void PanelTooltipsTimerPass(benchmark::State& state) {
  InstallTipSkin();
  CUIManager::Shutdown();
  std::vector<CRefPtr<CControl>> owners;
  std::vector<CExtendedTooltip*> tips;
  const CWideString shortText(u"Light tank"), extended(u"<d=200>Light tank. Fast over open ground, thin armour.");
  for (i32 i = 0; i < kTooltips; ++i) {
    CBenchOwner* owner = new CBenchOwner;
    owners.emplace_back();
    owners.back().Reset(owner);
    owner->Create(UIRect{(i % 30) * 20, 400 + (i / 30) * 20, (i % 30) * 20 + 20, 420 + (i / 30) * 20}, nullptr);
    if (i == 0) CUIManager::PushWindow(owner);
    CExtendedTooltip* tip = new CExtendedTooltip;
    tip->Create(shortText, extended, 0, owner, 0, nullptr, nullptr);
    tips.push_back(tip);
  }
  InputCursorPos.x = 10 * 8, InputCursorPos.y = 410 * 8;
  u32 tick = 1;
  for (i32 i = 0; i < 100; ++i) UITickCount = tick++, CUIManager::DispatchTimers();
  CEmptyTimerPass empty;
  CPaired time;
  time.Run(state,
           [&] {
             UITickCount = tick++;
             CUIManager::DispatchTimers();
           },
           [&] { empty.Run(); });
  time.Report(state, "us_tooltips_goal_5", "us_empty_timer_pass");
  state.counters["shown"] = double(tips[0]->IsShown());
  state.counters["extended"] = double(tips[0]->showingExtended);
  CUIManager::Shutdown();
  InputCursorPos = {};
}
BENCHMARK(PanelTooltipsTimerPass)->UseManualTime()->Unit(benchmark::kNanosecond);

constexpr UIRect kPanelRect{0, 200, 240, 480};

// The panel tests' world with a unit of the local player selected and shown on a panel over
// kPanelRect, on the page asked for.
class CPanelWorld : public testing_support::PanelInfoTest {
 public:
  explicit CPanelWorld(i32 page) {
    PanelPageSwitch = page;
    panel = Panel(kPanelRect);
    unit = StateUnit(local);
    unit->damageA = 5, unit->damageB = 3, unit->range = 9, unit->maxAmmo = 50, unit->ammo = 20;
    SelectOn(panel, {unit});
  }
  ~CPanelWorld() override { PanelPageSwitch = 1; }
  void TestBody() override {}

  testing_support::TPanelDialog* panel = nullptr;
  testing_support::TStateUnit* unit = nullptr;
};

void TimeUnchangedRefresh(benchmark::State& state, i32 page) {
  CPanelWorld world(page);
  world.panel->Refresh();
  CEmptyTimerPass empty;
  CPaired time;
  time.Run(state, [&] { world.panel->Refresh(); }, [&] { empty.Run(); });
  time.Report(state, "us_refresh_goal_2", "us_empty_timer_pass");
  i32 lines = 0;
  for (const CRefPtr<CStatic>& line : world.panel->stateLines) lines += line ? 1 : 0;
  state.counters["state_lines"] = double(lines);
  state.counters["single_shown"] = world.panel->viewMode == kViewSingle ? 1.0 : 0.0;
}

void UnchangedPanelRefreshDescriptionPage(benchmark::State& state) { TimeUnchangedRefresh(state, 1); }
BENCHMARK(UnchangedPanelRefreshDescriptionPage)->UseManualTime()->Unit(benchmark::kNanosecond);

void UnchangedPanelRefreshStateLinePage(benchmark::State& state) { TimeUnchangedRefresh(state, 0); }
BENCHMARK(UnchangedPanelRefreshStateLinePage)->UseManualTime()->Unit(benchmark::kNanosecond);

// Button layout of the bar's button skin: a 30 x 20 design, the number at the left half, the
// count at the right half.
constexpr u32 kGroupButtonLayout[] = {30, 20, 0, 0, 15, 20, 15, 0, 30, 20};
constexpr i32 kGroups = 10, kMembers = 12;

// The panel tests' world with the bar's skins (the bar, its buttons with their layout, their
// labels and the panel's side pieces), ten groups of twelve units of the local player on its
// world, the first group selected, and the bar made at the screen's bottom-left.
class CGroupBarWorld : public testing_support::PanelInfoTest {
 public:
  CGroupBarWorld() {
    std::vector<data_writers::SkinParts> skins = PanelSkins();
    struct Made {
      u16 number;
      u32 flags;
      i16 edge, width, height;
      bool layout;
    } barSkins[] = {{kGroupBarSkin, 0, 2, 4, 4, false},    {kGroupButtonSkin, 3, 2, 30, 20, true},
                {kGroupLabelSkin, 0, 0, 8, 8, false},  {164, 0, 3, 6, 6, false},
                {165, 0, 3, 6, 6, false},              {166, 0, 3, 6, 6, false}};
    for (const Made& m : barSkins) {
      data_writers::SkinParts skin;
      skin.number = m.number;
      skin.flags = m.flags;
      std::vector<u32> properties = {0u, u32(-1)};
      if (m.layout) {
        properties.push_back(3u << 16 | 10u);
        properties.insert(properties.end(), std::begin(kGroupButtonLayout), std::end(kGroupButtonLayout));
      }
      skin.parts.push_back(data_writers::FramedPart(0, 0, 0, 0, m.edge, m.width, m.height, properties));
      skins.push_back(skin);
    }
    LoadSkins({}, skins);
    gameInterface->groups.SetSize(kGroups);
    gameInterface->SelectSingle(nullptr);
    for (i32 g = 0; g < kGroups; ++g) {
      gameInterface->groups[g].world = 0;
      for (i32 m = 0; m < kMembers; ++m) {
        testing_support::TStateUnit* unit = StateUnit(local);
        gameInterface->groups[g].members.Add(CObjectRef<>(unit));
        if (g == 0) gameInterface->AddToSelection(unit, 0);
      }
    }
    gameInterface->OnSelectionChanged(1, 0, 0);
    bar.Attach(new CGroupBar);
    created = bar->Create(nullptr);
  }
  ~CGroupBarWorld() override {
    if (bar && bar->IsOpen()) bar->EndDialog(-1);
    gameInterface->groups.RemoveAll();
  }
  void TestBody() override {}

  CRefPtr<CGroupBar> bar;
  i32 created = 0;
};

void UnchangedGroupBarRefresh(benchmark::State& state) {
  CGroupBarWorld world;
  world.bar->Refresh(0);
  CEmptyTimerPass empty;
  CPaired time;
  time.Run(state, [&] { world.bar->Refresh(0); }, [&] { empty.Run(); });
  time.Report(state, "us_group_bar_goal_5", "us_empty_timer_pass");
  state.counters["created"] = double(world.created);
  state.counters["slots"] = double(world.bar->groupCount);
  state.counters["first_checked"] = world.bar->buttons.empty() ? 0.0 : (world.bar->buttons[0]->GetCheck() != 0 ? 1.0 : 0.0);
}
BENCHMARK(UnchangedGroupBarRefresh)->UseManualTime()->Unit(benchmark::kNanosecond);

}  // namespace
