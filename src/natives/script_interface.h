// What the natives hand to the local in-game interface: texts, displays and briefings per
// world (its position in the world table), the shown world, the player's boxes and camera, and
// the user's selection and groups. The defaults are "no local interface": nothing is stored,
// shown, selected or moved, and a console text display cannot be added.
#pragma once

#include "core/service.h"
#include "core/strings.h"
#include "platform/types.h"

class CGeneric;
class CPlayer;

inline constexpr i32 kFirstInterfaceGroup = 1;
inline constexpr i32 kLastInterfaceGroup = 10;

// The interface state bits a script may set: the end picture's, the player's input and keys.
inline constexpr u32 kScriptEndPictureBit = 0x200000;
inline constexpr u32 kScriptInputLockBit = 0x800000;
inline constexpr u32 kScriptKeysLockBit = 0x1000000;
inline constexpr u32 kScriptInterfaceBits = kScriptEndPictureBit | kScriptInputLockBit | kScriptKeysLockBit;

class IScriptInterface {
 public:
  virtual ~IScriptInterface() = default;

  // The family natives hand finished characters; the single natives their string itself.
  virtual void SetConsoleText(i32 world, i32 line, const char16_t* text) {
    (void)world, (void)line, (void)text;
  }
  virtual void SetConsoleTextString(i32 world, i32 line, const CWideString& text) {
    (void)world, (void)line, (void)text;
  }
  virtual void SetConsoleTextColor(i32 world, i32 line, i32 colour, const char16_t* text) {
    (void)world, (void)line, (void)colour, (void)text;
  }
  virtual void SetConsoleTextColorString(i32 world, i32 line, i32 colour,
                                         const CWideString& text) {
    (void)world, (void)line, (void)colour, (void)text;
  }
  virtual void SetToolbarText(i32 world, i32 slot, const char16_t* text) {
    (void)world, (void)slot, (void)text;
  }
  virtual void SetToolbarTextString(i32 world, i32 slot, const CWideString& text) {
    (void)world, (void)slot, (void)text;
  }
  virtual void SetToolbarTextColored(i32 world, i32 slot, i32 colour, const char16_t* text) {
    (void)world, (void)slot, (void)colour, (void)text;
  }
  // Colour before slot, as the single natives take them.
  virtual void SetToolbarTextColoredString(i32 world, i32 colour, i32 slot,
                                           const CWideString& text) {
    (void)world, (void)colour, (void)slot, (void)text;
  }
  virtual void SetToolbarTooltip(i32 world, i32 slot, const char16_t* text) {
    (void)world, (void)slot, (void)text;
  }
  virtual void SetToolbarTooltipString(i32 world, i32 slot, const CWideString& text) {
    (void)world, (void)slot, (void)text;
  }

  // The display's index, the line of the console text natives; -1 when none can be added.
  virtual i32 AddConsoleTextDisplay(i32 world, i32 row, i32 left, i32 width, u32 format) {
    (void)world, (void)row, (void)left, (void)width, (void)format;
    return -1;
  }
  virtual void RemoveConsoleTextDisplay(i32 world, i32 index) { (void)world, (void)index; }

  // The world the current game view shows, -1 without one; and the switch to another.
  virtual i32 ShownWorld() { return -1; }
  virtual void ShowWorld(i32 world) { (void)world; }
  // Opens the briefing dialog on its newest page, or notes the page when it is open.
  virtual void ShowBriefing(i32 show) { (void)show; }

  // The player's boxes and camera.

  // The mission-end message box, shown at most once per game.
  virtual void ShowMissionResultMessage(const CWideString& text) { (void)text; }
  virtual void ShowMessageBox(const CWideString& text) { (void)text; }
  // world is the player's index in the world table, -1 when it is not there.
  virtual void SetCamera(i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display, i32 world) {
    (void)x, (void)y, (void)z, (void)heading, (void)angle, (void)display, (void)world;
  }
  virtual void MoveCamera(i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display, i32 world,
                          i32 ticks, i32 turn) {
    (void)x, (void)y, (void)z, (void)heading, (void)angle, (void)display, (void)world;
    (void)ticks, (void)turn;
  }
  // The same for view 0..2, -1 the current view.
  virtual void SetViewCamera(i32 view, i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display,
                             i32 world) {
    (void)view, (void)x, (void)y, (void)z, (void)heading, (void)angle, (void)display, (void)world;
  }
  virtual void MoveViewCamera(i32 view, i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display,
                              i32 world, i32 ticks, i32 turn) {
    (void)view, (void)x, (void)y, (void)z, (void)heading, (void)angle, (void)display, (void)world;
    (void)ticks, (void)turn;
  }

  // The locks and the end picture's flag in the interface state word: bits set when on, else
  // cleared. Only kScriptInterfaceBits are taken.
  virtual void SetInterfaceStateBits(u32 bits, bool on) { (void)bits, (void)on; }
  // The interface bar's mode, its switch-mode button checked for a mode other than 0.
  virtual void SetInterfaceBarMode(i32 mode) { (void)mode; }
  // A tab below the tab bar's count; other numbers change nothing.
  virtual void SelectInterfaceTab(i32 tab) { (void)tab; }

  // The local user's selection and groups.
  // The selection of the player's world: the object alone, or empty for null.
  virtual void SelectSingle(CPlayer& player, CGeneric* object) { (void)player, (void)object; }
  virtual void AddToSelection(CPlayer& player, CGeneric* object) { (void)player, (void)object; }
  // Interface group kFirstInterfaceGroup..kLastInterfaceGroup; other numbers keep nothing.
  virtual void AddObjectToGroup(CPlayer& player, CGeneric* object, i32 group) {
    (void)player, (void)object, (void)group;
  }
};

extern CServiceSlot<IScriptInterface> scriptInterface;
