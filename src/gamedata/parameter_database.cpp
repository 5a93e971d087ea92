// The parameter database's tables, the load procedure with its reload rule, and name lookup.
#include "gamedata/parameter_database.h"

#include "core/file_system.h"
#include "core/hash_map.h"
#include "core/resource_strings.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "core/translation.h"
#include "core/virtual_file.h"
#include "gamedata/field_descriptors.h"
#include "gamedata/parameter_strings.h"
#include "gamedata/race_table.h"
#include "gamedata/record_types.h"
#include "gamedata/record_values.h"

namespace {

// The offset 3 selects this file's entry among the parameter resources; GetMainParameterFileGuid
// turns it into a path.
constexpr u32 kResourceMainParameterFile = kResourceParameters + 3;  // "VLT.par"
constexpr i32 kMaxGroupRecords = 0x10000;  // the index half of a record id
constexpr i32 kMaxNamedGroups = 0x8000;    // ids stay positive: -1 means none

class CFileSystemSource : public CParameterFileSource {
 public:
  i32 ReadFileByGuid(const CInt4& guid) override {
    // The GUID goes to the file as 16 raw bytes, the form the virtual file opens by.
    u8 bytes[16];
    guid.ToBytes(bytes);
    CVirtualFile file(bytes, kModeRead);
    if (!file.IsOpen() || !file.IsGood()) return 0;
    return ReadParameterFile(file);
  }
  CInt4 GetGuidOfName(const char* name) override {
    CFileEntry entry;
    // A name that is found but carries no GUID is treated like an unknown name: both give the
    // default CInt4.
    if (!FileSystem().Lookup(name, &entry) || !entry.hasGuid) return CInt4();
    return entry.guid;
  }
};

// Record ids and research indices are positions in these tables, so reordering or removing an
// element changes what every id already handed out refers to.
struct CParameterDatabase {
  CRecordGroupTable groups;
  CResearchTable research;
  CHashMap<CNarrowKeyTraits, i32> recordNames;
  CHashMap<CNarrowKeyTraits, i32> researchNames;
  // Holds the files that were read, not those asked for. A set with a file that failed therefore
  // differs in size from this list and is tried again on the next request.
  CInt4Array loadedFiles;
  i32 specialUpdatesId = kNoRecord;
};

CParameterDatabase& Database() {
  static CParameterDatabase database;
  return database;
}

CFileSystemSource fileSystemSource;
// Never null, because SetParameterFileSource replaces null with the default source; the callers
// use it without a test.
CParameterFileSource* fileSource = &fileSystemSource;
// Both sizes take effect only in ClearTables, when the maps are empty.
u32 recordNameBuckets = 17;
u32 researchNameBuckets = 17;

// Order does not matter: {A, B} matches a loaded {B, A}. Two empty sets match as well.
bool IsSameSet(const CInt4Array& guids, const CInt4Array& loaded) {
  if (guids.GetSize() != loaded.GetSize()) return false;
  for (const CInt4& guid : guids) {
    bool found = false;
    for (const CInt4& have : loaded) found = found || have == guid;
    if (!found) return false;
  }
  return true;
}

void ClearTables(CParameterDatabase& db) {
  db.loadedFiles.RemoveAll();
  db.research.RemoveAll();
  db.groups.RemoveAll();
  db.recordNames.RemoveAll();
  db.researchNames.RemoveAll();
  db.recordNames.SetBucketCount(recordNameBuckets);
  db.researchNames.SetBucketCount(researchNameBuckets);
  db.specialUpdatesId = kNoRecord;
}

// Tables are walked in load order and a name already present is kept, so of two equal names the
// one from the earlier file wins.
void BuildNameMaps(CParameterDatabase& db) {
  // Groups and records beyond what an id can address stay unnamed.
  for (i32 g = 0; g < db.groups.GetSize() && g < kMaxNamedGroups; ++g) {
    const CRecordEntryArray& records = db.groups[g].records;
    for (i32 r = 0; r < records.GetSize() && r < kMaxGroupRecords; ++r) {
      const char* name = records[r].GetName();
      // The group goes in the upper half and the record in the lower: record 5 of group 2 gets
      // 0x20005. The two loop limits keep the largest id at 0x7FFFFFFF, so it never turns
      // negative.
      if (name) db.recordNames.AddIfAbsent(name, (g << 16) | r);
    }
  }
  for (i32 i = 0; i < db.research.GetSize(); ++i) {
    const char* name = db.research[i].name;
    if (name) db.researchNames.AddIfAbsent(name, i);
  }
}

// Turns the names read from the files into indices. It needs researchNames to be built, and it
// must run before the names are released, which happens item by item here. A missing or unknown
// name becomes -1.
void ResolveResearch(CParameterDatabase& db) {
  for (CResearchItem& item : db.research) {
    for (i32 i = 0; i < item.prerequisiteCount; ++i) {
      const char* name = item.GetPrerequisiteName(i);
      item.SetPrerequisiteIndex(i, name ? GetResearchIndexByName(name) : -1);
    }
    item.ReleasePrerequisiteNames();
  }
  for (CRecordGroup& group : db.groups)
    for (CRecordEntry& record : group.records) {
      for (i32 i = 0; i < record.GetResearchCount(); ++i) {
        const char* name = record.GetResearchName(i);
        record.SetResearchIndex(i, name ? GetResearchIndexByName(name) : -1);
      }
      record.ReleaseResearchNames();
    }
}

// Grows by one and assigns in place, since CRecordGroup cannot be copy constructed. The two tables
// must be different objects: growing the one being walked could move its elements.
template <class Table>
void AppendCopies(Table& to, const Table& from) {
  for (const auto& element : from) {
    to.SetSize(to.GetSize() + 1);
    to[to.GetSize() - 1].Assign(element);
  }
}

template <class Table>
void ReadTable(CStream& stream, Table& table) {
  if (table.IsEmpty()) {
    table.Load(stream);
    return;
  }
  // Later files load into a temporary table and are appended, so positions from earlier files stay
  // put. With 3 groups present, the first group of the next file becomes group 3, with ids from
  // 0x30000.
  Table more;
  more.Load(stream);
  AppendCopies(table, more);
}

// A loaded count is held to what the stream can still hold; the records load until the
// stream fails.
void TransferGroup(CTransfer& t, CRecordGroup& group) {
  u32 count = t.IsReading() ? 0 : u32(group.records.GetSize());
  t.U32(group.race).U32(group.kind).U32(count);
  if (t.IsReading()) {
    // At 12 bytes a record, 120 bytes left allow at most 10 records; a larger count fails the
    // stream and becomes 0.
    count = CheckParameterCount(t.Stream(), count, CInPlaceTraits<CRecordEntry>::kMinStreamBytes,
                                kMaxArrayLoadCount);
    group.records.RemoveAll();
  }
  for (u32 i = 0; i < count && (!t.IsReading() || t.IsGood()); ++i) {
    // Growing one record at a time keeps a failed read from leaving a long tail of blank records:
    // if the third of 100 fails, the group ends with 3.
    if (t.IsReading()) group.records.SetSize(i32(i) + 1);
    t.Nested(group.records[i32(i)]);
  }
}

}  // namespace

