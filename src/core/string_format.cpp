// printf-style formatting for both string widths: one directive parser; numbers go to the C
// library's snprintf, strings and characters are handled here with the Windows meaning of
// the size prefixes (the C library knows no char16_t).
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "core/strings.h"
#include "platform/codepage.h"

namespace {

// Field widths and precisions beyond this are cut to it: formats can come from outside
// (translation tables), and "%999999999d" must not ask for a gigabyte.
constexpr i32 kMaxField = 1 << 14;

// kNone, kLong and kInt32 all fetch a 32-bit integer, and kLongDouble reads the same double as no
// prefix; kLong stays apart because it also makes %s and %c wide.
enum class SizePrefix { kNone, kChar, kShort, kLong, kLongLong, kInt32, kSizeT, kLongDouble, kWide };

// Wrapped in a struct because va_list is an array type on some ABIs and would decay to a pointer
// as a plain parameter; by reference, the helpers advance one shared list.
struct ArgList {
  va_list list{};
};

// One parsed directive. "%-08.3lX" gives leftAlign and zeroPad, width 8, precision 3, size kLong
// and conversion 'X'.
template <class C>
struct Directive {
  bool leftAlign = false;
  bool zeroPad = false;
  bool alternate = false;
  bool plus = false;
  bool space = false;
  i32 width = 0;
  i32 precision = -1;  // none
  SizePrefix size = SizePrefix::kNone;
  C conversion = 0;    // 0: the format ended inside the directive
};

// Leaves p on the first character that is not a digit and gives 0 when there is none, so "%.f"
// means precision 0. Cutting at every digit keeps value at or below 16384, so the next step
// reaches 163849 at most and cannot overflow.
template <class C>
i32 ReadNumber(const C*& p) {
  i32 value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + i32(*p - '0');
    if (value > kMaxField) value = kMaxField;
    ++p;
  }
  return value;
}

// p points after '%'; returns the position after the conversion character. "*" widths and
// precisions take their int arguments here.
template <class C>
const C* ParseDirective(const C* p, Directive<C>& d, ArgList& args) {
  for (;; ++p) {
    if (*p == '-') d.leftAlign = true;
    else if (*p == '0') d.zeroPad = true;
    else if (*p == '#') d.alternate = true;
    else if (*p == '+') d.plus = true;
    else if (*p == ' ') d.space = true;
    else break;
  }
  if (*p == '*') {
    // Held in 64 bits so that negating the smallest int does not overflow. A negative width means
    // left alignment: -12 becomes leftAlign with width 12.
    i64 width = va_arg(args.list, int);
    if (width < 0) {
      d.leftAlign = true;
      width = -width;
    }
    d.width = width > kMaxField ? kMaxField : i32(width);
    ++p;
  } else {
    d.width = ReadNumber(p);
  }
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      int precision = va_arg(args.list, int);
      d.precision = precision < 0 ? -1 : (precision > kMaxField ? kMaxField : precision);
      ++p;
    } else {
      d.precision = ReadNumber(p);
    }
  }
  // The I64 and I32 forms are tested before the bare I; otherwise "%I64d" would be read as kSizeT
  // with '6' as its conversion.
  if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
    d.size = SizePrefix::kLongLong;
    p += 3;
  } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
    d.size = SizePrefix::kInt32;
    p += 3;
  } else if (*p == 'I' || *p == 'z' || *p == 't' || *p == 'j') {
    d.size = SizePrefix::kSizeT;
    ++p;
  } else if (*p == 'h') {
    ++p;
    d.size = SizePrefix::kShort;
    if (*p == 'h') {
      d.size = SizePrefix::kChar;
      ++p;
    }
  } else if (*p == 'l') {
    ++p;
    d.size = SizePrefix::kLong;
    if (*p == 'l') {
      d.size = SizePrefix::kLongLong;
      ++p;
    }
  } else if (*p == 'q') {
    d.size = SizePrefix::kLongLong;
    ++p;
  } else if (*p == 'L') {
    d.size = SizePrefix::kLongDouble;
    ++p;
  } else if (*p == 'w') {
    d.size = SizePrefix::kWide;
    ++p;
  }
  // At the end of the format conversion becomes 0 and p stays on the terminator, so that the
  // callers' loops never step past it.
  d.conversion = *p;
  return *p ? p + 1 : p;
}

