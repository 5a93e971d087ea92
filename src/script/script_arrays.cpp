// Script arrays and their natives: element operations with the reference counting of object
// arrays, the checks and error lines of the natives, and the saved form.
#include "script/script_arrays.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/archive_stream.h"
#include "core/stream.h"
#include "script/builtin_natives.h"
#include "script/native_arguments.h"
#include "script/native_descriptor.h"
#include "script/native_slots.h"
#include "sandbox/handle_table.h"
#include "sandbox/machine.h"

i32 ClampScriptArrayIndex(i32 value) {
  return value < 0 ? 0 : value > kScriptArrayMaxSize ? kScriptArrayMaxSize : value;
}

CScriptArray::CScriptArray(ScriptTypeId type, sandbox::Machine* machine)
    : type(type), machine(machine), account(machine ? machine->HostMemoryAccount() : 0) {}

CScriptArray::~CScriptArray() { RemoveAll(); }

// Charges the machine for the extra capacity before allocating it, so a refusal leaves the
// elements and the tally as they were. Callers reserve before they take a reference or move an
// element, and can then simply give up.
bool CScriptArray::Reserve(std::size_t n) {
  const std::size_t capacity = elements.capacity();
  if (n <= capacity) return true;
  // Doubling keeps growth by Add cheap; near the cap only what was asked for.
  std::size_t wanted = capacity * 2 > n ? capacity * 2 : n;
  // With room for 3,000,000 elements, doubling would pass the limit of 4,194,304, so a request for
  // 3,000,001 gets just that.
  if (wanted > std::size_t(kScriptArrayMaxElements)) wanted = n;
  if (machine) {
    // When the account can't pay for doubling, the exact size may still fit.
    if (u64(wanted - capacity) * sizeof(Element) > machine->HostMemoryLeft(account)) wanted = n;
    if (!machine->ReserveHostMemory(u64(wanted - capacity) * sizeof(Element), account)) {
      return false;
    }
  }
  elements.reserve(wanted);
  countedBytes += u64(wanted - capacity) * sizeof(Element);
  return true;
}

// Works on capacity, not size, so it returns bytes only after the vector has really let go of its
// storage, as RemoveAll makes it do.
void CScriptArray::Shrink() {
  const u64 held = u64(elements.capacity()) * sizeof(Element);
  if (held >= countedBytes) return;
  if (machine) machine->ReturnHostMemory(countedBytes - held, account);
  countedBytes = held;
}

CObjectBase* CScriptArray::ObjectAt(i32 index) const {
  return HoldsObjects() ? reinterpret_cast<CObjectBase*>(At(index)) : nullptr;
}

// The object's own count and the machine's tally of array references go up together; Drop undoes
// both. LoadElements later weighs that tally against saved counts, so a reference missing from it
// would let too many elements in. Null elements and int arrays need neither.
void CScriptArray::Hold(Element value) const {
  if (!HoldsObjects() || !value) return;
  CObjectBase* object = reinterpret_cast<CObjectBase*>(value);
  object->AddRef();
  if (machine) {
    sandbox::HandleTable& handles = machine->Handles();
    handles.AddArrayReference(handles.Register(static_cast<CSerializable*>(object)));
  }
}

// There is no AddRef here: the count that came with the saved object already includes this
// reference. Needs a machine, which LoadElements checks first.
bool CScriptArray::Adopt(CObjectBase* object) const {
  sandbox::HandleTable& handles = machine->Handles();
  const u32 handle = handles.Register(static_cast<CSerializable*>(object));
  if (!handle || !SavedCountCoversOneMore(*object, handles.HeldReferences(handle))) return false;
  handles.AddArrayReference(handle);
  return true;
}

void CScriptArray::Forget(CObjectBase* object) const {
  if (!machine) return;
  sandbox::HandleTable& handles = machine->Handles();
  handles.RemoveArrayReference(handles.Find(static_cast<CSerializable*>(object)));
}

