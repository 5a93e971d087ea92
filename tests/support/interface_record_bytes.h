// The saved record of the in-game interface laid out from its field table, with the embedded
// placement cursor in its fresh form and the music player as the test sets it; object references are those of the
// archive stream to TUnit objects (token, and at the first occurrence class id and data).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "support/music_player_bytes.h"
#include "support/placement_cursor_bytes.h"

namespace testing_support {

// A reference to a TUnit: token 0 is null; first writes the class id and the object's form.
struct UnitReference {
  u32 token = 0;
  bool first = false;
  u32 flags = 0;
  u32 refCount = 0;
  u32 value = 0;
};

struct InterfaceGroupRecord {
  u32 world = 0xFFFFFFFF;
  std::vector<UnitReference> members;
  std::vector<UnitReference> lostMembers;
};

struct InterfaceConsoleLineRecord {
  std::array<u32, 6> words{};
  std::u16string text;
};

struct InterfaceViewMarkRecord {
  u32 used = 0;
  u16 x = 0, y = 0, layer = 0;
  std::array<u32, 3> view{};
};

struct InterfaceBindingRecord {
  u32 world = 0;
  std::vector<std::pair<std::string, u32>> bindings;  // record name, group
};

// The values of a fresh interface unless a test sets them.
struct InterfaceRecord {
  u32 flags = 0;
  u32 playerToken = 0;
  u32 playerNumber = 0;
  std::array<std::optional<std::vector<UnitReference>>, 4> selections{};
  u32 currentWorldIndex = 0;
  std::array<UnitReference, 8> rememberedBuilders{};
  u32 firstTickPending = 1;
  std::vector<InterfaceGroupRecord> groups;
  u32 lastRecalledGroup = 0xFFFFFFFF;
  // The placement cursor, its player given by the token above; none: a fresh cursor's form.
  std::optional<CursorForm> placementCursor;
  std::array<u32, 40> cursorKinds{};  // the test gives the table's built-in defaults
  u32 clickFeedbackTime = 0u - 10000u;
  u32 clickFeedbackKind = 0;
  u8 interactionState = 0, frameSelectMode = 0;
  u32 commandCursor = 0, placementEvaluation = 0;
  u8 placementKind = 0;
  u32 pendingCommand = 2, pendingParameter = 0;
  std::string pendingRecord;  // empty: none
  UnitReference commandObject{};
  u8 formationSetting = 2;
  u32 frameStartCell[2] = {0xFFFFFFFF, 0xFFFFFFFF};
  u16 frameCorners[6] = {};
  u32 frameViewAngle = 0, rightClickArmed = 0;
  std::vector<InterfaceViewMarkRecord> viewMarks;
  u32 nextUnitIndex[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  u32 panelRefreshCountdown = 0, allianceOfferDelay = 0, commandTextCountdown = 15;
  u32 panelsDirty = 0;
  u8 recordingState = 0;
  u16 lastEventJumpCell[3] = {0, 0, 0xFFFF};
  u32 lastEventJumpIndex = 0xFFFFFFFF;
  std::array<std::vector<InterfaceConsoleLineRecord>, 4> consoleLines{};
  u32 consoleLinesVisible = 1;
  std::array<std::u16string, 8> toolbarTexts{};
  std::array<std::u16string, 8> toolbarTooltips{};
  MusicPlayerFields musicPlayer{};
  std::array<UnitReference, 3> commandPanelObjects{};
  UnitReference tooltipObject{};
  std::vector<UnitReference> items;
  std::vector<InterfaceBindingRecord> newUnitGroups;
  u32 ownerChangePending = 0, ownerChangeWorlds = 0, missionEndShown = 0, advancedMode = 0;
  std::array<u32, 20> tabValues{};
  u32 currentTab = 0, sharedLevelFlags = 0;
  UnitReference cursorObject{};
  u32 cursorTooltipMode = 0;
};

// The record's bytes; boundaries, when given, receives the offset at which each field of the
// table begins (the cut points of a damaged record).
std::vector<u8> InterfaceRecordBytes(const InterfaceRecord& record,
                                     std::vector<size_t>* boundaries = nullptr);

}  // namespace testing_support
