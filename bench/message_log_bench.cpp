// The message log's word-wrapper on a 300-character marked-up message at 400 pixels (goal: at
// most 15 microseconds), beside one measure of the same text, which the wrapper starts with,
// timed in the same iterations.
#include <benchmark/benchmark.h>

#include <string>

#include "core/string_arrays.h"
#include "hud/message_log.h"
#include "paired_runs.h"
#include "support/interface_fonts.h"
#include "ui/rich_text_measure.h"
#include "ui/skin_set.h"
#include "ui/ui_element.h"
#include "ui/ui_font.h"

namespace {

std::u16string Message() {
  const std::u16string sentence =
      u"<0xFFFFE040>Commander<*>: armour is massing in the forest north of the ford, the bridge at "
      u"the mill is mined and <0xFF80FF80>our scouts<*> have fallen back to the village. ";
  std::u16string text;
  while (text.size() < 300) text += sentence;
  return text.substr(0, 300);
}

CUIFont* ArialFont() {
  static CUIFont* font = [] {
    testing_support::PinInstalledFonts();
    UIScaleY = 1.0f;
    CUIFont* made = new CUIFont;
    made->CreateFromFields("Arial", 13, 700, false, 1, 1, 0xFFFFFFFFu, 0xFF000000u);
    return made;
  }();
  return font;
}

// Both timed back to back in each iteration, so that they share the machine's state and load;
// the ratio is the wrap over the one measure.
void WrapMessageBesideOneMeasure(benchmark::State& state) {
  CUIFont* font = ArialFont();
  const std::u16string text = Message();
  const CWideString measured(text.c_str());
  CWideStringArray lines;
  CPaired time;
  time.Run(state, [&] { benchmark::DoNotOptimize(WrapTextLines(text.c_str(), 400, 1, font, lines)); },
           [&] { benchmark::DoNotOptimize(MeasureRichText(measured, 0xC0, font, -1, nullptr)); });
  time.Report(state, "us_wrap_goal_15", "us_one_measure");
  state.counters["lines"] = double(lines.GetSize());
}
BENCHMARK(WrapMessageBesideOneMeasure)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
