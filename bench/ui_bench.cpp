// The interface's per-frame costs, each beside a reference in the same run: a display list of
// 5,000 glyph items replayed against 5,000 plain quad calls; the window stack's render and
// timers over 60 windows against 60 bare virtual calls; polls into a dispatcher that does
// nothing, of 256 mouse records, of those with 256 key records beside them (the goal: 30 µs,
// and its ratio to the mouse records alone) and of nothing (the goal: 2 µs), against reading
// the mouse records alone; 2,000 rows added to a list box against measuring the same rows
// alone (goal: 30 ms for the rows); a context menu of 30 items with a submenu of 5 opened and
// closed, as a ratio to repainting as many buttons (36 elements) from scratch in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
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
#include "support/scoped_service.h"
#include "ui/display_list.h"
#include "ui/input_system.h"
#include "ui/button.h"
#include "ui/list_box.h"
#include "ui/popup_menu.h"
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

// The records of a frame, each poll's own: 252 moves of one pixel and two clicks (256 mouse
// records), and 128 presses and releases (256 key records).
void FillMouseRecords(platform::WindowHandle window) {
  for (i32 i = 0; i < 252; ++i) {
    platform::SimulateMouseMove(window, 100 + (i & 1), 100);
    if (i % 126 == 0) {
      platform::SimulateMouseButton(window, platform::kVkLeftButton, true);
      platform::SimulateMouseButton(window, platform::kVkLeftButton, false);
    }
  }
}

void FillKeyRecords(platform::WindowHandle window) {
  for (u32 i = 0; i < 128; ++i) {
    platform::SimulateKey(window, 'A' + i % 26, true);
    platform::SimulateKey(window, 'A' + i % 26, false);
  }
}

class CNullDispatch : public IInputDispatch {
 public:
  i32 DispatchInputMessage(u32, const CInputEvent&, u32) override { return 0; }
};

// The input system started on a headless window, its messages going nowhere: what is timed
// is the poll itself.
class CPollBench {
 public:
  CPollBench() {
    inputSystem->InitImeForWindow(window);
    inputSystem->Start();
    inputSystem->SetInputActive(1);
  }
  ~CPollBench() { inputSystem->Stop(); }
  CPollBench(const CPollBench&) = delete;
  CPollBench& operator=(const CPollBench&) = delete;

  // Polls once per iteration after fill has queued that iteration's records (untimed).
  template <class Fill>
  void Run(benchmark::State& state, Fill fill) {
    for (auto _ : state) {
      state.PauseTiming();
      fill(window);
      state.ResumeTiming();
      benchmark::DoNotOptimize(inputSystem->Poll());
    }
  }

  testing_support::ActiveHeadlessWindow display;
  platform::WindowHandle window = display.window;

 private:
  CNullDispatch nullDispatch;
  testing_support::ScopedService<IInputDispatch> served{inputDispatch, nullDispatch};
};

void PollMouseRecords(benchmark::State& state) {
  CPollBench bench;
  bench.Run(state, &FillMouseRecords);
}
BENCHMARK(PollMouseRecords);

