// The scripts' console text displays (rows of text in the status window's area, per world) and
// the two toolbar slots per world (the bar's world label and money field while the mission hands
// them over), and the natives' way to them.
#include "hud/game_interface_console_texts.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/trace_log.h"
#include "hud/game_interface.h"
#include "hud/interface_bar.h"
#include "hud/interface_windows.h"
#include "hud/message_log.h"
#include "hud/side_colours.h"
#include "hud/side_panels.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "platform/window.h"
#include "ui/control.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

namespace {

// The scripts run on the logic thread: they add display rows there (the list is locked), and what
// changes a control waits in the queue for the frame.
std::recursive_mutex& LinesLock() {
  // A function-local static is built on first use. The mutex has to be recursive: SetConsoleText
  // holds it while it calls RebuildConsoleLines, which holds it while it calls ShowConsoleLines,
  // and a plain mutex would deadlock on the second lock.
  static std::recursive_mutex lock;
  return lock;
}
std::mutex& QueueLock() {
  // Guards the queue alone and is held just for a push or a swap, so a waiting change never runs
  // under it.
  static std::mutex lock;
  return lock;
}
std::vector<std::function<void()>>& Queued() {
  static std::vector<std::function<void()>> queued;
  return queued;
}
}  // namespace

// On the main thread the change runs at once, ahead of whatever other threads have queued.
// Elsewhere it outlives the call, so it must own what it captures and must not hold references to
// the caller's locals.
void ApplyOnMainThread(std::function<void()> change) {
  if (platform::IsMainThread()) {
    change();
    return;
  }
  std::lock_guard<std::mutex> hold(QueueLock());
  Queued().push_back(std::move(change));
}

// Going through a bare character pointer makes the new string build its body from the characters.
// Copying stops at the first null character.
CWideString CopiedText(const CWideString& text) { return CWideString(std::u16string(text.Text()).c_str()); }

namespace {

// The words of a display, in their saved order.
enum ConsoleLineWord : i32 { kInUse, kIndex, kRow, kLeft, kWidth, kFormat };
// Ids are counted up from here anew at each rebuild, so a display's control id is not stable and
// must be read from its line each time.
constexpr i32 kFirstDisplayId = 8485;
constexpr u32 kDisplayStyle = 0x80800000;
constexpr i32 kToolbarSlots = 2;

// Must hold before a world indexes the per-world lists and toolbar arrays.
bool ValidWorld(i32 world) { return world >= 0 && world < kInterfaceWorlds; }

// A line without a control carries id -1. Callers take null as nothing to update, which covers a
// missing status window too.
CControl* StatusItem(i32 id) {
  return StatusWindow && id != -1 ? static_cast<CControl*>(StatusWindow->GetItem(id)) : nullptr;
}

CControl* BarItem(i32 id) {
  return InterfaceBarWindow ? static_cast<CControl*>(InterfaceBarWindow->GetItem(id)) : nullptr;
}

CWideString Colourised(u32 colour, const CWideString& text) { return ColourTagged(colour, text); }

// A colour or player argument outside the sixteen slots is the low four bits, with a line for
// the script's author.
i32 MaskedSlot(i32 value, const char* what) {
  if (value >= 0 && value < kInterfaceSlots) return value;
  WriteTraceLog("Script error: %s %d is not 0..15\n", what, value);
  // The mask equals a modulo because the slot count is sixteen, a power of two: 17 gives 1 and -1
  // gives 15.
  return value & (kInterfaceSlots - 1);
}

bool ValidSlot(i32 slot) {
  if (slot >= 0 && slot < kToolbarSlots) return true;
  WriteTraceLog("Script error: toolbar slot %d is not 0 or 1\n", slot);
  return false;
}

// ValidWorld with a trace line, for the natives; the interface's own methods refuse silently.
bool ValidArgumentWorld(i32 world) {
  if (ValidWorld(world)) return true;
  WriteTraceLog("Script error: world %d is not one of the game's worlds\n", world);
  return false;
}

// The height comes from the same skin the display controls are created with, so rows and font
// change together.
i32 LineHeight() {
  CSkin* skin = GetSkin(kStatusFieldSkin);
  return InterfaceLineHeight(skin != nullptr ? skin->GetPartFont(0) : nullptr);
}

}  // namespace

