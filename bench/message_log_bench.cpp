// The message log's word-wrapper on a 300-character marked-up message at 400 pixels (goal: at
// most 15 microseconds), beside one measure of the same text, which the wrapper starts with.
#include <benchmark/benchmark.h>

#include <string>

#include "core/string_arrays.h"
#include "hud/message_log.h"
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

void WrapMessage(benchmark::State& state) {
  CUIFont* font = ArialFont();
  const std::u16string text = Message();
  CWideStringArray lines;
  for (auto _ : state) benchmark::DoNotOptimize(WrapTextLines(text.c_str(), 400, 1, font, lines));
  state.counters["lines"] = double(lines.GetSize());
}
BENCHMARK(WrapMessage)->Unit(benchmark::kMicrosecond);

void MeasureMessage(benchmark::State& state) {
  CUIFont* font = ArialFont();
  const CWideString text(Message().c_str());
  for (auto _ : state) benchmark::DoNotOptimize(MeasureRichText(text, 0xC0, font, -1, nullptr));
}
BENCHMARK(MeasureMessage)->Unit(benchmark::kMicrosecond);

}  // namespace
