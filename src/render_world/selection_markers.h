// The screen markers of a view's objects, drawn after the world and before the interface:
// corner frames in the owner's side colour over selected, hovered, recently hit or serviced
// and enemy objects, with their bars, pips, badges, group digits and unit-type icon, and the
// small owner badge over the local player's own marked units. Everything is a sprite of the
// selection atlas or the unit-type atlas at screen depth 0.001. Main thread, in the frame.
//
// A marker whose anchor projects behind the eye or more than kMarkerScreenReach pixels off the
// screen is not drawn; eye distances below kMarkerNearestDistance count as that distance.
#pragma once

#include "platform/types.h"

class CGeneric;

// The marker flags of an object's record.
inline constexpr u32 kMarkerSelectedFrame = 0x100;
inline constexpr u32 kMarkerSelectedInfo = 0x200;
inline constexpr u32 kMarkerHitFrame = 0x400;
inline constexpr u32 kMarkerHitInfo = 0x800;
inline constexpr u32 kMarkerEnemyFrame = 0x1000;
inline constexpr u32 kMarkerEnemyInfo = 0x2000;
inline constexpr u32 kMarkerOwnerBadge = 0x4000;

inline constexpr float kMarkerScreenReach = 2000.0f;
inline constexpr float kMarkerNearestDistance = 0.01f;

// What the local interface contributes to the choice of a marker.
struct CMarkerViewer {
  u16 ownBit = 0;
  u16 friends = 0;
  CGeneric* hovered = nullptr;
  u32 tick = 0;
  i32 editor = 0;  // the editor marks every player's units as own
};

enum class EMarkerRule { kNone, kSelected, kHovered, kHitOrServiced, kEnemy, kOwnerBadge };

// The marker an object gets and the arguments of its DrawSelectionFrame.
struct CMarkerChoice {
  EMarkerRule rule = EMarkerRule::kNone;
  i32 opaque = 0, foe = 0, disguised = 0, framed = 0;
  u32 showFrame = 0, showInfo = 0;
  i32 altColour = -1, altRace = -1;
};

// The first marker rule that applies to the object, as DrawSelectionMarkers chooses it.
CMarkerChoice ChooseMarker(CGeneric& object, CGeneric* picked, const CMarkerViewer& viewer);

// Every object of VisibleObjects in list order; picked is the object pass's pick candidate.
void DrawSelectionMarkers(CGeneric* picked);
// Returns at once when framed and foe are both 0. altColour and altRace are -1 when the
// object has no usable alternate player.
void DrawSelectionFrame(CGeneric& object, i32 opaque, i32 foe, i32 disguised, i32 framed, u32 showFrame,
                        u32 showInfo, i32 altColour, i32 altRace);
// badgeMode 0: the owner's race icon; else the crew count's last digit and the unit-type icon.
void DrawOwnUnitBadge(CGeneric& object, i32 badgeMode);
