// CTargetCommandTable: for each of the 40 kinds of target under the cursor, the command a
// click gives for the current selection; the tables of the selected objects merge by the
// codes' priority.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

inline constexpr i32 kTargetKinds = 40;
// Codes beyond this have no priority; tables hold 0..kLastTargetCode.
inline constexpr u32 kLastTargetCode = 37;

class CTargetCommandTable : public CSerializable {
 public:
  // The interface default.
  CTargetCommandTable();

  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

  // Keeps, per kind, the code of higher priority; ties keep this table's.
  void Merge(const CTargetCommandTable& other);
  void Fill(u32 code);
  void SetInterfaceDefault();
  void SetSelectionDefault();

  u32 commandCodes[kTargetKinds] = {};
};

// 1 < 0 < 2 < 3 < ... < 37.
u32 TargetCodePriority(u32 code);