void CScriptArray::Drop(Element value) const {
  if (!HoldsObjects() || !value) return;
  CObjectBase* object = reinterpret_cast<CObjectBase*>(value);
  // The tally is corrected first, while this array's reference still keeps the object alive for
  // the handle lookup.
  Forget(object);
  // The stream's table of loaded objects may still name it: the load fails, and the object
  // is kept alive (a leak of a failed load) rather than freed under the table.
  CArchiveStream* stream = BuiltinScriptStream();
  if (object->GetRefCount() <= 1 && stream && (stream->GetMode() & kModeRead)) {
    stream->SetState(kStreamFailed);
    return;
  }
  // Once the count is zero the handle has to go too, or a script variable could still name an
  // object that nobody holds.
  if (object->Release() == 0 && machine) {
    machine->Handles().Unregister(static_cast<CSerializable*>(object));
  }
}

// Shrinks from the back, one reference at a time, or grows with zeros. When Reserve refuses, the
// size stays as it was, so callers that need the new slot check GetSize afterwards.
void CScriptArray::Resize(std::size_t n) {
  while (elements.size() > n) {
    const Element gone = elements.back();
    // The element leaves the array before its reference is given back, so the array never lists an
    // object that Drop may have freed.
    elements.pop_back();
    Drop(gone);
  }
  if (Reserve(n)) elements.resize(n, 0);
}

void CScriptArray::SetSize(i32 n) { Resize(std::size_t(ClampScriptArrayIndex(n))); }

void CScriptArray::SetAt(i32 index, Element value) {
  // The new value is held before the old one is dropped: writing an object over itself with a
  // count of 1 would otherwise free it in between.
  Hold(value);
  const Element old = std::exchange(elements[std::size_t(index)], value);
  Drop(old);
}

// With size 2 and index 5 the array grows to 6 elements, and slots 2 to 4 read 0 or null. An index
// of 70000 lands at 65535.
void CScriptArray::SetAtGrow(i32 index, Element value) {
  index = ClampScriptArrayIndex(index);
  if (index >= GetSize()) Resize(std::size_t(index) + 1);
  // Growth may have been refused; then the value is discarded and no reference was taken.
  if (index < GetSize()) SetAt(index, value);
}

void CScriptArray::InsertAt(i32 index, Element value) {
  index = ClampScriptArrayIndex(index);
  if (index < GetSize()) {
    // Only this branch needs the element limit: the other one grows to at most 65536 elements,
    // since the index is clamped. Reserving before Hold means a refusal leaves no stray reference.
    if (GetSize() >= kScriptArrayMaxElements || !Reserve(elements.size() + 1)) return;
    Hold(value);
    elements.insert(elements.begin() + index, value);
  } else {
    // At or past the end an insert is a grow and set: size 3 with index 3 gives 4 elements.
    Resize(std::size_t(index) + 1);
    if (index < GetSize()) SetAt(index, value);
  }
}

void CScriptArray::RemoveAt(i32 index) {
  const Element gone = elements[std::size_t(index)];
  // Erased first, so the array no longer lists the object when its reference goes.
  elements.erase(elements.begin() + index);
  Drop(gone);
}

i32 CScriptArray::Add(Element value) {
  if (GetSize() >= kScriptArrayMaxElements || !Reserve(elements.size() + 1)) return -1;
  Hold(value);
  elements.push_back(value);
  return GetSize() - 1;
}

// Drops the references, frees the vector's storage and then returns the charge for it; Shrink
// reads the capacity, so it has to come last.
void CScriptArray::RemoveAll() {
  Resize(0);
  std::vector<Element>().swap(elements);  // shrink_to_fit may keep the storage
  Shrink();
}

