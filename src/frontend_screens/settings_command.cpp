// The settings command's bounded word reader and its option table.
#include "frontend_screens/settings_command.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "audio/playing_sounds.h"
#include "audio/sound_system.h"
#include "core/console_entry.h"
#include "core/strings.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/details_level.h"
#include "frontend_screens/front_end_game.h"
#include "frontend_screens/options_state.h"
#include "frontend_screens/player_profile_store.h"
#include "hud/frame_update.h"
#include "hud/interface_manager.h"
#include "hud/interface_options.h"
#include "hud/interface_settings.h"
#include "hud/interface_windows.h"
#include "hud/message_log.h"
#include "hud/shortcuts.h"
#include "mesh/camera_settings.h"
#include "mesh/camera_transforms.h"
#include "net/net_voice.h"
#include "players/player_interface.h"
#include "render/display_gamma.h"
#include "render_world/engine_switches.h"
#include "terrain/render_options.h"
#include "terrain/terrain_options.h"
#include "ui/input_system.h"

namespace {

// Turns one line of text into one changed game setting. SettingsCommand splits off the option name
// and the first value, makes sure no word on the line is overlong, then finds the name in kOptions
// and runs that row's handler. Single-value handlers use the integer, float or word already placed
// in COptionCall. Handlers that need more values scan the whole text again and touch their targets
// only once the last value has been read, so a short line leaves no half-applied setting.
constexpr u32 kShinningSideColorBit = 0x40;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads the line as the patterns "%s", "%d" and "%f" would, but a word never passes its bound:
// an overlong one stops the reading for good.
class CSettingsScanner {
 public:
  // Null text is read as an empty line, so the other methods can dereference p_ without a check.
  explicit CSettingsScanner(const char* text) : p_(text ? text : "") {}

  bool Word(char (&out)[kSettingsWordLength + 1]) {
    SkipBlanks();
    i32 length = 0;
    while (p_[length] && !IsBlank(p_[length])) {
      // A word of exactly kSettingsWordLength characters still fits, because out has one more
      // place for the terminator. One character more sets overlong_, and p_ stays at that word, so
      // a further Word call fails there again.
      if (length == kSettingsWordLength) {
        overlong_ = true;
        return false;
      }
      out[length] = p_[length];
      ++length;
    }
    out[length] = 0;
    p_ += length;
    return length > 0;
  }

  // Reads an optional sign and decimal digits, and stops at the first other character: "12abc"
  // gives 12 and leaves "abc" for the next read. On failure *value is left untouched.
  bool Int(i32* value) {
    if (overlong_) return false;
    SkipBlanks();
    const char* start = p_;
    if (*p_ == '+' || *p_ == '-') ++p_;
    // A sign without a digit after it is no number, so p_ goes back to the sign and another read
    // can still take it as a word.
    if (*p_ < '0' || *p_ > '9') {
      p_ = start;
      return false;
    }
    errno = 0;
    char* end = nullptr;
    // Parses from start, not p_, so that the sign already stepped over counts. The wide result is
    // then clamped: 3000000000 becomes INT_MAX instead of wrapping to a negative number.
    const long long parsed = std::strtoll(start, &end, 10);
    p_ = end;
    *value = parsed > INT_MAX ? INT_MAX : parsed < INT_MIN ? INT_MIN : i32(parsed);
    return true;
  }

  bool Float(float* value) {
    if (overlong_) return false;
    SkipBlanks();
    char* end = nullptr;
    const float parsed = std::strtof(p_, &end);
    // strtof leaves end at its input when it converts nothing, so this is the test for "no number
    // here". p_ and *value keep their old contents.
    if (end == p_) return false;
    p_ = end;
    *value = parsed;
    return true;
  }

  // Word answers false both at the end of the text and at an overlong word; this tells the two
  // apart.
  bool Overlong() const { return overlong_; }

 private:
  void SkipBlanks() {
    while (IsBlank(*p_)) ++p_;
  }

