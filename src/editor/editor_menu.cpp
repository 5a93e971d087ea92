// The editor menu's handler: the question on unsaved changes before New, Open and End, the
// checks a level must pass before it is written (start points, units standing where they
// cannot, the name) and the write itself, whose result decides whether the level counts as
// saved.
#include "editor/editor_menu.h"

#include "core/trace_log.h"
#include "core/translation.h"
#include "editor/editor_command_record.h"
#include "editor/editor_globals.h"
#include "editor/editor_interface.h"
#include "editor/editor_object_walk.h"
#include "editor/editor_palette.h"
#include "editor/editor_shell.h"
#include "editor/level_dialogs.h"
#include "gamedata/level.h"
#include "players/player_slots.h"
#include "ui/message_box.h"
#include "units/unit.h"

CServiceSlot<IEditorDialogs> editorDialogs("editor dialogs");

void IEditorDialogs::ShowMessage(const CWideString& text, u32 buttons, i32* result) {
  ShowMessageBox(text, buttons, nullptr, result, nullptr, nullptr, 0);
}

void IEditorDialogs::OpenDialog(u32 id, u32 parameter, COrder* record) { OpenEditorDialog(id, parameter, record); }

namespace {

constexpr u32 kQuestionEnd = 1u << 13, kQuestionOpen = 1u << 14, kQuestionNew = 1u << 15;
constexpr u32 kWrongObjectsQuestion = 1u << 12;
constexpr i32 kLavaFeature = 7;

void Say(const char* key) { editorDialogs->ShowMessage(Translate(key), 0, nullptr); }

bool IsFlyingKind(i32 kind) { return kind >= 3 && kind <= 5; }

}  // namespace

CWideString FillTranslation(const char* key, const CWideString& argument) {
  const CWideString text = Translate(key);
  const char16_t* chars = text.Text();
  for (i32 i = 0; i + 1 < text.Length(); ++i)
    if (chars[i] == u'%' && chars[i + 1] == u's') {
      CWideString out = text.Substring(0, i);
      out += argument;
      out += text.SubstringFrom(i + 2);
      return out;
    }
  return text;
}

bool IsSafeLevelName(const char* name) {
  if (!name || !*name) return false;
  for (const char* c = name; *c; ++c) {
    const u8 u = u8(*c);
    if (u < 0x20 || u == 0x7F || u == '/' || u == '\\' || u == ':') return false;
    if (c[0] == '.' && c[1] == '.') return false;
  }
  return true;
}

i32 CEditorInterface::OnMenuCommand(u32 id) {
  u32& flags = editorGlobals.flags;
  WriteTraceLog("Editor menu command %u\n", id);
  switch (id) {
    case kMenuEditorNew:
    case kMenuEditorOpen:
    case kMenuEditorEnd: {
      if (modified && !(flags & kEditorAwaitingAnswer)) {
        pendingMenuAction = -1;
        flags |= kEditorAwaitingAnswer |
                 (id == kMenuEditorEnd ? kQuestionEnd : id == kMenuEditorOpen ? kQuestionOpen : kQuestionNew);
        editorDialogs->ShowMessage(Translate("translateEditorQuestionSaveChanges"), 3, &pendingMenuAction);
        return 0;
      }
      const u32 parameter = id == kMenuEditorNew ? (IsEditorFeatureEnabled(kLavaFeature) ? 1u : 0u) : 0u;
      if (id != kMenuEditorEnd) editorDialogs->OpenDialog(id, parameter, nullptr);
      return 1;
    }
    case kMenuEditorSave: SaveLevel(); return 1;
    case kMenuEditorSaveAs:
      if (CheckPlayers(1) && CheckWrongObjects(0)) editorDialogs->OpenDialog(kMenuEditorSaveAs, 0, nullptr);
      return 1;
    case kMenuEditorProperties: {
      CEditorCommand* record = new CEditorCommand(kEditorCmdProperties);
      if (!record) return 1;
      record->text = editorGlobals.levelFileName;
      record->title = editorGlobals.levelTitle;
      record->values[0] = IsEditorFeatureEnabled(kLavaFeature) ? 1 : 0;
      editorDialogs->OpenDialog(kMenuEditorProperties, 0, record);
      return 1;
    }
    default: return 1;
  }
}

