// Filling and applying the options record, and a new player's defaults.
#include "frontend_screens/options_state.h"

#include <cstring>

#include "audio/music_requests.h"
#include "audio/playing_sounds.h"
#include "audio/sound_system.h"
#include "core/console.h"
#include "core/stream.h"
#include "frontend/front_end_text.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/details_level.h"
#include "frontend_screens/front_end_game.h"
#include "gamedata/race_table.h"
#include "gamedata/record_entry.h"
#include "gamedata/session_state.h"
#include "hud/frame_update.h"
#include "hud/interface_manager.h"
#include "hud/interface_options.h"
#include "hud/interface_settings.h"
#include "hud/interface_windows.h"
#include "hud/shortcuts.h"
#include "mesh/camera_settings.h"
#include "mesh/camera_transforms.h"
#include "net/net_session.h"
#include "net/net_voice.h"
#include "render/display_gamma.h"
#include "render_world/engine_switches.h"
#include "ui/input_system.h"

namespace {

constexpr i32 kNewPlayerVolume = 200;
constexpr i32 kNewPlayerEnvironmentVolume = 100;
constexpr i32 kEnvironmentCategory = 9;
constexpr i32 kNewPlayerGameRate = 20;
constexpr i32 kDefaultAutosaveMinutes = 5;
constexpr u32 kMaxKeyCode = 255;

// Holds the music state found by the last FillOptionsState. ApplyMusic compares the wanted state
// with this value, not with the live one. WriteOptionsBlock fills a block too, so saving a profile
// also renews it.
bool musicWasOn = false;

u32 Bit(bool on, u32 bit) { return on ? bit : 0; }

void SetStateBit(u32 bit, bool on) {
  if (on) InterfaceState |= bit;
  else InterfaceState &= ~bit;
}

void SelectCameraPreset(bool autoZoom) { ApplyCameraSettings(autoZoom ? 1 : 0); }

// Music that was on at the last fill and stays on only has its stream enabled again; EnableMusic
// is skipped. In the other cases EnableMusic runs first and the stream follows the new state.
void ApplyMusic(u32 generalFlags) {
  const bool on = (generalFlags & kOptMusicOn) != 0;
  if (musicWasOn && on) {
    soundSystem->SetStreamEnabled(1);
    return;
  }
  soundSystem->EnableMusic(on ? 1 : 0);
  if (on) {
    soundSystem->SetStreamEnabled(1);
    return;
  }
  soundSystem->SetStreamEnabled(0);
  // The fade is for game modes below kGameModeFrontEnd. Release on stop and the end of repeating
  // are set before the fade starts, so both already hold when the music stops.
  if (sessionState->GameMode() < kGameModeFrontEnd) {
    musicStream->ReleaseMusicStreamOnStop();
    musicStream->SetMusicRepeat(0);
    musicStream->FadeOutMusic();
  }
}

// Key codes are DirectInput codes 0..255; a damaged block's larger ones unbind.
u32 StoredKey(u32 code) { return code > kMaxKeyCode ? 0 : code; }

// The scheme name is the last field of a race's record; races without a record, a field or a name
// are skipped. The first usable name also goes to types -1 and 0, so if race 0 has none and race 1
// does, types -1, 0 and 1 all get race 1's scheme. Type -1 is the one FillOptionsState records.
void SetSchemesFromRaceRecords() {
  bool first = true;
  for (i32 race = 0; race < GetRaceTableSize(); ++race) {
    const CRecordEntry* record = GetRaceRecord(race);
    if (!record || record->GetFieldCount() < 1) continue;
    const char* scheme = record->GetString(record->GetFieldCount() - 1);
    if (!scheme) continue;
    if (first) {
      SetInterfaceSchemeForType(scheme, -1);
      SetInterfaceSchemeForType(scheme, 0);
      first = false;
    }
    SetInterfaceSchemeForType(scheme, race);
  }
}

}  // namespace