// Windows meaning: in narrow formats %s/%c are narrow and %S/%C wide, in wide formats the
// other way round; h forces narrow, l and w force wide.
template <class C>
bool ArgumentIsWide(const Directive<C>& d) {
  if (d.size == SizePrefix::kShort) return false;
  if (d.size == SizePrefix::kLong || d.size == SizePrefix::kWide) return true;
  bool upper = d.conversion == 'S' || d.conversion == 'C';
  return (sizeof(C) == 2) != upper;
}

bool IsSigned(int c) { return c == 'd' || c == 'i'; }
bool IsUnsigned(int c) { return c == 'u' || c == 'o' || c == 'x' || c == 'X'; }
bool IsFloat(int c) {
  return c == 'f' || c == 'F' || c == 'e' || c == 'E' || c == 'g' || c == 'G' || c == 'a' ||
         c == 'A';
}

struct ArgValue {
  i64 integer = 0;
  u64 unsignedInteger = 0;
  double real = 0;
  const void* pointer = nullptr;
  bool known = true;  // false: not a conversion we know; nothing was consumed
};

// Takes exactly one argument for each known conversion and none for an unknown one. EstimateLength
// and FormatV both go through here, so their separate walks over the arguments stay in step; a
// type read differently in one of them would shift all later values.
template <class C>
ArgValue FetchArgument(const Directive<C>& d, ArgList& args) {
  ArgValue v;
  int c = int(d.conversion);
  if (IsSigned(c)) {
    if (d.size == SizePrefix::kLongLong)
      v.integer = va_arg(args.list, long long);
    else if (d.size == SizePrefix::kSizeT)
      v.integer = va_arg(args.list, i64);
    else
      v.integer = va_arg(args.list, int);  // Windows long is 32-bit
    // Arguments narrower than int arrive promoted to int, so the h and hh sizes cut them back:
    // %hhd with 300 gives 44.
    if (d.size == SizePrefix::kShort) v.integer = i16(v.integer);
    if (d.size == SizePrefix::kChar) v.integer = i8(v.integer);
  } else if (IsUnsigned(c)) {
    if (d.size == SizePrefix::kLongLong)
      v.unsignedInteger = va_arg(args.list, unsigned long long);
    else if (d.size == SizePrefix::kSizeT)
      v.unsignedInteger = va_arg(args.list, u64);
    else
      v.unsignedInteger = va_arg(args.list, unsigned);
    if (d.size == SizePrefix::kShort) v.unsignedInteger = u16(v.unsignedInteger);
    if (d.size == SizePrefix::kChar) v.unsignedInteger = u8(v.unsignedInteger);
  } else if (IsFloat(c)) {
    v.real = va_arg(args.list, double);  // Windows long double is double
  } else if (c == 'c' || c == 'C') {
    v.integer = va_arg(args.list, int);
  } else if (c == 's' || c == 'S' || c == 'p' || c == 'n') {
    // %n takes its pointer although nothing is stored through it, so that the directives after it
    // still get their own arguments.
    v.pointer = va_arg(args.list, const void*);
  } else {
    v.known = false;
  }
  return v;
}

// Length of a string argument, reading no further than the precision allows.
template <class A>
i32 ArgumentLength(const A* text, i32 precision) {
  // The precision is tested before the character is read, so "%.4s" may be given four characters
  // without a terminator.
  i32 length = 0;
  while ((precision < 0 || length < precision) && text[length]) ++length;
  return length;
}

constexpr char kNullText[] = "(null)";

// Sizes the first allocation only, not the output: "%10.3s" counts 3 because the precision cut
// comes after the width, though 10 characters are written, and Append then grows the body.
template <class C>
i64 EstimateDirective(const Directive<C>& d, const ArgValue& v) {
  int c = int(d.conversion);
  i64 extra = d.alternate ? 2 : 0;
  i64 both = i64(d.width) + (d.precision > 0 ? d.precision : 0);
  if (c == 'c' || c == 'C') return extra + 2;
  if (c == 's' || c == 'S') {
    i64 length = 6;
    if (v.pointer) {
      length = ArgumentIsWide(d)
                   ? ArgumentLength(static_cast<const char16_t*>(v.pointer), d.precision)
                   : ArgumentLength(static_cast<const char*>(v.pointer), d.precision);
    }
    if (length < 1) length = 1;
    if (length < d.width) length = d.width;
    if (d.precision > 0 && length > d.precision) length = d.precision;
    return extra + length;
  }
  if (IsSigned(c) || IsUnsigned(c) || c == 'p') return extra + (both > 32 ? both : 32);
  if (IsFloat(c)) return extra + (both > 128 ? both : 128);
  return extra;
}