  const char* p_;
  bool overlong_ = false;
};

// What a handler receives. i and f are two readings of the same value word: "0.5" gives i = 0 and
// f = 0.5, so a handler must use the one that suits its target. The pointers refer to the caller's
// buffers and are good only during the call.
struct COptionCall {
  const char* text;   // the whole argument text
  const char* value;  // the first value word
  i32 i;
  float f;
};

using OptionHandler = i32 (*)(const COptionCall&);

struct COptionEntry {
  const char* name;
  OptionHandler apply;
};

// Any nonzero value switches the option on, negative ones included.
i32 RenderOption(u32 option, i32 on) {
  if (on) EnableRenderOption(option);
  else DisableRenderOption(option);
  return 1;
}

// Changes only the given bit of InterfaceState, since the other bits belong to other switches.
i32 StateSwitch(u32 bit, i32 on) {
  if (on) InterfaceState |= bit;
  else InterfaceState &= ~bit;
  return 1;
}

i32 Volume(i32 category, i32 value) {
  SetSoundVolume(category, value);
  return 1;
}

// The display gamma is applied again after each channel, so setting red, green and blue takes
// three applications.
i32 Gamma(float& target, float value) {
  target = value;
  ApplyDisplayGamma();
  return 1;
}

// T is deduced from both arguments, so they must agree: passing the integer reading for a float
// target does not compile.
template <class T>
i32 Store(T& target, T value) {
  target = value;
  return 1;
}

// "%s" followed by the integers: all of them must be there.
template <i32 N>
bool ReadInts(const char* text, i32 (&values)[N]) {
  CSettingsScanner scan(text);
  char name[kSettingsWordLength + 1];
  // The text still starts with the option's own name, which has to be stepped over before the
  // integers.
  if (!scan.Word(name)) return false;
  for (i32& value : values) {
    // Values read before the failure stay in the array, so callers must not use it after a false
    // answer.
    if (!scan.Int(&value)) return false;
  }
  return true;
}

i32 InterfaceSchemeOption(const COptionCall& call) {
  CSettingsScanner scan(call.text);
  char name[kSettingsWordLength + 1], scheme[kSettingsWordLength + 1];
  i32 a, b, c;
  // The scheme word is read only to get past it to the three integers: "InterfaceScheme x 1 2 3"
  // calls RelayoutInterface(1, 2, 3).
  if (!scan.Word(name) || !scan.Word(scheme) || !scan.Int(&a) || !scan.Int(&b) || !scan.Int(&c))
    return 0;
  RelayoutInterface(a, b, c);
  return 1;
}

i32 SetAutoZoomOption(const COptionCall& call) {
  CSettingsScanner scan(call.text);
  char name[kSettingsWordLength + 1];
  i32 n;
  float values[3];
  if (!scan.Word(name) || !scan.Int(&n)) return 0;
  for (float& value : values) {
    if (!scan.Float(&value)) return 0;
  }
  // Reached only when the integer and all three floats were read, so the view angle mode and
  // AutoZoomValues change together or not at all.
  SetViewAngleAuto(n);
  for (i32 k = 0; k < 3; ++k) AutoZoomValues[k] = values[k];
  return 1;
}

i32 InterfaceForTypeOption(const COptionCall& call) {
  CSettingsScanner scan(call.text);
  char name[kSettingsWordLength + 1], scheme[kSettingsWordLength + 1];
  i32 type;
  // The scheme name comes before the type on the line, and both must be present.
  if (!scan.Word(name) || !scan.Word(scheme) || !scan.Int(&type)) return 0;
  SetInterfaceSchemeForType(scheme, type);
  return 1;
}

i32 SetSelectionsOption(const COptionCall& call) {
  i32 values[6];
  if (!ReadInts(call.text, values)) return 0;
  // The order of this array is the order of the values on the line: the first goes to
  // ShowHealthBars, the last to ShowExperience. Reordering it would change the meaning of existing
  // settings lines.
  i32* const targets[6] = {&ShowHealthBars, &ShowStockBars, &ShowSelectionSwitch3,
                           &ShowAmmoAndTypeIcons, &ShowCrewPips, &ShowExperience};
  for (i32 k = 0; k < 6; ++k) *targets[k] = values[k];
  return 1;
}

i32 KeyBindingOption(const COptionCall& call) {
  i32 values[3];
  if (!ReadInts(call.text, values)) return 0;
  const i32 command = values[0], key = values[1], modifier = values[2];
  // command indexes KeyBindings, so it must be checked before the writes below. The key and
  // modifier are checked while still signed, because a negative one would turn into a huge number
  // in the cast to u32.
  if (command < 0 || command >= kShortcutRows || key < 0 || key > 255 || modifier < 0 ||
      modifier > 255)
    return 0;
  KeyBindings[command].key = u32(key);
  KeyBindings[command].modifier = u32(modifier);
  return 1;
}

i32 ShinningSideColorOption(const COptionCall& call) {
  // The switch covers every entry of SideColorFlags and leaves the other bits of each entry as
  // they were.
  for (u32& flags : SideColorFlags) {
    if (call.i) flags |= kShinningSideColorBit;
    else flags &= ~kShinningSideColorBit;
  }
  return 1;
}

// Each row pairs a name with a handler, mostly a captureless lambda that converts to a plain
// function pointer. The array size is fixed by kSettingsOptionCount: a row too many does not
// compile, while a count set too high leaves rows with a null name and handler that the lookup
// would run into. Change both together.
const COptionEntry kOptions[kSettingsOptionCount] = {
    {"DetailsLevel", [](const COptionCall& c) { ApplyDetailsLevel(c.i); return 1; }},
    {"WhiteFog", [](const COptionCall& c) { SetFogMode(c.i ? 2 : 1); return 1; }},
    {"DrawTunnels", [](const COptionCall& c) { return RenderOption(7, c.i); }},
    {"TransparentTunnels", [](const COptionCall& c) { return RenderOption(8, c.i); }},
    {"DrawRain", [](const COptionCall& c) { return RenderOption(0, c.i); }},
    {"DrawSnow", [](const COptionCall& c) { return RenderOption(1, c.i); }},
    {"AtmosphericFog", [](const COptionCall& c) { return RenderOption(9, c.i); }},
    {"LowResTextures", [](const COptionCall& c) { return RenderOption(13, c.i); }},
    {"ShinningSideColor", ShinningSideColorOption},
    {"TerrainShadows", [](const COptionCall& c) { return RenderOption(10, c.i); }},
    {"MeshShadows", [](const COptionCall& c) { return Store(MeshShadows, c.i ? 1 : 0); }},
    {"MeshSpots", [](const COptionCall& c) { return Store(MeshSpots, c.i ? 1 : 0); }},
    {"GammaR", [](const COptionCall& c) { return Gamma(GammaR, c.f); }},
    {"GammaG", [](const COptionCall& c) { return Gamma(GammaG, c.f); }},
    {"GammaB", [](const COptionCall& c) { return Gamma(GammaB, c.f); }},
    {"TunnelAmbientLevel",
     [](const COptionCall& c) {
       // The one value goes to each channel alike, so the option sets a brightness and no tint.
       for (float& channel : TunnelAmbientLight) channel = c.f;
       return 1;
     }},
    {"MinDrawDistance",
     [](const COptionCall& c) {
       // The first distance is put back to 0.5 each time; only the second follows the option.
       TerrainDrawDistance[0] = 0.5f;
       TerrainDrawDistance[1] = c.f;
       return 1;
     }},
    {"MaxZoom", [](const COptionCall& c) { return Store(ZoomMax, c.f); }},
    {"DisableRotationAndZoom", [](const COptionCall& c) { return StateSwitch(kStateNoRotationAndZoom, c.i); }},
    {"AutoZoom",
     [](const COptionCall& c) {
       // The bit is changed first because the camera call below reads it back from InterfaceState.
       StateSwitch(kStateAutoZoom, c.i);
       ApplyCameraSettings((InterfaceState & kStateAutoZoom) ? 1 : 0);
       return 1;
     }},
    {"InterfaceScheme", InterfaceSchemeOption},
    {"OutputLines", [](const COptionCall& c) { return Store(OutputLines, c.i); }},
    {"OutputTime", [](const COptionCall& c) { return Store(OutputTime, c.i); }},
    {"ShowCompass", [](const COptionCall& c) { return StateSwitch(kStateShowCompass, c.i); }},
    {"SetAutoZoom", SetAutoZoomOption},
    {"Interface", [](const COptionCall& c) { SetInterfaceScheme(c.value, -1); return 1; }},
    {"InterfaceForType", InterfaceForTypeOption},
    {"SetSelections", SetSelectionsOption},
    {"SelectionType", [](const COptionCall& c) { SetSelectionType(c.i); return 1; }},
    {"DynamicSelection", [](const COptionCall& c) { return Store(DynamicSelection, c.i ? 1 : 0); }},
    {"ShowCommandTooltips", [](const COptionCall& c) { return Store(ShowCommandTooltips, c.i); }},
    {"OnlyRequiredTooltips", [](const COptionCall& c) { return Store(OnlyRequiredTooltips, c.i); }},
    {"ShowDescriptionsAsTooltips",
     [](const COptionCall& c) { return Store(ShowDescriptionsAsTooltips, c.i); }},
    {"ShowClock", [](const COptionCall& c) { SetShowClock(c.i); return 1; }},
    {"UseAutosave", [](const COptionCall& c) { frontEndGame->SetUseAutosave(c.i); return 1; }},
    {"AutosaveTime",
     [](const COptionCall& c) { frontEndGame->SetAutosaveTime(c.i < 1 ? 5 : c.i); return 1; }},
    {"ShowHPProgress", [](const COptionCall& c) { return Store(ShowHPProgress, c.i); }},
    {"ShowCursorObjectTooltips",
     [](const COptionCall& c) { SetShowCursorObjectTooltips(c.i); return 1; }},
    {"ShowBuildBuildingTooltipsEx",
     [](const COptionCall& c) { return Store(ShowBuildBuildingTooltipsEx, c.i); }},
    {"ShowGroupsDialog", [](const COptionCall& c) { return Store(ShowGroupsDialog, c.i); }},
    {"GameRate", [](const COptionCall& c) { SetUserGameRate(c.i); return 1; }},
    {"MouseScroll", [](const COptionCall& c) { return Store(MouseScroll, c.f); }},
    {"KbdScroll", [](const COptionCall& c) { return Store(KbdScroll, c.f); }},
    {"Sensitive", [](const COptionCall& c) { return Store(MouseSensitivity, c.f); }},
    {"ReverseMouse", [](const COptionCall& c) { return Store(ReverseMouse, c.i); }},
    {"TurnMap", [](const COptionCall& c) { SetTurnMap(c.i); return 1; }},
    {"ShowEnemySelection", [](const COptionCall& c) { return Store(ShowEnemySelection, c.i); }},
    {"GeneralVolume", [](const COptionCall& c) { return Volume(0, c.i); }},
    {"TrackVolume", [](const COptionCall& c) { return Volume(1, c.i); }},
    {"TrackMovieVolume", [](const COptionCall& c) { return Volume(3, c.i); }},
    {"TrackInterfaceVolume", [](const COptionCall& c) { return Volume(2, c.i); }},
    {"FXVolume", [](const COptionCall& c) { return Volume(4, c.i); }},
    {"UnitsVolume", [](const COptionCall& c) { return Volume(5, c.i); }},
    {"BuildingsVolume", [](const COptionCall& c) { return Volume(6, c.i); }},
    {"BriefingsVolume", [](const COptionCall& c) { return Volume(8, c.i); }},
    {"InterfaceVolume", [](const COptionCall& c) { return Volume(7, c.i); }},
    {"EnviromentVolume", [](const COptionCall& c) { return Volume(9, c.i); }},
    {"PlayTrack", [](const COptionCall& c) { soundSystem->EnableMusic(c.i); return 1; }},
    {"SwapChannels",
     [](const COptionCall& c) {
       // Either value leads to a call, so 0 actively restores the normal channel order.
       if (c.i) SetStereoSwapped(0);
       else SetStereoNormal(0);
       return 1;
     }},
    {"NoProductionSpeech", [](const COptionCall& c) { return Store(NoProductionSpeech, c.i); }},
    {"ShowMessagesOnConsole", [](const COptionCall& c) { SetShowMessagesOnConsole(c.i); return 1; }},
    // As the options screen's switch: a game already running tells the other players, whose
    // voice would otherwise stay away from a player that started with it off.
    {"UseNetVoice", [](const COptionCall& c) { ApplyNetVoice(c.i != 0); return 1; }},
    {"KeyBinding", KeyBindingOption},
    {"EnableCampaign", [](const COptionCall& c) { EnableCampaign(c.value); return 1; }},
    {"DisableCampaign", [](const COptionCall& c) { DisableCampaign(c.value); return 1; }},
};

// A word that does not start with an integer counts as 0, so "DrawRain abc" switches the rain off
// instead of being refused. "1.9" gives 1.
i32 ParseIntWord(const char* word) {
  CSettingsScanner scan(word);
  i32 value = 0;
  return scan.Int(&value) ? value : 0;
}

// As ParseIntWord, a word that is no number gives 0, here as 0.0.
float ParseFloatWord(const char* word) {
  CSettingsScanner scan(word);
  float value = 0.0f;
  return scan.Float(&value) ? value : 0.0f;
}

}  // namespace