// A group's record count has no grow-by after it, unlike the file's arrays.
bool CRecordGroup::Load(CStream& stream) {
  // The result is true even when reading failed; the failure shows only in the stream's state.
  ReadForm(stream, *this, TransferGroup);
  return true;
}

bool CRecordGroup::Save(CStream& stream) {
  WriteForm(stream, *this, TransferGroup);
  return true;
}

void CRecordGroup::Assign(const CRecordGroup& source) {
  // Without this test, assigning a group to itself would empty its records before they are copied.
  if (&source == this) return;
  race = source.race;
  kind = source.kind;
  records.RemoveAll();
  AppendCopies(records, source.records);
}

// Only the record half of the id is used. The caller must pick the group that the id belongs to,
// as the group half is not compared.
i32 CRecordGroup::GetUnitCategory(i32 recordId) const {
  i32 index = recordId & 0xFFFF;
  if (recordId < 0 || index >= records.GetSize()) return 0;
  const CRecordEntry& record = records[index];
  // All bits of kClassUnit must be set, so class ids that add further bits pass too.
  if ((record.GetValue(kValueClassId) & kClassUnit) != kClassUnit) return 0;
  // For example, a movement word of 0x2A gives 0x2A >> 3 = 5, so category 5.
  return i32((record.GetValue(kValueMovementWord) >> 3) & 7);
}

void SetParameterFileSource(CParameterFileSource* source) {
  // Only the pointer is kept, so the source must live until it is replaced.
  fileSource = source ? source : &fileSystemSource;
}

CServiceSlot<IParameterSetListener> parameterSetListener("parameter set listener");
CServiceSlot<IParameterLoader> parameterLoader("parameter loader");

void SetParameterMapSizes(u32 recordNames, u32 researchNames) {
  // Zero leaves the current size as it is.
  if (recordNames) recordNameBuckets = recordNames;
  if (researchNames) researchNameBuckets = researchNames;
}

u32 GetRecordNameMapBuckets() { return recordNameBuckets; }
u32 GetResearchNameMapBuckets() { return researchNameBuckets; }

CInt4 GetMainParameterFileGuid() {
  CNarrowString path;
  MakeResourcePath(path, kResourceMainParameterFile, nullptr);
  return fileSource->GetGuidOfName(path.Text());
}

i32 IParameterLoader::LoadParameters() {
  CInt4Array guids;
  guids.Add(GetMainParameterFileGuid());
  return LoadParameterSet(guids);
}

i32 LoadParameterFilesByName(const char* const* names, i32 count) {
  CInt4Array guids;
  // A null name still adds an entry, so the set has as many GUIDs as names were given.
  for (i32 i = 0; i < count; ++i) guids.Add(fileSource->GetGuidOfName(names[i] ? names[i] : ""));
  return LoadParameterSet(guids);
}