template <class C, class S>
void AppendPadding(CRefString<C, S>& out, C pad, i32 count) {
  C chunk[64];
  for (C& unit : chunk) unit = pad;
  while (count > 0) {
    i32 n = count > 64 ? 64 : count;
    out.Append(chunk, n);
    count -= n;
  }
}

// Appends count units of text of either width, converting through the code page.
template <class C, class S, class A>
void AppendConverted(CRefString<C, S>& out, const A* text, i32 count) {
  if constexpr (sizeof(A) == sizeof(C)) {
    out.Append(reinterpret_cast<const C*>(text), count);
  } else {
    C chunk[128];
    while (count > 0) {
      i32 n = count > 128 ? 128 : count;
      // Each unit becomes exactly one unit, so count holds for both widths and the padding worked
      // out by AppendField stays right.
      for (i32 i = 0; i < n; ++i) {
        if constexpr (sizeof(C) == 1)
          chunk[i] = platform::WideCharToNarrow(text[i]);
        else
          chunk[i] = platform::NarrowCharToWide(text[i]);
      }
      out.Append(chunk, n);
      text += n;
      count -= n;
    }
  }
}

template <class C, class S, class A>
void AppendField(CRefString<C, S>& out, const Directive<C>& d, const A* text, i32 count) {
  // Text wider than the field is not cut; only the precision, already applied to count by the
  // caller, shortens it. Zeros are used just on the left: "%05s" with "ab" gives "000ab", while
  // "%-05s" gives "ab" and three spaces.
  i32 pad = d.width > count ? d.width - count : 0;
  if (!d.leftAlign) AppendPadding(out, C(d.zeroPad ? '0' : ' '), pad);
  AppendConverted(out, text, count);
  if (d.leftAlign) AppendPadding(out, C(' '), pad);
}

// Numbers: the directive rebuilt for the C library, with the 64-bit size where needed.
template <class C, class S>
void AppendNumber(CRefString<C, S>& out, const Directive<C>& d, const ArgValue& v) {
  // Large enough for the longest directive: the percent sign, five flags, a width and a precision
  // of up to five digits each, the point, ll, the conversion and the terminator make 21
  // characters.
  char directiveText[48];
  i32 n = 0;
  directiveText[n++] = '%';
  if (d.leftAlign) directiveText[n++] = '-';
  if (d.plus) directiveText[n++] = '+';
  if (d.space) directiveText[n++] = ' ';
  if (d.alternate) directiveText[n++] = '#';
  if (d.zeroPad) directiveText[n++] = '0';
  n += std::snprintf(directiveText + n, sizeof(directiveText) - std::size_t(n), "%d", d.width);
  int c = int(d.conversion);
  i32 precision = d.precision;
  // Pointers print as upper-case hexadecimal, zero-filled to two digits per byte, whatever
  // precision was given: with 8-byte pointers 0x1A2B becomes 0000000000001A2B.
  if (c == 'p') {
    precision = i32(2 * sizeof(void*));
    c = 'X';
  }
  if (precision >= 0) n += std::snprintf(directiveText + n, sizeof(directiveText) - std::size_t(n), ".%d", precision);
  // FetchArgument has already widened integers to 64 bits, so ll fits every one, whatever prefix
  // the format had.
  if (!IsFloat(c)) {
    directiveText[n++] = 'l';
    directiveText[n++] = 'l';
  }
  directiveText[n++] = char(c);
  directiveText[n] = 0;

  char local[512];
  char* text = local;
  std::size_t room = sizeof(local);
  // The first pass tries the local buffer. If snprintf reports more, the second runs with a heap
  // buffer of that length plus one for the terminator; a result of 600 asks for 601.
  for (int pass = 0; pass < 2; ++pass) {
    int written = 0;
    if (IsFloat(c))
      written = std::snprintf(text, room, directiveText, v.real);
    else if (IsSigned(c))
      written = std::snprintf(text, room, directiveText, static_cast<long long>(v.integer));
    else if (d.conversion == 'p')
      written = std::snprintf(text, room, directiveText,
                              static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(v.pointer)));
    else
      written = std::snprintf(text, room, directiveText, static_cast<unsigned long long>(v.unsignedInteger));
    if (written < 0) break;
    if (std::size_t(written) < room) {
      AppendConverted(out, text, written);
      break;
    }
    room = std::size_t(written) + 1;
    text = static_cast<char*>(AllocateZeroed(room));
  }
  if (text != local) FreeAllocated(text);
}

