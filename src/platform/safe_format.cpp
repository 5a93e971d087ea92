// The signal-safe formatter and the asctime form by plain arithmetic.
#include "platform/safe_format.h"

#include "platform/civil_calendar.h"

namespace platform {
namespace {

// Expands a printf-style format into the caller's buffer using stack storage alone.
// FormatSignalSafeV walks the format, gathers the flags, width, precision and size of a
// conversion, takes its argument and hands the digits or text to PutField for padding. Output
// drops what does not fit, so the writers need no space checks, and Finish must come last because
// it places the terminator. FormatAsctime feeds calendar fields through the same path.
class Output {
 public:
  // capacity must be at least 1: with 0, last_ would wrap to the largest u32 and no longer bound
  // Put.
  Output(char* out, u32 capacity) : out_(out), last_(capacity - 1) {}
  void Put(char c) {
    if (used_ < last_) out_[used_++] = c;
  }
  void Repeat(char c, i32 count) {
    for (i32 i = 0; i < count; ++i) Put(c);
  }
  u32 Finish() {
    out_[used_] = '\0';
    return used_;
  }

 private:
  char* out_;
  u32 last_;
  u32 used_ = 0;
};

struct Directive {
  bool leftAlign = false;
  bool zeroPad = false;
  i32 width = 0;
  i32 precision = -1;
};

constexpr i32 kMaxField = 1024;

// Leaves p on the first character that is no digit. Growth stops once value reaches 1024, so it
// peaks at 1023 * 10 + 9 = 10239 and cannot overflow; further digits are skipped and the result is
// cut to 1024. No digits give 0, so "%.s" prints nothing.
i32 ReadCount(const char*& p) {
  i32 value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value < kMaxField) value = value * 10 + (*p - '0');
    ++p;
  }
  return value < kMaxField ? value : kMaxField;
}

// Blanks go before the sign and zeros after it: -42 in width 6 gives "   -42", or "-00042" with
// '0'. '-' wins over '0' and pads with blanks on the right.
void PutField(Output& out, const Directive& directive, const char* text, i32 length, bool negative) {
  const i32 signWidth = negative ? 1 : 0;
  const i32 pad = directive.width > length + signWidth ? directive.width - length - signWidth : 0;
  if (!directive.leftAlign && !directive.zeroPad) out.Repeat(' ', pad);
  if (negative) out.Put('-');
  if (!directive.leftAlign && directive.zeroPad) out.Repeat('0', pad);
  for (i32 i = 0; i < length; ++i) out.Put(text[i]);
  if (directive.leftAlign) out.Repeat(' ', pad);
}

// Digits come out lowest first and are then turned round. The do-while makes 0 print as "0"; 24
// places hold the 20 decimal digits of the largest u64.
void PutNumber(Output& out, const Directive& directive, u64 value, bool negative, u32 base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char reversed[24];
  i32 length = 0;
  do {
    reversed[length++] = digits[value % base];
    value /= base;
  } while (value != 0);
  char text[24];
  for (i32 i = 0; i < length; ++i) text[i] = reversed[length - 1 - i];
  PutField(out, directive, text, length, negative);
}

enum class Size { kInt, kShort, kLong, kLongLong, kSizeT, kMax };

// Variadic calls widen a short to int, so it is read at that width and then cut back.
u64 TakeUnsigned(va_list& args, Size size) {
  switch (size) {
    case Size::kShort: return u64(static_cast<unsigned short>(va_arg(args, unsigned)));
    case Size::kLong: return u64(va_arg(args, unsigned long));
    case Size::kLongLong: return u64(va_arg(args, unsigned long long));
    case Size::kSizeT: return u64(va_arg(args, size_t));
    case Size::kMax: return u64(va_arg(args, uintmax_t));
    default: return u64(va_arg(args, unsigned));
  }
}

i64 TakeSigned(va_list& args, Size size) {
  switch (size) {
    case Size::kShort: return i64(static_cast<short>(va_arg(args, int)));
    case Size::kLong: return i64(va_arg(args, long));
    case Size::kLongLong: return i64(va_arg(args, long long));
    case Size::kSizeT: return i64(va_arg(args, ptrdiff_t));
    case Size::kMax: return i64(va_arg(args, intmax_t));
    default: return i64(va_arg(args, int));
  }
}

