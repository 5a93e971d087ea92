// Console variables declared once: a file lists its variables in one macro list, a row each of
// type, name, default and what the variable does, and builds both the globals and the ordered
// table it registers from that list (a variable kept elsewhere, in a structure, has a row of its
// own in the table: name, storage, description):
//
//   #define MINIMAP_VARIABLES(VARIABLE) VARIABLE(i32, MiniMapZoom, 2, "the zoom step, 1 to 4") ...
//   MINIMAP_VARIABLES(ORVANTA_CONSOLE_STORAGE)
//   constexpr CConsoleVariableRow kMiniMapVariables[] = {MINIMAP_VARIABLES(ORVANTA_CONSOLE_ROW)};
//   #undef MINIMAP_VARIABLES  (batched sources share one unit)
//   ... RegisterConsoleVariables(kMiniMapVariables) ...
//
// The rows are constants (the names in their stored, scrambled form), never registered by a
// static initialiser: each registration function registers its table in its place in the order.
#pragma once

#include <cstddef>
#include <span>
#include <type_traits>

#include "core/console_entry.h"
#include "platform/types.h"

inline constexpr std::size_t kConsoleRowNameSize = 48;

struct CConsoleVariableRow {
  char name[kConsoleRowNameSize] = {};  // scrambled as CScrambledConsoleName stores it
  i32* intStorage = nullptr;
  u32* dwordStorage = nullptr;
  float* floatStorage = nullptr;
  const char* description = "";
  bool ranged = false;
  double minimum = 0.0;
  double maximum = 0.0;

  // The storage is an i32, u32 or float variable.
  template <std::size_t N, typename T>
  constexpr CConsoleVariableRow(const char (&plain)[N], T& storage, const char* text)
      : description(text) {
    Scramble(plain);
    Bind(storage);
  }
  // A variable that takes values from low to high only.
  template <std::size_t N, typename T>
  constexpr CConsoleVariableRow(const char (&plain)[N], T& storage, const char* text,
                                std::type_identity_t<T> low, std::type_identity_t<T> high)
      : CConsoleVariableRow(plain, storage, text) {
    ranged = true;
    minimum = double(low);
    maximum = double(high);
  }

  // The entry the console registers: the variable with its description.
  CConsoleEntry Entry() const;

 private:
  template <std::size_t N>
  constexpr void Scramble(const char (&plain)[N]) {
    static_assert(N <= kConsoleRowNameSize, "a console variable's name is at most 47 characters");
    const CScrambledConsoleName<N> stored(plain);
    for (std::size_t i = 0; i < N; ++i) name[i] = stored.text[i];
  }
  constexpr void Bind(i32& storage) { intStorage = &storage; }
  constexpr void Bind(u32& storage) { dwordStorage = &storage; }
  constexpr void Bind(float& storage) { floatStorage = &storage; }
};

// A list's row is VARIABLE(type, name, default, description) or, for a variable that takes a
// range of values only, VARIABLE(type, name, default, description, lowest, highest).
// The global of one row, with its default.
#define ORVANTA_CONSOLE_STORAGE(type, variable, value, text, ...) type variable = value;
// The table row of one row, named as the global.
#define ORVANTA_CONSOLE_ROW(type, variable, value, text, ...) \
  CConsoleVariableRow(#variable, variable, text __VA_OPT__(, ) __VA_ARGS__),

// Registers the rows in order and stops at the first one refused (a name registered already);
// the count registered.
i32 RegisterConsoleVariables(std::span<const CConsoleVariableRow> rows);
// Registers every row that can be: one refused leaves the others registered.
i32 RegisterEachConsoleVariable(std::span<const CConsoleVariableRow> rows);
