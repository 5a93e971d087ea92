// Where the construction unit may build: the cell test of line jobs (walls, trenches, flat
// terrain, roads), the coded cells of a traced line, whether a bridge may leave a bank cell,
// and the plan of a narrow or wide bridge with its deck height. They read the cell maps and
// the objects on them and change nothing but the list of planned cells.
// Planned line cells carry code 0 (cannot be built) or 1; bridge cells 0 (not part of the
// bridge), 1 (a span piece) or 2 (a piece of the starting or the far row).
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "gamedata/cell_maps.h"
#include "platform/types.h"

inline constexpr i32 kJobNone = 0;
inline constexpr i32 kJobBuilding = 1;
inline constexpr i32 kJobWall = 2;
inline constexpr i32 kJobTrench = 3;
inline constexpr i32 kJobFlatTerrain = 4;
inline constexpr i32 kJobWideBridge = 5;
inline constexpr i32 kJobNarrowBridge = 6;
inline constexpr i32 kJobRoad = 7;

// Bridge directions: 0 towards +y, 1 towards -y, 2 towards +x, 3 towards -x.
inline constexpr i32 kBridgeDx[4] = {0, 0, 1, -1};
inline constexpr i32 kBridgeDy[4] = {1, -1, 0, 0};

// The bridge record's depth allowance (how far below the deck the land may fall) and the
// construction-site record of building, wall-piece and bridge-piece records (-1: none).
inline constexpr i32 kValueBridgeDepthAllowance = 4;
inline constexpr i32 kValueSiteRecord = 6;

// The slope limit shared with building placement.
i32 ConstructionSlopeLimit();

bool CanBuildOnCell(i32 kind, i32 x, i32 y, i32 layer, const CMapPos& unit, const CCellRect& world,
                    i32 allowOwnCell, i32 trenchRelaxed);
// Fills cells with the traced line (roads two cells wide) and each cell's code.
void EvaluateCellLine(i32 kind, CMapPosArray& cells, const CMapPos& from, const CMapPos& to,
                      const CMapPos& unit, const CCellRect& world, i32 allowOwnCell);

bool CanBridgeLeaveCell(i32 x, i32 y, i32 direction, i32 bridgeRecord, bool standOn);
bool CanStartNarrowBridgeAt(i32 x, i32 y, i32 layer, i32 bridgeRecord);
bool CanStartWideBridgeAt(i32 x, i32 y, i32 layer, i32 bridgeRecord);

// The bank heights at a bridge end for a bridge running (dx, dy) from it: A the end cell's
// edge facing away from the bridge, B that edge of the next cell further out.
void GetNarrowBridgeEndHeights(i32 x, i32 y, i32 dx, i32 dy, bool standOn, i32& a, i32& b);
void GetWideBridgeEndHeights(i32 x0, i32 y0, i32 x1, i32 y1, i32 dx, i32 dy, bool standOn,
                             i32& a, i32& b);
// Whether the cell (or row) can carry the far end, with the deck height there in outZ.
bool CheckNarrowBridgeSpan(i32 x, i32 y, i32 dx, i32 dy, bool joining, i32 z, i32 limitHeight,
                           bool standOn, i32& outZ);
bool CheckWideBridgeSpan(i32 x0, i32 y0, i32 x1, i32 y1, i32 dx, i32 dy, bool joining, i32 z,
                         i32 limitHeight, bool standOn, i32& outZ);

// Plans the bridge from one position to the other (both on layer 0): the codes of the traced
// cells, the deck z and the deck top (z plus the piece mesh's height for stand-on pieces).
bool EvaluateNarrowBridge(const CMapPos& from, const CMapPos& to, i32 bridgeRecord,
                          CMapPosArray& cells, i32& deckZ, i32& deckTop);
bool EvaluateWideBridge(const CMapPos& from, const CMapPos& to, i32 bridgeRecord,
                        CMapPosArray& cells, i32& deckZ, i32& deckTop);