// Only records the line; no control is created, which lets the logic thread call this directly.
// The control appears when SetConsoleText first gives the line a different text and so triggers a
// rebuild. Left and width are percentages of the status area's width.
i32 CGameInterface::AddConsoleTextDisplay(i32 world, i32 row, i32 left, i32 width, u32 format) {
  std::lock_guard<std::recursive_mutex> hold(LinesLock());
  if (!ValidWorld(world)) return -1;
  CConsoleLineList& list = consoleLines[world];
  CConsoleLine line;
  line.words[kInUse] = 1;
  line.words[kIndex] = u32(list.GetSize());
  line.words[kRow] = u32(row);
  line.words[kLeft] = u32(left);
  line.words[kWidth] = u32(width);
  line.words[kFormat] = format;
  line.controlId = -1;
  return list.Add(line);
}

// Marks the line unused instead of erasing it, because scripts address displays by index and
// erasing would shift the later ones. With displays 0 and 1, removing 0 leaves 1 valid. The
// remaining displays are not moved until the next rebuild.
void CGameInterface::RemoveConsoleTextDisplay(i32 world, i32 index) {
  std::lock_guard<std::recursive_mutex> hold(LinesLock());
  if (!ValidWorld(world) || index < 0 || index >= consoleLines[world].GetSize()) return;
  CConsoleLineList& list = consoleLines[world];
  CConsoleLine& line = list[index];
  if (CControl* control = StatusItem(line.controlId)) control->Close();
  line.controlId = -1;
  line.words[kInUse] = 0;
  for (const CConsoleLine& other : list) {
    if (other.words[kInUse]) return;
  }
  // Reached only when no line is in use any more, so no script index can be upset by emptying the
  // list.
  list.RemoveAll();
}

void CGameInterface::ClearConsoleLines(i32 world) {
  std::lock_guard<std::recursive_mutex> hold(LinesLock());
  for (i32 w = 0; w < kInterfaceWorlds; ++w) {
    // A negative world clears every world.
    if (world >= 0 && w != world) continue;
    for (const CConsoleLine& line : consoleLines[w])
      if (CControl* control = StatusItem(line.controlId)) control->Close();
    consoleLines[w].RemoveAll();
  }
}

void CGameInterface::SetConsoleText(i32 world, i32 index, const CWideString& text) {
  std::lock_guard<std::recursive_mutex> hold(LinesLock());
  if (!ValidWorld(world) || index < 0 || index >= consoleLines[world].GetSize()) return;
  CConsoleLine& line = consoleLines[world][index];
  // An unchanged text stops here, so a script may set the same text repeatedly without touching
  // controls.
  if (!line.words[kInUse] || line.text == text) return;
  line.text = text;
  if (CControl* control = StatusItem(line.controlId)) {
    control->SetText(text);
    return;
  }
  // A line without a control needs a full rebuild, since a row's position can depend on the
  // highest row of its world.
  RebuildConsoleLines();
  // The rebuild hands out new ids, so the control is looked up again. It is still null if the
  // status window is missing or the creation failed.
  if (CControl* control = StatusItem(consoleLines[world][index].controlId)) control->SetText(text);
}

void CGameInterface::SetConsoleTextColor(i32 world, i32 index, i32 playerSlot, const CWideString& text) {
  // The colour follows the player's position rather than the slot number. An empty slot or a
  // number out of range is used as the position itself.
  const CGlobalPlayer* slot = playerSlot >= 0 && playerSlot < kPlayerSlotCount ? globalPlayers[playerSlot] : nullptr;
  SetConsoleText(world, index, Colourised(SideColour(slot != nullptr ? slot->position : playerSlot), text));
}