// Returns the old size, which is the index of the first appended element, also when nothing could
// be added. Both arrays must be of the same type, since Hold would take another type's ints for
// pointers.
i32 CScriptArray::Append(const CScriptArray& other) {
  const i32 n = GetSize();
  std::size_t added = other.elements.size();
  // With 4,194,300 elements here and 10 in the other array, only the first 4 are appended. Fixing
  // the number before the loop also makes an array of 3 appended to itself end at 6.
  if (added > std::size_t(kScriptArrayMaxElements - n)) added = std::size_t(kScriptArrayMaxElements - n);
  if (!Reserve(elements.size() + added)) return n;
  // With the room reserved nothing moves while the elements are read, from itself too, so
  // no uncounted copy of them is needed.
  for (std::size_t i = 0; i < added; ++i) {
    const Element value = other.elements[i];
    Hold(value);
    elements.push_back(value);
  }
  return n;
}

void CScriptArray::Copy(const CScriptArray& other) {
  if (&other == this || !Reserve(other.elements.size())) return;
  // Every new reference is taken before any old one is given back, so an object in both arrays
  // can't reach a count of zero on the way. The room is already reserved, so assign does not
  // allocate uncounted storage.
  for (Element value : other.elements) Hold(value);
  for (Element value : elements) Drop(value);
  elements.assign(other.elements.begin(), other.elements.end());
}

// Four elements take 3 + 2 + 1 = 6 comparisons. The product is 64-bit because at the element limit
// it is near 2^44.
u64 ScriptSortComparisons(i32 n) { return n < 2 ? 0 : u64(n) * u64(n - 1) / 2; }

// Sorts its own copy and reports just the swaps, so the caller can replay them on other arrays.
// For {3, 1, 2} ascending they are (0, 1) and (1, 2). Equal values may change order: {2, 2, 1}
// swaps (0, 2), which puts the first 2 behind the second.
void ScriptSelectionSort(std::vector<i32> values, bool ascending,
                         std::vector<std::pair<i32, i32>>& swaps) {
  const i32 size = i32(values.size());
  for (i32 i = 0; i + 1 < size; ++i) {
    i32 best = i;
    for (i32 j = i + 1; j < size; ++j) {
      const i32 candidate = values[std::size_t(j)];
      const i32 current = values[std::size_t(best)];
      if (ascending ? candidate < current : candidate > current) best = j;
    }
    if (best != i) {
      std::swap(values[std::size_t(i)], values[std::size_t(best)]);
      swaps.emplace_back(i, best);
    }
  }
}

namespace {

std::vector<i32> SignedValues(const CScriptArray& array) {
  std::vector<i32> values(std::size_t(array.GetSize()));
  // Elements are pointer-sized, so the value is cut to 32 bits and then read as signed: 0xFFFFFFFF
  // becomes -1.
  for (i32 i = 0; i < array.GetSize(); ++i) values[std::size_t(i)] = i32(u32(array.At(i)));
  return values;
}

}  // namespace

// Does not check the type itself; an object array would be ordered by pointer bits, which is why
// RunArrayNative turns those away.
void CScriptArray::Sort(bool ascending) {
  std::vector<std::pair<i32, i32>> swaps;
  ScriptSelectionSort(SignedValues(*this), ascending, swaps);
  for (const auto& [a, b] : swaps) Swap(a, b);
}

void CScriptArray::SortWithKeys(CScriptArray* keys, bool ascending, bool sortKeys) {
  if (!keys || keys->HoldsObjects() || keys->GetSize() != GetSize()) return;
  std::vector<std::pair<i32, i32>> swaps;
  ScriptSelectionSort(SignedValues(*keys), ascending, swaps);
  // Swaps move elements together with their references, so object arrays can be ordered too
  // without touching a count.
  for (const auto& [a, b] : swaps) {
    Swap(a, b);
    // When the array is its own key array, a second swap would undo the first.
    if (sortKeys && keys != this) keys->Swap(a, b);
  }
}

