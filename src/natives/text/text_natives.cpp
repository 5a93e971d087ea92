/*
 * Puts script texts on the console lines, toolbar slots and toolbar tooltips of the local
 * interface, in two ways. A family's thunk collects the format words, ShowFormatted makes finished
 * characters of them, and a sink hands these on with the fixed words; a single native goes through
 * ShowTranslated, which passes the translated string itself. Both ask DeliveryOf about the object
 * first, so that only a receiver that shows text reaches scriptInterface. Two more natives add and
 * remove console displays, and the install checks the families against the native table before it
 * puts in a row.
 */
#include "natives/text/text_natives.h"

#include "gamedata/mission_host.h"
#include "natives/native_calls.h"
#include "natives/script_interface.h"
#include "natives/text/text_families.h"
#include "natives/text/text_receivers.h"
#include "sandbox/machine.h"
#include "script/script_error_report.h"
#include "script/script_text_keys.h"


namespace {

using Args = std::span<const u32>;
using enum ScriptTypeId;

// Where a family's text goes; the native's words give the fixed parameters from word 1 on.
using TextSink = void (*)(i32 world, Args args, const char16_t* text);
using StringSink = void (*)(i32 world, Args args, const CWideString& text);

void ConsoleSink(i32 world, Args args, const char16_t* text) {
  scriptInterface->SetConsoleText(world, IntArg(args, 1), text);
}
void ColouredConsoleSink(i32 world, Args args, const char16_t* text) {
  scriptInterface->SetConsoleTextColor(world, IntArg(args, 1), IntArg(args, 2), text);
}
void ToolbarSink(i32 world, Args args, const char16_t* text) {
  scriptInterface->SetToolbarText(world, IntArg(args, 1), text);
}
// Word 1 is the slot and word 2 the colour, the other way round from the string sink of the single
// natives.
void ColouredToolbarSink(i32 world, Args args, const char16_t* text) {
  scriptInterface->SetToolbarTextColored(world, IntArg(args, 1), IntArg(args, 2), text);
}
void TooltipSink(i32 world, Args args, const char16_t* text) {
  scriptInterface->SetToolbarTooltip(world, IntArg(args, 1), text);
}

void ConsoleStringSink(i32 world, Args args, const CWideString& text) {
  scriptInterface->SetConsoleTextString(world, IntArg(args, 1), text);
}
void ColouredConsoleStringSink(i32 world, Args args, const CWideString& text) {
  scriptInterface->SetConsoleTextColorString(world, IntArg(args, 1), IntArg(args, 2), text);
}
void ToolbarStringSink(i32 world, Args args, const CWideString& text) {
  scriptInterface->SetToolbarTextString(world, IntArg(args, 1), text);
}
// Words 1 and 2 are passed in the script's order, which for this method means colour and then
// slot.
void ColouredToolbarStringSink(i32 world, Args args, const CWideString& text) {
  scriptInterface->SetToolbarTextColoredString(world, IntArg(args, 1), IntArg(args, 2), text);
}
void TooltipStringSink(i32 world, Args args, const CWideString& text) {
  scriptInterface->SetToolbarTooltipString(world, IntArg(args, 1), text);
}

// Null key, format, null object, human-player flag, sink.
template <TextSink Sink>
u32 ShowFormatted(sandbox::Machine& machine, Args args, std::span<const CFormatWord> words,
                  const CTextFamily& family) {
  // The call is charged inside FormatKeyedText, so it must not be charged again here. As
  // formatting comes before the object is looked at, a null key ends the native without a line
  // even when the object is null too.
  CWideString text;
  // The key follows the object and the fixed words: with fixedCount 1 it is word 2, with 2 it is
  // word 3.
  if (!FormatKeyedText(machine, Arg(args, std::size_t(family.fixedCount + 1)), words,
                       TextWidth::kWide, text)) {
    return 0;
  }
  const CTextDelivery delivery = DeliveryOf(machine, family.owner, Arg(args, 0));
  if (delivery.receiver == TextReceiver::kNull) {
    ReportScriptError(machine, family.name, Arg(args, 0));
    return 0;
  }
  // A silent receiver falls through to the same 0, without a line and with its text already
  // formatted and paid for.
  if (delivery.receiver == TextReceiver::kShows) Sink(delivery.world, args, text.Text());
  return 0;
}

// Null object, human-player flag, null key; the translation is shown as it stands.
template <const char* Name, ScriptTypeId Owner, i32 KeyWord, StringSink Sink>
u32 ShowTranslated(sandbox::Machine& machine, Args args) {
  // Charged here because this path does not use FormatKeyedText. The object is judged before the
  // key, so a null object prints its line whatever the key is.
  if (!ChargeNativeCall(machine)) return 0;
  const CTextDelivery delivery = DeliveryOf(machine, Owner, Arg(args, 0));
  if (delivery.receiver == TextReceiver::kNull) {
    ReportScriptError(machine, Name, Arg(args, 0));
    return 0;
  }
  // Leaves before the key is read, so a silent receiver costs the script the call but not the
  // key's characters.
  if (delivery.receiver == TextReceiver::kSilent) return 0;
  char key[kTextKeyBytes] = {};
  if (!ReadTextKey(machine, Arg(args, KeyWord), key) || !AdmitScriptTextKey(machine, key)) return 0;
  CWideString text;
  GetTranslationHook()(text, key);
  Sink(delivery.world, args, text);
  return 0;
}

constexpr char kTooltip2[] = "SetToolbarTooltip2";
constexpr char kToolbar2[] = "SetToolbarText2";
constexpr char kConsoleCol2[] = "SetConsoleTextCol2";
constexpr char kConsole2[] = "SetConsoleText2";
constexpr char kTooltip[] = "SetToolbarTooltip";
constexpr char kToolbarCol[] = "SetToolbarTextCol";
constexpr char kToolbar[] = "SetToolbarText";
constexpr char kConsoleCol[] = "SetConsoleTextCol";
constexpr char kConsole[] = "SetConsoleText";
constexpr char kAddDisplay[] = "AddConsoleTextDisplay";

// The player families start 126 numbers apart, one for each variant (550 + 126 = 676), and so do
// the mission families from 1359 on. They must stay constants with static storage, since the
// thunks take them as template arguments by reference.
constexpr CTextFamily kPlayerTooltips{550, kTooltip2, kPlayerScript, 1, kInt,
                                      &ShowFormatted<&TooltipSink>};
constexpr CTextFamily kPlayerColouredToolbar{676, kToolbar2, kPlayerScript, 2, kInt,
                                             &ShowFormatted<&ColouredToolbarSink>};
constexpr CTextFamily kPlayerToolbar{802, kToolbar2, kPlayerScript, 1, kInt,
                                     &ShowFormatted<&ToolbarSink>};
constexpr CTextFamily kPlayerColouredConsole{928, kConsoleCol2, kPlayerScript, 2, kInt,
                                             &ShowFormatted<&ColouredConsoleSink>};
constexpr CTextFamily kPlayerConsole{1054, kConsole2, kPlayerScript, 1, kInt,
                                     &ShowFormatted<&ConsoleSink>};
constexpr CTextFamily kMissionTooltips{1359, kTooltip2, kMissionScript, 1, kInt,
                                       &ShowFormatted<&TooltipSink>};
constexpr CTextFamily kMissionColouredToolbar{1485, kToolbar2, kMissionScript, 2, kInt,
                                              &ShowFormatted<&ColouredToolbarSink>};
constexpr CTextFamily kMissionToolbar{1611, kToolbar2, kMissionScript, 1, kInt,
                                      &ShowFormatted<&ToolbarSink>};
constexpr CTextFamily kMissionColouredConsole{1737, kConsoleCol2, kMissionScript, 2, kInt,
                                              &ShowFormatted<&ColouredConsoleSink>};
constexpr CTextFamily kMissionConsole{1863, kConsole2, kMissionScript, 1, kInt,
                                      &ShowFormatted<&ConsoleSink>};

// Only families in this list are checked at install, while kFamilyRows decides what is installed,
// so a new family has to go into both.
constexpr const CTextFamily* kFamilies[] = {
    &kPlayerTooltips,  &kPlayerColouredToolbar,  &kPlayerToolbar,  &kPlayerColouredConsole,
    &kPlayerConsole,   &kMissionTooltips,        &kMissionColouredToolbar,
    &kMissionToolbar,  &kMissionColouredConsole, &kMissionConsole,
};

constexpr std::array<CNamedNative, kTextVariantCount> kFamilyRows[] = {
    TextFamilyRows<kPlayerTooltips>(),         TextFamilyRows<kPlayerColouredToolbar>(),
    TextFamilyRows<kPlayerToolbar>(),          TextFamilyRows<kPlayerColouredConsole>(),
    TextFamilyRows<kPlayerConsole>(),          TextFamilyRows<kMissionTooltips>(),
    TextFamilyRows<kMissionColouredToolbar>(), TextFamilyRows<kMissionToolbar>(),
    TextFamilyRows<kMissionColouredConsole>(), TextFamilyRows<kMissionConsole>(),
};

// This native bears the same table name as the one that adds a display, which is why its error
// line prints kAddDisplay.
u32 RemoveDisplayBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  const CMissionScriptHost* host = ResolveMissionHost(machine, Arg(args, 0));
  if (!host) {
    ReportScriptError(machine, kAddDisplay, Arg(args, 0));
    return 0;
  }
  scriptInterface->RemoveConsoleTextDisplay(HostWorld(*host), IntArg(args, 1));
  return 0;
}

