// The computer player's lists: growable arrays of its element kinds, each with the stream form
// its save holds, and the 256 x 256 cell bit map. Records travel by name, objects as archive
// references; a reference read back must be of the class the list holds (else null, state 2).
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/object_ref_array.h"
#include "gamedata/class_ids.h"
#include "platform/types.h"

inline constexpr i32 kAITypeWords = 17;
// The category word of a type record that no classification has filled.
inline constexpr i32 kAINoCategory = 24;

// Rating record of a buildable type; word meanings are the type table's.
struct CAITypeInfo {
  i32 words[kAITypeWords] = {};
};

// The script's classification of one type.
struct CAITypeClass {
  i32 recordId = -1;
  i32 category = 0;
  i32 rating = 0;
};

// Request record ids that are strike codes, not records.
inline constexpr i32 kFirstStrikeRequest = 31;
inline constexpr i32 kLastStrikeRequest = 34;

// A production request: where (0, 0, 0 for anywhere), what and how.
struct CAIRequest {
  CMapPos cell;
  i32 recordId = -1;
  i32 mode = 0;
};

// A planned or started construction; the low byte of rotation is 0..3.
struct CAIBuildSite {
  CMapPos cell;
  u32 rotation = 0;
  u32 value = 0;
  i32 recordId = -1;
};

struct CAIQuad {
  u32 words[4] = {};
};

struct CAIObjectValue {
  CObjectRef<> object;
  i32 value = 0;
};

struct CAIObjectPair {
  CObjectRef<> first;
  CObjectRef<> second;
};

struct CAITypeInfoTraits {
  static constexpr u32 kMinStreamBytes = 4 + 16 * 4;
  static void Construct(CAITypeInfo* info) { info->words[1] = kAINoCategory; }
  static void Destroy(CAITypeInfo*) {}
  static void Load(CStream& stream, CAITypeInfo& info);
  static void Save(CStream& stream, const CAITypeInfo& info);
};
struct CAITypeClassTraits {
  static constexpr u32 kMinStreamBytes = 12;
  static void Construct(CAITypeClass*) {}
  static void Destroy(CAITypeClass*) {}
  static void Load(CStream& stream, CAITypeClass& entry);
  static void Save(CStream& stream, const CAITypeClass& entry);
};
struct CAIRequestTraits {
  static constexpr u32 kMinStreamBytes = 14;
  static void Construct(CAIRequest*) {}
  static void Destroy(CAIRequest*) {}
  static void Load(CStream& stream, CAIRequest& request);
  static void Save(CStream& stream, const CAIRequest& request);
};
struct CAIBuildSiteTraits {
  static constexpr u32 kMinStreamBytes = 18;
  static void Construct(CAIBuildSite*) {}
  static void Destroy(CAIBuildSite*) {}
  static void Load(CStream& stream, CAIBuildSite& site);
  static void Save(CStream& stream, const CAIBuildSite& site);
};
struct CAIQuadTraits {
  static constexpr u32 kMinStreamBytes = 16;
  static void Construct(CAIQuad*) {}
  static void Destroy(CAIQuad*) {}
  static void Load(CStream& stream, CAIQuad& quad);
  static void Save(CStream& stream, const CAIQuad& quad);
};
struct CAIObjectValueTraits {
  static constexpr u32 kMinStreamBytes = 8;
  static void Construct(CAIObjectValue* entry) { new (entry) CAIObjectValue(); }
  static void Destroy(CAIObjectValue* entry) { entry->~CAIObjectValue(); }
  static void Load(CStream& stream, CAIObjectValue& entry);
  static void Save(CStream& stream, const CAIObjectValue& entry);
};
struct CAIObjectPairTraits {
  static constexpr u32 kMinStreamBytes = 8;
  static void Construct(CAIObjectPair* entry) { new (entry) CAIObjectPair(); }
  static void Destroy(CAIObjectPair* entry) { entry->~CAIObjectPair(); }
  static void Load(CStream& stream, CAIObjectPair& entry);
  static void Save(CStream& stream, const CAIObjectPair& entry);
};

// One counted object reference of the archive stream, of classPath or a class below it.
void LoadCheckedObjectRef(CStream& stream, CObjectRef<>& element, u32 classPath);
void SaveObjectRef(CStream& stream, const CObjectRef<>& element);

// Object references whose objects must be of classPath (0: any).
template <u32 ClassPath>
struct CAIObjectRefTraits {
  static constexpr u32 kMinStreamBytes = 4;
  static void Construct(CObjectRef<>* element) { new (element) CObjectRef<>(); }
  static void Destroy(CObjectRef<>* element) { element->~CObjectRef<>(); }
  static void Load(CStream& stream, CObjectRef<>& element) {
    LoadCheckedObjectRef(stream, element, ClassPath);
  }
  static void Save(CStream& stream, const CObjectRef<>& element) { SaveObjectRef(stream, element); }
};

using CAITypeTable = CGrowArray<CAITypeInfo, CAITypeInfoTraits>;
using CAITypeClassArray = CGrowArray<CAITypeClass, CAITypeClassTraits>;
using CAIRequestArray = CGrowArray<CAIRequest, CAIRequestTraits>;
using CAIBuildSiteArray = CGrowArray<CAIBuildSite, CAIBuildSiteTraits>;
using CAIQuadArray = CGrowArray<CAIQuad, CAIQuadTraits>;
using CAIRecordNumberArray = CGrowArray<i32>;
using CAIObjectValueArray = CGrowArray<CAIObjectValue, CAIObjectValueTraits>;
using CAIObjectPairArray = CGrowArray<CAIObjectPair, CAIObjectPairTraits>;
using CAIUnitPool = CGrowArray<CObjectRef<>, CAIObjectRefTraits<kClassUnit>>;
using CAIGroupList = CGrowArray<CObjectRef<>, CAIObjectRefTraits<kClassAIGroup>>;
using CAIObjectRefArray = CGrowArray<CObjectRef<>, CAIObjectRefTraits<0>>;

// 65536 bits, one per cell of the 256 x 256 map; bit (y x 256 + x). Cells off the map read as
// clear and are never written.
class CAIBitMap {
 public:
  static constexpr i32 kWords = 65536 / 32;
  static constexpr u32 kBytes = kWords * 4;

  // The cell's bit in place (0 or a power of two), as the searches test it.
  u32 Test(i32 x, i32 y) const;
  void Set(i32 x, i32 y);
  void ClearAll();
  // The 8192 bytes of the save, little-endian words.
  bool Load(CStream& stream);
  bool Save(CStream& stream);
  bool operator==(const CAIBitMap&) const = default;

 private:
  u32 words[kWords] = {};
};
