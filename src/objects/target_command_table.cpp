// The target-command table: defaults, merging by priority and its stream form.
#include "objects/target_command_table.h"

#include "core/stream.h"
#include "core/transfer.h"

namespace {

// Gives each kind of target a command code, starting from one of two defaults held as inclusive
// ranges of kinds. The ranges in kDefaults join without a gap from 0 to 39, so setting a default
// overwrites the whole table; a kind left out would keep its earlier code. Merge then raises
// single entries by TargetCodePriority.
struct CKindRange {
  i32 first = 0;
  i32 last = 0;
  u32 interfaceCode = 0;
  u32 selectionCode = 0;
};
constexpr CKindRange kDefaults[] = {
    {0, 5, 0, 1}, {6, 27, 2, 2}, {28, 30, 0, 0}, {31, 36, 2, 2}, {37, 39, 0, 1}};

void TransferCodes(CTransfer& t, CTargetCommandTable& table) { t.U32s(table.commandCodes); }

}  // namespace

u32 TargetCodePriority(u32 code) {
  if (code == 1) return 0;
  if (code == 0) return 1;
  // Codes 2 to 6 are their own priority and later ones move up by two, 7 to 9, which keeps the
  // order. Code 1 ranks lowest, so in a merge even code 0 replaces it.
  return code <= 6 ? code : code + 2;
}

CTargetCommandTable::CTargetCommandTable() { SetInterfaceDefault(); }

void CTargetCommandTable::SetInterfaceDefault() {
  for (const CKindRange& range : kDefaults)
    for (i32 k = range.first; k <= range.last; ++k) commandCodes[k] = range.interfaceCode;
}

void CTargetCommandTable::SetSelectionDefault() {
  for (const CKindRange& range : kDefaults)
    for (i32 k = range.first; k <= range.last; ++k) commandCodes[k] = range.selectionCode;
}

void CTargetCommandTable::Merge(const CTargetCommandTable& other) {
  for (i32 k = 0; k < kTargetKinds; ++k)
    if (TargetCodePriority(commandCodes[k]) < TargetCodePriority(other.commandCodes[k]))
      commandCodes[k] = other.commandCodes[k];
}

void CTargetCommandTable::Fill(u32 code) {
  for (u32& entry : commandCodes) entry = code;
}

bool CTargetCommandTable::Load(CStream& stream) {
  ReadForm(stream, *this, TransferCodes);
  return stream.IsGood();
}

bool CTargetCommandTable::Save(CStream& stream) {
  WriteForm(stream, *this, TransferCodes);
  return stream.IsGood();
}
