// The interface record from its field table, item by item.
#include "support/interface_record_bytes.h"

#include "support/holder_bytes.h"
#include "data_writers/le_bytes.h"
#include "support/level_writer.h"
#include "support/music_player_bytes.h"
#include "support/object_form_writer.h"
#include "support/placement_cursor_bytes.h"

namespace testing_support {

namespace {

constexpr u32 kUnitClass = 0x71A1;  // TUnit

// A null or later reference is its token alone, four bytes; a first occurrence takes twenty. No
// list of written tokens is kept here, so the caller sets first on the earliest reference to an
// object in stream order and leaves it false on the rest.
void PutReference(std::vector<u8>& out, const UnitReference& ref) {
  PutU32(out, ref.token);
  if (ref.token == 0 || !ref.first) return;
  PutU32(out, kUnitClass);
  PutU32(out, ref.flags);
  PutU32(out, ref.refCount);
  PutU32(out, ref.value);
}

// u32 count, u32 grow-by 0, the references.
void PutReferenceArray(std::vector<u8>& out, const std::vector<UnitReference>& refs) {
  PutU32(out, u32(refs.size()));
  PutU32(out, 0);
  for (const UnitReference& ref : refs) PutReference(out, ref);
}

// The placement cursor, by default as a fresh one writes itself, its player given by token.
void PutPlacementCursor(std::vector<u8>& out, u32 playerToken, const std::optional<CursorForm>& form) {
  // Works on a copy, so putting in the player leaves the caller's form as it was.
  CursorForm cursor = form ? *form : CursorForm{};
  // A nonzero token replaces the player the form carries; with token 0 the form's own player
  // stays. The record has already written this token as its second field.
  if (playerToken != 0) cursor.player = LaterReference(playerToken);
  PutCursorForm(out, cursor);
}

}  // namespace

// Appends the fields strictly in table order, calling field() ahead of each one. Offsets are added
// to boundaries without clearing it, so a vector used twice keeps the earlier record's offsets in
// front.
std::vector<u8> InterfaceRecordBytes(const InterfaceRecord& r, std::vector<size_t>* boundaries) {
  std::vector<u8> out;
  // Takes the length so far as the next field's offset, so it has to run before that field's first
  // byte; the comma operator below guarantees this order. The first four offsets are 0, 4, 8 and
  // 12.
  auto field = [&] {
    if (boundaries) boundaries->push_back(out.size());
  };
  field(), PutU32(out, r.flags);
  field(), PutU32(out, r.playerToken);
  field(), PutU32(out, r.playerNumber);
  // A presence byte leads each selection. An absent one is that single byte, while a present but
  // empty one is nine: the byte, a zero count and a zero grow-by.
  for (const auto& selection : r.selections) {
    field();
    out.push_back(selection ? 1 : 0);
    if (selection) PutReferenceArray(out, *selection);
  }
  field(), PutU32(out, r.currentWorldIndex);
  for (const UnitReference& builder : r.rememberedBuilders) field(), PutReference(out, builder);
  field(), PutU32(out, r.firstTickPending);
  // The whole group array is one field with a single boundary, unlike the remembered builders
  // above, which get one each.
  field();
  PutU32(out, u32(r.groups.size()));
  PutU32(out, 0);
  for (const InterfaceGroupRecord& group : r.groups) {
    PutU32(out, group.world);
    PutReferenceArray(out, group.members);
    PutReferenceArray(out, group.lostMembers);
  }
  field(), PutU32(out, r.lastRecalledGroup);
  field(), PutPlacementCursor(out, r.playerToken, r.placementCursor);
  field();
  for (u32 kind : r.cursorKinds) PutU32(out, kind);
  // Two words under one boundary: the offset of the second is not recorded.
  field(), PutU32(out, r.clickFeedbackTime), PutU32(out, r.clickFeedbackKind);
  field(), out.push_back(r.interactionState), out.push_back(r.frameSelectMode);
  field(), PutU32(out, r.commandCursor), PutU32(out, r.placementEvaluation);
  field(), out.push_back(r.placementKind);
  field(), PutU32(out, r.pendingCommand), PutU32(out, r.pendingParameter);
  field(), PutRecordName(out, r.pendingRecord);
  field(), PutReference(out, r.commandObject);
  field(), out.push_back(r.formationSetting);
  field(), PutU32(out, r.frameStartCell[0]), PutU32(out, r.frameStartCell[1]);
  field();
  for (u16 value : r.frameCorners) PutU16(out, value);
  field(), PutU32(out, r.frameViewAngle), PutU32(out, r.rightClickArmed);
  field(), PutU32(out, 0), PutU32(out, 0);  // the command list: no entries
  field();
  PutU32(out, u32(r.viewMarks.size()));
  PutU32(out, 0);
  // A mark takes 22 bytes with no padding: one u32, three u16 and three u32.
  for (const InterfaceViewMarkRecord& mark : r.viewMarks) {
    PutU32(out, mark.used);
    PutU16(out, mark.x), PutU16(out, mark.y), PutU16(out, mark.layer);
    for (u32 value : mark.view) PutU32(out, value);
  }
  field();
  for (u32 index : r.nextUnitIndex) PutU32(out, index);
  field();
  for (u32 value : {r.panelRefreshCountdown, r.allianceOfferDelay, r.commandTextCountdown,
                    r.panelsDirty})
    PutU32(out, value);
  field(), out.push_back(r.recordingState);
  field();
  for (u16 value : r.lastEventJumpCell) PutU16(out, value);
  field(), PutU32(out, r.lastEventJumpIndex);
  // Each of the four lists has its own boundary and count, so an empty list still takes eight
  // bytes.
  for (const auto& lines : r.consoleLines) {
    field();
    PutU32(out, u32(lines.size()));
    PutU32(out, 0);
    for (const InterfaceConsoleLineRecord& line : lines) {
      for (u32 word : line.words) PutU32(out, word);
      PutWideString(out, line.text);
    }
  }
  field(), PutU32(out, r.consoleLinesVisible);
  for (const std::u16string& text : r.toolbarTexts) field(), PutWideString(out, text);
  for (const std::u16string& text : r.toolbarTooltips) field(), PutWideString(out, text);
  field(), PutMusicPlayer(out, r.musicPlayer);
  for (const UnitReference& ref : r.commandPanelObjects) field(), PutReference(out, ref);
  field(), PutReference(out, r.tooltipObject);
  field(), PutReferenceArray(out, r.items);
  field();
  PutU32(out, u32(r.newUnitGroups.size()));
  PutU32(out, 0);
  // Arrays nest here, the inner one with its own count and grow-by, so an entry without bindings
  // is twelve bytes.
  for (const InterfaceBindingRecord& entry : r.newUnitGroups) {
    PutU32(out, entry.world);
    PutU32(out, u32(entry.bindings.size()));
    PutU32(out, 0);
    for (const auto& [name, group] : entry.bindings) {
      PutRecordName(out, name);
      PutU32(out, group);
    }
  }
  field();
  for (u32 value : {r.ownerChangePending, r.ownerChangeWorlds, r.missionEndShown, r.advancedMode})
    PutU32(out, value);
  field();
  for (u32 value : r.tabValues) PutU32(out, value);
  field(), PutU32(out, r.currentTab), PutU32(out, r.sharedLevelFlags);
  // Comes after all other unit references, so a unit already written above is given here with
  // first false.
  field(), PutReference(out, r.cursorObject);
  field(), PutU32(out, r.cursorTooltipMode);
  return out;
}

}  // namespace testing_support
