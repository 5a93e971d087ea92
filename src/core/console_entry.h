// CConsoleEntry: one named console variable or command, its ten constructors, range, bit
// mask and default modifiers, argument parsing, execution and the printed result.
#pragma once

#include <cstddef>

#include "core/strings.h"
#include "platform/types.h"

// Value kinds of variables, arguments and results.
inline constexpr u32 kConsoleNone = 1;
inline constexpr u32 kConsoleInt = 2;
inline constexpr u32 kConsoleDword = 3;
inline constexpr u32 kConsoleFloat = 4;
inline constexpr u32 kConsoleText = 5;

// Type word: bits 0-3 the value or argument kind, bits 4-7 the result kind, then the flags.
inline constexpr u32 kConsoleHasDefault = 0x200;
inline constexpr u32 kConsoleBitMask = 0x400;
inline constexpr u32 kConsoleFunction = 0x800;

// The type word of a command or function taking argument and answering result.
constexpr u32 ConsoleCallType(u32 argument, u32 result) {
  return kConsoleFunction | result << 4 | argument;
}
inline constexpr u32 kConsoleCommandType = ConsoleCallType(kConsoleNone, kConsoleNone);
inline constexpr u32 kConsoleIntCommandType = ConsoleCallType(kConsoleInt, kConsoleNone);
inline constexpr u32 kConsoleStringCommandType = ConsoleCallType(kConsoleText, kConsoleNone);
inline constexpr u32 kConsoleFunctionType = ConsoleCallType(kConsoleNone, kConsoleInt);
inline constexpr u32 kConsoleIntFunctionType = ConsoleCallType(kConsoleInt, kConsoleInt);
inline constexpr u32 kConsoleStringFunctionType = ConsoleCallType(kConsoleText, kConsoleInt);

inline constexpr i32 kConsoleNameSize = 260;  // 259 characters and a terminator

// The one-word holder of a bound, default, argument or result. It remembers which kind it
// was built from, so that SetRange(0, 1) on a float entry means 0.0 and 1.0.
struct CConsoleValue {
  union {
    i32 asInt;
    u32 asDword;
    float asFloat;
    const char* asText;
  };
  u32 kind;

  CConsoleValue() : asText(nullptr), kind(kConsoleNone) {}
  CConsoleValue(i32 value) : asInt(value), kind(kConsoleInt) {}  // NOLINT: implicit
  CConsoleValue(u32 value) : asDword(value), kind(kConsoleDword) {}  // NOLINT
  CConsoleValue(float value) : asFloat(value), kind(kConsoleFloat) {}  // NOLINT
  CConsoleValue(double value) : asFloat(float(value)), kind(kConsoleFloat) {}  // NOLINT
  CConsoleValue(const char* text) : asText(text), kind(kConsoleText) {}  // NOLINT

  // The same value held as the given kind (numbers converted, texts kept).
  CConsoleValue As(u32 targetKind) const;
};

using ConsoleCommand = void (*)();
using ConsoleIntCommand = void (*)(i32 argument);
using ConsoleStringCommand = void (*)(const char* argument);
using ConsoleFunction = i32 (*)();
using ConsoleIntFunction = i32 (*)(i32 argument);
using ConsoleStringFunction = i32 (*)(const char* argument);
using ConsoleStringMethod = i32 (*)(void* context, const char* argument);

class CConsoleEntry {
 public:
  // Each constructor takes the name (cut to 259 characters; a first byte of 0x80 or above
  // marks a scrambled name, restored here) and the target, and returns the entry.
  CConsoleEntry& InitIntVariable(const char* name, i32& variable);
  CConsoleEntry& InitDwordVariable(const char* name, u32& variable);
  CConsoleEntry& InitFloatVariable(const char* name, float& variable);
  CConsoleEntry& InitCommand(const char* name, ConsoleCommand handler);
  CConsoleEntry& InitIntCommand(const char* name, ConsoleIntCommand handler);
  CConsoleEntry& InitStringCommand(const char* name, ConsoleStringCommand handler);
  CConsoleEntry& InitFunction(const char* name, ConsoleFunction handler);
  CConsoleEntry& InitIntFunction(const char* name, ConsoleIntFunction handler);
  CConsoleEntry& InitStringFunction(const char* name, ConsoleStringFunction handler);
  CConsoleEntry& InitStringMethod(const char* name, ConsoleStringMethod handler, void* context);