template <class C, class S>
void AppendDirective(CRefString<C, S>& out, const Directive<C>& d, const ArgValue& v) {
  int c = int(d.conversion);
  if (c == 'c' || c == 'C') {
    if (ArgumentIsWide(d)) {
      char16_t unit = char16_t(v.integer);
      AppendField(out, d, &unit, 1);
    } else {
      char unit = char(v.integer);
      AppendField(out, d, &unit, 1);
    }
  } else if (c == 's' || c == 'S') {
    if (!v.pointer) {
      i32 length = d.precision >= 0 && d.precision < 6 ? d.precision : 6;
      AppendField(out, d, kNullText, length);
    } else if (ArgumentIsWide(d)) {
      auto* text = static_cast<const char16_t*>(v.pointer);
      AppendField(out, d, text, ArgumentLength(text, d.precision));
    } else {
      auto* text = static_cast<const char*>(v.pointer);
      AppendField(out, d, text, ArgumentLength(text, d.precision));
    }
  } else if (c == 'n') {
    // The count-storing directive writes nothing: formats can come from outside.
  } else {
    AppendNumber(out, d, v);
  }
}

// Walks the format as FormatV does and must stop at the same places, or arguments would be read
// that the caller never passed. "n=%d%%" counts 2 + 32 + 1 = 35.
template <class C>
i64 EstimateLength(const C* format, ArgList& args) {
  i64 total = 0;
  for (const C* p = format; *p;) {
    if (*p != '%' || p[1] == '%') {
      p += *p == '%' ? 2 : 1;
      ++total;
      continue;
    }
    Directive<C> d;
    p = ParseDirective(p + 1, d, args);
    if (!d.conversion) break;
    ArgValue v = FetchArgument(d, args);
    if (v.known) total += EstimateDirective(d, v);
  }
  return total;
}

}  // namespace

// Capacity: the estimate the engine has always made (1 per character, 2 per character
// directive, 32 per number, 128 per floating value, strings their length). Output beyond it
// is kept whole rather than cut, so then the capacity is the length.
template <class C, class S>
void CRefString<C, S>::FormatV(const C* format, va_list args) {
  static constexpr C kNone[1] = {};
  if (!format) format = kNone;
  ArgList estimateArgs;
  // The arguments are walked twice, and a va_list cannot be rewound, so each walk gets a copy of
  // its own and args itself stays unread.
  va_copy(estimateArgs.list, args);
  i64 estimate = EstimateLength(format, estimateArgs);
  va_end(estimateArgs.list);

  // Built aside: the arguments may point into this string's own body.
  CRefString built(kNullBody);
  built.AllocEmpty(estimate > 0x7FFFFFFF ? 0x7FFFFFFF : i32(estimate));
  ArgList formatArgs;
  va_copy(formatArgs.list, args);
  for (const C* p = format; *p;) {
    if (*p != '%') {
      const C* run = p;
      while (*p && *p != '%') ++p;
      built.Append(run, i32(p - run));
      continue;
    }
    if (p[1] == '%') {
      built.AppendChar(C('%'));
      p += 2;
      continue;
    }
    // Remembered so that an unknown conversion can be copied out as written, percent sign
    // included: "%5y" stays "%5y".
    const C* start = p;
    Directive<C> d;
    p = ParseDirective(p + 1, d, formatArgs);
    // A directive cut off by the end of the format is dropped: "ab%5" gives "ab".
    if (!d.conversion) break;
    ArgValue v = FetchArgument(d, formatArgs);
    if (v.known)
      AppendDirective(built, d, v);
    else
      built.Append(start, i32(p - start));
  }
  va_end(formatArgs.list);
  *this = static_cast<CRefString&&>(built);
}

// FormatV is defined here, while the rest of the class is instantiated in strings.cpp, where this
// definition is not visible; without these two lines calls to it from other files would not link.
template void CRefString<char, CNarrowString>::FormatV(const char*, va_list);
template void CRefString<char16_t, CWideString>::FormatV(const char16_t*, va_list);

void FormatString(CNarrowString& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  out.FormatV(format, args);
  va_end(args);
}

void FormatString(CWideString& out, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  out.FormatV(format, args);
  va_end(args);
}
