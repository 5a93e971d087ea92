// The text and mission natives called as compiled scripts bind them: every body of start-up
// installed, a mission host of world 0, translations from a language file, guest strings on
// the text heap, the error lines collected, and an interface that records what it is handed.
#pragma once

// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/translation.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/worlds.h"
#include "natives/native_bodies.h"
#include "natives/script_interface.h"
#include "script/builtin_natives.h"
#include "script/native_descriptor.h"
#include "script/native_slots.h"
#include "start_up_natives.h"
#include "script/script_class_fixture.h"
#include "script/script_code.h"
#include "script/script_stream.h"
#include "data_writers/lan_writer.h"
#include "support/scoped_service.h"
#include "support/stream_buffers.h"

namespace text_testing {

// Calls text natives directly with guest words and turns what reaches the interface into strings a
// test can compare. SetUp installs the natives, loads translations and makes a host on world 0; a
// test then builds its words with Host, Narrow and Wide, runs Call, and reads texts.calls and
// Lines. The recorder is not installed here: a test puts it into scriptInterface itself, and calls
// outside that scope are not recorded. Ascii keeps only the low byte of each unit, so it suits
// plain ASCII texts, and it gives an empty string for a null pointer.
inline std::string Ascii(const char16_t* text) {
  std::string out;
  for (; text && *text; ++text) out += char(*text);
  return out;
}

// Each call as one line: "Name(world,fixed...,text)".
class TRecordedTexts : public IScriptInterface {
 public:
  void SetConsoleText(i32 w, i32 line, const char16_t* t) override { Note("SetConsoleText", w, {line}, t); }
  // The String variants note their own name, so a test can tell which of the two methods a native
  // chose for the same text.
  void SetConsoleTextString(i32 w, i32 line, const CWideString& t) override {
    Note("SetConsoleTextString", w, {line}, t.Text());
  }
  void SetConsoleTextColor(i32 w, i32 line, i32 colour, const char16_t* t) override {
    Note("SetConsoleTextColor", w, {line, colour}, t);
  }
  void SetConsoleTextColorString(i32 w, i32 line, i32 colour, const CWideString& t) override {
    Note("SetConsoleTextColorString", w, {line, colour}, t.Text());
  }
  void SetToolbarText(i32 w, i32 slot, const char16_t* t) override { Note("SetToolbarText", w, {slot}, t); }
  void SetToolbarTextString(i32 w, i32 slot, const CWideString& t) override {
    Note("SetToolbarTextString", w, {slot}, t.Text());
  }
  void SetToolbarTextColored(i32 w, i32 slot, i32 colour, const char16_t* t) override {
    Note("SetToolbarTextColored", w, {slot, colour}, t);
  }
  // Colour comes before slot here, the other way round from SetToolbarTextColored. Both are noted
  // in the order received, so a swap shows up in the line.
  void SetToolbarTextColoredString(i32 w, i32 colour, i32 slot, const CWideString& t) override {
    Note("SetToolbarTextColoredString", w, {colour, slot}, t.Text());
  }
  void SetToolbarTooltip(i32 w, i32 slot, const char16_t* t) override {
    Note("SetToolbarTooltip", w, {slot}, t);
  }
  void SetToolbarTooltipString(i32 w, i32 slot, const CWideString& t) override {
    Note("SetToolbarTooltipString", w, {slot}, t.Text());
  }
  // Indices count up from 0 and are not reused after a removal.
  i32 AddConsoleTextDisplay(i32 w, i32 row, i32 left, i32 width, u32 format) override {
    Note("AddConsoleTextDisplay", w, {row, left, width, i32(format)}, u"");
    return displays++;
  }
  void RemoveConsoleTextDisplay(i32 w, i32 index) override {
    Note("RemoveConsoleTextDisplay", w, {index}, u"");
  }
  i32 ShownWorld() override { return shownWorld; }
  void ShowWorld(i32 world) override {
    Note("ShowWorld", world, {}, u"");
    shownWorld = world;
  }
  void ShowBriefing(i32 show) override { Note("ShowBriefing", show, {}, u""); }

  std::vector<std::string> calls;
  i32 displays = 0;
  i32 shownWorld = -1;

 private:
  // A comma is put before the text even when it is empty: world 0 with {1} and no text ends in
  // "(0,1,)", while world 0 with {0} and "Left: 42" ends in "(0,0,Left: 42)".
  void Note(const char* name, i32 world, std::initializer_list<i32> fixed, const char16_t* t) {
    std::string line = std::string(name) + "(" + std::to_string(world);
    for (i32 value : fixed) line += "," + std::to_string(value);
    calls.push_back(line + "," + Ascii(t) + ")");
  }
};

class TextNativesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    natives_testing::InstallStartUpNatives();
    SetTranslationHook(&TranslateHook);
    // A marker is replaced together with its angle brackets, so translateT with 42 gives "Left:
    // 42".
    Translations({{"translateT", u"Left: <%0>"},
                  {"pair", u"<%0>,<%1>"},
                  {"twice", u"<%0>+<%0>"},
                  {"both", u"<%0> and <%1>"}});
    level.weather.level = nullptr;
    worlds[0] = &level;
    // This host has no script instance; a test that needs one makes its own host.
    host = new CMissionScriptHost(&level, nullptr);
  }
  void TearDown() override {
    host->Release();
    worlds[0] = nullptr;
    // SetUp leaves this entry alone; it is cleared for tests that fill it.
    worlds[1] = nullptr;
    SetTranslationHook(nullptr);
    ClearTranslationTable();
    natives_testing::UninstallStartUpNatives();
  }

  // A failed ASSERT returns from this helper only, so the calling test goes on without its
  // translations.
  static void Translations(const std::vector<testing_support::LanEntry>& entries) {
    testing_support::OwnedBuffer buffer(testing_support::LanguageFile(entries));
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    ASSERT_TRUE(LoadLanguageFile(stream));
  }

  // The native's body called with the words a compiled script passes.
  static u32 Call(i32 index, std::vector<u32> words) {
    return NativeTable[index](ScriptMachine(), words);
  }
  u32 Host() { return host->ScriptHandle(); }
  static u32 Narrow(const char* text) { return ScriptMachine().NewText(text); }
  // UTF-16 on the text heap, one byte in when odd: the natives read any address.
  static u32 Wide(const std::u16string& text, bool odd = false) {
    // Two bytes for each unit and two for the terminator. One byte more is allocated so that a
    // shifted string still fits: u"odd" writes 8 bytes into 9.
    const u32 bytes = u32(2 * (text.size() + 1));
    const u32 address = ScriptMachine().TextHeap().Allocate(bytes + 1) + (odd ? 1 : 0);
    std::vector<u8> data;
    for (char16_t unit : text) {
      // Low byte first, the little-endian order of the guest's strings.
      data.push_back(u8(unit));
      data.push_back(u8(unit >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    ScriptMachine().Memory().WriteBytes(address, data.data(), bytes);
    return address;
  }

  static std::vector<std::string>& Lines() { return natives_testing::ReportedLines(); }

  CLevel level;
  CMissionScriptHost* host = nullptr;
  TRecordedTexts texts;
};

}  // namespace text_testing