i32 LoadParameterSet(const CInt4Array& guids) {
  RegisterRecordTypes();
  CParameterDatabase& db = Database();
  if (IsSameSet(guids, db.loadedFiles)) return 1;
  // From here the old set is gone, even if no new file can be read. The function then returns 0
  // with empty tables, and the steps after the loop still run.
  ClearTables(db);
  i32 result = 0;
  for (const CInt4& guid : guids) {
    // A file that fails is skipped and the rest still load; one success is enough for a result of
    // 1.
    if (fileSource->ReadFileByGuid(guid) == 0) continue;
    db.loadedFiles.Add(guid);
    result = 1;
  }
  // The maps come first because ResolveResearch and the lookup of the special updates go through
  // them. Building them after all files are in lets a name in one file refer to an entry of
  // another.
  BuildNameMaps(db);
  ApplyRecordDescriptors();
  ResolveResearch(db);
  db.specialUpdatesId = GetRecordIdByName("__SPECIAL_UPDATES_FIRST__");
  BuildRaceTable();
  parameterSetListener->OnParameterSetLoaded();
  return result;
}

// Appends to the live tables but leaves the name maps and research indices alone; LoadParameterSet
// brings those up to date once its files are in.
i32 ReadParameterFile(CStream& stream) {
  u32 magic = 0;
  u32 version = 0;
  stream.ReadU32(magic);
  if (magic != kParameterMagic) return 0;
  stream.ReadU32(version);
  // Only the low 16 bits count: 0x00010300 is accepted, 0x0301 is not.
  if ((version & 0xFFFF) != kParameterVersion) return 0;
  CParameterDatabase& db = Database();
  ReadTable(stream, db.groups);
  ReadTable(stream, db.research);
  return 1;
}

// Each output may be null, and none is written when the result is 0.
i32 GetParameterFileInfo(const CInt4& guid, CNarrowString* name, CWideString* displayName,
                         u32* tag) {
  u8 bytes[16];
  guid.ToBytes(bytes);
  CNarrowString fileName = FileSystem().GetNameByGuid(bytes);
  if (FileSystem().GetFileStamp(fileName.Text()) == 0) return 0;
  CFileEntry entry;
  // A file with a stamp but no entry still succeeds, with an empty display name and tag 0.
  bool hasEntry = FileSystem().Lookup(fileName.Text(), &entry) != nullptr;
  if (name) *name = fileName;
  if (displayName) *displayName = hasEntry ? Translate(entry.name.Text()) : CWideString();
  if (tag) *tag = hasEntry ? entry.tag : 0;
  return 1;
}

void ClearParameterDatabase() {
  // This also empties the loaded file list, so the next request for the same files reads them
  // again.
  ClearTables(Database());
  BuildRaceTable();
}

const CRecordGroupTable& GetRecordGroups() { return Database().groups; }
CRecordGroupTable& GetMutableRecordGroups() { return Database().groups; }
const CResearchTable& GetResearchTable() { return Database().research; }
const CInt4Array& GetLoadedParameterFiles() { return Database().loadedFiles; }

CRecordEntry* GetMutableRecordEntry(i32 recordId) {
  // Negative ids must go before the split. After it, 0x20005 gives group 2, index 5. The pointer
  // returned lasts only until the tables next change.
  if (recordId < 0) return nullptr;
  CRecordGroupTable& groups = Database().groups;
  i32 group = recordId >> 16;
  i32 index = recordId & 0xFFFF;
  if (group >= groups.GetSize() || index >= groups[group].records.GetSize()) return nullptr;
  return &groups[group].records[index];
}

const CRecordEntry* GetRecordEntry(i32 recordId) { return GetMutableRecordEntry(recordId); }

const u32* GetRecord(i32 recordId) {
  const CRecordEntry* entry = GetRecordEntry(recordId);
  return entry ? entry->GetValues() : nullptr;
}

const CResearchItem* GetResearchItem(i32 researchIndex) {
  const CResearchTable& research = Database().research;
  return researchIndex >= 0 && researchIndex < research.GetSize() ? &research[researchIndex]
                                                                   : nullptr;
}

i32 GetRecordIdByName(const char* name) {
  i32 id = kNoRecord;
  if (name) Database().recordNames.Lookup(name, id);
  return id;
}

i32 GetResearchIndexByName(const char* name) {
  i32 index = -1;
  if (name) Database().researchNames.Lookup(name, index);
  return index;
}

i32 GetSpecialUpdatesId() { return Database().specialUpdatesId; }

// The stored id only selects the group; n counts from that group's record 0. With an id of
// 0x40000, n = 3 reads record 3 of group 4.
i32 GetSpecialUpdateLink(i32 n) {
  i32 first = Database().specialUpdatesId;
  if (first < 0 || n < 0) return kNoRecord;
  const CRecordGroupTable& groups = Database().groups;
  // The group needs no range test as long as the tables are unchanged since the load: the id came
  // from the name map, and ClearTables resets both together.
  const CRecordGroup& group = groups[first >> 16];
  if (n >= group.records.GetSize() || n >= kMaxGroupRecords) return kNoRecord;
  // The stored value is unsigned; 0xFFFFFFFF converts to -1, which is kNoRecord.
  return i32(group.records[n].GetValue(kValueLinkedRecord));
}
