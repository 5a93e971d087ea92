// The pattern every container of the player follows: a growable array of records whose
// stream form is u32 size, u32 grow-by (0xFFFFFFFF keeps the current one on loading), then
// each record field by field. Sorted containers keep their records in ascending order of the
// first field read as unsigned, so the -1 of "no record" sorts last.
//
// A record type R brings: fields with their fresh values, `template <class Io> void
// Fields(Io&)` naming its fields once in stream order for both directions (CFieldTransfer),
// `kMinStreamBytes` (the least bytes one record takes in a stream, which
// bounds the counts a load accepts) and `kStreamName` (for the failure line). Sorted records
// also bring `u32 Key() const` and `void SetKey(u32)`.
//
// Loading stops at the first failure of the stream, drops the record it was reading, leaves
// the stream in state 2 and reports one line naming the container. No order here depends on
// an address: records go by key, and equal keys keep their stream order.
#pragma once

#include <memory>
#include <new>

#include "core/archive_stream.h"
#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/sorted_array.h"
#include "core/stream.h"
#include "core/strings.h"
#include "core/transfer.h"
#include "gamedata/parameter_streams.h"
#include "platform/types.h"

// Sizes a script asks for are held to this.
inline constexpr i32 kMaxScriptChosenSize = 65535;
// The request clamped to 0..kMaxScriptChosenSize, compared in 64 bits so no wrap sneaks past.
i32 ClampScriptChosenSize(i64 requested);

// Reads u32 count and u32 grow-by. A count of 0 or below (as signed) is an empty container.
// False, with the stream failed and reported, when the header is cut or the count is more
// than the bytes left can hold at minRecordBytes each.
bool ReadContainerHeader(CStream& stream, const char* container, u32 minRecordBytes, u32& count,
                         u32& growBy);
// Puts the stream in state 2 (unless a device error is already recorded) and reports which
// record of which container did not load.
void FailContainerLoad(CStream& stream, const char* container, u32 index, u32 count);

// Record ids travel as record names; a type key as the name of its group's first record.
void SaveRecordReference(CStream& stream, i32 recordId);
void LoadRecordReference(CStream& stream, i32& recordId);
void LoadRecordReference(CStream& stream, u32& key);

// The fields a record lists, moved through a transfer; a load leaves the references, records
// and embedded arrays after a failure of the stream as they are.
class CFieldTransfer {
 public:
  explicit CFieldTransfer(CTransfer& on) : t(on) {}
  void Value(u8& value) { t.U8(value); }
  void Value(u32& value) { t.U32(value); }
  void Value(i32& value) { t.U32(value); }
  void Value(u64& value) { t.U64(value); }
  void Value(CMapPos& position) { t.Position(position); }
  void Value(CWideString& text) { t.WideString(text); }
  template <class V>
  void Record(V& id) {
    if (!Moving()) return;
    i32 recordId = i32(id);
    TransferRecordId(t, recordId);
    id = V(recordId);
  }
  template <class T>
  void Object(CObjectRef<T>& holder, u32 expectedClassId) {
    if (Moving()) t.Ref(holder, expectedClassId);
  }
  // For a record whose nested lists are no serializable arrays.
  CTransfer& Transfer() { return t; }
  void Embedded(CSerializable& array) {
    if (!t.IsReading())
      array.Save(t.Stream());
    else if (t.IsGood())
      array.Load(t.Stream());
  }

 private:
  bool Moving() const { return !t.IsReading() || t.IsGood(); }

  CTransfer& t;
};

template <class R>
struct CRecordTraits {
  static constexpr u32 kMinStreamBytes = R::kMinStreamBytes;
  static void Construct(R* record) { new (record) R; }
  static void Destroy(R* record) { std::destroy_at(record); }
  static void Load(CStream& stream, R& record) {
    CReadingTransfer transfer(stream);
    CFieldTransfer fields(transfer);
    record.Fields(fields);
  }
  static void Save(CStream& stream, R& record) {
    CWritingTransfer transfer(stream);
    CFieldTransfer fields(transfer);
    record.Fields(fields);
  }
};

template <class R, class Base = CGrowArray<R, CRecordTraits<R>>>
class CRecordArray : public Base {
 public:
  using Base::Base;

  bool Load(CStream& stream) override;

  // A fresh record at index (0..size), the records from there on moved up by one.
  R& InsertNew(i32 index);
  // Appends a fresh record.
  R& AddNew() { return InsertNew(this->size); }
  // For users that size a container as a script asks.
  void SetScriptChosenSize(i64 requested) { this->SetSize(ClampScriptChosenSize(requested)); }
};

// The first fields of the sorted records: a type key (a record id with its index half
// cleared, shared by a whole group) or a record id (-1 for none), as the sort key.
struct CTypeKeyed {
  u32 Key() const { return typeKey; }
  void SetKey(u32 key) { typeKey = key; }
  u32 typeKey = 0;
};
struct CRecordKeyed {
  u32 Key() const { return u32(recordId); }
  void SetKey(u32 key) { recordId = i32(key); }
  i32 recordId = -1;
};

