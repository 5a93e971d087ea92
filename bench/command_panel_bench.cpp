// The command panel's own work, each beside a reference in the same run:
// - a shown unit offering 30 commands laid out as the panel's buttons by Update (goal 1 ms),
//   and Update again for the same unit (goal 1 us), beside a plain walk copying its 30 entries;
// - 200 units offering 30 commands each merged into one list and sorted (goal 0.5 ms), beside a
//   plain walk copying the same 6,000 entries into a vector;
// - a text that fits its width (goal 0.5 us) and a 300-character description broken into lines
//   (goal 20 us), beside one MeasureRichText of the same text in the same font.
// The panel's Update runs in the command panel tests' world: their skins at scale 1, a panel
// dialog of 120 x 400 and a unit of the local player selected, headless.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_fonts.h"
#include "hud/command_panel_fixture.h"
#include "paired_runs.h"
#include "hud/panel/text_wrap.h"
#include "objects/command_entries.h"
#include "ui/rich_text_measure.h"
#include "ui/ui_element.h"
#include "ui/ui_font.h"

namespace {

// The 30 commands one unit kind offers, the pictures in the upper half.
const std::vector<CCommandEntry>& Templates() {
  static const std::vector<CCommandEntry> made = [] {
    std::vector<CCommandEntry> out(30);
    for (u32 n = 0; n < 30; ++n) {
      out[n].command = 100 + (n * 7) % 30;
      out[n].available = 1;
      out[n].optionText = u"command";
      out[n].optionSkin = n < 15 ? i32(200 + n) : -1;
      out[n].sortKey = i32(n % 5);
    }
    return out;
  }();
  return made;
}

// 200 units' offers merged and sorted, beside the reference: the same 6,000 entries copied into
// a vector, as any walk of the offers pays; both timed back to back in each iteration.
void MergeAndSortSelection(benchmark::State& state) {
  const std::vector<CCommandEntry>& templates = Templates();
  CCommandEntryList list;
  std::vector<CCommandEntry> walked;
  walked.reserve(6000);
  CPaired time;
  time.Run(state,
           [&] {
             list.RemoveAll();
             for (i32 unit = 0; unit < 200; ++unit)
               for (const CCommandEntry& entry : templates) list.Update(entry);
             list.Sort();
             benchmark::DoNotOptimize(list.GetSize());
           },
           [&] {
             walked.clear();
             for (i32 unit = 0; unit < 200; ++unit)
               for (const CCommandEntry& entry : templates) walked.push_back(entry);
             benchmark::DoNotOptimize(walked.data());
           });
  time.Report(state, "us_merge_goal_500", "us_plain_walk_of_the_offers");
  state.counters["entries"] = double(list.GetSize());
}
BENCHMARK(MergeAndSortSelection)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The command panel tests' world with one unit of the local player offering the 30 commands, 15
// of them pictures, selected; its panel over (0, 0, 120, 400).
class CPanelWorld : public testing_support::CommandPanelTest {
 public:
  CPanelWorld() {
    std::vector<CCommandEntry> offered;
    for (u32 n = 0; n < 30; ++n)
      offered.push_back(testing_support::PanelEntry(100 + n, n < 15 ? i32(230 + n % 3) : -1, n < 15 ? 1 : 0,
                                                    n < 15 ? u"" : u"command"));
    unit = Unit(local, offered);
    Select({unit});
    panel = Panel({0, 0, 120, 400});
  }
  void TestBody() override {}

  testing_support::TPanelUnit* unit = nullptr;
  testing_support::TPanelDialog* panel = nullptr;
};

// The reference: the unit's 30 entries copied into a vector, as any walk of its offers pays.
void CopyOffers(const std::vector<CCommandEntry>& offers, std::vector<CCommandEntry>& into) {
  into.clear();
  for (const CCommandEntry& entry : offers) into.push_back(entry);
  benchmark::DoNotOptimize(into.data());
}

// Update with force 1 lays the buttons out anew; with force 0 after a first one, the same unit
// shown once asks for nothing more.
void TimeUpdate(benchmark::State& state, i32 force, const char* goal) {
  CPanelWorld world;
  world.panel->Update(1);
  std::vector<CCommandEntry> copied;
  copied.reserve(30);
  CPaired time;
  time.Run(state, [&] { benchmark::DoNotOptimize(world.panel->Update(force)); },
           [&] { CopyOffers(world.unit->entries, copied); });
  time.Report(state, goal, "us_copy_of_the_offers");
  state.counters["buttons"] = double(world.panel->slots.GetSize());
}

void UpdateOfAUnitWithThirtyCommands(benchmark::State& state) { TimeUpdate(state, 1, "us_update_goal_1000"); }
BENCHMARK(UpdateOfAUnitWithThirtyCommands)->UseManualTime();

void UpdateOfTheSameUnitAgain(benchmark::State& state) { TimeUpdate(state, 0, "us_again_goal_1"); }
BENCHMARK(UpdateOfTheSameUnitAgain)->UseManualTime();

CUIFont* ArialFont() { return BenchArialFont(); }

CWideString LongDescription() {
  std::u16string text;
  while (text.size() < 300) text += u"Drives to the place and holds it until told otherwise. ";
  text.resize(300);
  return CWideString(text.c_str());
}

// The wrap of a copy of the text (the wrapper breaks it in place) beside one MeasureRichText of
// the same text in the same font, back to back in each iteration.
i32 TimeWrap(benchmark::State& state, const CWideString& source, i32 width, const char* goal) {
  CUIFont* font = ArialFont();
  CWideString text;
  i32 lines = 0;
  CPaired time;
  time.Run(state,
           [&] {
             text = source;
             lines = WrapTextInFont(text, width, font, -1, 0);
             benchmark::DoNotOptimize(lines);
           },
           [&] { benchmark::DoNotOptimize(MeasureRichText(source, 0, font, -1, nullptr)); });
  time.Report(state, goal, "us_one_measure");
  return lines;
}

void WrapFittingText(benchmark::State& state) {
  state.counters["lines"] = double(TimeWrap(state, CWideString(u"Hold the bridge"), 400, "us_wrap_goal_0.5"));
}
BENCHMARK(WrapFittingText)->UseManualTime()->Unit(benchmark::kNanosecond);

void WrapLongDescription(benchmark::State& state) {
  state.counters["lines"] = double(TimeWrap(state, LongDescription(), 110, "us_wrap_goal_20"));
}
BENCHMARK(WrapLongDescription)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
