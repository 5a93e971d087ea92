// Script error lines, formatted and sent where the sandbox sends its own reports.
#include "script/script_error_report.h"

#include <cstdarg>
#include <cstdio>
#include <initializer_list>

#include "sandbox/machine.h"

namespace {

// Formats one line of text per report and hands it to the machine's report hook through Send. The
// integer variants go through PrintInts, which builds the argument list piece by piece, and the
// other variants give a complete format to Print. Both use a buffer of fixed size on the stack, so
// a long name or string is cut rather than overrun. Nothing is kept between calls.
constexpr u32 kLineBytes = 512;

// The printf family answers the length the whole text would have had, not what fitted. The result
// is therefore clamped to the characters really in the buffer: 600 becomes 511, since one byte
// holds the terminator, and a negative error becomes 0.
i32 Send(sandbox::Machine& machine, const char* line, i32 length) {
  machine.Report(line);
  return length < 0 ? 0 : (length >= i32(kLineBytes) ? i32(kLineBytes) - 1 : length);
}

// The attribute lets the compiler check each caller's values against its format; parameter 2 is
// the format and the values start at 3.
__attribute__((format(printf, 2, 3))) i32 Print(sandbox::Machine& machine, const char* format,
                                                ...) {
  char line[kLineBytes];
  va_list args;
  va_start(args, format);
  const i32 length = std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  return Send(machine, line, length);
}

// Passing null for %s is undefined in printf, so a missing name or text prints as nothing.
const char* Safe(const char* text) { return text ? text : ""; }

// Appends the values one at a time, which lets one routine serve any count. For name "Foo", object
// 0x1F and values 3 and -2 the line reads "(0000001F)->Foo(3,-2)" after the common prefix; an
// empty list gives "Foo()".
i32 PrintInts(sandbox::Machine& machine, const char* name, u32 object,
              std::initializer_list<i32> values) {
  char line[kLineBytes];
  i32 length = std::snprintf(line, sizeof(line), "\nError in script -> (%08X)->%s(", object,
                             Safe(name));
  bool first = true;
  for (i32 value : values) {
    // Once the text has been cut, length lies past the buffer, and both the write position and the
    // unsigned room left would be wrong. At length 510 a value may still be tried: two bytes
    // remain, one character and the terminator.
    if (length < 0 || length >= i32(sizeof(line))) break;
    length += std::snprintf(line + length, sizeof(line) - u32(length), first ? "%d" : ",%d",
                            value);
    first = false;
  }
  // A line that was cut ends without its closing bracket.
  if (length >= 0 && length < i32(sizeof(line))) {
    length += std::snprintf(line + length, sizeof(line) - u32(length), ")");
  }
  return Send(machine, line, length);
}

}  // namespace

i32 ReportScriptError(sandbox::Machine& machine, const char* name, u32 object) {
  return PrintInts(machine, name, object, {});
}

i32 ReportScriptErrorInt(sandbox::Machine& machine, const char* name, u32 object, i32 a) {
  return PrintInts(machine, name, object, {a});
}

i32 ReportScriptErrorInt2(sandbox::Machine& machine, const char* name, u32 object, i32 a, i32 b) {
  return PrintInts(machine, name, object, {a, b});
}

i32 ReportScriptErrorInt3(sandbox::Machine& machine, const char* name, u32 object, i32 a, i32 b,
                          i32 c) {
  return PrintInts(machine, name, object, {a, b, c});
}

i32 ReportScriptErrorInt4(sandbox::Machine& machine, const char* name, u32 object, i32 a, i32 b,
                          i32 c, i32 d) {
  return PrintInts(machine, name, object, {a, b, c, d});
}

i32 ReportScriptErrorInt5(sandbox::Machine& machine, const char* name, u32 object, i32 a, i32 b,
                          i32 c, i32 d, i32 e) {
  return PrintInts(machine, name, object, {a, b, c, d, e});
}

i32 ReportScriptErrorInt6(sandbox::Machine& machine, const char* name, u32 object, i32 a, i32 b,
                          i32 c, i32 d, i32 e, i32 f) {
  return PrintInts(machine, name, object, {a, b, c, d, e, f});
}

i32 ReportScriptErrorInt7(sandbox::Machine& machine, const char* name, u32 object, i32 a, i32 b,
                          i32 c, i32 d, i32 e, i32 f, i32 g) {
  return PrintInts(machine, name, object, {a, b, c, d, e, f, g});
}

i32 ReportScriptErrorInt8(sandbox::Machine& machine, const char* name, u32 object, i32 a, i32 b,
                          i32 c, i32 d, i32 e, i32 f, i32 g, i32 h) {
  return PrintInts(machine, name, object, {a, b, c, d, e, f, g, h});
}

i32 ReportScriptErrorInt9(sandbox::Machine& machine, const char* name, u32 object, i32 a, i32 b,
                          i32 c, i32 d, i32 e, i32 f, i32 g, i32 h, i32 i) {
  return PrintInts(machine, name, object, {a, b, c, d, e, f, g, h, i});
}

// The quotes belong to the format, so a null text still shows as ''.
i32 ReportScriptErrorString(sandbox::Machine& machine, const char* name, u32 object,
                            const char* text) {
  return Print(machine, "\nError in script -> (%08X)->%s('%s')", object, Safe(name), Safe(text));
}

i32 ReportScriptErrorIntString(sandbox::Machine& machine, const char* name, u32 object, i32 a,
                               const char* text) {
  return Print(machine, "\nError in script -> (%08X)->%s(%d,'%s')", object, Safe(name), a,
               Safe(text));
}

i32 ReportScriptErrorStringIntInt(sandbox::Machine& machine, const char* name, u32 object,
                                  const char* text, i32 a, i32 b) {
  return Print(machine, "\nError in script -> (%08X)->%s('%s',%d, %d)", object, Safe(name),
               Safe(text), a, b);
}

i32 ReportScriptErrorStringInt5(sandbox::Machine& machine, const char* name, u32 object,
                                const char* text, i32 a, i32 b, i32 c, i32 d, i32 e) {
  return Print(machine, "\nError in script -> (%08X)->%s('%s',%d,%d,%d,%d,%d)", object,
               Safe(name), Safe(text), a, b, c, d, e);
}

// The second value is printed like the object, as eight hex digits padded with zeros, so 0x2A
// reads 0000002A.
i32 ReportScriptErrorHex(sandbox::Machine& machine, const char* name, u32 object, u32 other) {
  return Print(machine, "\nError in script -> (%08X)->%s(%08X)", object, Safe(name), other);
}

i32 ReportScriptErrorHexHex(sandbox::Machine& machine, const char* name, u32 object, u32 a,
                            u32 b) {
  return Print(machine, "\nError in script -> (%08X)->%s(%08X,%08X)", object, Safe(name), a, b);
}

// Names only the call, as there is no object to show for an array.
i32 ReportNullArray(sandbox::Machine& machine, const char* name) {
  return Print(machine, "\nError in script -> NULL array in call '%s'", Safe(name));
}

i32 ReportWrongArrayIndex(sandbox::Machine& machine, i32 index, const char* name) {
  return Print(machine, "\nError in script -> wrong array index %d in call '%s'", index,
               Safe(name));
}

i32 ReportCannotSortUnits(sandbox::Machine& machine) {
  // The sentence goes in as a value, so its characters are never read as format directives.
  return Print(machine, "%s", "\nError in script -> can't sort units array");
}