template <class R>
bool KeyBefore(const R& a, const R& b) {
  return a.Key() < b.Key();
}

template <class R>
class CSortedRecordArray : public CRecordArray<R, CSortedArray<R, CRecordTraits<R>>> {
  using Array = CRecordArray<R, CSortedArray<R, CRecordTraits<R>>>;

 public:
  CSortedRecordArray() : Array(&KeyBefore<R>) {}

  // Loads in stream order, then sorts stably: keys of records that are no longer in the
  // parameter set read back as -1 and must move to the end for the searches to hold.
  bool Load(CStream& stream) override;

  // First index whose key is not below key.
  i32 LowerBound(u32 key) const;
  // Index of the record with key, -1 when there is none.
  i32 Find(u32 key) const;
  // The record of key, a fresh one inserted at its place when there is none.
  R& FindOrInsert(u32 key, bool* inserted = nullptr);
  bool IsSorted() const;

 private:
  void SortStably();
};

template <class R, class Base>
bool CRecordArray<R, Base>::Load(CStream& stream) {
  u32 count = 0;
  u32 savedGrowBy = 0;
  const bool good =
      ReadContainerHeader(stream, R::kStreamName, R::kMinStreamBytes, count, savedGrowBy);
  if (good && savedGrowBy != 0xFFFFFFFFu) this->growBy = i32(savedGrowBy);
  this->SetSize(0, -1, true);
  for (u32 i = 0; good && i < count; ++i) {
    this->SetSize(this->size + 1);
    CRecordTraits<R>::Load(stream, this->data[this->size - 1]);
    if (!stream.IsGood()) {
      this->SetSize(this->size - 1);
      FailContainerLoad(stream, R::kStreamName, i, count);
      break;
    }
  }
  return true;
}

template <class R, class Base>
R& CRecordArray<R, Base>::InsertNew(i32 index) {
  if (index < 0) index = 0;
  if (index > this->size) index = this->size;
  this->SetSize(this->size + 1);
  R* slot = this->data + index;
  if (index < this->size - 1) {
    this->DestroyRange(this->size - 1, this->size);
    std::memmove(static_cast<void*>(slot + 1), static_cast<const void*>(slot),
                 sizeof(R) * std::size_t(this->size - 1 - index));
    this->ConstructRange(index, index + 1);
  }
  return *slot;
}

template <class R>
bool CSortedRecordArray<R>::Load(CStream& stream) {
  Array::Load(stream);
  SortStably();
  return true;
}

template <class R>
i32 CSortedRecordArray<R>::LowerBound(u32 key) const {
  i32 low = 0;
  i32 high = this->size;
  while (low < high) {
    const i32 mid = low + (high - low) / 2;
    if (this->data[mid].Key() < key)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

template <class R>
i32 CSortedRecordArray<R>::Find(u32 key) const {
  const i32 at = LowerBound(key);
  return at < this->size && this->data[at].Key() == key ? at : -1;
}

template <class R>
R& CSortedRecordArray<R>::FindOrInsert(u32 key, bool* inserted) {
  const i32 at = LowerBound(key);
  const bool found = at < this->size && this->data[at].Key() == key;
  if (inserted) *inserted = !found;
  if (found) return this->data[at];
  R& record = this->InsertNew(at);
  record.SetKey(key);
  return record;
}

template <class R>
bool CSortedRecordArray<R>::IsSorted() const {
  for (i32 i = 1; i < this->size; ++i)
    if (this->data[i].Key() < this->data[i - 1].Key()) return false;
  return true;
}

// Records move bit for bit, as everywhere in the growable arrays: a merge of runs through
// a scratch block keeps equal keys in their stream order.
template <class R>
void CSortedRecordArray<R>::SortStably() {
  if (IsSorted()) return;
  const std::size_t bytes = sizeof(R) * std::size_t(this->size);
  R* scratch = static_cast<R*>(AllocateZeroed(bytes));
  R* from = this->data;
  R* to = scratch;
  for (i32 width = 1; width < this->size; width *= 2) {
    for (i32 left = 0; left < this->size; left += 2 * width) {
      const i32 middle = left + width < this->size ? left + width : this->size;
      const i32 right = middle + width < this->size ? middle + width : this->size;
      i32 a = left;
      i32 b = middle;
      for (i32 out = left; out < right; ++out) {
        const bool takeB = b < right && (a >= middle || from[b].Key() < from[a].Key());
        std::memcpy(static_cast<void*>(to + out),
                    static_cast<const void*>(takeB ? from + b++ : from + a++), sizeof(R));
      }
    }
    R* swap = from;
    from = to;
    to = swap;
  }
  if (from != this->data)
    std::memcpy(static_cast<void*>(this->data), static_cast<const void*>(from), bytes);
  FreeAllocated(scratch);
}