Size ReadSize(const char*& p) {
  switch (*p) {
    case 'h':
      ++p;
      if (*p == 'h') ++p;
      return Size::kShort;
    case 'l':
      ++p;
      if (*p == 'l') {
        ++p;
        return Size::kLongLong;
      }
      return Size::kLong;
    case 'z':
      ++p;
      return Size::kSizeT;
    case 'j':
      ++p;
      return Size::kMax;
    default:
      return Size::kInt;
  }
}

}  // namespace

u32 FormatSignalSafeV(char* out, u32 capacity, const char* format, va_list args) {
  if (capacity == 0) return 0;
  Output output(out, capacity);
  va_list list;
  // The Take functions need a va_list by reference, which a parameter of an array type could not
  // give; a local copy can.
  va_copy(list, args);
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      output.Put(*p);
      continue;
    }
    ++p;
    Directive directive;
    for (;; ++p) {
      if (*p == '-') directive.leftAlign = true;
      else if (*p == '0') directive.zeroPad = true;
      else break;
    }
    directive.width = ReadCount(p);
    if (*p == '.') {
      ++p;
      directive.precision = ReadCount(p);
    }
    const Size size = ReadSize(p);
    switch (*p) {
      case 'd':
      case 'i': {
        const i64 value = TakeSigned(list, size);
        // Negating as unsigned also gives the right magnitude for the lowest i64, where -value
        // would overflow.
        const u64 magnitude = value < 0 ? u64(0) - u64(value) : u64(value);
        PutNumber(output, directive, magnitude, value < 0, 10, false);
        break;
      }
      case 'u': PutNumber(output, directive, TakeUnsigned(list, size), false, 10, false); break;
      case 'x': PutNumber(output, directive, TakeUnsigned(list, size), false, 16, false); break;
      case 'X': PutNumber(output, directive, TakeUnsigned(list, size), false, 16, true); break;
      case 'p': {
        output.Put('0');
        output.Put('x');
        PutNumber(output, directive, u64(reinterpret_cast<uintptr_t>(va_arg(list, void*))), false,
                  16, false);
        break;
      }
      case 's': {
        const char* text = va_arg(list, const char*);
        if (text == nullptr) text = "(null)";
        i32 length = 0;
        while (text[length] != '\0' && (directive.precision < 0 || length < directive.precision)) ++length;
        Directive padding = directive;
        // Text and characters are padded with blanks even when '0' is given.
        padding.zeroPad = false;
        PutField(output, padding, text, length, false);
        break;
      }
      case 'c': {
        const char c = char(va_arg(list, int));
        Directive padding = directive;
        padding.zeroPad = false;
        PutField(output, padding, &c, 1, false);
        break;
      }
      case '%': output.Put('%'); break;
      // The format ended inside a conversion: stepping back lets the loop's ++p land on the
      // terminator again instead of passing it.
      case '\0': --p; break;
      default: output.Put(*p); break;
    }
  }
  va_end(list);
  return output.Finish();
}

u32 FormatSignalSafe(char* out, u32 capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const u32 written = FormatSignalSafeV(out, capacity, format, args);
  va_end(args);
  return written;
}

// Names are cut from the packed strings by offset, three letters each: month 9 starts at 24,
// "Sep". A second of 3832 splits into 01:03:52. Twenty characters precede the year, so four digits
// fill the 24 exactly.
void FormatAsctime(i64 seconds, char* out) {
  static const char kWeekdays[] = "SunMonTueWedThuFriSat";
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const DayAndSecond time = SplitDays(seconds);
  const CivilDate date = CivilFromDays(time.days);
  const i64 rest = time.second;
  FormatSignalSafe(out, kAsctimeLength + 1, "%.3s %.3s%3d %02d:%02d:%02d %lld",
                   kWeekdays + WeekdayOfDays(time.days) * 3, kMonths + (date.month - 1) * 3, date.day,
                   i32(rest / 3600), i32(rest / 60 % 60), i32(rest % 60), static_cast<long long>(date.year));
}

}  // namespace platform
