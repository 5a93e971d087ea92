// The status displays: clock, wind, pause and money texts, and when the interface rewrites them.
#include "hud/game_interface_status_displays.h"

#include "core/direction_math.h"
#include "core/translation.h"
#include "gamedata/level.h"
#include "gamedata/session_state.h"
#include "hud/game_interface_console_texts.h"
#include "hud/game_interface.h"
#include "hud/interface_bar.h"
#include "hud/interface_manager.h"
#include "hud/interface_settings.h"
#include "hud/interface_windows.h"
#include "hud/order_packets.h"
#include "hud/status_text.h"
#include "net/net_session.h"
#include "objects/object_services.h"
#include "players/player.h"
#include "ui/control.h"

namespace {

// A power of two, so the time of day runs on without a jump when the 32-bit tick counter wraps.
constexpr u32 kTicksPerDay = 16384;

// Looked up at each rewrite, which comes seldom (the clock every ten minutes of game time), so a
// language loaded later is used at once.
CWideString Key(const char* key) { return Translate(key); }

// Each key covers 32 of the 256 steps, centred on its direction; adding 16 moves the borders
// halfway between neighbours. So 240 to 255 and 0 to 15 give the first key, while 64 becomes 80 /
// 32 = 2, the third. The mask keeps any input, negative ones too, inside the table.
const char* DirectionKey(i32 d) {
  static const char* const kKeys[8] = {"translateWindDirectionS",  "translateWindDirectionSW", "translateWindDirectionW",
                                       "translateWindDirectionNW", "translateWindDirectionN",  "translateWindDirectionNE",
                                       "translateWindDirectionE",  "translateWindDirectionSE"};
  return kKeys[((d + 16) & 255) / 32];
}

CWideString Formatted(const CWideString& format, i32 a, i32 b) {
  CWideString out;
  out.Format(format.Text(), a, b);
  return out;
}

// Null when the window or the field is missing. Ids are unique only within their window: the
// clock's 8482 is also the id of the money field in the bar.
CControl* StatusField(i32 id) {
  return StatusWindow ? static_cast<CControl*>(StatusWindow->GetItem(id)) : nullptr;
}

// The tick runs on the logic thread: the field is written by the frame.
void SetFieldText(i32 id, const CWideString& text) {
  // The text is captured by value, since the caller's string may be gone when this runs. The field
  // is looked up inside, on the main thread, so a window closed in the meantime just means no text
  // is written.
  ApplyOnMainThread([id, t = CopiedText(text)] {
    if (CControl* field = StatusField(id)) field->SetText(t);
  });
}

}  // namespace

void ClockFromTick(u32 tickCounter, i32* hour, i32* minute) {
  // Dividing by one less than the day's ticks lets the last tick reach the full 1440 minutes. Tick
  // 8192 gives 720, which is 12:00; tick 16383 gives 1440, which is hour 24, minute 0.
  const i32 minuteOfDay = i32(u64(tickCounter % kTicksPerDay) * 1440 / (kTicksPerDay - 1));
  *hour = minuteOfDay / 60;
  *minute = minuteOfDay % 60;
}

// Hour 0 is shown as 0 with the AM format. Hour 12 stays 12, 15 becomes 3, and the day's last
// tick, hour 24, shows as 12 with the PM format.
CWideString FormatClockText(i32 hour, i32 minute) {
  if (hour < 12) return Formatted(Key("translateClockTimeAM"), hour, minute);
  return Formatted(Key("translateClockTimePM"), hour == 12 ? 12 : hour - 12, minute);
}

i32 WindDirection(i32 x, i32 y) { return BearingOfDelta(x, y); }

CWideString FormatWindText(i32 strength, i32 x, i32 y) {
  CWideString text;
  text.Format(Key("translateWindFormat").Text(), strength);
  text.AppendChar(u' ');
  text.Append(Key(DirectionKey(WindDirection(x, y))));
  return text;
}

CWideString FormatPauseText(bool paused, bool hostPrefix) {
  if (!paused) return CWideString();
  if (!hostPrefix) return Key("translatePauseMode");
  return Key("translateServerPausePrefix").Concat(Key("translatePauseMode"));
}

CWideString FormatMoneyText(i32 money, i32 capacity) {
  return Formatted(Key("translateMoneyDisplayFormat"), money, capacity);
}

// Rewrites a text only when what it shows has changed, by comparing with shownClock and shownWind.
// The clock needs no player, while the wind is read from the player's world and is skipped without
// one.
void CGameInterface::UpdateClockAndWind() {
  i32 hour = 0, minute = 0;
  ClockFromTick(sessionState->GameTick(), &hour, &minute);
  // 0xFF marks a clock that must be redrawn; no real hour reaches it. Otherwise only a new hour or
  // a new ten-minute step counts, so 14:31 to 14:39 all leave the shown 14:30 alone.
  if (shownClock[0] == 0xFF || hour != shownClock[0] || minute / 10 != shownClock[1] / 10) {
    const bool redraw = shownClock[0] == 0xFF;
    minute -= minute % 10;
    if (ShowClock) SetFieldText(kClockField, FormatClockText(hour, minute));
    else if (redraw) SetFieldText(kClockField, CWideString());
    shownClock[0] = u8(hour);
    shownClock[1] = u8(minute);
  }
  const CLevel* level = player != nullptr ? player->world : nullptr;
  if (level == nullptr) return;
  constexpr i32 kWindX = 3, kWindY = 4, kWindStrength = 5;
  const i32 x = level->wind[kWindX], y = level->wind[kWindY];
  if (x == shownWind[0] && y == shownWind[1]) return;
  const i32 strength = level->wind[kWindStrength];
  // Without wind the field is emptied; a direction alone would mean nothing.
  SetFieldText(kWindField, strength > 0 ? FormatWindText(strength, x, y) : CWideString());
  shownWind[0] = x;
  shownWind[1] = y;
}

void ShowMoneyText(const CWideString& text) {
  ApplyOnMainThread([t = CopiedText(text)] {
    // Tested when the text is written rather than when it is queued, so a mission that has taken
    // over the field in between keeps its own text.
    if (!InterfaceBarWindow || (CurrentInterfaceMask() & kMaskMoneyByScripts)) return;
    if (auto* field = static_cast<CControl*>(InterfaceBarWindow->GetItem(kMoneyField))) field->SetText(t);
  });
}

void CGameInterface::RefreshMoneyField() {
  // UpdateMoneyDisplay uses the player without a test, so the null check has to stay in front of
  // that call.
  if (sessionState->GameMode() == kGameModeEditor || player == nullptr) return;
  // A rebuilt bar's field is empty: the text is made and shown again.
  shownMoney[0] = shownMoney[1] = -1;
  UpdateMoneyDisplay();
}

void CGameInterface::ShowMoney() {
  RefreshMoneyField();
  RequestClockRedraw();
  // This makes the remembered wind differ from the real one, so the next UpdateClockAndWind writes
  // the wind text again even if the wind has not turned.
  shownWind[1] = i32(0x80000000);
}

// When the game runs on, the text is empty and the call clears the line. The server prefix appears
// only for the host of a network game.
void CGameInterface::ShowPauseState(bool paused) {
  if (StatusField(kPauseField) == nullptr) return;
  const bool host = orderSession->IsSessionControlled() && NetSession().HasFlags(NET_HOSTING);
  const CWideString text = FormatPauseText(paused, host);
  SetStatusBarText(text.Text(), 1);
}

void CGameInterface::RefreshStatusDisplays() {
  RequestClockRedraw();
  UpdateClockAndWind();
  ShowPauseState(sessionState->IsGamePaused());
}