void ApplyNetVoice(bool on) {
  // An unchanged switch ends here, so applying the same options again sends no further request.
  if (on == (UseNetVoice != 0)) return;
  UseNetVoice = on ? 1 : 0;
  if (sessionState->GameMode() >= kGameModeFrontEnd || !frontEndGame->HasGameInterface()) return;
  // When voice is switched off, the targets are cleared before the request goes out. The voice
  // object can be null even here, hence the check.
  if (!on && NetSession().netVoice) NetSession().netVoice->SetTargets(0);
  RequestNetVoice(on ? 1 : 0);
}

// Built byte by byte, lowest first, so the result depends neither on the machine's byte order nor
// on alignment. The offset is not checked: it must be at most 1736, four bytes before the end of
// the record.
u32 OptionsState::GetU32(u32 offset) const {
  return u32(bytes[offset]) | u32(bytes[offset + 1]) << 8 | u32(bytes[offset + 2]) << 16 |
         u32(bytes[offset + 3]) << 24;
}

float OptionsState::GetFloat(u32 offset) const {
  const u32 bits = GetU32(offset);
  float value;
  // Copying the bits keeps the float exactly as stored; a cast would convert the integer's value
  // instead.
  std::memcpy(&value, &bits, 4);
  return value;
}

// Stores the lowest byte first, as GetU32 expects: 0x12345678 becomes 78 56 34 12.
void OptionsState::SetU32(u32 offset, u32 value) {
  for (u32 i = 0; i < 4; ++i) bytes[offset + i] = u8(value >> (8 * i));
}

void OptionsState::SetFloat(u32 offset, float value) {
  u32 bits;
  std::memcpy(&bits, &value, 4);
  SetU32(offset, bits);
}

bool MusicWasOnAtFill() { return musicWasOn; }

void FillOptionsState(OptionsState& block, i32 forProfile) {
  // Starting from zeros matters: it supplies the terminator of the scheme name and gives the bytes
  // after the network flags, 1468 to 1739, a fixed content in the profile.
  block = OptionsState{};
  musicWasOn = IsMusicEnabled();
  block.SetU32(kOptGeneralFlags, Bit(musicWasOn, kOptMusicOn) |
                                     Bit(InterfaceState & kStateNoRotationAndZoom, kOptRotationLocked) |
                                     Bit(InterfaceState & kStateAutoZoom, kOptAutoZoom) |
                                     Bit(frontEndGame->UseAutosave() != 0, kOptAutosaveOn));
  block.SetI32(kOptGeneralVolume, GetSoundVolume(0));
  block.SetI32(kOptDetailsLevel, 2);
  block.SetFloat(kOptGammaRed, GammaR);
  block.SetFloat(kOptGammaGreen, GammaG);
  block.SetFloat(kOptGammaBlue, GammaB);
  block.SetU32(kOptGameSpeed, forProfile ? frontEndGame->UserTickRate() : frontEndGame->TickRate());
  block.SetI32(kOptAutosaveTime, frontEndGame->AutosaveTime());
  // Square marks are selection type 0, so this bit is set when the type is zero; ApplyOptionsState
  // turns it back the same way. kOptRelayout is not set here, so a freshly filled block asks for
  // no new layout.
  block.SetU32(kOptInterfaceFlags, Bit(InterfaceState & kStateBarAtBottom, kOptBarAtBottom) |
                                       Bit(GetSelectionType() == 0, kOptSquareMarks) |
                                       Bit(ReverseMouse != 0, kOptMouseReversed) |
                                       Bit(GetTurnMap() != 0, kOptTurningMap) |
                                       Bit(ShowEnemySelection != 0, kOptEnemySelection) |
                                       Bit(GetInterfaceOptionA() != 0, kOptInterfaceA) |
                                       Bit(GetInterfaceOptionB() != 0, kOptInterfaceB));
  // A longer name is cut so that the field keeps its terminator.
  const char* scheme = GetInterfaceSchemeName(-1);
  const size_t length = std::min<size_t>(std::strlen(scheme), kOptSchemeSize - 1);
  // A name of 200 characters copies 127 bytes to offsets 36..162; offset 163 keeps its zero, and
  // the mouse scroll value begins at 164.
  std::memcpy(block.bytes + kOptInterfaceScheme, scheme, length);
  block.SetFloat(kOptMouseScroll, MouseScroll);
  block.SetFloat(kOptKbdScroll, KbdScroll);
  block.SetFloat(kOptSensitive, MouseSensitivity);
  // Each row takes eight bytes, key first: row 2 has its key at 192 and its modifier at 196. The
  // field ends at 176 + 156 * 8 = 1424, where the sound flags begin, so kShortcutRows must not
  // exceed 156.
  for (i32 i = 0; i < kShortcutRows; ++i) {
    block.SetU32(kOptKeyBindings + u32(i) * 8, KeyBindings[i].key);
    block.SetU32(kOptKeyBindings + u32(i) * 8 + 4, KeyBindings[i].modifier);
  }
  block.SetU32(kOptSoundFlags, Bit(IsStereoSwapped(0) != 0, 1));
  // The position in kStoredVolumeCategories decides the offset: index 5 is category 9, stored at
  // 1428 + 20 = 1448. Reordering that table would change the meaning of profiles already saved.
  for (u32 i = 0; i < 9; ++i)
    block.SetI32(kOptVolumes + i * 4, GetSoundVolume(kStoredVolumeCategories[i]));
  block.SetU32(kOptNetworkFlags, Bit(UseNetVoice != 0, 1));
}

