// The editor palette's file: races, groups, subgroups and object lines, the feature switches
// and the marker records. The file is outside input: every line is checked, a line longer
// than the buffer is cut (the reader skips its rest), and a malformed race block ends the
// read with the races before it kept.
#include "editor/editor_palette.h"

#include <cstdlib>
#include <cstring>

#include "aircraft/player_structure.h"
#include "core/random.h"
#include "core/resource_strings.h"
#include "core/stream.h"
#include "core/translation.h"
#include "core/virtual_file.h"
#include "gamedata/class_ids.h"
#include "gamedata/parameter_database.h"
#include "gamedata/race_table.h"
#include "gamedata/record_values.h"
#include "objects/object_mesh.h"
#include "objects/owned_object.h"

namespace {

// Palette text is parsed line by line into races, groups and subgroups, while other lines set
// feature switches or marker record ids. Load opens the file and hands it to ReadPaletteFile,
// which calls the race parser, which calls the group parser, which calls itself for subgroups.
// Object lines stay as text joined by semicolons and are resolved to records when queried. An
// entry index counts a group's own lines first and its subgroup items after them. Marker groups
// reuse the items as lists sorted by key, with the key held in the count field.
constexpr i32 kLineSize = 260;
constexpr i32 kLinesStep = 260;

// In index order; the first name a line begins with is taken.
constexpr const char* kSwitchNames[kEditorFeatureCount] = {"TabTextures", "TabAltitudes", "TabObjects",
                                                          "TabSpecials", "TabTunnels",  "TabGenerator",
                                                          "TabView",     "Lava",        "Resources"};
// Shared by all palettes rather than kept in one. A load changes just the switches its file names,
// so earlier values last until ResetEditorFeatures.
i32 switchValues[kEditorFeatureCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsWordSeparator(char c) { return c == ' ' || c == '\t'; }

// This is a prefix test: "Races" also matches "race". A line shorter than the keyword fails at its
// terminator, so nothing beyond it is read. Only ASCII letters are folded.
bool StartsWithNoCase(const char* line, const char* keyword) {
  for (; *keyword; ++line, ++keyword) {
    char a = *line, b = *keyword;
    if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// The next line, trimmed; false when the stream is closed or no longer good. The reader
// itself skips empty lines and "//" comment lines.
bool ReadPaletteLine(CStream& stream, char (&line)[kLineSize]) {
  while (stream.IsOpen() && stream.IsGood()) {
    // The state is tested before the read, not after it, so a last line that also ends the stream
    // is still returned.
    stream.ReadTextToken(line, kLineSize, kTokenLineComments);
    TrimTextRight(line);
    TrimTextLeft(line);
    if (line[0] != 0) return true;
  }
  return false;
}

// The second word of a line (words split at spaces and tabs); empty when there is none.
CNarrowString SecondWord(const char* line) {
  const char* at = line;
  while (*at && !IsWordSeparator(*at)) ++at;
  while (*at && IsWordSeparator(*at)) ++at;
  const char* end = at;
  while (*end && !IsWordSeparator(*end)) ++end;
  return CNarrowString(at, i32(end - at));
}

// The text before the first space (the whole line when it has none).
CNarrowString FirstField(const char* line) {
  const char* space = std::strchr(line, ' ');
  return space ? CNarrowString(line, i32(space - line)) : CNarrowString(line);
}

void ReadSwitchLine(const char* line) {
  for (i32 i = 0; i < kEditorFeatureCount; ++i) {
    const size_t length = std::strlen(kSwitchNames[i]);
    if (!StartsWithNoCase(line, kSwitchNames[i])) continue;
    const char* number = line + length;
    while (*number == ' ' || *number == '\t') ++number;
    const char* digits = number + ((*number == '-' || *number == '+') ? 1 : 0);
    // The sign and first digit are checked beforehand, so a switch name without a number keeps its
    // current value instead of becoming 0. "Lava 0" turns that switch off.
    if (*digits >= '0' && *digits <= '9') switchValues[i] = i32(std::strtol(number, nullptr, 10));
    return;
  }
}

const CRecordEntry* RecordOf(i32 recordId) { return recordId < 0 ? nullptr : GetRecordEntry(recordId); }

// -1 for no record or a record without data.
u32 RecordClassId(const CRecordEntry* record) { return record ? record->GetValue(kValueClassId) : 0xFFFFFFFFu; }

bool RecordHasCrew(const CRecordEntry* record) {
  // One filled seat among the nine is enough; -1 marks an empty one.
  for (i32 seat = 0; seat < 9; ++seat)
    if (GetRecordCrewId(record->GetValues(), seat) != -1) return true;
  return false;
}

// Records of the object classes that own a crew: the crew ids are only read there.
bool IsOwnedRecord(u32 classId) { return IsOfClass(classId, kClassOwnedObject); }

constexpr i32 kValueStructureKind = kMarkerValueKind;
constexpr i32 kValueTypeWord = 86;
constexpr i32 kValueBuildingMoney = 107;
constexpr u32 kPassiveBridgePieces = 0x3;
constexpr u32 kPassiveSingleBridge = 1u << 2;
constexpr u32 kPassiveLocomotive = 1u << 7;
constexpr u32 kPassiveEdgeOrCorner = 0x180000;

}  // namespace

bool IsEditorFeatureEnabled(i32 index) { return index >= 0 && index < kEditorFeatureCount && switchValues[index] != 0; }

void ResetEditorFeatures() {
  for (i32& value : switchValues) value = 1;
}

void TrimTextLeft(char* text) {
  char* at = text;
  while (IsBlank(*at)) ++at;
  // The two ranges overlap, which memmove allows and memcpy does not. The extra byte carries the
  // terminator along.
  if (at != text) std::memmove(text, at, std::strlen(at) + 1);
}

void TrimTextRight(char* text) {
  size_t length = std::strlen(text);
  while (length > 0 && IsBlank(text[length - 1])) text[--length] = 0;
}

// Walks from the start past e semicolons, so the cost grows with e. For "a;b;", index 1 gives "b",
// index 2 lands on the terminator and gives an empty text, and index 3 finds no further semicolon
// and is empty too.
CNarrowString PaletteLineAt(const CNarrowString& lines, i32 e) {
  const char* at = lines.Text();
  for (i32 i = 0; i < e; ++i) {
    at = std::strchr(at, ';');
    if (!at) return CNarrowString();
    ++at;
  }
  const char* end = std::strchr(at, ';');
  return end ? CNarrowString(at, i32(end - at)) : CNarrowString(at);
}

CPaletteGroup& CPaletteGroup::operator=(const CPaletteGroup& other) {
  // Without this test, assigning a group to itself would empty the items before they were copied.
  // The copy constructor also goes through this operator.
  if (this == &other) return *this;
  name = other.name;
  lineCount = other.lineCount;
  kind = other.kind;
  lines = other.lines;
  items.SetSize(0);
  for (const CPaletteItem& item : other.items) items.Add(item);
  return *this;
}

CPaletteRace& CPaletteRace::operator=(const CPaletteRace& other) {
  // Guards the groups in the same way, as they are cleared before the copy loop reads the other
  // side.
  if (this == &other) return *this;
  raceId = other.raceId;
  name = other.name;
  groups.SetSize(0);
  for (const CPaletteGroup& group : other.groups) groups.Add(group);
  return *this;
}

CEditorPalette::~CEditorPalette() { SetSize(0); }

i32 CEditorPalette::Load(u32 fileStringId) {
  CNarrowString path;
  MakeResourcePath(path, fileStringId, nullptr);
  CVirtualFile file(path.Text(), kModeRead | kModeText);
  return ReadPaletteFile(file);
}

i32 CEditorPalette::ReadPaletteFile(CStream& stream) {
  // Marker ids start afresh with each read, but the races already in the array stay, so a second
  // read merges into them.
  for (i32& id : markerRecordIds) id = -1;
  char line[kLineSize] = {};
  while (ReadPaletteLine(stream, line)) {
    CPaletteRace race;
    i32 index = 0;
    // The header must be tried first. It also picks the position at which the race goes in once
    // its body has been read to the closing brace.
    if (ParseRaceHeader(line, race, index)) {
      if (!ParseRaceBody(stream, race)) return 0;
      InsertAt(index, race);
      continue;
    }
    // Whatever is not a race header is tried as a switch; a line matching no switch name is
    // ignored.
    ReadSwitchLine(line);
  }
  return 1;
}

i32 CEditorPalette::ParseRaceHeader(const char* line, CPaletteRace& race, i32& index) {
  if (!StartsWithNoCase(line, "race")) return 0;
  char word[kLineSize] = {};
  const CNarrowString second = SecondWord(line);
  if (second.IsEmpty()) return 0;
  // The buffer is zero-filled and the copy stops one byte short of its size, so the word stays
  // terminated even when cut.
  std::strncpy(word, second.Text(), kLineSize - 1);
  TrimTextRight(word);
  TrimTextLeft(word);
  race.name = Translate(word);
  race.raceId = 0;
  for (i32 r = 0; r < GetRaceTableSize(); ++r) {
    if (!GetRaceRecord(r)) continue;
    // Either the full or the display name identifies the race. When neither matches in the whole
    // table, the id stays 0.
    if (race.name == GetRaceFullName(r) || race.name == GetRaceDisplayName(r)) {
      race.raceId = r;
      break;
    }
  }
  // A new name goes at the end. A name already present hands over its id and groups and is taken
  // out, and its old position is returned: if the second of three races matches, index is 1 and
  // the extended race goes back between the same neighbours.
  index = GetSize();
  for (i32 r = 0; r < GetSize(); ++r) {
    if (!((*this)[r].name == race.name)) continue;
    race.raceId = (*this)[r].raceId;
    race.groups.SetSize(0);
    for (const CPaletteGroup& group : (*this)[r].groups) race.groups.Add(group);
    RemoveAt(r);
    index = r;
    break;
  }
  return 1;
}

i32 CEditorPalette::ParseRaceBody(CStream& stream, CPaletteRace& race) {
  char line[kLineSize] = {};
  // The opening brace has to start the line after the header; one on the header line itself is not
  // looked for.
  if (!ReadPaletteLine(stream, line) || line[0] != '{') return 0;
  for (;;) {
    if (!ReadPaletteLine(stream, line)) return 0;
    if (line[0] == '}') return 1;
    // Unknown lines inside a race are skipped, whereas a group without a name ends the race as
    // malformed.
    if (!StartsWithNoCase(line, "group")) continue;
    const CNarrowString name = SecondWord(line);
    if (name.IsEmpty()) return 0;
    CPaletteGroup group;
    group.name = Translate(name.Text());
    // A group whose body fails is dropped without failing the race at once. If the stream has
    // ended, the next read above returns 0.
    if (ParseGroupBody(stream, group)) race.groups.Add(group);
  }
}

i32 CEditorPalette::ParseGroupBody(CStream& stream, CPaletteGroup& node) {
  node.lineCount = 0;
  // The value -1 means that no line has decided the kind yet. The first line that is not a
  // subgroup sets it, and a later disagreement turns it into 0 for mixed.
  node.kind = -1;
  node.items.SetSize(0);
  char line[kLineSize] = {};
  if (!ReadPaletteLine(stream, line) || line[0] != '{') return 0;
  CNarrowString buffer;
  buffer.Reserve(kLineSize + 1);
  for (;;) {
    if (!ReadPaletteLine(stream, line)) return 0;
    if (line[0] == '}') {
      node.lines = buffer;
      // A group holding nothing but subgroups, or nothing at all, ends as mixed rather than
      // undecided.
      if (node.kind < 0) node.kind = 0;
      return 1;
    }
    if (StartsWithNoCase(line, "subgroup")) {
      // The name follows the keyword's first separator; commas and tabs end it, spaces not.
      const char* at = line + 8;
      while (*at && *at != ' ' && *at != ',' && *at != '\t') ++at;
      if (*at) ++at;
      while (*at == ',' || *at == '\t') ++at;
      const char* end = at;
      while (*end && *end != ',' && *end != '\t') ++end;
      if (end == at) return 0;
      const CNarrowString name(at, i32(end - at));
      CPaletteGroup scratch;
      // The recursive call consumes the subgroup's braces. Just its lines and their count are
      // taken over, so subgroups nested deeper are parsed but not kept, and the subgroup's kind
      // has no effect on its parent.
      if (!ParseGroupBody(stream, scratch)) return 0;
      CPaletteItem item;
      item.name = Translate(name.Text());
      item.count = scratch.lineCount;
      item.lines = scratch.lines;
      // Must follow the two assignments above, because the size is worked out from the item's
      // count and lines.
      item.brushSize = ComputeSubgroupBrushSize(item);
      node.items.Add(item);
      continue;
    }
    i32 k = 0;
    // A marker line is not stored but still reports its kind, so a group naming a start point gets
    // kind 3 with no lines. InsertMarkerEntry later finds the group by that kind.
    if (CheckObjectLine(line, k)) {
      const i32 need = buffer.Length() + i32(std::strlen(line)) + 1;
      // Grows by a fixed step, or to the exact need if that is larger. With a capacity of 261, a
      // length of 250 and a line of 20 characters, the need is 271 with the semicolon, and 521 is
      // reserved.
      if (need > buffer.Capacity()) buffer.Reserve(buffer.Capacity() + kLinesStep > need ? buffer.Capacity() + kLinesStep : need);
      buffer.Append(line);
      buffer.AppendChar(';');
      ++node.lineCount;
    }
    // Zero is final: once kinds 7 and 9 have met, or a line has reported 0, no later line changes
    // it.
    if (node.kind < 0)
      node.kind = k;
    else if (node.kind > 0 && node.kind != k)
      node.kind = 0;
  }
}

// Answers 1 for a line that belongs in the group's text. An unknown record name gives 0 with kind
// 0, while a marker gives 0 with its own kind.
i32 CEditorPalette::CheckObjectLine(const char* line, i32& kind) {
  kind = 0;
  const i32 recordId = GetRecordIdByName(FirstField(line).Text());
  if (recordId == -1) return 0;
  kind = ClassifyPaletteRecord(recordId);
  if (kind >= kPaletteStartPoints && kind <= kPaletteLevelProductionPoints) {
    // Marker kinds run from 3 to 6, so a mark point, kind 5, goes to slot 2. A later line of the
    // same kind replaces the id.
    markerRecordIds[kind - kPaletteStartPoints] = recordId;
    return 0;
  }
  return 1;
}

i32 ClassifyPaletteRecord(i32 recordId) {
  const CRecordEntry* record = RecordOf(recordId);
  const u32 classId = RecordClassId(record);
  // Covers both a missing record and one without data, so the record pointer can be used freely
  // below.
  if (classId == 0xFFFFFFFFu) return 0;
  if (IsOfClass(classId, kClassPlayerStructure)) {
    switch (record->GetValue(kValueStructureKind)) {
      case kMarkerStartPoint: return kPaletteStartPoints;
      case kMarkerMarkPoint: return kPaletteMarkPoints;
      case kMarkerPlayerProductionPoint: return kPaletteProductionPoints;
      case kMarkerProductionPoint: return kPaletteLevelProductionPoints;
      default: return 0;
    }
  }
  if (IsOfClass(classId, kClassBuilding)) return kPaletteObject;
  if (IsOfClass(classId, kClassPassive))
    return (record->GetValue(kValuePassiveFlags) & kPassiveBridgePieces) ? kPalettePassiveLine : kPaletteObject;
  if (IsOfClass(classId, kClassTrain) || IsOfClass(classId, kClassUnit) || IsOfClass(classId, kClassMine))
    return kPaletteObject;
  return 0;
}

// Takes the larger side of the occupied area over all four turns of the first mesh of each line,
// and keeps the maximum. Lines without a record or mesh are passed over; if none has a mesh the
// result is 0.
i32 ComputeSubgroupBrushSize(const CPaletteItem& item) {
  i32 size = 0;
  for (i32 e = 0; e < item.count; ++e) {
    const CNarrowString line = PaletteLineAt(item.lines, e);
    const CRecordEntry* record = RecordOf(GetRecordIdByName(line.Text()));
    const char* meshName = record ? record->GetString(kValueFirstMesh) : nullptr;
    if (!meshName || !*meshName) continue;
    CObjectMesh* mesh = meshSource->GetMesh(meshName);
    if (!mesh) continue;
    for (i32 quadrant = 0; quadrant < 4; ++quadrant) {
      // The 16 bits form a 4 x 4 grid read from the top bit: bit 15 is row 0, column 0. For
      // 0x8800, bits 15 and 11 are set, which spans rows 0 to 1 in column 0, so rows is 2 and
      // columns 1.
      const u32 mask = mesh->GetFootprintCode(quadrant) & 0xFFFF;
      // An empty footprint still counts as one cell.
      i32 rows = 1, columns = 1;
      if (mask != 0) {
        i32 firstRow = 4, lastRow = -1, firstColumn = 4, lastColumn = -1;
        for (i32 row = 0; row < 4; ++row)
          for (i32 column = 0; column < 4; ++column) {
            if (!(mask >> (15 - 4 * row - column) & 1)) continue;
            firstRow = row < firstRow ? row : firstRow;
            lastRow = row > lastRow ? row : lastRow;
            firstColumn = column < firstColumn ? column : firstColumn;
            lastColumn = column > lastColumn ? column : lastColumn;
          }
        rows = lastRow - firstRow + 1;
        columns = lastColumn - firstColumn + 1;
      }
      size = rows > size ? rows : size;
      size = columns > size ? columns : size;
    }
    // Pairs with GetMesh above; the early continue for a missing mesh has nothing to release.
    mesh->Release();
  }
  return size;
}

bool CEditorPalette::NextEntry(i32 r, i32 g, i32& e) const {
  const CPaletteGroup& group = GetGroup(r, g);
  // The index grows before the test, so a walk has to start from -1 to see entry 0.
  return ++e < group.lineCount + group.items.GetSize();
}

CNarrowString CEditorPalette::GetEntryText(i32 r, i32 g, i32 e) const {
  const CPaletteGroup& group = GetGroup(r, g);
  if (e < group.lineCount) return PaletteLineAt(group.lines, e);
  const i32 item = e - group.lineCount;
  return item < group.items.GetSize() ? group.items[item].name.ToNarrow() : CNarrowString();
}

CWideString GetLineDisplayName(const char* line) {
  const char* end = line;
  while (*end && !IsBlank(*end) && *end != '\r') ++end;
  const CNarrowString word(line, i32(end - line));
  const CRecordEntry* record = RecordOf(GetRecordIdByName(word.Text()));
  if (!record) return CWideString();
  CWideString name = Translate(JoinTextNarrow("translate", CNarrowString(record->GetName())).Text());
  // Falls back to the word from the line when the translation is empty, so a known record still
  // shows a name.
  return name.IsEmpty() ? word.ToWide() : name;
}

CWideString CEditorPalette::GetEntryDisplayName(i32 r, i32 g, i32 e) const {
  const CPaletteGroup& group = GetGroup(r, g);
  if (e < 0) return CWideString();
  if (e < group.lineCount) return GetLineDisplayName(PaletteLineAt(group.lines, e).Text());
  const i32 item = e - group.lineCount;
  return item < group.items.GetSize() ? group.items[item].name : CWideString();
}

i32 CEditorPalette::GetEntryRecordId(i32 r, i32 g, i32 e, i32 variant) const {
  const CPaletteGroup& group = GetGroup(r, g);
  CNarrowString line;
  if (e < group.lineCount) {
    line = PaletteLineAt(group.lines, e);
  } else {
    const i32 index = e - group.lineCount;
    if (index >= group.items.GetSize()) return -1;
    const CPaletteItem& item = group.items[index];
    // Also protects the modulo below from a count of zero.
    if (item.count < 1) return -1;
    if (variant < 0) variant = i32(CrtRand() % u32(item.count));
    // Too large a variant falls back to the first line instead of failing.
    if (variant >= item.count) variant = 0;
    line = PaletteLineAt(item.lines, variant);
  }
  return GetRecordIdByName(FirstField(line.Text()).Text());
}

i32 CEditorPalette::GetSubgroupBrushSize(i32 r, i32 g, i32 e) const {
  const CPaletteGroup& group = GetGroup(r, g);
  // Object lines give a negative index here and so report 0; only items have a brush size.
  const i32 index = e - group.lineCount;
  return index >= 0 && index < group.items.GetSize() ? group.items[index].brushSize : 0;
}

i32 CEditorPalette::GetItemCount(i32 r, i32 g, i32 e) const {
  const CPaletteGroup& group = GetGroup(r, g);
  const i32 index = e - group.lineCount;
  // For a subgroup this is its number of lines, but for a marker entry it is the entry's key.
  return index >= 0 && index < group.items.GetSize() ? group.items[index].count : 0;
}

i32 CEditorPalette::GetEntryToolMode(i32 r, i32 g, i32 e) const {
  // Variant -1 draws at random, so a subgroup whose lines differ in kind may answer differently
  // from one call to the next.
  return ClassifyPaletteRecord(GetEntryRecordId(r, g, e, -1));
}

i32 CEditorPalette::GetEntryObjectKind(i32 r, i32 g, i32 e) const {
  return GetRecordObjectKind(GetEntryRecordId(r, g, e, -1));
}

i32 GetRecordObjectKind(i32 recordId) {
  const CRecordEntry* record = RecordOf(recordId);
  const u32 classId = RecordClassId(record);
  if (classId == 0xFFFFFFFFu) return 0;
  if (IsOfClass(classId, kClassPassive)) {
    const u32 flags = record->GetValue(kValuePassiveFlags);
    // The order decides when several flags are set: a single bridge that also has a bridge piece
    // bit gives 15, not 9.
    if (flags & kPassiveSingleBridge) return 15;
    if (flags & kPassiveBridgePieces) return 9;
    if (flags & kPassiveEdgeOrCorner) return 13;
    if (flags & kPassiveLocomotive) return 16;
    return 14;
  }
  // Must precede the crew check, because crew ids are read just for records of owned classes.
  if (!IsOwnedRecord(classId)) return 7;
  const bool hasCrew = RecordHasCrew(record);
  const u32 type = record->GetValue(kValueTypeWord);
  // A crew raises the result by one for these trains and for the buildings below, 17 to 18 and 20
  // to 21; other owned records go from 7 to 19.
  if (IsOfClass(classId, kClassTrain) && (type & 0x80)) return hasCrew ? 18 : 17;
  if (IsOfClass(classId, kClassBuilding) && (type == 3 || type == 4) && record->GetValue(kValueBuildingMoney) != 0)
    return hasCrew ? 21 : 20;
  return hasCrew ? 19 : 7;
}

// The answer tells whether a group of this kind exists, even if its list was already empty.
bool CEditorPalette::ClearMarkerEntries(i32 kind) {
  bool found = false;
  for (CPaletteRace& race : *this)
    for (CPaletteGroup& group : race.groups)
      if (group.kind == kind) {
        group.items.RemoveAll();
        found = true;
      }
  return found;
}

bool CEditorPalette::InsertMarkerEntry(i32 kind, i32 key, const CWideString& label) {
  bool found = false;
  for (CPaletteRace& race : *this)
    for (CPaletteGroup& group : race.groups) {
      if (group.kind != kind) continue;
      found = true;
      // Finds the first item with a larger key, which keeps the list ascending and puts an equal
      // key after its equals: inserting 3 into 1, 3, 5 gives position 2. Each group of the kind
      // receives its own copy.
      i32 at = 0;
      while (at < group.items.GetSize() && group.items[at].count <= key) ++at;
      CPaletteItem item;
      item.name = label;
      item.count = key;
      group.items.InsertAt(at, item);
    }
  return found;
}

bool CEditorPalette::RemoveMarkerEntry(i32 kind, i32 key) {
  bool removed = false;
  for (CPaletteRace& race : *this)
    for (CPaletteGroup& group : race.groups) {
      if (group.kind != kind) continue;
      // Removes the first match in each group of the kind; leaving the loop right away avoids
      // going on with shifted positions.
      for (i32 at = 0; at < group.items.GetSize(); ++at)
        if (group.items[at].count == key) {
          group.items.RemoveAt(at);
          removed = true;
          break;
        }
    }
  return removed;
}

// Replaces the position with the key found there, taken from the first group of the kind that is
// long enough. On failure the argument keeps its value.
bool CEditorPalette::MarkerIndexToKey(i32 kind, i32& index) const {
  if (index < 0) return false;
  for (const CPaletteRace& race : *this)
    for (const CPaletteGroup& group : race.groups)
      if (group.kind == kind && group.items.GetSize() > index) {
        index = group.items[index].count;
        return true;
      }
  return false;
}

// The reverse lookup: with keys 2, 5 and 9, key 5 becomes 1. Unlike MarkerIndexToKey, it
// overwrites its argument on failure too, with -1.
bool CEditorPalette::MarkerKeyToIndex(i32 kind, i32& key) const {
  for (const CPaletteRace& race : *this)
    for (const CPaletteGroup& group : race.groups) {
      if (group.kind != kind) continue;
      for (i32 at = 0; at < group.items.GetSize(); ++at)
        if (group.items[at].count == key) {
          key = at;
          return true;
        }
    }
  key = -1;
  return false;
}
