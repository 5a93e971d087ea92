// CEditorPalette: the editor's catalogue of placeable objects read from
// "Parameters\editorDef.txt" (races, their named groups, each with object lines and named
// subgroups), the nine feature switches of the same file, the four marker records, and the
// queries and marker lists the tools and the objects page read.
#pragma once

#include "core/grow_array.h"
#include "core/strings.h"
#include "platform/types.h"

class CStream;

// Group kinds: the tool mode an entry's record asks for.
enum PaletteKind : i32 {
  kPaletteMixed = 0,
  kPaletteStartPoints = 3,
  kPaletteProductionPoints = 4,
  kPaletteMarkPoints = 5,
  kPaletteLevelProductionPoints = 6,
  kPaletteObject = 7,
  kPalettePassiveLine = 9,
};

// The string-table id of the file (its folder is the id with the low byte cleared).
inline constexpr u32 kEditorPaletteFileId = 0x1404;

// Feature switches.
enum EditorFeature : i32 {
  kFeatureTabTextures = 0,
  kFeatureTabAltitudes = 1,
  kFeatureTabObjects = 2,
  kFeatureTabSpecials = 3,
  kFeatureTabTunnels = 4,
  kFeatureTabGenerator = 5,
  kFeatureTabView = 6,
  kFeatureLava = 7,
  kFeatureResources = 8,
  kEditorFeatureCount = 9,
};
bool IsEditorFeatureEnabled(i32 index);
// Tests and a new session: every switch on again.
void ResetEditorFeatures();

struct CPaletteItem {
  CWideString name;
  i32 count = 0;      // the subgroup's lines, or a marker entry's key
  i32 brushSize = 0;  // the area tool's base size
  CNarrowString lines;
};

// The palette's three arrays are never saved: their loads and saves do nothing.
template <class E>
class CPaletteArray : public CGrowArray<E, CUnsavedRecordTraits<E>> {
 public:
  u32 GetClassId() const override { return 0; }
  bool Load(CStream&) override { return true; }
  bool Save(CStream&) override { return true; }
};

using CPaletteItemArray = CPaletteArray<CPaletteItem>;

struct CPaletteGroup {
  CPaletteGroup() = default;
  CPaletteGroup(const CPaletteGroup& other) { *this = other; }
  CPaletteGroup& operator=(const CPaletteGroup& other);

  CWideString name;
  i32 lineCount = 0;
  i32 kind = 0;
  CNarrowString lines;  // each line followed by ";"
  CPaletteItemArray items;
};

using CPaletteGroupArray = CPaletteArray<CPaletteGroup>;

struct CPaletteRace {
  CPaletteRace() = default;
  CPaletteRace(const CPaletteRace& other) { *this = other; }
  CPaletteRace& operator=(const CPaletteRace& other);

  i32 raceId = 0;
  CWideString name;
  CPaletteGroupArray groups;
};

using CPaletteRaceArray = CPaletteArray<CPaletteRace>;

class CEditorPalette : public CPaletteRaceArray {
 public:
  CEditorPalette() = default;
  ~CEditorPalette() override;

  // The array's own (empty) stream load stays reachable beside the file's.
  using CPaletteRaceArray::Load;
  // 1 when the file was read to its end (a missing file too), 0 after a malformed race block.
  i32 Load(u32 fileStringId);
  // The same from an open text stream (the fuzz target and tests feed memory).
  i32 ReadPaletteFile(CStream& stream);

  i32 ParseRaceHeader(const char* line, CPaletteRace& race, i32& index);
  i32 ParseRaceBody(CStream& stream, CPaletteRace& race);
  i32 ParseGroupBody(CStream& stream, CPaletteGroup& node);
  i32 CheckObjectLine(const char* line, i32& kind);

  // Walking: the index grows by one; true while it is in range.
  bool NextRace(i32& r) const { return ++r < GetSize(); }
  bool NextGroup(i32 r, i32& g) const { return ++g < (*this)[r].groups.GetSize(); }
  bool NextEntry(i32 r, i32 g, i32& e) const;

  const CWideString& GetRaceName(i32 r) const { return (*this)[r].name; }
  i32 GetRaceId(i32 r) const { return (*this)[r].raceId; }
  const CPaletteGroup& GetGroup(i32 r, i32 g) const { return (*this)[r].groups[g]; }
  i32 GetGroupKind(i32 r, i32 g) const { return GetGroup(r, g).kind; }

  CNarrowString GetEntryText(i32 r, i32 g, i32 e) const;
  CWideString GetEntryDisplayName(i32 r, i32 g, i32 e) const;
  // variant < 0 draws a subgroup's line; one at or beyond its count takes the first.
  i32 GetEntryRecordId(i32 r, i32 g, i32 e, i32 variant) const;
  bool IsSubgroupEntry(i32 r, i32 g, i32 e) const { return e >= GetGroup(r, g).lineCount; }
  i32 GetSubgroupBrushSize(i32 r, i32 g, i32 e) const;
  i32 GetItemCount(i32 r, i32 g, i32 e) const;
  i32 GetEntryToolMode(i32 r, i32 g, i32 e) const;
  i32 GetEntryObjectKind(i32 r, i32 g, i32 e) const;

  // Marker lists of the groups of a kind 3..6, kept in ascending key order.
  bool ClearMarkerEntries(i32 kind);
  bool InsertMarkerEntry(i32 kind, i32 key, const CWideString& label);
  bool RemoveMarkerEntry(i32 kind, i32 key);
  bool MarkerIndexToKey(i32 kind, i32& index) const;
  bool MarkerKeyToIndex(i32 kind, i32& key) const;

  // Indexed by kind - 3: start point, player production point, mark point, level production
  // point; -1 until the file names one.
  i32 markerRecordIds[4] = {-1, -1, -1, -1};
};

// The tool kind of a record: 3..6 a marker, 7 an object, 9 a line of passives, 0 none.
i32 ClassifyPaletteRecord(i32 recordId);
// The largest row or column extent of the subgroup's footprints over the four turns.
i32 ComputeSubgroupBrushSize(const CPaletteItem& item);
// The entry object kind of a record: which parameters the object panel shows.
i32 GetRecordObjectKind(i32 recordId);
// The translated name of the record that the line's first word names; empty without one.
CWideString GetLineDisplayName(const char* line);
void TrimTextLeft(char* text);
void TrimTextRight(char* text);
// Line e of a ";"-separated lines text; empty beyond the last.
CNarrowString PaletteLineAt(const CNarrowString& lines, i32 e);
