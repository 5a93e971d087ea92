// The growable arrays the in-game interface saves with the game: the numbered unit groups,
// the per-world bindings of object types to groups for newly produced units, the camera
// markers, the per-world console lines and the production tab's item list. Each array's
// stream form is u32 count, u32 grow-by, then its elements in the forms below.
#pragma once

#include "core/grow_array.h"
#include "core/object_ref_array.h"
#include "core/strings.h"
#include "platform/types.h"

inline constexpr i32 kInterfaceGroups = 10;  // groups 0..9, numbered 1..10 to scripts
inline constexpr u8 kNoGroup = 0xFF;         // an object's group byte outside every group
// A saved console text is refused beyond this many UTF-16 units.
inline constexpr u32 kMaxConsoleLineUnits = 4096;

// Stream: u32 world, members and lost members each as an object-reference array.
struct CUnitGroup {
  i32 world = -1;  // -1: free
  CObjectRefArray members;
  CObjectRefArray lostMembers;  // members another player took over

  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
  // Members' group bytes become 0xFF, both lists are released, the group is free.
  void Empty();
};
struct CUnitGroupTraits {
  static constexpr u32 kMinStreamBytes = 20;
  static void Construct(CUnitGroup* group) { new (group) CUnitGroup(); }
  static void Destroy(CUnitGroup* group) { std::destroy_at(group); }
  static void Load(CStream& stream, CUnitGroup& group) { group.Load(stream); }
  static void Save(CStream& stream, const CUnitGroup& group) { group.Save(stream); }
};
using CUnitGroupList = CGrowArray<CUnitGroup, CUnitGroupTraits>;

// Stream: the type's record reference (name), u32 group.
struct CTypeGroupBinding {
  i32 recordId = -1;
  i32 group = -1;  // 0..9
  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
};
struct CTypeGroupTraits {
  static constexpr u32 kMinStreamBytes = 8;
  static void Construct(CTypeGroupBinding* b) { new (b) CTypeGroupBinding(); }
  static void Destroy(CTypeGroupBinding*) {}
  static void Load(CStream& stream, CTypeGroupBinding& b) { b.Load(stream); }
  static void Save(CStream& stream, const CTypeGroupBinding& b) { b.Save(stream); }
};
using CTypeGroupList = CGrowArray<CTypeGroupBinding, CTypeGroupTraits>;

// Stream: u32 world, the bindings.
struct CWorldBinding {
  i32 world = 0;
  CTypeGroupList bindings;
  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
  // The index of the type's binding, or -1.
  i32 FindType(i32 recordId) const;
};
struct CWorldBindingTraits {
  static constexpr u32 kMinStreamBytes = 12;
  static void Construct(CWorldBinding* b) { new (b) CWorldBinding(); }
  static void Destroy(CWorldBinding* b) { std::destroy_at(b); }
  static void Load(CStream& stream, CWorldBinding& b) { b.Load(stream); }
  static void Save(CStream& stream, const CWorldBinding& b) { b.Save(stream); }
};
using CNewUnitGroups = CGrowArray<CWorldBinding, CWorldBindingTraits>;

// Stream: u32 used, three u16 position, three u32 view values (22 bytes).
struct CViewMark {
  u32 used = 0;  // cleared when the world holding the position goes
  CMapPos position{};
  u32 view[3] = {};
  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
};
using CViewMarkList = CGrowArray<CViewMark, CPlainTraits<CViewMark, 22>>;

// Stream: six u32, the text (u32 count, UTF-16 units); the control id is not saved and reads
// back as -1.
struct CConsoleLine {
  u32 words[6] = {};
  CWideString text{};
  i32 controlId = -1;  // the status window item that shows it
  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
};
struct CConsoleLineTraits {
  static constexpr u32 kMinStreamBytes = 28;
  static void Construct(CConsoleLine* line) { new (line) CConsoleLine(); }
  static void Destroy(CConsoleLine* line) { std::destroy_at(line); }
  static void Load(CStream& stream, CConsoleLine& line) { line.Load(stream); }
  static void Save(CStream& stream, const CConsoleLine& line) { line.Save(stream); }
};
using CConsoleLineList = CGrowArray<CConsoleLine, CConsoleLineTraits>;

// Releases and removes element index of the held array; an array run empty is deleted and
// the holder nulled.
void ReleaseSelectionAt(CObjectRefArray*& holder, i32 index);
// Reads a u8 present flag, then, when set, a new array into the holder.
void LoadSelection(CObjectRefArray*& holder, CStream& stream);
void SaveSelection(const CObjectRefArray* holder, CStream& stream);
// Removes the first entry holding object; false when none does.
bool RemoveObjectFrom(CObjectRefArray& list, const CObjectBase* object);