void CScriptArray::SaveElements(CArchiveStream& stream) const {
  stream.WriteU32(u32(elements.size()));
  for (Element value : elements) {
    if (HoldsObjects()) {
      stream.WriteObjectPtr(reinterpret_cast<CObjectBase*>(value));
    } else {
      stream.WriteU32(u32(value));
    }
  }
}

bool CScriptArray::LoadElements(CArchiveStream& stream) {
  u32 count = 0;
  stream.ReadU32(count);
  if (!stream.IsGood()) return false;
  // The count is outside input: no script can have made more, and the storage grows only
  // with the elements that the stream really holds.
  if (count > u32(kScriptArrayMaxElements) || (machine && !machine->ChargeBudget(count))) {
    stream.SetState(kStreamFailed);
    return false;
  }
  // Dropping an old object's last reference fails a reading stream, which the loop condition then
  // sees before it reads an element.
  RemoveAll();
  for (u32 i = 0; i < count && stream.IsGood(); ++i) {
    if (!Reserve(elements.size() + 1)) {
      stream.SetState(kStreamFailed);
      break;
    }
    if (HoldsObjects()) {
      // Each element takes over one of the counts the object's own form saved, as a variable
      // does, weighed against every reference the machine's variables and arrays hold.
      CObjectBase* object = stream.ReadCountedObject(0);
      // A null object is a valid element and needs no count. An object that can't be adopted is
      // never added, so the cleanup below won't take a reference off the tally for it.
      if (object && (!machine || !Adopt(object))) {
        stream.SetState(kStreamFailed);
        break;
      }
      if (stream.IsGood()) elements.push_back(reinterpret_cast<Element>(object));
    } else {
      u32 word = 0;
      stream.ReadU32(word);
      if (stream.IsGood()) elements.push_back(word);
    }
  }
  if (stream.IsGood()) return true;
  // The counts taken so far may be the host's, which never claims them: holding any could
  // free an object that the host still holds, so none is kept, and none is released.
  for (Element value : elements) {
    if (HoldsObjects() && value) Forget(reinterpret_cast<CObjectBase*>(value));
  }
  // Cleared directly, so that RemoveAll finds nothing to drop and only gives back the storage and
  // its charge.
  elements.clear();
  RemoveAll();
  return false;
}