void ApplyOptionsState(OptionsState& block) {
  const u32 general = block.GetU32(kOptGeneralFlags);
  ApplyMusic(general);
  SetStateBit(kStateNoRotationAndZoom, general & kOptRotationLocked);
  SetStateBit(kStateAutoZoom, general & kOptAutoZoom);
  // Reads the bit set just above, so the camera preset has to follow it.
  SelectCameraPreset((InterfaceState & kStateAutoZoom) != 0);
  frontEndGame->SetUseAutosave(general & kOptAutosaveOn ? 1 : 0);
  SetSoundVolume(0, block.GetI32(kOptGeneralVolume));
  ApplyDetailsLevel(block.GetI32(kOptDetailsLevel));
  // All three channels are set before the one call that puts them on the display.
  GammaB = block.GetFloat(kOptGammaBlue);
  GammaG = block.GetFloat(kOptGammaGreen);
  GammaR = block.GetFloat(kOptGammaRed);
  ApplyDisplayGamma();
  // During a network session the block's speed is passed over.
  if (!IsNetSessionActive()) SetUserGameRate(block.GetI32(kOptGameSpeed));
  const i32 minutes = block.GetI32(kOptAutosaveTime);
  frontEndGame->SetAutosaveTime(minutes < 1 ? kDefaultAutosaveMinutes : minutes);
  u32 flags = block.GetU32(kOptInterfaceFlags);
  // The bar position takes effect only in this branch; without kOptRelayout a changed
  // kOptBarAtBottom moves nothing. Clearing the request in the block keeps a second apply from
  // laying out the interface again.
  if (flags & kOptRelayout) {
    RelayoutInterface(flags & kOptBarAtBottom ? 1 : 0, 1, 0);
    flags &= ~kOptRelayout;
    block.SetU32(kOptInterfaceFlags, flags);
  }
  SetSelectionType(flags & kOptSquareMarks ? 0 : 1);
  // These switches receive the masked bit itself, not 1: ReverseMouse becomes 4 and
  // ShowEnemySelection 16. Test them against zero, as FillOptionsState does.
  ReverseMouse = i32(flags & kOptMouseReversed);
  SetTurnMap(i32(flags & kOptTurningMap));
  ShowEnemySelection = i32(flags & kOptEnemySelection);
  MouseScroll = block.GetFloat(kOptMouseScroll);
  KbdScroll = block.GetFloat(kOptKbdScroll);
  MouseSensitivity = block.GetFloat(kOptSensitive);
  SetInterfaceOptionA(i32(flags & kOptInterfaceA));
  SetInterfaceOptionB(i32(flags & kOptInterfaceB));
  for (i32 i = 0; i < kShortcutRows; ++i) {
    // Key and modifier are checked separately: a stored key of 300 becomes 0 while its modifier of
    // 42 stays.
    KeyBindings[i].key = StoredKey(block.GetU32(kOptKeyBindings + u32(i) * 8));
    KeyBindings[i].modifier = StoredKey(block.GetU32(kOptKeyBindings + u32(i) * 8 + 4));
  }
  if (block.GetU32(kOptSoundFlags) & 1) SetStereoSwapped(0);
  else SetStereoNormal(0);
  for (u32 i = 0; i < 9; ++i) {
    const i32 category = kStoredVolumeCategories[i];
    // The movie and interface track volumes are recorded but belong to the run.
    if (category == 2 || category == 3) continue;
    SetSoundVolume(category, block.GetI32(kOptVolumes + i * 4));
  }
  ApplyNetVoice((block.GetU32(kOptNetworkFlags) & 1) != 0);
}

