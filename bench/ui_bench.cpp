// The interface's per-frame costs, each beside a reference in the same run: a display list of
// 5,000 glyph items replayed against 5,000 plain quad calls; the window stack's render and
// timers over 60 windows against 60 bare virtual calls; a poll of 256 mouse records against
// reading the records alone; 2,000 rows added to a list box against measuring the same rows
// alone (goal: 30 ms for the rows).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/memory.h"
#include "core/string_arrays.h"
#include "platform/clock.h"
#include "platform/input_devices.h"
#include "platform/keyboard.h"
#include "platform/window.h"
#include "render/render_driver.h"
#include "render/screen_drawing.h"
#include "render/texture_cache.h"
#include "support/active_window.h"
#include "support/interface_fonts.h"
#include "ui/display_list.h"
#include "ui/input_system.h"
#include "ui/list_box.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_element.h"
#include "ui/ui_font.h"
#include "ui/ui_manager.h"

namespace {

constexpr i32 kGlyphs = 5000;
constexpr i32 kWindows = 60;

class CBenchElement : public CUIElement {
 public:
  i32 OnTimer(u32) override { return 0; }
};

CDisplayList* GlyphList(CTexture* texture) {
  CDisplayList* list = new CDisplayList;
  const float uv[4] = {0.0f, 0.0f, 0.1f, 0.1f};
  for (i32 i = 0; i < kGlyphs; ++i) {
    CDisplayItem* item = new CDisplayItem({i % 640, (i / 640) * 14, i % 640 + 7, (i / 640) * 14 + 13});
    item->SetTexture(uv, texture, 0, 0xFFE0E0E0, 0, true, false, 0, 0, 0);
    list->glyphItems.Add(item);
  }
  return list;
}

void ReplayGlyphs(benchmark::State& state) {
  RenderDriver.RenderDrawQuad = &RenderDrawQuad;
  CRefPtr<CTexture> texture;
  texture.Attach(CTexture::Create(256, 256, 1, 0x80, nullptr, -1));
  CRefPtr<CDisplayList> list;
  list.Attach(GlyphList(texture.Get()));
  CBenchElement element;
  for (auto _ : state) list->Replay(element, 0);
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(ReplayGlyphs);

void PlainQuads(benchmark::State& state) {
  for (auto _ : state) {
    for (i32 i = 0; i < kGlyphs; ++i) {
      RenderDrawQuad(float(i % 640), float(i % 640 + 7), 0.0f, 13.0f, 0.0f, 0.1f, 0.0f, 0.1f, 0xFFE0E0E0, 0.001f);
    }
  }
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(PlainQuads);

void RenderAndTimers(benchmark::State& state) {
  CUIManager::Shutdown();
  for (i32 i = 0; i < kWindows; ++i) {
    CBenchElement* window = new CBenchElement;
    window->Create({i, i, i + 10, i + 10}, nullptr);
    CUIManager::PushWindow(window);
  }
  for (auto _ : state) {
    CUIManager::RenderAll();
    CUIManager::DispatchTimers();
  }
  CUIManager::Shutdown();
}
BENCHMARK(RenderAndTimers);

void BareVirtualCalls(benchmark::State& state) {
  CBenchElement windows[kWindows];
  CUIElement* pointers[kWindows];
  for (i32 i = 0; i < kWindows; ++i) pointers[i] = &windows[i];
  for (auto _ : state) {
    for (CUIElement* window : pointers) {
      window->Render(0);
      benchmark::DoNotOptimize(window->OnTimer(0));
    }
  }
}
BENCHMARK(BareVirtualCalls);

class CMouseRun {
 public:
  // 256 records: 252 moves of one pixel and two clicks.
  void Fill() {
    for (i32 i = 0; i < 252; ++i) {
      platform::SimulateMouseMove(window, 100 + (i & 1), 100);
      if (i % 126 == 0) {
        platform::SimulateMouseButton(window, platform::kVkLeftButton, true);
        platform::SimulateMouseButton(window, platform::kVkLeftButton, false);
      }
    }
  }
  testing_support::ActiveHeadlessWindow display;
  platform::WindowHandle window = display.window;
};

void PollRecords(benchmark::State& state) {
  CMouseRun run;
  inputSystem->InitImeForWindow(run.window);
  inputSystem->Start();
  inputSystem->SetInputActive(1);
  for (auto _ : state) {
    state.PauseTiming();
    run.Fill();
    state.ResumeTiming();
    inputSystem->Poll();
  }
  inputSystem->Stop();
}
BENCHMARK(PollRecords);

// The same mouse run with 256 key records beside it (128 presses), against PollRecords.
void PollMouseAndKeyRecords(benchmark::State& state) {
  CMouseRun run;
  inputSystem->InitImeForWindow(run.window);
  inputSystem->Start();
  inputSystem->SetInputActive(1);
  for (auto _ : state) {
    state.PauseTiming();
    run.Fill();
    for (u32 i = 0; i < 128; ++i) {
      platform::SimulateKey(run.window, 'A' + i % 26, true);
      platform::SimulateKey(run.window, 'A' + i % 26, false);
    }
    state.ResumeTiming();
    inputSystem->Poll();
  }
  inputSystem->Stop();
}
BENCHMARK(PollMouseAndKeyRecords);

void ReadRecordsAlone(benchmark::State& state) {
  CMouseRun run;
  platform::AcquireMouse(run.window);
  platform::InputRecord records[platform::kInputBufferRecords];
  for (auto _ : state) {
    state.PauseTiming();
    run.Fill();
    state.ResumeTiming();
    u32 count = platform::kInputBufferRecords;
    benchmark::DoNotOptimize(platform::ReadMouseRecords(records, &count));
  }
  platform::UnacquireMouse();
}
BENCHMARK(ReadRecordsAlone);

constexpr i32 kListRows = 2000;

// A part without pieces whose property block names font 0 and, for part 0 of the list's skin,
// its companions: bars 13 and 10, corner 12, rows 14.
CRefPtr<CSkinPart> BenchPart(const std::vector<u32>& records) {
  std::vector<u32> words = {0, 0xFFFFFFFFu};
  words.insert(words.end(), records.begin(), records.end());
  words.push_back(0xFFFFFFFFu);
  CRefPtr<CSkinPart> part;
  part.Attach(new CSkinPart);
  part->propertyCount = u32(words.size());
  part->properties = static_cast<u32*>(AllocateZeroed(sizeof(u32) * words.size()));
  for (size_t i = 0; i < words.size(); ++i) part->properties[i] = words[i];
  return part;
}

void InstallListSkins() {
  static const bool installed = [] {
    testing_support::PinInstalledFonts();
    UIScaleX = UIScaleY = 1.0f;
    CUIFont* font = new CUIFont;
    font->CreateFromFields("Arial", 13, 700, false, 1, 1, 0xFFFFFFFFu, 0xFF000000u);
    AddFont(font);
    struct Made {
      i32 number, fixedWidth, fixedHeight;
      std::vector<u32> records;
    } skins[] = {{6, 0, 0, {0x00020004, 13, 10, 12, 14}}, {10, 16, 0, {}}, {13, 0, 16, {}},
                 {12, 16, 16, {}},                        {14, 0, 0, {}}};
    for (const Made& made : skins) {
      CSkin* skin = new CSkin;
      skin->parts.SetBucketCount(17);
      skin->parts.SetAt(0, BenchPart(made.records));
      skin->parts.SetAt(1, BenchPart({}));
      skin->fixedWidth = made.fixedWidth;
      skin->fixedHeight = made.fixedHeight;
      SetSkin(made.number, skin);
    }
    return true;
  }();
  (void)installed;
}

const CWideStringArray& ListRows() {
  static CWideStringArray rows;
  if (rows.GetSize() == 0) {
    for (i32 i = 0; i < kListRows; ++i) {
      const std::string text = "<t1=0l><t2=62%l>Light tank " + std::to_string(i + 1) + "<t+>" +
                               std::to_string(40 + (i * 37) % 61) + "%";
      rows.Add(CNarrowString(text.c_str()).ToWide());
    }
  }
  return rows;
}

// A list 320 x 330 pixels with markup rows, its bars and corner.
void AddStringsToList(benchmark::State& state) {
  InstallListSkins();
  CListBox list;
  list.AddRef();  // on the stack: never released to zero
  list.Create(0x10800000u | 0x80000000u, {0, 0, 320, 330}, nullptr, 1, nullptr);
  const CWideStringArray& rows = ListRows();
  for (auto _ : state) {
    list.ResetContent();
    list.AddStrings(rows);
  }
  state.counters["rows in view"] = double(list.GetRowElementCount());
  state.SetItemsProcessed(state.iterations() * kListRows);
}
BENCHMARK(AddStringsToList)->Unit(benchmark::kMillisecond);

void MeasureListRowsAlone(benchmark::State& state) {
  InstallListSkins();
  CUIFont* font = GetFont(0);
  const CWideStringArray& rows = ListRows();
  for (auto _ : state) {
    for (const CWideString& row : rows) {
      benchmark::DoNotOptimize(MeasureRichText(row, kTextSingleLine | kTextNoMnemonic | kTextMarkup, font, 0, nullptr));
    }
  }
  state.SetItemsProcessed(state.iterations() * kListRows);
}
BENCHMARK(MeasureListRowsAlone)->Unit(benchmark::kMillisecond);

}  // namespace
