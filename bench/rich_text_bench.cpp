// Rich text's costs beside references in the same run: the line split of a 20 KB briefing at
// 400 pixels and of a 100-character row, each against a plain sum of the characters' advances;
// a Liberation Sans font's 200 first-use glyphs against FreeType rendering them alone; and a
// font created from its width cache against creating it from FreeType's advances.
#include <benchmark/benchmark.h>

#include <string>
#include <sys/stat.h>

#include "bench_fonts.h"
#include "core/file_system.h"
#include "platform/font_raster.h"
#include "support/interface_fonts.h"
#include "support/wd_archive_writer.h"
#include "ui/rich_text_measure.h"
#include "ui/skin_set.h"
#include "ui/ui_element.h"
#include "ui/ui_font.h"

namespace {

// Appends whole paragraphs until the text has at least 20,000 UTF-16 units, so it ends slightly
// past that and never inside a tag. The colour and font tags and the line break give the splitter
// markup to handle as well as words.
std::u16string Briefing() {
  const std::u16string paragraph =
      u"Your forces hold the ford. <0xFFFFE040>Scouts<*> report armour massing in the forest to the "
      u"north, and the bridge at the mill is mined. Hold the river line until dawn, then cross and "
      u"take the village; the artillery will be ready at <f1>06:00<f->.\n";
  std::u16string text;
  while (text.size() < 20000) text += paragraph;
  return text;
}

CUIFont* ArialFont() { return BenchArialFont(); }

// Adds the advance of each UTF-16 unit with no regard to markup or line breaks, so the characters
// of a tag count like any others. That makes it a floor for the splitter's work, not a measure of
// the visible width.
i32 PlainAdvances(const CUIFont& font, const std::u16string& text) {
  i32 sum = 0;
  for (char16_t c : text) sum += font.Advance(c);
  return sum;
}

// The font and text are prepared outside the loop. Clearing the vector keeps its storage, so later
// rounds don't pay again for its growth.
void SplitBriefing(benchmark::State& state) {
  CUIFont* font = ArialFont();
  const std::u16string text = Briefing();
  std::vector<RichTextLine> lines;
  for (auto _ : state) {
    lines.clear();
    benchmark::DoNotOptimize(
        SplitRichTextLines(text.data(), i32(text.size()), kTextMarkup | kTextWordWrap, font, 400, &lines));
  }
  state.counters["lines"] = double(lines.size());
}
BENCHMARK(SplitBriefing)->Unit(benchmark::kMillisecond);

void SumBriefingAdvances(benchmark::State& state) {
  CUIFont* font = ArialFont();
  const std::u16string text = Briefing();
  for (auto _ : state) benchmark::DoNotOptimize(PlainAdvances(*font, text));
}
BENCHMARK(SumBriefingAdvances)->Unit(benchmark::kMillisecond);

// The row is the start of the briefing and includes its colour tag, so markup is still parsed. It
// passes -1 in place of a width and leaves out kTextWordWrap.
void SplitRow(benchmark::State& state) {
  CUIFont* font = ArialFont();
  const std::u16string row = Briefing().substr(0, 100);
  std::vector<RichTextLine> lines;
  for (auto _ : state) {
    lines.clear();
    benchmark::DoNotOptimize(SplitRichTextLines(row.data(), i32(row.size()), kTextMarkup, font, -1, &lines));
  }
}
BENCHMARK(SplitRow)->Unit(benchmark::kMicrosecond);

void SumRowAdvances(benchmark::State& state) {
  CUIFont* font = ArialFont();
  const std::u16string row = Briefing().substr(0, 100);
  for (auto _ : state) benchmark::DoNotOptimize(PlainAdvances(*font, row));
}
BENCHMARK(SumRowAdvances)->Unit(benchmark::kMicrosecond);

// A fresh font each round, so every glyph is a first use.
void FirstUseGlyphs(benchmark::State& state) {
  testing_support::PinInstalledFonts();
  for (auto _ : state) {
    state.PauseTiming();
    // Built while timing is paused, so the loop below is charged for placing glyphs and not for
    // creating the font.
    CUIFont font;
    font.CreateFromFields("Arial", 13, 400, false, 1, 1, 0xFFFFFFFFu, 0xFF000000u);
    state.ResumeTiming();
    // Covers the 200 consecutive codes 0x21 to 0xE8. FreeTypeGlyphsAlone must use the same range
    // for the two times to be comparable.
    for (char16_t c = 0x21; c < 0x21 + 200; ++c) font.PlaceGlyph(c);
  }
}
BENCHMARK(FirstUseGlyphs)->Unit(benchmark::kMillisecond);

void FreeTypeGlyphsAlone(benchmark::State& state) {
  testing_support::PinInstalledFonts();
  platform::FontRequest request;
  request.faceName = "Arial";
  request.pixelHeight = 13;
  std::unique_ptr<platform::IGlyphSource> source = platform::OpenSystemFont(request);
  // One buffer serves all glyphs; its 128 bytes match the 4 and 32 passed to Render.
  std::vector<u8> bits(4 * 32);
  for (auto _ : state) {
    for (char16_t c = 0x21; c < 0x21 + 200; ++c) source->Render(c, bits.data(), 4, 32, 32);
  }
}
BENCHMARK(FreeTypeGlyphsAlone)->Unit(benchmark::kMillisecond);

// Font creation with the cache in a temporary output folder: the first creation writes it.
void CreateFromCache(benchmark::State& state) {
  testing_support::PinInstalledFonts();
  fixture::TempFolder out;
  // The output folder must be configured before the file system starts below, so that the cache
  // goes into the temporary folder.
  fixture::TempConfig config({{"Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem", "OutputDir", out.Game()}},
                             {});
  ResetVirtualFileSystem();
  StartVirtualFileSystem("orvanta.exe", "Orvanta", "00000000-0000-0000-0000-000000000009", 0x01004F52);
  mkdir(out.HostOf("FontsCache").c_str(), 0700);
  {
    // The inner scope destroys this font before the loop, so the timed creations can gain from the
    // cache it wrote but not from the object itself.
    CUIFont first;
    first.CreateFromFields("Arial", 13, 400, false, 0, 0, 0xFFFFFFFFu, 0xFF000000u);
  }
  for (auto _ : state) {
    CUIFont font;
    benchmark::DoNotOptimize(font.CreateFromFields("Arial", 13, 400, false, 0, 0, 0xFFFFFFFFu, 0xFF000000u));
  }
  // Resets the file system while the temporary folder still exists, as the folder's object is
  // destroyed on return.
  ResetVirtualFileSystem();
}
BENCHMARK(CreateFromCache)->Unit(benchmark::kMillisecond);

void CreateFromFreeType(benchmark::State& state) {
  testing_support::PinInstalledFonts();
  // The file system is reset and not started again, so no output folder is set up for a width
  // cache. The arguments below match CreateFromCache, which leaves the source of the widths as the
  // difference.
  ResetVirtualFileSystem();
  for (auto _ : state) {
    CUIFont font;
    benchmark::DoNotOptimize(font.CreateFromFields("Arial", 13, 400, false, 0, 0, 0xFFFFFFFFu, 0xFF000000u));
  }
}
BENCHMARK(CreateFromFreeType)->Unit(benchmark::kMillisecond);

}  // namespace
