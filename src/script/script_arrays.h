// The six script array types: an int array and five arrays of counted objects, which scripts
// hold as handles in their variables and reach through 18 natives per type.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/base_objects.h"
#include "platform/types.h"
#include "script/native_table.h"

// Position of each array native within its array class's block of rows.
enum ArrayNative : i32 {
  kSortWithKeys,
  kSort,
  kCopy,
  kAppend,
  kRemoveAt,
  kInsertAt,
  kSetAtGrow,
  kAdd,
  kRemoveAll,
  kSetSize,
  kGetSize,
  kIsValid,
  kDelete,
  kCreate,
  kReleaseArray,
  kSerializeArray,
  kSetAt,
  kGetAt,
};

class CArchiveStream;

namespace sandbox {
class Machine;
}

inline constexpr i32 kScriptArrayMaxSize = 65535;
// Growth by Add, InsertAt and Append stops here, and saved arrays may not be longer: a script
// in a loop must not exhaust the host, and every array it saves must load again.
inline constexpr i32 kScriptArrayMaxElements = 1 << 22;
inline constexpr i32 kScriptArrayTypes = 6;
inline constexpr i32 kScriptArrayNativesPerType = 18;
inline constexpr i32 kFirstScriptArrayNative = 2770;

// Sizes and positions that scripts give, clamped to 0..kScriptArrayMaxSize.
i32 ClampScriptArrayIndex(i32 value);

class CScriptArray : public CObjectBase {
 public:
  // An int value, or an object pointer's bits in an object array.
  using Element = std::uintptr_t;

  // type is one of the six array types. The machine, when given, forgets every object whose
  // last reference this array drops, so no script handle outlives its object, and counts the
  // array's storage on the host memory account current at construction: growth that would
  // pass its share does not happen. While a script stream reads, dropping an object's last
  // reference fails the stream instead: the stream's table of loaded objects names it.
  CScriptArray(ScriptTypeId type, sandbox::Machine* machine);
  ~CScriptArray() override;

  ScriptTypeId GetType() const { return type; }
  bool HoldsObjects() const { return type != ScriptTypeId::kIntArray; }
  i32 GetSize() const { return i32(elements.size()); }
  bool IsIndex(i32 index) const { return index >= 0 && index < GetSize(); }
  Element At(i32 index) const { return elements[std::size_t(index)]; }
  CObjectBase* ObjectAt(i32 index) const;

  // Clamp n first; new elements are 0 or null.
  void SetSize(i32 n);
  void SetAt(i32 index, Element value);  // index must be inside
  void SetAtGrow(i32 index, Element value);
  void InsertAt(i32 index, Element value);  // nothing when full
  void RemoveAt(i32 index);  // index must be inside
  i32 Add(Element value);  // -1 when full or over the memory cap
  void RemoveAll();
  // Other's elements as they are at the start (as many as fit); works on itself.
  i32 Append(const CScriptArray& other);
  void Copy(const CScriptArray& other);
  // Selection sort of an int array, comparing signed 32-bit values.
  void Sort(bool ascending);
  // Orders this array by keys (an int array of the same size); nothing otherwise.
  void SortWithKeys(CScriptArray* keys, bool ascending, bool sortKeys);

  // The saved form (u32 count, then the elements) on an object archive stream. Each object
  // element read takes over one of the counts its object's form saved, as a script variable
  // does, so elements beyond what the saved counts allow fail the stream. A count above the
  // limit or the memory cap fails it too; so does an object element of an array without a
  // machine, which has nothing to weigh it against. False when the stream failed in the
  // array: it then keeps no element and has released none.
  void SaveElements(CArchiveStream& stream) const;
  bool LoadElements(CArchiveStream& stream);

 private:
  // A reference each: Hold adds one, Adopt takes over one the object's count already holds
  // (false when the references the machine holds use up the count), Drop gives one back.
  // Forget only takes one off the machine's tally of what arrays hold.
  void Hold(Element value) const;
  bool Adopt(CObjectBase* object) const;
  void Drop(Element value) const;
  void Forget(CObjectBase* object) const;
  void Resize(std::size_t n);
  // Room for n elements, its storage counted on the machine; false when the cap refuses.
  bool Reserve(std::size_t n);
  // Gives back what the storage no longer holds.
  void Shrink();
  void Swap(i32 a, i32 b) { std::swap(elements[std::size_t(a)], elements[std::size_t(b)]); }

  ScriptTypeId type;
  sandbox::Machine* machine = nullptr;
  std::vector<Element> elements;
  u64 countedBytes = 0;  // storage reserved on the machine
  u32 account = 0;       // the machine's host memory account that countedBytes is charged to
};

// The comparisons a selection sort of n elements makes, whatever their order.
u64 ScriptSortComparisons(i32 n);
// The positions a selection sort swaps, in order, as (i, j) pairs appended to swaps.
void ScriptSelectionSort(std::vector<i32> values, bool ascending,
                         std::vector<std::pair<i32, i32>>& swaps);

// Installs the 108 array natives at their indices; false when a row is not where expected.
bool InstallScriptArrayNatives();
void UninstallScriptArrayNatives();