// Closes all display controls, finds each world's highest used row, then creates controls for the
// used lines of all worlds and lets ShowConsoleLines pick the visible ones. The highest rows must
// be known before the first line is placed.
void CGameInterface::RebuildConsoleLines() {
  std::lock_guard<std::recursive_mutex> hold(LinesLock());
  // One -1 per world, meaning no used row. The list has to grow with kInterfaceWorlds, as entries
  // left out would start at 0.
  i32 highest[kInterfaceWorlds] = {-1, -1, -1, -1};
  for (i32 w = 0; w < kInterfaceWorlds; ++w) {
    for (CConsoleLine& line : consoleLines[w]) {
      if (CControl* control = StatusItem(line.controlId)) control->Close();
      line.controlId = -1;
      if (line.words[kInUse] && i32(line.words[kRow]) > highest[w]) highest[w] = i32(line.words[kRow]);
    }
  }
  // The lines are left with id -1 here, so a later SetConsoleText with a new text tries the
  // rebuild again.
  if (!StatusWindow) return;
  i32 againstBar = 0;
  const UIRect area = GetStatusWindowRect(&againstBar);
  const i32 h = LineHeight();
  const i32 areaWidth = area.right - area.left;
  i32 id = kFirstDisplayId;
  for (i32 w = 0; w < kInterfaceWorlds; ++w) {
    for (CConsoleLine& line : consoleLines[w]) {
      if (!line.words[kInUse]) continue;
      const i32 row = i32(line.words[kRow]);
      // Against the bar, rows run down from the area's top. Otherwise they stack above it, the
      // highest row touching it: with top 100, height 10 and highest row 2, row 0 starts at 70 and
      // row 2 at 90.
      const i32 top = againstBar ? area.top + row * h : area.top - (highest[w] - row + 1) * h;
      // In an area 400 wide, left 25 and width 50 give a display from 100 to 300 past the left
      // edge.
      const i32 x0 = area.left + i32(line.words[kLeft]) * areaWidth / 100;
      const i32 x1 = x0 + i32(line.words[kWidth]) * areaWidth / 100;
      CStatic* control = new CStatic;
      if (!control->CreateAligned(line.text, line.words[kFormat] | kDisplayStyle, UIRect{x0, top, x1, top + h},
                                  StatusWindow.Get(), id, GetSkin(kStatusFieldSkin))) {
        // The line keeps id -1 and the id counter does not advance, so the next display takes this
        // id.
        control->Release();
        continue;
      }
      control->controlState |= kControlClickable;
      line.controlId = id++;
    }
  }
  if (currentWorldIndex >= 0) ShowConsoleLines(currentWorldIndex);
}

void CGameInterface::ShowConsoleLines(i32 world) {
  std::lock_guard<std::recursive_mutex> hold(LinesLock());
  for (i32 w = 0; w < kInterfaceWorlds; ++w) {
    for (const CConsoleLine& line : consoleLines[w]) {
      CControl* control = StatusItem(line.controlId);
      if (control == nullptr) continue;
      // Row 0 gives way to the status text and follows consoleLinesVisible; other rows always show
      // in their own world.
      const bool shown = w == world && (consoleLinesVisible || line.words[kRow] != 0);
      control->Show(shown ? 1 : 0);
    }
  }
}

void CGameInterface::OnStatusTextChanged(i32 empty) {
  std::lock_guard<std::recursive_mutex> hold(LinesLock());
  // Stored before the world check, so a later ShowConsoleLines still follows the latest state.
  consoleLinesVisible = u32(empty);
  if (!ValidWorld(currentWorldIndex)) return;
  for (const CConsoleLine& line : consoleLines[currentWorldIndex]) {
    CControl* control = line.words[kInUse] && line.words[kRow] == 0 ? StatusItem(line.controlId) : nullptr;
    if (control != nullptr) control->Show(empty ? 1 : 0);
  }
}

void CGameInterface::ResendStatusTexts() {
  RefreshStatusDisplays();
  RebuildConsoleLines();
}

// Counts up to the highest used row over all worlds, gaps included: rows 0 and 3 give 4, no
// display gives 0.
i32 CGameInterface::GetConsoleRowCount() const {
  std::lock_guard<std::recursive_mutex> hold(LinesLock());
  i32 highest = -1;
  for (const CConsoleLineList& list : consoleLines) {
    for (const CConsoleLine& line : list) {
      if (line.words[kInUse] && i32(line.words[kRow]) > highest) highest = i32(line.words[kRow]);
    }
  }
  return highest + 1;
}

void CGameInterface::SetToolbarText(i32 world, i32 slot, const CWideString& text) {
  if (!ValidWorld(world) || slot < 0 || slot >= kToolbarSlots) return;
  if (toolbarTexts[world][slot] == text) return;
  toolbarTexts[world][slot] = text;
  // The text is kept for every world, but the bar shows only the local player's world, and only a
  // slot the interface mask hands to the scripts.
  if (player == nullptr || player->GetWorldIndex() != world) return;
  const u32 mask = CurrentInterfaceMask();
  if (slot == 0 && (mask & kMaskLabelByScripts)) {
    if (CControl* label = BarItem(kBarWorldLabel)) label->SetText(text);
  } else if (slot == 1 && (mask & kMaskMoneyByScripts)) {
    if (CControl* field = BarItem(kBarMoneyField)) field->SetText(text);
  }
}

