/*
 * Each native copies its trailing arguments into format words and hands them to one shared body,
 * which charges the call, resolves texts and file names from the script's addresses, then opens
 * the screen or defers it. The member table is built at compile time with the same numbering and
 * variant helpers that the row check uses, so the types a body reads and the types its row must
 * declare follow one rule. Installation checks the whole table before it installs anything.
 */
#include "app/mission_message_natives.h"

#include <array>
#include <cstring>
#include <utility>

#include "app/game_start.h"
#include "app/script_name_args.h"
#include "frontend/front_end_state.h"
#include "gamedata/session_state.h"
#include "natives/native_calls.h"
#include "natives/text/text_format.h"
#include "natives/text/text_variants.h"
#include "script/native_arguments.h"
#include "script/native_table.h"
#include "script/script_text_keys.h"
#include "ui/dialog.h"

namespace {

using Args = std::span<const u32>;
using enum ScriptTypeId;

constexpr char kName[] = "ShowMissionScreen";
// Start caption, start inactive, quit caption, quit inactive, picture, sound, message key.
constexpr ScriptTypeId kFixedTypes[] = {kString, kInt, kString, kInt, kString, kString, kString};
constexpr std::size_t kFixedCount = std::size(kFixedTypes);
// Index 6, the last fixed argument; the formatted values therefore start at argument 7.
constexpr std::size_t kMessageKey = kFixedCount - 1;
constexpr i32 kWithoutValues = 2455;
// Variants are numbered downwards from here: the lowest native number carries the highest variant,
// and variant 1 sits at kLowestVariant + kTextVariantCount - 1.
constexpr i32 kLowestVariant = 2322;
// The all-int members hold 10, 9, 8 and 7 values from 2318 on.
constexpr i32 kFirstAllInts = 2318;
constexpr i32 kMostAllInts = 10;
constexpr i32 kAllIntMembers = 4;

// A caption key's translation; the empty text, which keeps the template's caption, for a null
// or empty key. False when the script cannot pay for a key it made up.
bool TranslateCaption(sandbox::Machine& machine, u32 address, CWideString& caption) {
  char key[kTextKeyBytes] = {};
  // An absent caption leaves before the admission below, so it costs the script nothing and does
  // not stop the screen.
  if (!ReadTextKey(machine, address, key) || key[0] == 0) return true;
  if (!AdmitScriptTextKey(machine, key)) return false;
  GetTranslationHook()(caption, key);
  return true;
}

// Names from saves and downloaded maps: one that climbs out of its folder counts as none, so
// the default picture shows and no sound plays.
void ReadFileName(sandbox::Machine& machine, u32 address, CScriptName& name) {
  if (!ReadOptionalConfinedName(machine, address, name)) name[0] = 0;
}

void OpenMissionScreen(const CWideString& startText, i32 startInactive, const CWideString& quitText,
                       i32 quitInactive, const char* picture, const char* sound,
                       const CWideString& text) {
  // The front end cannot be covered at once, so the same seven values go into a request there; in
  // a game mode below it the screen is created directly.
  if (sessionState->GameMode() >= kGameModeFrontEnd) {
    RequestMissionScreen(startText, startInactive, quitText, quitInactive, picture, sound, text);
    return;
  }
  // The window stack keeps the screen; the native holds no reference to it.
  if (CDialog* screen = frontEndScreens->ShowMissionScreen(startText, startInactive, quitText,
                                                           quitInactive, picture, sound, text))
    screen->Release();
}

// Returns 0 on every path, as the rows declare no result. The charge comes first, and a message
// key that cannot be read or admitted ends the call before captions and file names are looked at.
// An unreadable file name does not end it: that name is just emptied. The words need to live only
// as long as this call.
u32 ShowMissionMessage(sandbox::Machine& machine, Args args, std::span<const CFormatWord> words) {
  if (!ChargeNativeCall(machine, kNativeFileWork)) return 0;
  char key[kTextKeyBytes] = {};
  if (!ReadTextKey(machine, Arg(args, kMessageKey), key) || !AdmitScriptTextKey(machine, key))
    return 0;
  CWideString startText, quitText;
  if (!TranslateCaption(machine, Arg(args, 0), startText) ||
      !TranslateCaption(machine, Arg(args, 2), quitText))
    return 0;
  CScriptName picture, sound;
  ReadFileName(machine, Arg(args, 4), picture);
  ReadFileName(machine, Arg(args, 5), sound);
  CWideString text;
  // Without values the text is the translation as it stands, its placeholders untouched.
  if (words.empty())
    GetTranslationHook()(text, key);
  else
    FormatTextWords(machine, text, key, words, TextWidth::kNarrow);
  OpenMissionScreen(startText, IntArg(args, 1), quitText, IntArg(args, 3), picture, sound, text);
  return 0;
}

// The variant fixes at compile time how many values there are and which are strings. With two
// values, the body reads arguments 7 and 8; a string value is passed on as its raw address word,
// flagged as a string.
template <i32 Variant>
u32 VariantBody(sandbox::Machine& machine, Args args) {
  constexpr i32 kCount = FormatArgumentCount(Variant);
  std::array<CFormatWord, kCount> words{};
  for (i32 k = 0; k < kCount; ++k)
    words[std::size_t(k)] = {IsStringArgument(Variant, k), Arg(args, kFixedCount + std::size_t(k))};
  return ShowMissionMessage(machine, args, words);
}

// Covers the counts beyond the variants' six values, where each value is an int and no string flag
// is needed.
template <i32 Count>
u32 AllIntsBody(sandbox::Machine& machine, Args args) {
  std::array<CFormatWord, Count> words{};
  for (i32 k = 0; k < Count; ++k) words[std::size_t(k)] = {false, Arg(args, kFixedCount + std::size_t(k))};
  return ShowMissionMessage(machine, args, words);
}

u32 WithoutValuesBody(sandbox::Machine& machine, Args args) {
  return ShowMissionMessage(machine, args, {});
}

constexpr i32 kMemberCount = kTextVariantCount + kAllIntMembers + 1;

// Offsets count from 0 but variants from 1, hence the + 1. The first pack yields 2318 with ten
// values down to 2321 with seven; the value-less member closes the array, whose size must equal
// both packs plus one.
template <i32... Offsets, i32... Ints>
constexpr std::array<CNamedNative, kMemberCount> MembersOf(std::integer_sequence<i32, Offsets...>,
                                                          std::integer_sequence<i32, Ints...>) {
  return {CNamedNative{kFirstAllInts + Ints, kName, &AllIntsBody<kMostAllInts - Ints>}...,
          CNamedNative{VariantIndex(kLowestVariant, Offsets + 1), kName, &VariantBody<Offsets + 1>}...,
          CNamedNative{kWithoutValues, kName, &WithoutValuesBody}};
}

constexpr std::array<CNamedNative, kMemberCount> kMembers =
    MembersOf(std::make_integer_sequence<i32, kTextVariantCount>{},
              std::make_integer_sequence<i32, kAllIntMembers>{});

// The value types a member's body reads after the fixed seven.
i32 ValueTypes(i32 index, ScriptTypeId (&types)[kMostAllInts]) {
  if (index == kWithoutValues) return 0;
  if (index < kLowestVariant) {
    // Native 2320, for example, takes 10 - (2320 - 2318) = 8 ints.
    const i32 count = kMostAllInts - (index - kFirstAllInts);
    for (i32 k = 0; k < count; ++k) types[k] = kInt;
    return count;
  }
  // Inverts the numbering used to build the table: index 2322 gives variant kTextVariantCount, and
  // each following index one variant less.
  const i32 variant = kLowestVariant + kTextVariantCount - index;
  const i32 count = FormatArgumentCount(variant);
  for (i32 k = 0; k < count; ++k) types[k] = IsStringArgument(variant, k) ? kString : kInt;
  return count;
}

// The bodies read arguments by position without checking types, so the row must match exactly in
// name, owner, static call, result, count and each type. The count is compared before the loops
// index the row's arguments.
bool RowFitsMember(const NativeRow& row, i32 index) {
  ScriptTypeId values[kMostAllInts] = {};
  const i32 count = ValueTypes(index, values);
  if (!row.name || std::strcmp(row.name, kName) != 0 || row.owner != kCampaignScript ||
      !row.IsStatic() || row.result != kVoid || row.ArgumentCount() != i32(kFixedCount) + count)
    return false;
  for (std::size_t k = 0; k < kFixedCount; ++k)
    if (row.arguments[k] != kFixedTypes[k]) return false;
  for (i32 k = 0; k < count; ++k)
    if (row.arguments[kFixedCount + std::size_t(k)] != values[k]) return false;
  return true;
}

}  // namespace

std::span<const CNamedNative> MissionMessageNatives() { return kMembers; }

bool InstallMissionMessageNatives() {
  const std::span<const NativeRow> rows = NativeRows();
  for (const CNamedNative& member : kMembers) {
    // The range test must come before the row is indexed. Returning here leaves the natives
    // untouched, since installation starts only after the loop.
    if (std::size_t(member.index) >= rows.size() || !RowFitsMember(rows[std::size_t(member.index)], member.index))
      return false;
  }
  return InstallNamedNatives(kMembers);
}

void UninstallMissionMessageNatives() { RestoreNamedStandIns(kMembers); }