  // Values are taken in the entry's kind.
  CConsoleEntry& SetRange(CConsoleValue minimum, CConsoleValue maximum);
  // A u32 variable becomes a switch of the mask's bits: range 0..1.
  CConsoleEntry& SetBitMask(u32 mask);
  CConsoleEntry& SetDefault(CConsoleValue value);
  // The one line the console's Help and the console reference show for the entry.
  CConsoleEntry& SetDescription(const char* text);

  // Appends a copy to the console's table: 1, or 0 (nothing added) when an entry of the same
  // name, compared without letter case, is registered.
  i32 Register() const;

  // Parses the argument text, runs the entry and prints the outcome; the print's status
  // (0 without an output listener, or after a parse failure).
  i32 Execute(const char* argument);
  // False after printing "Bad arguments\n", "Value not in range\n" or "Not enough
  // arguments\n". hasArgument is false for a variable given no text.
  bool ParseArgument(const char* text, CConsoleValue& value, bool& hasArgument) const;
  i32 PrintResult(CConsoleValue result, CConsoleValue argument) const;

  const CNarrowString& GetName() const { return name; }
  const CNarrowString& GetDescription() const { return description; }
  u32 GetType() const { return type; }
  u32 GetKind() const { return type & 0xF; }
  u32 GetResultKind() const { return (type >> 4) & 0xF; }
  bool IsFunction() const { return (type & kConsoleFunction) != 0; }
  CConsoleValue GetMinimum() const { return minimum; }
  CConsoleValue GetMaximum() const { return maximum; }
  CConsoleValue GetDefault() const { return defaultArgument; }
  u32 GetBitMask() const { return bitMask; }
  void* GetContext() const { return context; }
  // A variable's value now; a command's is empty.
  CConsoleValue ReadVariable() const;

 private:
  union CTarget {
    void* variable = nullptr;
    ConsoleCommand command;
    ConsoleIntCommand intCommand;
    ConsoleStringCommand stringCommand;
    ConsoleFunction function;
    ConsoleIntFunction intFunction;
    ConsoleStringFunction stringFunction;
    ConsoleStringMethod stringMethod;
  };

  void Init(const char* text, u32 typeWord);
  CConsoleValue Call(CConsoleValue argument) const;

  CNarrowString name;
  CNarrowString description;
  u32 type = 0;
  CConsoleValue minimum;
  CConsoleValue maximum;
  CConsoleValue defaultArgument;
  u32 bitMask = 0;
  CTarget target{nullptr};
  void* context = nullptr;
  bool takesContext = false;  // built by InitStringMethod
};

// The value as the console prints it: "%i", "%u", "%f" or the quoted text; empty for no kind.
void FormatConsoleValue(char* out, std::size_t size, u32 kind, CConsoleValue value);

// strtol and strtoul in base 0 as a C library with 32-bit long does them: out-of-range
// magnitudes saturate; *end is text when no number was read.
i32 ConsoleStrToInt(const char* text, const char** end);
u32 ConsoleStrToDword(const char* text, const char** end);

// Registers the entries in order and stops at the first one refused; the count registered.
i32 RegisterConsoleEntries(const CConsoleEntry* entries, i32 count);

// Scrambled names: byte i of a name of length n is XORed with kConsoleNameKey[(i + n) % 10].
// Every key byte has its top bit set, so a scrambled ASCII name starts at 0x80 or above.
inline constexpr u8 kConsoleNameKey[10] = {0x9B, 0xC4, 0xA7, 0xE1, 0x8D,
                                           0xF2, 0xB6, 0x93, 0xD8, 0xAE};

// The stored form of an ASCII name, built at compile time:
//   static constexpr CScrambledConsoleName kName("name");  entry.InitCommand(kName.text, f);
template <std::size_t N>
struct CScrambledConsoleName {
  char text[N] = {};
  constexpr CScrambledConsoleName(const char (&plain)[N]) {  // NOLINT: implicit
    for (std::size_t i = 0; i + 1 < N; ++i)
      text[i] = char(u8(plain[i]) ^ kConsoleNameKey[(i + N - 1) % 10]);
  }
};
