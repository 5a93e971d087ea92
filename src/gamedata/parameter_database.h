// The parameter database: record groups and the research table loaded from ".par" files, the
// name maps built after each load, and the parameter set's file list.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/service.h"
#include "core/strings.h"
#include "platform/types.h"
#include "gamedata/record_entry.h"
#include "gamedata/research_item.h"

class CStream;

inline constexpr u32 kParameterMagic = 0x00524150;
inline constexpr u32 kParameterVersion = 0x0300;
inline constexpr u32 kRecordNameMapBuckets = 199;
inline constexpr u32 kResearchNameMapBuckets = 101;
inline constexpr i32 kNoRecord = -1;

template <class T>
struct CInPlaceTraits {
  static constexpr u32 kMinStreamBytes = 12;
  static void Construct(T* element) { new (element) T; }
  static void Destroy(T* element) { element->~T(); }
  static void Load(CStream& stream, T& element) { element.Load(stream); }
  static void Save(CStream& stream, T& element) { element.Save(stream); }
};

using CRecordEntryArray = CGrowArray<CRecordEntry, CInPlaceTraits<CRecordEntry>>;
using CResearchTable = CGrowArray<CResearchItem, CInPlaceTraits<CResearchItem>>;

class CRecordGroup : public CSerializable {
 public:
  CRecordGroup() = default;
  CRecordGroup(const CRecordGroup&) = delete;
  CRecordGroup& operator=(const CRecordGroup&) = delete;

  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  void Assign(const CRecordGroup& source);
  // Bits 3..5 of value 96 for a record of class CUnit or derived; 0 otherwise.
  i32 GetUnitCategory(i32 recordId) const;

  u32 race = 0;
  u32 kind = 0;
  CRecordEntryArray records;
};

using CRecordGroupTable = CGrowArray<CRecordGroup, CInPlaceTraits<CRecordGroup>>;

// Where the parameter files come from; the default is the virtual file system.
class CParameterFileSource {
 public:
  virtual ~CParameterFileSource() = default;
  // ReadParameterFile's result for the file known under guid; 0 when it cannot be opened.
  virtual i32 ReadFileByGuid(const CInt4& guid) = 0;
  // The GUID the source knows for a name; zero when it knows none.
  virtual CInt4 GetGuidOfName(const char* name) = 0;
};
// Null restores the virtual file system.
void SetParameterFileSource(CParameterFileSource* source);

class IParameterSetListener {
 public:
  virtual ~IParameterSetListener() = default;
  // At the end of every load that passed the reload test, after the race table: the owned
  // objects refill their experience table from the special-update links there.
  virtual void OnParameterSetLoaded() {}
};
extern CServiceSlot<IParameterSetListener> parameterSetListener;

// Sizes the record-name and research-name maps from the next load on.
void SetParameterMapSizes(u32 recordNameBuckets, u32 researchNameBuckets);
u32 GetRecordNameMapBuckets();
u32 GetResearchNameMapBuckets();

// The game's own parameter set, the main parameter file, as the shell loads it.
class IParameterLoader {
 public:
  virtual ~IParameterLoader() = default;
  // LoadParameterSet's result for the main parameter file.
  virtual i32 LoadParameters();
};
extern CServiceSlot<IParameterLoader> parameterLoader;

// 1 when the set is already loaded or at least one file was read, else 0.
i32 LoadParameterSet(const CInt4Array& guids);
i32 LoadParameterFilesByName(const char* const* names, i32 count);
// 0 for a wrong magic or version (nothing appended), else 1 (also after a failed stream).
i32 ReadParameterFile(CStream& stream);
CInt4 GetMainParameterFileGuid();
// A parameter file tag bit: the file came with an add-on, not with the game.
inline constexpr u32 kParameterFileAddOn = 1u << 16;
i32 GetParameterFileInfo(const CInt4& guid, CNarrowString* name, CWideString* displayName,
                         u32* tag);
// Tears the database down to its empty state (process exit, tests).
void ClearParameterDatabase();

const CRecordGroupTable& GetRecordGroups();
// For the descriptors' resolution after a load.
CRecordGroupTable& GetMutableRecordGroups();
const CResearchTable& GetResearchTable();
const CInt4Array& GetLoadedParameterFiles();
// Null for -1 or an id outside the tables.
const CRecordEntry* GetRecordEntry(i32 recordId);
CRecordEntry* GetMutableRecordEntry(i32 recordId);
// The value array; null as GetRecordEntry.
const u32* GetRecord(i32 recordId);
const CResearchItem* GetResearchItem(i32 researchIndex);

i32 GetRecordIdByName(const char* name);
i32 GetResearchIndexByName(const char* name);
i32 GetSpecialUpdatesId();
i32 GetSpecialUpdateLink(i32 n);
