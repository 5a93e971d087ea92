// The console variables' rows turned into console entries.
#include "core/console_variables.h"

// Rows become entries here and are registered in row order. Entry picks the Init call by whichever
// pointer the row has set, then applies the description, range, bit mask and default to the
// result. The registering functions build a temporary entry for each row and count the ones
// accepted.
CConsoleEntry CConsoleVariableRow::Entry() const {
  CConsoleEntry entry;
  if (intStorage != nullptr) entry.InitIntVariable(name, *intStorage);
  if (dwordStorage != nullptr) entry.InitDwordVariable(name, *dwordStorage);
  if (floatStorage != nullptr) entry.InitFloatVariable(name, *floatStorage);
  if (command != nullptr) entry.InitCommand(name, command);
  if (intCommand != nullptr) entry.InitIntCommand(name, intCommand);
  if (stringCommand != nullptr) entry.InitStringCommand(name, stringCommand);
  if (function != nullptr) entry.InitFunction(name, function);
  if (intFunction != nullptr) entry.InitIntFunction(name, intFunction);
  if (stringFunction != nullptr) entry.InitStringFunction(name, stringFunction);
  entry.SetDescription(description);
  // The bounds in the variable's own kind: a double holds every i32 and u32 exactly.
  const bool takesNumber = intStorage != nullptr || intCommand != nullptr || intFunction != nullptr;
  // The cast picks the CConsoleValue constructor and so the kind of the bounds; a range on a text
  // or argumentless handler is ignored.
  if (ranged && takesNumber) entry.SetRange(i32(minimum), i32(maximum));
  if (ranged && dwordStorage != nullptr) entry.SetRange(u32(minimum), u32(maximum));
  if (ranged && floatStorage != nullptr) entry.SetRange(float(minimum), float(maximum));
  if (bitMask != 0) entry.SetBitMask(bitMask);
  // A null text marks a numeric default, so a default built from a null string is set as the
  // number 0.
  if (defaulted && defaultArgument.text != nullptr) entry.SetDefault(defaultArgument.text);
  if (defaulted && defaultArgument.text == nullptr) entry.SetDefault(defaultArgument.number);
  return entry;
}

i32 RegisterConsoleVariables(std::span<const CConsoleVariableRow> rows) {
  i32 added = 0;
  for (const CConsoleVariableRow& row : rows) {
    if (!row.Entry().Register()) break;
    ++added;
  }
  return added;
}

i32 RegisterConsoleVariableLists(std::initializer_list<std::span<const CConsoleVariableRow>> lists) {
  i32 added = 0;
  for (std::span<const CConsoleVariableRow> rows : lists) {
    const i32 registered = RegisterConsoleVariables(rows);
    added += registered;
    // A short count means a row was refused: if the third of five rows fails, 2 is added and the
    // later lists are skipped.
    if (registered != i32(rows.size())) break;
  }
  return added;
}

i32 RegisterEachConsoleVariable(std::span<const CConsoleVariableRow> rows) {
  i32 added = 0;
  // Register answers 1 or 0, so the sum is the number registered.
  for (const CConsoleVariableRow& row : rows) added += row.Entry().Register();
  return added;
}