// Timed by hand: each iteration also polls a frame of the mouse records alone, for the ratio.
void PollMouseAndKeyRecords(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  CPollBench bench;
  double bothSeconds = 0, mouseSeconds = 0;
  for (auto _ : state) {
    FillMouseRecords(bench.window);
    auto start = Clock::now();
    benchmark::DoNotOptimize(inputSystem->Poll());
    mouseSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    FillMouseRecords(bench.window);
    FillKeyRecords(bench.window);
    start = Clock::now();
    benchmark::DoNotOptimize(inputSystem->Poll());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    bothSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  const double polls = double(state.iterations());
  state.counters["us_per_poll_goal_30"] = polls > 0 ? bothSeconds / polls * 1e6 : 0;
  state.counters["ratio_to_mouse_records"] = mouseSeconds > 0 ? bothSeconds / mouseSeconds : 0;
}
BENCHMARK(PollMouseAndKeyRecords)->UseManualTime();

// A frame without input: the devices read, nothing to translate.
void PollIdle(benchmark::State& state) {
  CPollBench bench;
  for (auto _ : state) benchmark::DoNotOptimize(inputSystem->Poll());
  state.SetLabel("goal: 2 us");
}
BENCHMARK(PollIdle);

void ReadRecordsAlone(benchmark::State& state) {
  testing_support::ActiveHeadlessWindow display;
  platform::AcquireMouse(display.window);
  platform::InputRecord records[platform::kInputBufferRecords];
  for (auto _ : state) {
    state.PauseTiming();
    FillMouseRecords(display.window);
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

constexpr i32 kMenuItems = 30, kSubmenuItems = 5, kMenuElements = kMenuItems + kSubmenuItems + 1;

// Skin 1 of every menu look and a button skin 3, their parts naming font 0; made afresh for
// every run, since the window stack's benchmark empties the interface's tables.
void InstallMenuSkins() {
  testing_support::PinInstalledFonts();
  UIScaleX = UIScaleY = 1.0f;
  if (GetFont(0) == nullptr) {
    CUIFont* font = new CUIFont;
    font->CreateFromFields("Arial", 13, 700, false, 1, 1, 0xFFFFFFFFu, 0xFF000000u);
    AddFont(font);
  }
  CSkin* menu = new CSkin;
  menu->parts.SetBucketCount(17);
  for (i32 part = 0; part < 64; ++part) menu->parts.SetAt(u16(part), BenchPart({}));
  SetSkin(kDefaultMenuSkin, menu);
  CSkin* button = new CSkin;
  button->parts.SetBucketCount(17);
  for (i32 part : {0, 1, 4}) button->parts.SetAt(u16(part), BenchPart({}));
  SetSkin(3, button);
  SetUIScreenSize(800, 600);
}

// Timed by hand: each iteration shows the menu (its items opened and laid out in columns),
// closes it, and repaints 36 buttons whose looks were dropped.
void OpenMenuAgainstButtons(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  InstallMenuSkins();
  CRefPtr<CPopupMenu> menu;
  menu.Attach(new CPopupMenu);
  for (i32 i = 0; i < kMenuItems; ++i) menu->InsertItem(-1, 0, u32(i), ("Order " + std::to_string(i)).c_str());
  CPopupMenu* submenu = new CPopupMenu;
  for (i32 i = 0; i < kSubmenuItems; ++i) submenu->InsertItem(-1, 0, u32(100 + i), "Formation");
  menu->InsertSubmenu(3, 0, submenu, "Formations");
  submenu->Release();
  std::vector<CRefPtr<CButton>> buttons;
  for (i32 i = 0; i < kMenuElements; ++i) {
    CRefPtr<CButton> button;
    button.Attach(new CButton);
    const CWideString caption = CNarrowString(("Order " + std::to_string(i)).c_str()).ToWide();
    button->Create(&caption, 0x10000000u | kButtonStylePixels, 0, {0, i * 16, 120, i * 16 + 16}, nullptr, i,
                   GetSkin(3));
    buttons.push_back(button);
  }
  double menuSeconds = 0, buttonSeconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(menu->Show({100, 100, 100, 100}, nullptr, kShowContext, 0));
    menu->CloseTree();
    menu->Hide();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    menuSeconds += seconds;
    state.SetIterationTime(seconds);
    start = Clock::now();
    for (const CRefPtr<CButton>& button : buttons) {
      button->SetRect(button->rect);
      button->Repaint();
    }
    buttonSeconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double runs = double(state.iterations());
  state.counters["us_per_menu"] = runs > 0 ? menuSeconds / runs * 1e6 : 0;
  state.counters["us_per_36_buttons"] = runs > 0 ? buttonSeconds / runs * 1e6 : 0;
  state.counters["ratio_to_buttons"] = buttonSeconds > 0 ? menuSeconds / buttonSeconds : 0;
  menu->Close();
}
BENCHMARK(OpenMenuAgainstButtons)->UseManualTime();

}  // namespace