i32 SettingsCommand(const char* text) {
  CSettingsScanner scan(text);
  char name[kSettingsWordLength + 1], value[kSettingsWordLength + 1];
  // Even an option whose handler ignores the number needs a value word; a name alone is refused
  // here.
  if (!scan.Word(name) || !scan.Word(value)) return 0;
  // A later overlong word is refused by the multi-value readers, which read the text again.
  CSettingsScanner rest(text);
  char word[kSettingsWordLength + 1];
  // Runs through the whole line before any handler is called. The loop ends at the end of the text
  // or at an overlong word, and the check after it separates the two cases.
  while (rest.Word(word)) {
  }
  if (rest.Overlong()) return 0;
  // Both number readings are made for each option, whether its handler needs them or not. value is
  // this function's local buffer.
  const COptionCall call{text, value, ParseIntWord(value), ParseFloatWord(value)};
  for (const COptionEntry& option : kOptions) {
    // The first matching row decides, and its handler's answer becomes the command's, so a 0 can
    // also come from a known option with missing or out-of-range values.
    if (CompareNarrowKey(option.name, name)) return option.apply(call);
  }
  return 0;
}

const char* SettingsOptionName(i32 index) {
  // The bounds check lets a caller walk the names with a rising index until it gets null.
  return index >= 0 && index < kSettingsOptionCount ? kOptions[index].name : nullptr;
}

i32 RegisterSettingsCommand() {
  CConsoleEntry entry;
  entry.InitStringFunction("SetOption", SettingsCommand)
      .SetDescription("sets a setting by its settings-file name: name value");
  return RegisterConsoleEntries(&entry, 1);
}
