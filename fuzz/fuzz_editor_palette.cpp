// Fuzz target for the editor palette's file: any text reads to an answer over a small
// parameter set of objects, markers and races, and every query and marker operation on what
// it read stays in bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/memory_stream.h"
#include "data_writers/par_writer.h"
#include "editor/editor_palette.h"
#include "gamedata/class_ids.h"
#include "gamedata/record_values.h"
#include "parameter_bytes_source.h"

namespace {

using namespace data_writers;

// Records the seeds name: a unit, a building, a passive, a bridge piece and the four markers,
// and the races North (1) and South (3).
std::vector<u8> PaletteParameters() {
  ParFile file;
  ParGroup objects{0, kClassUnit, {ObjectRecord("TANK", kClassBasicUnit, 90), ObjectRecord("DEPOT", kClassBuilding, 110)}};
  ParRecord tree = ObjectRecord("TREE", kClassPassive, 50);
  // Of the two passive records, only the tree is given a name here; the bridge stands apart by the
  // flag value 1.
  SetNameField(tree, 4, "Tree");
  ParRecord bridge = ObjectRecord("BRIDGE", kClassPassive, 50);
  bridge.fields[kValuePassiveFlags] = Num(1);
  objects.records.push_back(tree);
  objects.records.push_back(bridge);
  const char* markers[] = {"EDSTART", "EDMARK", "EDPRODUCTION", "EDLEVELPOINT"};
  for (u32 kind = 0; kind < 4; ++kind) {
    ParRecord marker = ObjectRecord(markers[kind], kClassPlayerStructure, 90);
    // Field 86 tells the four markers apart by their place in the list: EDPRODUCTION, the third,
    // gets 2.
    marker.fields[86] = Num(kind);
    objects.records.push_back(marker);
  }
  file.groups.push_back(objects);
  // Ids 1 and 3 leave a gap, so a race's id can't be taken for its position.
  for (u32 race : {1u, 3u}) {
    ParRecord info = DataRecord(race == 1 ? "RaceNorth" : "RaceSouth", 39);
    SetNameField(info, 0, race == 1 ? "North" : "South");
    file.groups.push_back(ParGroup{race, 10, {info}});
  }
  return WriteParFile(file);
}

// Results are dropped because only the memory accesses matter. The walk over what was read comes
// first, since the marker operations after it change the palette.
void WalkPalette(CEditorPalette& palette) {
  for (i32 r = -1; palette.NextRace(r);) {
    palette.GetRaceName(r);
    palette.GetRaceId(r);
    for (i32 g = -1; palette.NextGroup(r, g);) {
      palette.GetGroupKind(r, g);
      for (i32 e = -1; palette.NextEntry(r, g, e);) {
        palette.GetEntryText(r, g, e);
        palette.GetEntryDisplayName(r, g, e);
        // The last argument is tried below zero, at zero and far past a small list.
        palette.GetEntryRecordId(r, g, e, -1);
        palette.GetEntryRecordId(r, g, e, 0);
        palette.GetEntryRecordId(r, g, e, 1000);
        palette.GetEntryToolMode(r, g, e);
        palette.GetEntryObjectKind(r, g, e);
        palette.GetItemCount(r, g, e);
        if (palette.IsSubgroupEntry(r, g, e)) palette.GetSubgroupBrushSize(r, g, e);
      }
    }
  }
  for (i32 kind = kPaletteStartPoints; kind <= kPaletteLevelProductionPoints; ++kind) {
    // Keys arrive out of order and 3 comes twice, so insertion has to cope with both.
    for (i32 key : {3, 1, 3, 0}) palette.InsertMarkerEntry(kind, key, CWideString(u"marker"));
    // Four insertions precede this, so index 4 is past the end unless the text itself brought
    // entries of this kind.
    for (i32 index = 0; index < 5; ++index) {
      i32 key = index;
      palette.MarkerIndexToKey(kind, key);
      palette.MarkerKeyToIndex(kind, key);
    }
    palette.RemoveMarkerEntry(kind, 3);
    palette.ClearMarkerEntries(kind);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The 1 MiB limit also keeps the narrowing of size to 32 bits lossless.
  if (size > (1 << 20)) return 0;
  static const std::vector<u8> parameters = PaletteParameters();
  fuzz_support::CParameterBytesSource source;
  source.Load(parameters.data(), parameters.size());
  std::vector<u8> bytes(data, data + size);
  u8* buffer = bytes.data();
  u32 length = u32(size);
  {
    // The inner scope destroys the stream and the palette while the byte buffer and the parameters
    // they were read with still exist.
    CEditorPalette palette;
    CMemoryStream stream(&buffer, &length, kModeRead);
    palette.ReadPaletteFile(stream);
    WalkPalette(palette);
  }
  // Inputs share one process, so this state is cleared before the next one.
  ResetEditorFeatures();
  source.Unload();
  return 0;
}
