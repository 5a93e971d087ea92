// Builds ".par" parameter files in memory, for the demo data and the tests: groups of records
// whose fields are numbers or strings, and a research list.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace data_writers {

struct ParField {
  bool isString = false;
  u32 number = 0;
  std::string text;
  u8 kind = 1;  // the string flag written for a string field
};

inline ParField Num(u32 value) { return ParField{false, value, {}, 0}; }
inline ParField Str(std::string text) { return ParField{true, 0, std::move(text), 1}; }

struct ParRecord {
  std::string name;
  std::vector<std::string> research;
  std::vector<ParField> fields;
};

struct ParGroup {
  u32 race = 0;
  u32 kind = 0;
  std::vector<ParRecord> records;
};

struct ParResearch {
  u32 race = 0;
  u32 values[4] = {};
  std::string name;
  std::string video;
  u32 aux1 = 0;
  std::string auxText;
  u32 aux2 = 0;
  std::vector<std::string> prerequisites;
};

struct ParFile {
  u32 magic = 0x00524150;
  u32 version = 0x0300;
  u32 groupGrowBy = 0xFFFFFFFF;
  u32 researchGrowBy = 0xFFFFFFFF;
  std::vector<ParGroup> groups;
  std::vector<ParResearch> research;
};

std::vector<u8> WriteParFile(const ParFile& file);

// An object record of class classId with `values` fields: value 0 the class id, the others
// 0 unless set afterwards.
ParRecord ObjectRecord(const std::string& name, u32 classId, u32 values);
// A record of `values` number fields, all 0.
ParRecord DataRecord(const std::string& name, u32 values);
// Makes field `offset / 4` a string field naming another record.
void SetNameField(ParRecord& record, u32 offset, const std::string& text);

}  // namespace data_writers