namespace {

// In the order of the ArrayNative enum, which indexes it. The names go into the error lines and
// are compared with the native table at installation.
constexpr const char* kArrayNativeNames[kScriptArrayNativesPerType] = {
    "SortWithKeys", "Sort", "Copy", "Append", "RemoveAt", "InsertAt",
    "SetAtGrow", "Add", "RemoveAll", "SetSize", "GetSize", "IsValid",
    "Delete", "Create", "ReleaseArray", "SerializeArray", "SetAt", "GetAt",
};

// Relies on the six array type ids being consecutive from kIntArray.
constexpr ScriptTypeId ArrayType(i32 t) { return ScriptTypeId(i32(ScriptTypeId::kIntArray) + t); }

// Script handles can be stale or name something else, so anything but an array of exactly this
// type comes back as null. Natives may therefore treat the result's elements as the type promises.
CScriptArray* ResolveArray(sandbox::Machine& machine, u32 handle, ScriptTypeId type) {
  CScriptArray* array = dynamic_cast<CScriptArray*>(ResolveScriptObject(machine, handle));
  return array && array->GetType() == type ? array : nullptr;
}

void ReportNullArray(sandbox::Machine& machine, const char* name) {
  char line[128];
  std::snprintf(line, sizeof(line), "\nError in script -> NULL array in call '%s'", name);
  machine.Report(line);
}

void ReportWrongIndex(sandbox::Machine& machine, i32 index, const char* name) {
  char line[128];
  std::snprintf(line, sizeof(line), "\nError in script -> wrong array index %d in call '%s'",
                index, name);
  machine.Report(line);
}

// What a script passes as an element: an int, or an object's handle.
CScriptArray::Element ElementOf(sandbox::Machine& machine, const CScriptArray& array, u32 word) {
  if (!array.HoldsObjects()) return word;
  CObjectBase* object = ResolveScriptObject(machine, word);
  // An array inside an object array could hold itself and never be freed.
  if (dynamic_cast<CScriptArray*>(object)) object = nullptr;
  return reinterpret_cast<CScriptArray::Element>(object);
}

// The reverse of ElementOf: a script gets an object's handle, never its pointer.
u32 WordOf(sandbox::Machine& machine, const CScriptArray& array, i32 index) {
  if (!array.HoldsObjects()) return u32(array.At(index));
  return ScriptObjectHandle(machine, array.ObjectAt(index));
}

void DestroyArray(sandbox::Machine& machine, CScriptArray* array) {
  // The handle goes first, while the array surely exists, because Release may destroy it.
  machine.Handles().Unregister(static_cast<CSerializable*>(array));
  array->Release();
}

// The array of type that a variable holds is taken out of it; false when the variable cannot
// be read.
bool TakeArray(sandbox::Machine& machine, u32 variable, ScriptTypeId type, CScriptArray*& array) {
  u32 handle = 0;
  array = nullptr;
  if (!machine.Memory().Read32(variable, handle)) return false;
  array = ResolveArray(machine, handle, type);
  // The variable is zeroed before the caller destroys the array, so it never names a dead one. If
  // it can't be written, the array is left alone and reported as null. A handle of another type
  // stays in the variable.
  if (array && !machine.Memory().Write32(variable, 0)) array = nullptr;
  return true;
}

CScriptArray* NewArray(sandbox::Machine& machine, u32 variable, ScriptTypeId type) {
  CScriptArray* array = new CScriptArray(type, &machine);
  const u32 handle = ScriptObjectHandle(machine, array);
  if (!handle || !machine.Memory().Write32(variable, handle)) {
    // Without a handle in the variable no script could ever reach the array, so it is not kept.
    DestroyArray(machine, array);
    return nullptr;
  }
  return array;
}

// The saved form is a presence word, 1 or 0, followed by the elements if there is an array. The
// stream's mode decides whether the variable is written out or replaced.
void SerializeArray(sandbox::Machine& machine, u32 variable, ScriptTypeId type) {
  CArchiveStream* stream = BuiltinScriptStream();
  if (!stream) return;
  if ((stream->GetMode() & kModeRead) == 0) {
    u32 handle = 0;
    machine.Memory().Read32(variable, handle);
    const CScriptArray* array = ResolveArray(machine, handle, type);
    if (array && !machine.ChargeBudget(u64(array->GetSize()))) {
      stream->SetState(kStreamFailed);
      return;
    }
    stream->WriteU32(array ? 1 : 0);
    if (array) array->SaveElements(*stream);
    return;
  }
  u32 presence = 0;
  stream->ReadU32(presence);
  // A saved null array leaves the variable and any array it holds untouched.
  if (!stream->IsGood() || presence == 0) return;
  CScriptArray* held = nullptr;
  if (!TakeArray(machine, variable, type, held)) {
    stream->SetState(kStreamFailed);
    return;
  }
  if (held) DestroyArray(machine, held);
  if (!stream->IsGood()) return;  // the old array let go of an object the stream names
  CScriptArray* array = NewArray(machine, variable, type);
  if (!array) {
    stream->SetState(kStreamFailed);
    return;
  }
  // On failure the new array stays in the variable, empty, and the stream stays failed.
  if (!array->LoadElements(*stream)) {
    char line[160];
    std::snprintf(line, sizeof(line),
                  "\nError in script -> saved %s at 0x%08X refused: damaged, or its "
                  "elements outnumber their objects' saved counts",
                  ScriptTypeName(type), variable);
    machine.Report(line);
  }
}

// Widened before subtracting: from -2147483648 to 5 is 2147483653, which does not fit an i32.
u64 Distance(i32 from, i32 to) { return u64(from > to ? i64(from) - to : i64(to) - from); }

// The elements (comparisons for the sorts) a native touches beyond its call, charged before
// it works: a script must not buy seconds of host time with one call.
u64 ArrayWork(sandbox::Machine& machine, i32 k, const CScriptArray& array, u32 a) {
  const i32 size = array.GetSize();
  // For most natives a is no handle at all; the lookup counts only for Copy and Append.
  const CScriptArray* other = ResolveArray(machine, a, array.GetType());
  switch (k) {
    case kSortWithKeys:
    case kSort: return ScriptSortComparisons(size);
    // Copy takes a reference for each new element and drops one for each old, so both sizes count.
    case kCopy: return other ? u64(other->GetSize()) + u64(size) : 0;
    case kAppend: return other ? u64(other->GetSize()) : 0;
    case kRemoveAt: return Distance(i32(a), size);
    // Inserting at 4 in an array of 10 moves 6 elements and writes 1, so 7. At 20 it creates slots
    // 10 to 20, so 11.
    case kInsertAt: return Distance(ClampScriptArrayIndex(i32(a)), size) + 1;
    case kSetAtGrow: {
      const i32 index = ClampScriptArrayIndex(i32(a));
      return index >= size ? Distance(index, size) + 1 : 0;
    }
    case kSetSize: return Distance(ClampScriptArrayIndex(i32(a)), size);
    default: return 0;
  }
}

// Runs native k of array type t. IsValid and the natives that get the address of a variable are
// served first, as a null array is no error for most of them. The others get a handle as argument
// 0 and share the null check, the index check and the budget charge, in that order, before any
// work.
u32 RunArrayNative(sandbox::Machine& machine, i32 t, i32 k, std::span<const u32> args) {
  const ScriptTypeId type = ArrayType(t);
  const char* name = kArrayNativeNames[k];
  switch (k) {
    case kIsValid:
      return ResolveArray(machine, Arg(args, 0), type) ? 1 : 0;
    case kDelete: {
      CScriptArray* array = nullptr;
      TakeArray(machine, Arg(args, 0), type, array);
      if (!array) {
        ReportNullArray(machine, name);
        return 0;
      }
      DestroyArray(machine, array);
      return 0;
    }
    // Like Delete, but silent when the variable holds no array.
    case kReleaseArray: {
      CScriptArray* array = nullptr;
      TakeArray(machine, Arg(args, 0), type, array);
      if (array) DestroyArray(machine, array);
      return 0;
    }
    case kCreate: {
      CScriptArray* held = nullptr;
      // The old array is destroyed before the new one is paid for, so a refused budget leaves the
      // variable at 0.
      if (!TakeArray(machine, Arg(args, 0), type, held)) return 0;
      if (held) DestroyArray(machine, held);
      const i32 n = ClampScriptArrayIndex(i32(Arg(args, 1)));
      if (!machine.ChargeBudget(u64(n))) return 0;
      if (CScriptArray* array = NewArray(machine, Arg(args, 0), type); array && n > 0) {
        // If the memory cap refuses the size, the script still gets its array, but an empty one.
        array->SetSize(n);
      }
      return 0;
    }
    case kSerializeArray:
      SerializeArray(machine, Arg(args, 0), type);
      return 0;
    default:
      break;
  }
  CScriptArray* array = ResolveArray(machine, Arg(args, 0), type);
  if (!array) {
    ReportNullArray(machine, name);
    return 0;
  }
  const u32 a = Arg(args, 1);
  const u32 b = Arg(args, 2);
  // RemoveAt, SetAt and At index the vector unchecked, so this test is what keeps a script's index
  // inside it.
  if (k == kRemoveAt || k == kSetAt || k == kGetAt) {
    if (!array->IsIndex(i32(a))) {
      ReportWrongIndex(machine, i32(a), name);
      return 0;
    }
  }
  if (!machine.ChargeBudget(ArrayWork(machine, k, *array, a))) return 0;
  switch (k) {
    case kSortWithKeys:
      // Keys that are not an int array resolve to null, and SortWithKeys then does nothing.
      array->SortWithKeys(ResolveArray(machine, a, ScriptTypeId::kIntArray), b != 0,
                          Arg(args, 3) != 0);
      return 0;
    case kSort:
      if (array->HoldsObjects()) {
        machine.Report("\nError in script -> can't sort units array");
      } else {
        array->Sort(a != 0);
      }
      return 0;
    case kCopy:
    case kAppend: {
      const CScriptArray* other = ResolveArray(machine, a, type);
      if (!other) {
        ReportNullArray(machine, name);
        return 0;
      }
      if (k == kAppend) return u32(array->Append(*other));
      array->Copy(*other);
      return 0;
    }
    case kRemoveAt:
      array->RemoveAt(i32(a));
      return 0;
    case kInsertAt:
      array->InsertAt(i32(a), ElementOf(machine, *array, b));
      return 0;
    case kSetAtGrow:
      array->SetAtGrow(i32(a), ElementOf(machine, *array, b));
      return 0;
    case kAdd:
      // A full array's -1 reaches the script as 0xFFFFFFFF, the same bits.
      return u32(array->Add(ElementOf(machine, *array, a)));
    case kRemoveAll:
      array->RemoveAll();
      return 0;
    case kSetSize:
      array->SetSize(i32(a));
      return 0;
    case kGetSize:
      return u32(array->GetSize());
    case kSetAt:
      array->SetAt(i32(a), ElementOf(machine, *array, b));
      return 0;
    case kGetAt:
      return WordOf(machine, *array, i32(a));
    default:
      return 0;
  }
}

// A body gets only the machine and the arguments, so which native it is must be part of its type.
// Native 40 is 40 / 18 = type 2 and 40 % 18 = 4, RemoveAt.
template <i32 Native>
u32 ArrayNativeBody(sandbox::Machine& machine, std::span<const u32> args) {
  return RunArrayNative(machine, Native / kScriptArrayNativesPerType,
                        Native % kScriptArrayNativesPerType, args);
}

template <std::size_t... I>
constexpr std::array<NativeBody, sizeof...(I)> MakeArrayBodies(std::index_sequence<I...>) {
  return {&ArrayNativeBody<i32(I)>...};
}

constexpr i32 kArrayNativeCount = kScriptArrayTypes * kScriptArrayNativesPerType;
constexpr std::array<NativeBody, kArrayNativeCount> kArrayBodies =
    MakeArrayBodies(std::make_index_sequence<kArrayNativeCount>());

}  // namespace