u32 AddDisplayBody(sandbox::Machine& machine, Args args) {
  // Failures answer -1, the same value the interface gives when no display can be added, so a
  // script needs one test for both.
  if (!ChargeNativeCall(machine)) return u32(-1);
  const CMissionScriptHost* host = ResolveMissionHost(machine, Arg(args, 0));
  if (!host) {
    ReportScriptError(machine, kAddDisplay, Arg(args, 0));
    return u32(-1);
  }
  return u32(scriptInterface->AddConsoleTextDisplay(HostWorld(*host), IntArg(args, 1),
                                                IntArg(args, 2), IntArg(args, 3), Arg(args, 4)));
}

// The third template argument is the key's word: 2 after one fixed word, 3 where a colour comes as
// well. It has to agree with the words the sink reads, as these rows do not go through
// CheckTextFamilyRows.
const CNamedNative kSingles[] = {
    {1215, kConsoleCol, &ShowTranslated<kConsoleCol, kPlayerScript, 3, &ColouredConsoleStringSink>},
    {1216, kConsole, &ShowTranslated<kConsole, kPlayerScript, 2, &ConsoleStringSink>},
    {1232, kTooltip, &ShowTranslated<kTooltip, kPlayerScript, 2, &TooltipStringSink>},
    {1233, kToolbarCol, &ShowTranslated<kToolbarCol, kPlayerScript, 3, &ColouredToolbarStringSink>},
    {1234, kToolbar, &ShowTranslated<kToolbar, kPlayerScript, 2, &ToolbarStringSink>},
    {2262, kAddDisplay, &RemoveDisplayBody},
    {2263, kAddDisplay, &AddDisplayBody},
    {2264, kTooltip, &ShowTranslated<kTooltip, kMissionScript, 2, &TooltipStringSink>},
    {2265, kToolbarCol, &ShowTranslated<kToolbarCol, kMissionScript, 3, &ColouredToolbarStringSink>},
    {2266, kToolbar, &ShowTranslated<kToolbar, kMissionScript, 2, &ToolbarStringSink>},
    {2267, kConsoleCol, &ShowTranslated<kConsoleCol, kMissionScript, 3, &ColouredConsoleStringSink>},
    {2268, kConsole, &ShowTranslated<kConsole, kMissionScript, 2, &ConsoleStringSink>},
};

}  // namespace

bool InstallTextNatives() {
  for (const CTextFamily* family : kFamilies) {
    // All families are checked before the first row goes in, so a mismatch in any of them leaves
    // every native as it was.
    if (!CheckTextFamilyRows(*family)) return false;
  }
  bool installed = InstallNamedNatives(kSingles);
  // The call stands left of && so that it still runs after an earlier failure; the other way
  // round, one false would skip all later families.
  for (const auto& rows : kFamilyRows) installed = InstallNamedNatives(rows) && installed;
  return installed;
}

// Covers the singles and every family, whatever the install answered.
void UninstallTextNatives() {
  RestoreNamedStandIns(kSingles);
  for (const auto& rows : kFamilyRows) RestoreNamedStandIns(rows);
}