i32 CEditorInterface::SaveLevel() {
  u32& flags = editorGlobals.flags;
  FitHeightRange(0);
  if (!CheckPlayers(1) || !CheckWrongObjects(0)) return 0;
  if (editorGlobals.levelFileName.IsEmpty()) {
    flags |= kEditorAwaitingAnswer | kEditorSaveTurnedSaveAs;
    editorDialogs->OpenDialog(kMenuEditorSaveAs, 0, nullptr);
    return 0;
  }
  const CNarrowString& fileName = editorGlobals.levelFileName;
  return SaveLevelUnder(fileName.SubstringFrom(fileName.FindLastChar('\\') + 1).Text());
}

i32 CEditorInterface::SaveLevelUnder(const char* name) {
  // A name from the save-as edit or the opened level's path must not leave its folder.
  if (!IsSafeLevelName(name) || (!editorGlobals.showHiddenLevels && name[0] == '!')) {
    Say("translateEditorInvalidName");
    return 0;
  }
  if (!editorShell->SaveEditorLevel(name)) {
    WriteTraceLog("Editor level %s not saved\n", name);
    Say("translateEditorSaveFailed");
    return 0;
  }
  WriteTraceLog("Editor level %s saved\n", name);
  modified = 0;
  return 1;
}

i32 CEditorInterface::CheckStartPoints() {
  CWideString failing;
  for (i32 p = 0; p < kPlayerSlotCount; ++p) {
    if (!globalPlayers[p]) continue;
    const bool hasStart = currentWorld && (currentWorld->info.players[p].flags & 1);
    if (hasStart && RelocateStartPoint(p) && RelocateProductionPoint(p)) continue;
    CWideString number;
    FormatString(number, u"%d,", p);
    failing += number;
  }
  if (failing.IsEmpty()) return 1;
  editorDialogs->ShowMessage(FillTranslation("translateEditorStartingPointRequired", failing), 0, nullptr);
  return 0;
}

i32 CEditorInterface::CheckWrongObjects(i32 remove) {
  u32& flags = editorGlobals.flags;
  if (flags & kWrongObjectsQuestion) return 0;
  if (!currentWorld) return 1;
  CCellRect whole = currentWorld->rect;
  ReseatObjects(whole);
  i32 wrong = 0;
  ForEachLevelObject([&](CGeneric& object) {
    CUnit* unit = AsUnit(&object);
    if (!unit) return false;
    const i32 x = object.GetCellX(), y = object.GetCellY();
    if (!IsCellOnMap(x, y)) return false;
    const i32 cell = CellIndex(x, y);
    const i32 kind = unit->GetMovementClassOfRecord();
    if (WaterSurfaceAt(cell) < cellMaps.altitude[cell]) {
      const u32 cellKind = cellMaps.cellWords[cell] & 0xF;
      if (IsFlyingKind(kind) || object.position.Layer() != 0 || (cellKind != 11 && cellKind != 12)) return false;
      ++wrong;
      if (!remove) return false;
      object.Remove(0, nullptr);
      return true;
    }
    if (kind == 1 || kind == 2) return false;
    ++wrong;
    if (!remove) return false;
    object.AddRef();
    DeleteObject(&object);
    return true;
  });
  if (remove) {
    if (wrong) modified = 1;
    return 1;
  }
  if (!wrong) return 1;
  pendingMenuAction = -1;
  flags |= kEditorAwaitingAnswer | kWrongObjectsQuestion;
  editorDialogs->ShowMessage(Translate("translateEditorWrongObjects"), 1, &pendingMenuAction);
  return 0;
}
