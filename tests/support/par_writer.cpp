// The ".par" writer and the "VLT.par" fixture.
#include "support/par_writer.h"

#include "support/le_bytes.h"

namespace testing_support {

namespace {

// Turns a ParFile into its byte form, and offers helpers that make records plus a fixture built
// with them. WriteParFile emits the header, then the groups through PutRecord and the research
// items through PutResearch, and both send their strings through PutText. Strings and variable
// lists carry a u32 count in front, and text has no terminator. Records are made with all fields
// numeric, and SetNameField then turns single fields into strings.
void PutText(std::vector<u8>& out, const std::string& text) {
  PutU32(out, u32(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

void PutRecord(std::vector<u8>& out, const ParRecord& record) {
  PutText(out, record.name);
  PutU32(out, u32(record.research.size()));
  for (const std::string& name : record.research) PutText(out, name);
  PutU32(out, u32(record.fields.size()));
  // All kind bytes come before the first value, with 0 standing for a number. A number followed by
  // a string thus gives 0, the string's kind, four bytes of number, then the length and the text.
  for (const ParField& field : record.fields) out.push_back(field.isString ? field.kind : 0);
  for (const ParField& field : record.fields) {
    if (field.isString)
      PutText(out, field.text);
    else
      PutU32(out, field.number);
  }
}

void PutResearch(std::vector<u8>& out, const ParResearch& item) {
  PutU32(out, item.race);
  // No count is written for these values, unlike the prerequisites below.
  for (u32 value : item.values) PutU32(out, value);
  PutText(out, item.name);
  PutText(out, item.video);
  PutU32(out, item.aux1);
  PutText(out, item.auxText);
  PutU32(out, item.aux2);
  PutU32(out, u32(item.prerequisites.size()));
  for (const std::string& name : item.prerequisites) PutText(out, name);
}

}  // namespace

// Both lists store their size and then a grow-by value taken from the file, while the records
// inside a group have only a count.
std::vector<u8> WriteParFile(const ParFile& file) {
  std::vector<u8> out;
  PutU32(out, file.magic);
  PutU32(out, file.version);
  PutU32(out, u32(file.groups.size()));
  PutU32(out, file.groupGrowBy);
  for (const ParGroup& group : file.groups) {
    PutU32(out, group.race);
    PutU32(out, group.kind);
    PutU32(out, u32(group.records.size()));
    for (const ParRecord& record : group.records) PutRecord(out, record);
  }
  PutU32(out, u32(file.research.size()));
  PutU32(out, file.researchGrowBy);
  for (const ParResearch& item : file.research) PutResearch(out, item);
  return out;
}

// The class id takes the place of field 0, so it is counted in values; with values 0 the record
// stays empty and the id is dropped.
ParRecord ObjectRecord(const std::string& name, u32 classId, u32 values) {
  ParRecord record = DataRecord(name, values);
  if (!record.fields.empty()) record.fields[0] = Num(classId);
  return record;
}

ParRecord DataRecord(const std::string& name, u32 values) {
  ParRecord record;
  record.name = name;
  record.fields.assign(values, Num(0));
  return record;
}

// The offset is in bytes and each field takes four, so offset 36 sets field 9. An offset beyond
// the record is ignored without notice, so the record must be created large enough first.
void SetNameField(ParRecord& record, u32 offset, const std::string& text) {
  if (offset / 4 < record.fields.size()) record.fields[offset / 4] = Str(text);
}

ParFile VltFixture() {
  ParFile file;
  file.version = 0x00070300;  // the high half is ignored

  ParGroup sounds{0, 8, {}};
  sounds.records.push_back(DataRecord("SoundsTank", 8));
  sounds.records.push_back(DataRecord("Veteran", 4));
  file.groups.push_back(sounds);

  ParGroup units{1, 0x500101, {}};
  ParRecord tank = ObjectRecord("Tank", 0x500101, 110);
  SetNameField(tank, 36, "SoundsTank");
  SetNameField(tank, 52, "Wreck");
  // Here 96 is a field index, not a byte offset as in SetNameField; it fits because the record has
  // 110 fields.
  tank.fields[96] = Num(5u << 3);
  tank.research = {"Armour", "Engines"};
  ParRecord robot = ObjectRecord("Robot", 0x1500101, 147);
  SetNameField(robot, 440, "Tank");
  // Byte offset 580 is field 145, within the 147 of this record, so the unmatched name really is
  // stored.
  SetNameField(robot, 580, "NoSuchRecord");
  units.records.push_back(tank);
  units.records.push_back(robot);
  file.groups.push_back(units);

  ParGroup passives{1, 0x201, {}};
  passives.records.push_back(ObjectRecord("Wreck", 0x201, 45));
  passives.records.push_back(ObjectRecord("Tank", 0x201, 45));  // a duplicate name
  file.groups.push_back(passives);

  for (u32 race : {1u, 3u}) {
    ParGroup races{race, 10, {}};
    ParRecord info = DataRecord(race == 1 ? "RaceNorth" : "RaceSouth", 39);
    SetNameField(info, 0, race == 1 ? "North" : "South");
    // Offset 28 lands in field 7 of 39.
    SetNameField(info, 28, "Tank");
    races.records.push_back(info);
    file.groups.push_back(races);
  }

  ParGroup updates{0, 9, {}};
  ParRecord first = DataRecord("__SPECIAL_UPDATES_FIRST__", 2);
  SetNameField(first, 0, "Veteran");
  ParRecord second = DataRecord("SpecialUpdate2", 2);
  SetNameField(second, 0, "Robot");
  updates.records.push_back(first);
  updates.records.push_back(second);
  file.groups.push_back(updates);

  ParResearch armour;
  armour.name = "Armour";
  armour.values[0] = 100;
  armour.values[1] = 150;
  // Only "Engines" has an entry in the research list; "Lasers" stays unresolved.
  armour.prerequisites = {"Engines", "Lasers"};
  ParResearch engines;
  engines.race = 1;
  engines.name = "Engines";
  engines.video = "EnginesVideo";
  file.research = {armour, engines};
  return file;
}

}  // namespace testing_support
