// Console entries: construction with name restoring, modifiers, registration, argument
// parsing with its range checks, execution and the printed result.
#include "core/console_entry.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/console.h"

namespace {

// Builds console entries, copies them into the global console's table and runs them on argument
// text. An Init method sets the name, type word, full value range and target; the Set methods
// refine that and so must follow it, and Register stores a copy. Execute has the text parsed and
// range-checked, then calls the handler or writes and reads back the variable, and prints the
// outcome. The type word steers these steps, since it tells which kind of argument is parsed and
// which target is used.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Converting an out-of-range double to an integer is undefined, so the value is clamped first: 3e9
// gives INT_MAX. The negated test also catches NaN, which fails ordered comparisons and becomes 0.
i32 SaturateToInt(double value) {
  if (!(value > double(INT_MIN))) return value != value ? 0 : INT_MIN;
  if (value >= double(INT_MAX)) return INT_MAX;
  return i32(value);
}

u32 SaturateToDword(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= 4294967295.0) return 0xFFFFFFFFu;
  return u32(value);
}

}  // namespace

// The kind passed in, not the value's own, picks the field that is read, so the two must agree.
// Output is cut to size, which must be at least 1; a long text loses its closing quote.
void FormatConsoleValue(char* out, std::size_t size, u32 kind, CConsoleValue value) {
  switch (kind) {
    case kConsoleInt:
      std::snprintf(out, size, "%i", value.asInt);
      break;
    case kConsoleDword:
      std::snprintf(out, size, "%u", value.asDword);
      break;
    case kConsoleFloat:
      std::snprintf(out, size, "%f", double(value.asFloat));
      break;
    case kConsoleText:
      std::snprintf(out, size, "\"%s\"", value.asText != nullptr ? value.asText : "");
      break;
    default:
      out[0] = 0;
  }
}

// Converts among the three number kinds only. With none or text on either side the value comes
// back unchanged, so the result may have another kind than targetKind.
CConsoleValue CConsoleValue::As(u32 targetKind) const {
  const bool numeric = kind >= kConsoleInt && kind <= kConsoleFloat;
  if (kind == targetKind || !numeric || targetKind < kConsoleInt || targetKind > kConsoleFloat)
    return *this;
  const double number = kind == kConsoleInt     ? double(asInt)
                        : kind == kConsoleDword ? double(asDword)
                                                : double(asFloat);
  if (targetKind == kConsoleFloat) return CConsoleValue(float(number));
  // Int and dword trade their bits instead of saturating: 0xFFFFFFFF becomes -1, and -1 turns back
  // into 0xFFFFFFFF below. Only a float source is clamped.
  if (targetKind == kConsoleInt)
    return CConsoleValue(kind == kConsoleDword ? i32(asDword) : SaturateToInt(number));
  return CConsoleValue(kind == kConsoleInt ? u32(asInt) : SaturateToDword(number));
}

// Base 0 accepts decimal, 0x hexadecimal and leading-zero octal, so "010" is 8. Numbers beyond 32
// bits are clamped, and without any digits the result is 0 with end at text.
i32 ConsoleStrToInt(const char* text, const char** end) {
  char* stop = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &stop, 0);
  *end = stop;
  if (value < INT_MIN) return INT_MIN;
  if (value > INT_MAX) return INT_MAX;
  return i32(value);
}