bool InstallScriptArrayNatives() {
  const std::span<const NativeRow> rows = NativeRows();
  bool ok = true;
  for (i32 n = 0; n < kArrayNativeCount; ++n) {
    const std::size_t index = std::size_t(kFirstScriptArrayNative + n);
    // Row 2770 + n must belong to the right array type and carry the right name, so that a shifted
    // table can't bind a body to another native.
    const bool placed = index < rows.size() &&
                        rows[index].owner == ArrayType(n / kScriptArrayNativesPerType) &&
                        std::strcmp(rows[index].name,
                                    kArrayNativeNames[n % kScriptArrayNativesPerType]) == 0;
    // ok comes last so that the remaining rows are still installed after one has failed.
    ok = placed && SetNativeBody(i32(index), kArrayBodies[std::size_t(n)]) && ok;
  }
  return ok;
}

void UninstallScriptArrayNatives() {
  for (i32 n = 0; n < kArrayNativeCount; ++n) {
    const i32 index = kFirstScriptArrayNative + n;
    // Only rows that still hold this body are reset; one that was given another body since keeps
    // it.
    if (index < NativeTable.GetSize() && NativeTable[index] == kArrayBodies[std::size_t(n)]) {
      SetNativeBody(index, UnbuiltNativeBody(index));
    }
  }
}
