// The panel's tooltips on the interface's timer, beside a reference in the same run: 60
// extended tooltips on their owners, the mouse resting on one of them with its tooltip shown,
// through one timer pass of the window stack (goal 5 us), against the same count of windows
// whose timer does nothing (the empty timer pass every frame pays anyway).
// The panel's refresh of an unchanged object and the group bar's refresh need the interface's
// skins, windows and a world's objects, which the tests build and a benchmark has none of; they
// are not timed here.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_fonts.h"
#include "core/memory.h"
#include "hud/panel/rich_tooltips.h"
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
  for (auto _ : state) {
    UITickCount = tick++;
    CUIManager::DispatchTimers();
  }
  state.counters["shown"] = double(tips[0]->IsShown());
  state.counters["extended"] = double(tips[0]->showingExtended);
  CUIManager::Shutdown();
  InputCursorPos = {};
}
BENCHMARK(PanelTooltipsTimerPass)->Unit(benchmark::kNanosecond);

// The reference: as many windows (the tooltips and the one owner on the stack) whose timer
// returns at once.
void EmptyTimerPass(benchmark::State& state) {
  CUIManager::Shutdown();
  for (i32 i = 0; i < kTooltips + 1; ++i) {
    CBenchWindow* window = new CBenchWindow;
    window->Create({i, i, i + 10, i + 10}, nullptr);
    CUIManager::PushWindow(window);
  }
  u32 tick = 1;
  for (auto _ : state) {
    UITickCount = tick++;
    CUIManager::DispatchTimers();
  }
  CUIManager::Shutdown();
}
BENCHMARK(EmptyTimerPass)->Unit(benchmark::kNanosecond);

}  // namespace