// The colour number goes straight to SideColour, without the player lookup SetConsoleTextColor
// makes.
void CGameInterface::SetToolbarTextColored(i32 world, i32 slot, i32 colour, const CWideString& text) {
  SetToolbarText(world, slot, Colourised(SideColour(colour), text));
}

void CGameInterface::SetToolbarTooltip(i32 world, i32 slot, const CWideString& text) {
  if (!ValidWorld(world) || slot < 0 || slot >= kToolbarSlots) return;
  toolbarTooltips[world][slot] = text;
  if (player == nullptr || player->GetWorldIndex() != world) return;
  const u32 mask = CurrentInterfaceMask();
  if (slot == 0 && (mask & kMaskLabelByScripts) && BarItem(kBarWorldLabel)) SetBarTooltip(kBarWorldLabel, text);
  else if (slot == 1 && (mask & kMaskMoneyByScripts) && BarItem(kBarMoneyField)) SetBarTooltip(kBarMoneyField, text);
}

namespace {

// The natives' side: arguments are checked here, where script input enters the interface.
CGameInterface* Target(i32 world) {
  // Without a local interface this is null with no trace line; only a bad world is reported.
  CGameInterface* local = LocalInterface();
  return local != nullptr && ValidArgumentWorld(world) ? local : nullptr;
}

}  // namespace

void ScriptSetConsoleText(i32 world, i32 line, const CWideString& text) {
  if (Target(world) == nullptr) return;
  // The world is captured instead of the interface pointer, and Target is asked again when the
  // change runs, because the local interface may be another one or gone by then.
  ApplyOnMainThread([world, line, t = CopiedText(text)] {
    if (CGameInterface* local = Target(world)) local->SetConsoleText(world, line, t);
  });
}

void ScriptSetConsoleTextColor(i32 world, i32 line, i32 player, const CWideString& text) {
  if (Target(world) == nullptr) return;
  // The capture initialisers run on the calling thread, so a bad player number is reported at the
  // script's call and the text is copied before the caller can change it.
  ApplyOnMainThread([world, line, slot = MaskedSlot(player, "player"), t = CopiedText(text)] {
    if (CGameInterface* local = Target(world)) local->SetConsoleTextColor(world, line, slot, t);
  });
}

void ScriptSetToolbarText(i32 world, i32 slot, const CWideString& text) {
  if (Target(world) == nullptr || !ValidSlot(slot)) return;
  ApplyOnMainThread([world, slot, t = CopiedText(text)] {
    if (CGameInterface* local = Target(world)) local->SetToolbarText(world, slot, t);
  });
}

void ScriptSetToolbarTextColored(i32 world, i32 slot, i32 colour, const CWideString& text) {
  if (Target(world) == nullptr || !ValidSlot(slot)) return;
  ApplyOnMainThread([world, slot, c = MaskedSlot(colour, "colour"), t = CopiedText(text)] {
    if (CGameInterface* local = Target(world)) local->SetToolbarTextColored(world, slot, c, t);
  });
}

void ScriptSetToolbarTooltip(i32 world, i32 slot, const CWideString& text) {
  if (Target(world) == nullptr || !ValidSlot(slot)) return;
  ApplyOnMainThread([world, slot, t = CopiedText(text)] {
    if (CGameInterface* local = Target(world)) local->SetToolbarTooltip(world, slot, t);
  });
}

i32 ScriptAddConsoleTextDisplay(i32 world, i32 row, i32 left, i32 width, u32 format) {
  // Not queued, because the script needs the index back at once.
  CGameInterface* local = Target(world);
  return local != nullptr ? local->AddConsoleTextDisplay(world, row, left, width, format) : -1;
}

void ScriptRemoveConsoleTextDisplay(i32 world, i32 index) {
  if (Target(world) == nullptr) return;
  // Removing closes a control, so it waits for the main thread; until then the display still
  // counts as in use.
  ApplyOnMainThread([world, index] {
    if (CGameInterface* local = Target(world)) local->RemoveConsoleTextDisplay(world, index);
  });
}

void RunQueuedScriptTexts() {
  std::vector<std::function<void()>> changes;
  {
    std::lock_guard<std::mutex> hold(QueueLock());
    // Swapping empties the queue in one step, so the changes run without the lock. What another
    // thread adds meanwhile waits for the next call.
    changes.swap(Queued());
  }
  for (const auto& change : changes) change();
}
