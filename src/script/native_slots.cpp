// Native bodies: one stand-in per index, so each knows the native it stands for, and the
// table the sandbox's native bridge pops arguments by.
#include "script/native_slots.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "script/native_table.h"
#include "sandbox/machine.h"
#include "script/script_error_report.h"

namespace {

u32 ReportUnbuilt(sandbox::Machine& machine, i32 index, std::span<const u32> args) {
  const NativeRow& row = NativeRows()[std::size_t(index)];
  // A method's object is its first argument word. A static native, or a call that passed no words,
  // reports object 0.
  const u32 object = !row.IsStatic() && !args.empty() ? args[0] : 0;
  ReportScriptError(machine, row.name, object);
  return 0;
}

// A NativeBody is a plain function pointer and carries no data, so the index has to be part of the
// function itself: one instantiation per native.
template <i32 Index>
u32 Unbuilt(sandbox::Machine& machine, std::span<const u32> args) {
  return ReportUnbuilt(machine, Index, args);
}

template <std::size_t... I>
constexpr std::array<NativeBody, sizeof...(I)> MakeUnbuilt(std::index_sequence<I...>) {
  return {&Unbuilt<i32(I)>...};
}

// Filled at compile time; entry n points to Unbuilt<n>.
constexpr std::array<NativeBody, kNativeCount> kUnbuilt =
    MakeUnbuilt(std::make_index_sequence<kNativeCount>());

bool InTable(i32 index) { return index >= 0 && index < NativeTable.GetSize(); }

std::vector<CNativeInstaller>& Installers() {
  // Constructed on the first call, so an installer can be added even while other globals are still
  // being initialised.
  static std::vector<CNativeInstaller> installers;
  return installers;
}

}  // namespace

NativeBody UnbuiltNativeBody(i32 index) {
  return index >= 0 && index < kNativeCount ? kUnbuilt[std::size_t(index)] : nullptr;
}

bool SetNativeBody(i32 index, NativeBody body) {
  if (!InTable(index) || !body) return false;
  NativeTable[index] = body;
  return true;
}

bool HasOwnBody(i32 index) {
  return InTable(index) && NativeTable[index] != UnbuiltNativeBody(index);
}

i32 CountUnbuiltNatives() {
  i32 count = 0;
  for (i32 i = 0; i < NativeTable.GetSize(); ++i) count += HasOwnBody(i) ? 0 : 1;
  return count;
}

bool InstallNamedNative(i32 index, const char* name, NativeBody body) {
  const std::span<const NativeRow> rows = NativeRows();
  if (index < 0 || std::size_t(index) >= rows.size() || !name) return false;
  if (std::strcmp(rows[std::size_t(index)].name, name) != 0) return false;
  // The rows exist before the table is built, so a matching name is not enough: SetNativeBody
  // still refuses an index NativeTable does not hold.
  return SetNativeBody(index, body);
}

namespace {

// One pass over the table against the sorted bodies: lists of a thousand natives and more
// are restored at every uninstall.
void RestoreWhereBodiesSit(std::vector<std::uintptr_t> bodies) {
  std::sort(bodies.begin(), bodies.end());
  // Entries are matched by body and not by index, so a body installed at several indices is
  // replaced at each of them, and one that sits nowhere changes nothing.
  for (i32 i = 0; i < NativeTable.GetSize(); ++i) {
    const auto sitting = reinterpret_cast<std::uintptr_t>(NativeTable[i]);
    if (std::binary_search(bodies.begin(), bodies.end(), sitting))
      SetNativeBody(i, UnbuiltNativeBody(i));
  }
}

}  // namespace

void RestoreStandIns(std::span<const NativeBody> bodies) {
  // Function pointers have no guaranteed order under <, so they are sorted and searched as
  // integers.
  std::vector<std::uintptr_t> keys;
  keys.reserve(bodies.size());
  for (NativeBody body : bodies) keys.push_back(reinterpret_cast<std::uintptr_t>(body));
  RestoreWhereBodiesSit(std::move(keys));
}

bool InstallNamedNatives(std::span<const CNamedNative> natives) {
  bool ok = true;
  for (const CNamedNative& native : natives) {
    // The install call stands before && ok, so one failing entry does not keep the later ones from
    // being installed.
    ok = InstallNamedNative(native.index, native.name, native.body) && ok;
  }
  return ok;
}

void RestoreNamedStandIns(std::span<const CNamedNative> natives) {
  std::vector<std::uintptr_t> keys;
  keys.reserve(natives.size());
  for (const CNamedNative& native : natives)
    keys.push_back(reinterpret_cast<std::uintptr_t>(native.body));
  RestoreWhereBodiesSit(std::move(keys));
}

void AddNativeInstaller(const CNativeInstaller& installer) {
  if (!installer.install) return;
  for (const CNativeInstaller& known : Installers()) {
    // The install function alone identifies an installer; a second one with the same install but
    // another uninstall is dropped.
    if (known.install == installer.install) return;
  }
  Installers().push_back(installer);
}

bool RunNativeInstallers() {
  bool ok = true;
  // As in InstallNamedNatives, every installer runs even after one has failed.
  for (const CNativeInstaller& installer : Installers()) ok = installer.install() && ok;
  return ok;
}

void RunNativeUninstallers() {
  // Runs in reverse, so the installer that ran last is undone first.
  for (auto it = Installers().rbegin(); it != Installers().rend(); ++it) {
    if (it->uninstall) it->uninstall();
  }
}

bool BindNativeTable(sandbox::Machine& machine) {
  // Makes sure that every row has an entry in NativeTable before the loop reads it.
  if (NativeTable.GetSize() != kNativeCount) return false;
  const std::span<const NativeRow> rows = NativeRows();
  std::vector<sandbox::NativeDescriptor> natives(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Bodies are read at this moment; one installed later is not in the list handed over here.
    natives[i] = {NativeTable[i32(i)], rows[i].pops, rows[i].name};
  }
  return machine.SetNatives(natives);
}
