// Console variables declared once: a file lists its variables in one macro list, a row each of
// type, name, default and what the variable does, and builds both the globals and the ordered
// table it registers from that list (a variable kept elsewhere, in a structure, has a row of its
// own in the table: name, storage, description; so has a command, with its handler, in its place
// among the variables):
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
#include <initializer_list>
#include <span>
#include <type_traits>

#include "core/console_entry.h"
#include "platform/types.h"

inline constexpr std::size_t kConsoleRowNameSize = 48;

// The argument a command takes when it is given none.
struct CConsoleRowDefault {
  i32 number = 0;
  const char* text = nullptr;
  constexpr CConsoleRowDefault(i32 value) : number(value) {}  // NOLINT: implicit
  constexpr CConsoleRowDefault(const char* value) : text(value) {}  // NOLINT: implicit
};

// A u32 variable's row that switches these bits of it only.
struct CConsoleRowBitMask {
  u32 mask = 0;
};

struct CConsoleVariableRow {
  char name[kConsoleRowNameSize] = {};  // scrambled as CScrambledConsoleName stores it
  i32* intStorage = nullptr;
  u32* dwordStorage = nullptr;
  float* floatStorage = nullptr;
  ConsoleCommand command = nullptr;
  ConsoleIntCommand intCommand = nullptr;
  ConsoleStringCommand stringCommand = nullptr;
  ConsoleFunction function = nullptr;
  ConsoleIntFunction intFunction = nullptr;
  ConsoleStringFunction stringFunction = nullptr;
  const char* description = "";
  bool ranged = false;
  double minimum = 0.0;
  double maximum = 0.0;
  u32 bitMask = 0;
  bool defaulted = false;
  CConsoleRowDefault defaultArgument = 0;

  // The storage is an i32, u32 or float variable.
  template <std::size_t N, typename T>
    requires std::is_arithmetic_v<T>
  constexpr CConsoleVariableRow(const char (&plain)[N], T& storage, const char* text)
      : description(text) {
    Scramble(plain);
    Bind(storage);
  }
  // A variable that takes values from low to high only.
  template <std::size_t N, typename T>
    requires std::is_arithmetic_v<T>
  constexpr CConsoleVariableRow(const char (&plain)[N], T& storage, const char* text,
                                std::type_identity_t<T> low, std::type_identity_t<T> high)
      : CConsoleVariableRow(plain, storage, text) {
    ranged = true;
    minimum = double(low);
    maximum = double(high);
  }
  // A switch of some bits of a u32 word (range 0..1).
  template <std::size_t N>
  constexpr CConsoleVariableRow(const char (&plain)[N], u32& storage, const char* text,
                                CConsoleRowBitMask bits)
      : CConsoleVariableRow(plain, storage, text) {
    bitMask = bits.mask;
  }

  // A command or function: its handler's signature picks its kind.
  template <std::size_t N, typename F>
    requires std::is_function_v<F>
  constexpr CConsoleVariableRow(const char (&plain)[N], F& handler, const char* text)
      : description(text) {
    Scramble(plain);
    BindCall(&handler);
  }
  // A command taking a number from low to high only.
  template <std::size_t N, typename F>
    requires std::is_function_v<F>
  constexpr CConsoleVariableRow(const char (&plain)[N], F& handler, const char* text, i32 low,
                                i32 high)
      : CConsoleVariableRow(plain, handler, text) {
    ranged = true;
    minimum = double(low);
    maximum = double(high);
  }
  // A command that runs with the given argument when it is given none.
  template <std::size_t N, typename F>
    requires std::is_function_v<F>
  constexpr CConsoleVariableRow(const char (&plain)[N], F& handler, const char* text,
                                CConsoleRowDefault value)
      : CConsoleVariableRow(plain, handler, text) {
    defaulted = true;
    defaultArgument = value;
  }
  template <std::size_t N, typename F>
    requires std::is_function_v<F>
  constexpr CConsoleVariableRow(const char (&plain)[N], F& handler, const char* text, i32 low,
                                i32 high, CConsoleRowDefault value)
      : CConsoleVariableRow(plain, handler, text, low, high) {
    defaulted = true;
    defaultArgument = value;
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
  constexpr void BindCall(ConsoleCommand handler) { command = handler; }
  constexpr void BindCall(ConsoleIntCommand handler) { intCommand = handler; }
  constexpr void BindCall(ConsoleStringCommand handler) { stringCommand = handler; }
  constexpr void BindCall(ConsoleFunction handler) { function = handler; }
  constexpr void BindCall(ConsoleIntFunction handler) { intFunction = handler; }
  constexpr void BindCall(ConsoleStringFunction handler) { stringFunction = handler; }
};

// A list's row is VARIABLE(type, name, default, description) or, for a variable that takes a
// range of values only, VARIABLE(type, name, default, description, lowest, highest).
// The global of one row, with its default.
#define ORVANTA_CONSOLE_STORAGE(type, variable, value, text, ...) type variable = value;
// The table row of one row, named as the global.
#define ORVANTA_CONSOLE_ROW(type, variable, value, text, ...) \
  CConsoleVariableRow(#variable, variable, text __VA_OPT__(, ) __VA_ARGS__),
// A list that holds commands or variables kept elsewhere among its variables takes a second
// macro, ENTRY(name, storage or handler, description, ...), a row in the table only:
//
//   #define LEVEL_ENTRIES(VARIABLE, ENTRY) VARIABLE(i32, LevelSteps, 4, "steps")
//     ENTRY("LevelBorder", SetLevelBorder, "sets the border", 0, 32) ...  (one macro line)
//   LEVEL_ENTRIES(ORVANTA_CONSOLE_STORAGE, ORVANTA_CONSOLE_NO_STORAGE)
//   ... = {LEVEL_ENTRIES(ORVANTA_CONSOLE_ROW, ORVANTA_CONSOLE_ENTRY_ROW)};
//
// A list whose globals live partly outside and partly inside the file's unnamed namespace gives
// each kind a macro of its own and expands the storage once in each scope.
#define ORVANTA_CONSOLE_NO_STORAGE(...)
#define ORVANTA_CONSOLE_ENTRY_ROW(...) CConsoleVariableRow(__VA_ARGS__),

// Registers the rows in order and stops at the first one refused (a name registered already);
// the count registered.
i32 RegisterConsoleVariables(std::span<const CConsoleVariableRow> rows);
// Registers the lists in order as one list: it stops at the first row refused; the count
// registered.
i32 RegisterConsoleVariableLists(std::initializer_list<std::span<const CConsoleVariableRow>> lists);
// Registers every row that can be: one refused leaves the others registered.
i32 RegisterEachConsoleVariable(std::span<const CConsoleVariableRow> rows);