bool WriteOptionsBlock(CStream& stream) {
  OptionsState block;
  FillOptionsState(block, 1);
  return stream.Write(block.bytes, kOptionsStateSize).IsGood();
}

// Reads straight into the caller's block, which may be partly overwritten when this returns false;
// apply it only after true.
bool ReadOptionsBlock(CStream& stream, OptionsState& block) {
  stream.Read(block.bytes, kOptionsStateSize);
  return stream.IsGood() && stream.IsOpen();
}

void ApplyReadOptionsBlock(OptionsState& block) {
  // The fill does not record this request, so without adding it here the bar position read from
  // the profile would have no effect.
  block.SetU32(kOptInterfaceFlags, block.GetU32(kOptInterfaceFlags) | kOptRelayout);
  ApplyOptionsState(block);
}

// Sets the live values directly, without a block. A new option therefore needs its default here as
// well as its moves in FillOptionsState and ApplyOptionsState.
void ResetOptionsToDefaults() {
  soundSystem->EnableMusic(1);
  InterfaceState |= kStateNoRotationAndZoom | kStateAutoZoom;
  SelectCameraPreset(true);
  frontEndGame->SetUseAutosave(1);
  SetSoundVolume(0, startupGeneralVolume);
  ApplyDetailsLevel(1);
  GammaR = GammaG = GammaB = 1.0f;
  ApplyDisplayGamma();
  SetUserGameRate(kNewPlayerGameRate);
  frontEndGame->SetAutosaveTime(kDefaultAutosaveMinutes);
  RelayoutInterface(1, 1, 0);
  SetSelectionType(1);
  ReverseMouse = 0;
  SetTurnMap(0);
  ShowEnemySelection = 1;
  SetSchemesFromRaceRecords();
  MouseScroll = KbdScroll = MouseSensitivity = 1.0f;
  for (i32 i = 0; i < kShortcutRows; ++i) {
    KeyBindings[i].key = ShortcutTable[i].defaultKey;
    KeyBindings[i].modifier = ShortcutTable[i].defaultModifier;
  }
  SetStereoNormal(0);
  // Categories 1 to 8 get 200; category 9, the loop's excluded end, gets its lower 100 below.
  // Category 0, the general volume, was set above from the startup value.
  for (i32 category = 1; category < kEnvironmentCategory; ++category)
    SetSoundVolume(category, kNewPlayerVolume);
  SetSoundVolume(kEnvironmentCategory, kNewPlayerEnvironmentVolume);
  // ApplyNetVoice would return early if voice were already off; here the request goes out in a
  // running game regardless.
  UseNetVoice = 0;
  if (sessionState->GameMode() < kGameModeFrontEnd && frontEndGame->HasGameInterface())
    RequestNetVoice(0);
  CNarrowString script;
  FormatPath(script, "Players", "player_init.con");
  // The script runs last, so whatever it sets stands over the defaults above.
  ConsoleExecuteLine(JoinTextNarrow("@", script).Text(), false);
}