// Handles the sign itself so that negation wraps in 32 bits: "-1" gives 0xFFFFFFFF. A magnitude
// above 32 bits saturates, whatever its sign.
u32 ConsoleStrToDword(const char* text, const char** end) {
  const char* p = text;
  while (IsSpace(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  *end = text;
  // strtoull would take a second sign, as in "--5", so a digit is required here. end still equals
  // text then, which tells the caller that nothing was read.
  if (!IsDigit(*p)) return 0;
  char* stop = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would be
  // mistaken for a new one.
  errno = 0;
  const unsigned long long magnitude = std::strtoull(p, &stop, 0);
  *end = stop;
  if (errno == ERANGE || magnitude > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  return negative ? 0u - u32(magnitude) : u32(magnitude);
}

void CConsoleEntry::Init(const char* text, u32 typeWord) {
  char buffer[kConsoleNameSize] = {};
  // strncpy adds no terminator to a name that fills the limit; the zeroed last byte, which it
  // never touches, ends the string.
  if (text != nullptr) std::strncpy(buffer, text, kConsoleNameSize - 1);
  // A first byte of 0x80 or more marks a name stored XORed with the key, so a plain name must
  // begin with an ASCII character. The key position is shifted by the length: with n = 7, byte 0
  // uses key entry 7 and byte 3 uses entry 0.
  if (u8(buffer[0]) >= 0x80) {
    const std::size_t n = std::strlen(buffer);
    for (std::size_t i = 0; i < n; ++i) buffer[i] = char(u8(buffer[i]) ^ kConsoleNameKey[(i + n) % 10]);
  }
  name = buffer;
  description.Clear();
  type = typeWord;
  // The range starts as wide as the kind allows, so integers are not refused until SetRange
  // narrows it.
  switch (typeWord & 0xF) {
    case kConsoleInt:
      minimum = CConsoleValue(i32(INT_MIN));
      maximum = CConsoleValue(i32(INT_MAX));
      break;
    case kConsoleDword:
      minimum = CConsoleValue(u32(0));
      maximum = CConsoleValue(u32(0xFFFFFFFFu));
      break;
    case kConsoleFloat:
      minimum = CConsoleValue(-FLT_MAX);
      maximum = CConsoleValue(FLT_MAX);
      break;
    case kConsoleText:
      minimum = CConsoleValue("");
      maximum = CConsoleValue("");
      break;
    default:
      minimum = CConsoleValue(i32(0));
      maximum = CConsoleValue(i32(0));
  }
  defaultArgument = CConsoleValue();
  bitMask = 0;
  target.variable = nullptr;
  context = nullptr;
  takesContext = false;
}

// The entry and its registered copy keep the variable's address, so the variable must outlive
// both.
CConsoleEntry& CConsoleEntry::InitIntVariable(const char* text, i32& variable) {
  Init(text, kConsoleInt);
  target.variable = &variable;
  return *this;
}

CConsoleEntry& CConsoleEntry::InitDwordVariable(const char* text, u32& variable) {
  Init(text, kConsoleDword);
  target.variable = &variable;
  return *this;
}

CConsoleEntry& CConsoleEntry::InitFloatVariable(const char* text, float& variable) {
  Init(text, kConsoleFloat);
  target.variable = &variable;
  return *this;
}

CConsoleEntry& CConsoleEntry::InitCommand(const char* text, ConsoleCommand handler) {
  Init(text, kConsoleCommandType);
  target.command = handler;
  return *this;
}

CConsoleEntry& CConsoleEntry::InitIntCommand(const char* text, ConsoleIntCommand handler) {
  Init(text, kConsoleIntCommandType);
  target.intCommand = handler;
  return *this;
}

CConsoleEntry& CConsoleEntry::InitStringCommand(const char* text, ConsoleStringCommand handler) {
  Init(text, kConsoleStringCommandType);
  target.stringCommand = handler;
  return *this;
}

CConsoleEntry& CConsoleEntry::InitFunction(const char* text, ConsoleFunction handler) {
  Init(text, kConsoleFunctionType);
  target.function = handler;
  return *this;
}

CConsoleEntry& CConsoleEntry::InitIntFunction(const char* text, ConsoleIntFunction handler) {
  Init(text, kConsoleIntFunctionType);
  target.intFunction = handler;
  return *this;
}

CConsoleEntry& CConsoleEntry::InitStringFunction(const char* text,
                                                 ConsoleStringFunction handler) {
  Init(text, kConsoleStringFunctionType);
  target.stringFunction = handler;
  return *this;
}

// Has the same type word as a plain string function; takesContext alone tells Call which signature
// the target has.
CConsoleEntry& CConsoleEntry::InitStringMethod(const char* text, ConsoleStringMethod handler,
                                               void* methodContext) {
  Init(text, kConsoleStringFunctionType);
  target.stringMethod = handler;
  context = methodContext;
  takesContext = true;
  return *this;
}

// The limits are converted to the entry's kind because ParseArgument reads the field of that kind:
// integers 0 and 1 on a float entry become 0.0 and 1.0.
CConsoleEntry& CConsoleEntry::SetRange(CConsoleValue low, CConsoleValue high) {
  minimum = low.As(GetKind());
  maximum = high.As(GetKind());
  return *this;
}

// Makes the variable a switch for the bits in mask, with 0 and 1 as its only arguments. A later
// SetRange would replace that range.
CConsoleEntry& CConsoleEntry::SetBitMask(u32 mask) {
  // Only a word-sized integer variable can hold mask bits.
  if (IsFunction() || (GetKind() != kConsoleDword && GetKind() != kConsoleInt)) return *this;
  SetRange(CConsoleValue(u32(0)), CConsoleValue(u32(1)));
  type |= kConsoleBitMask;
  bitMask = mask;
  return *this;
}

// The default stands in for an empty argument and skips the range check. On a variable entry,
// running the bare name then writes the default instead of just showing the value.
CConsoleEntry& CConsoleEntry::SetDefault(CConsoleValue value) {
  type |= kConsoleHasDefault;
  defaultArgument = value.As(GetKind());
  return *this;
}

CConsoleEntry& CConsoleEntry::SetDescription(const char* text) {
  description = text != nullptr ? text : "";
  return *this;
}

i32 CConsoleEntry::Register() const {
  CConsole& console = Console();
  for (const CConsoleEntry* entry : console.entries) {
    if (CompareNarrowKey(entry->name.Text(), name.Text())) return 0;
  }
  // The table owns this heap copy, so the original may be a temporary and later changes to it have
  // no effect here.
  console.entries.Add(new CConsoleEntry(*this));
  return 1;
}

// Stops at the first refused entry, so a result below count is also that entry's index; the ones
// before it stay registered.
i32 RegisterConsoleEntries(const CConsoleEntry* entries, i32 count) {
  i32 added = 0;
  while (added < count && entries[added].Register()) ++added;
  return added;
}

// A false result means that a message has been printed. hasArgument ends up false in one case, a
// variable without a default given no text, which Execute treats as a request to show the value.
bool CConsoleEntry::ParseArgument(const char* text, CConsoleValue& value,
                                  bool& hasArgument) const {
  hasArgument = true;
  const u32 kind = GetKind();
  if (text == nullptr || text[0] == 0) {
    if (kind == kConsoleNone) return true;
    if (type & kConsoleHasDefault) {
      value = defaultArgument;
      return true;
    }
    if (!IsFunction()) {
      hasArgument = false;
      return true;
    }
    ConsolePrint(Console(), "Not enough arguments\n");
    return false;
  }
  const char* end = text;
  bool inRange = true;
  switch (kind) {
    case kConsoleInt: {
      // An oversized number arrives already clamped, so with the full range "9999999999" is
      // accepted as 2147483647.
      const i32 number = ConsoleStrToInt(text, &end);
      inRange = number >= minimum.asInt && number <= maximum.asInt;
      value = CConsoleValue(number);
      break;
    }
    case kConsoleDword: {
      const u32 number = ConsoleStrToDword(text, &end);
      inRange = number >= minimum.asDword && number <= maximum.asDword;
      value = CConsoleValue(number);
      break;
    }
    case kConsoleFloat: {
      char* stop = nullptr;
      // The range is tested on the double, so 1e39 is refused against FLT_MAX and never reaches
      // the variable.
      const double number = std::strtod(text, &stop);
      end = stop;
      // Written so that a NaN is refused too.
      inRange = number >= double(minimum.asFloat) && number <= double(maximum.asFloat);
      value = CConsoleValue(float(number));
      break;
    }
    case kConsoleText:
      // Text is taken whole, with neither the trailing-character test nor a range check.
      value = CConsoleValue(text);
      return true;
    // Text given to an entry that takes no argument is ignored, not refused.
    default:
      return true;
  }
  // The parsers stop at the first character that is not part of the number, so "12abc", "12 " and
  // text without digits are all refused.
  if (*end != 0) {
    ConsolePrint(Console(), "Bad arguments\n");
    return false;
  }
  if (!inRange) {
    ConsolePrint(Console(), "Value not in range\n");
    return false;
  }
  return true;
}

// The low byte of the type selects the handler's signature, result in the high half and argument
// in the low half: 0x12 takes an integer and returns nothing, 0x25 takes text and returns a
// number. A null handler is skipped and yields 0 or an empty value.
CConsoleValue CConsoleEntry::Call(CConsoleValue argument) const {
  switch (type & 0xFF) {
    case 0x11:
      if (target.command) target.command();
      return CConsoleValue();
    case 0x12:
      if (target.intCommand) target.intCommand(argument.asInt);
      return CConsoleValue();
    case 0x15:
      if (target.stringCommand) target.stringCommand(argument.asText);
      return CConsoleValue();
    case 0x21:
      return CConsoleValue(target.function ? target.function() : 0);
    case 0x22:
      return CConsoleValue(target.intFunction ? target.intFunction(argument.asInt) : 0);
    case 0x25:
      // A method gets its context even when that is null.
      if (takesContext)
        return CConsoleValue(target.stringMethod ? target.stringMethod(context, argument.asText)
                                                 : 0);
      return CConsoleValue(target.stringFunction ? target.stringFunction(argument.asText) : 0);
    default:
      return CConsoleValue();
  }
}

// The target must not be null, which Execute tests beforehand, and the kind must match the
// variable's real type, as the Init methods arrange.
CConsoleValue CConsoleEntry::ReadVariable() const {
  switch (GetKind()) {
    case kConsoleInt:
      return CConsoleValue(*static_cast<const i32*>(target.variable));
    case kConsoleDword:
      return CConsoleValue(*static_cast<const u32*>(target.variable));
    case kConsoleFloat:
      return CConsoleValue(*static_cast<const float*>(target.variable));
    default:
      return CConsoleValue();
  }
}

// Gives 0 for a refused argument, otherwise the result of printing. Without an output listener
// that is 0 too, although the handler has run or the variable has been set.
i32 CConsoleEntry::Execute(const char* argument) {
  CConsoleValue value;
  bool hasArgument = true;
  if (!ParseArgument(argument, value, hasArgument)) return 0;
  CConsoleValue result;
  if (IsFunction()) {
    const u32 resultKind = GetResultKind();
    if (resultKind >= kConsoleNone && resultKind <= kConsoleText) result = Call(value);
  } else if (target.variable == nullptr) {
    result = CConsoleValue();
  } else if (type & kConsoleBitMask) {
    u32& word = *static_cast<u32*>(target.variable);
    // Bits outside the mask are kept: with mask 4, a word of 3 becomes 7 on argument 1 and 3 again
    // on argument 0.
    if (hasArgument) word = value.asDword != 0 ? (word | bitMask) : (word & ~bitMask);
    // For a mask of several bits, 1 means that at least one of them is set.
    result = CConsoleValue(u32((word & bitMask) != 0));
  } else {
    if (hasArgument) {
      switch (GetKind()) {
        case kConsoleInt:
          *static_cast<i32*>(target.variable) = value.asInt;
          break;
        case kConsoleDword:
          *static_cast<u32*>(target.variable) = value.asDword;
          break;
        case kConsoleFloat:
          *static_cast<float*>(target.variable) = value.asFloat;
          break;
        default:
          break;
      }
    }
    // Read back from the variable, so setting and merely asking print the same way.
    result = ReadVariable();
  }
  return PrintResult(result, value);
}

i32 CConsoleEntry::PrintResult(CConsoleValue result, CConsoleValue argument) const {
  // Values are formatted on their own so that the name never acts as a format.
  char resultText[kConsoleNameSize + 8];
  // A variable prints as "name = value", a function as "name(argument) -> result". A kind without
  // a printed form leaves its place empty, and long texts are cut to the buffers.
  if (!IsFunction()) {
    FormatConsoleValue(resultText, sizeof resultText, GetKind(), result);
    return ConsolePrint(Console(), "%s = %s\n", name.Text(), resultText);
  }
  char argumentText[kConsoleNameSize + 8];
  FormatConsoleValue(argumentText, sizeof argumentText, GetKind(), argument);
  FormatConsoleValue(resultText, sizeof resultText, GetResultKind(), result);
  return ConsolePrint(Console(), "%s(%s) -> %s\n", name.Text(), argumentText, resultText);
}
