/*
 * Turns decimal text into integers and floats with its own digit loops, without calling the C
 * library. Both readers skip blanks, take one sign, gather digits and return the position after
 * the number; on failure they return null before writing the output. ScanList drives either reader
 * over a comma-separated list, and relies on that null to stop without touching the current
 * element.
 */
#include "mesh/mesh_number.h"

namespace {

bool IsScanBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipBlanks(const char* text) {
  while (IsScanBlank(*text)) ++text;
  return text;
}

// Exact powers of ten up to 1e22 are representable, which keeps the common short decimals
// correctly rounded with one multiplication or division.
double PowerOfTen(i32 exponent) {
  static constexpr double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  double value = 1.0;
  // The exponent must not be negative. Each round takes 22 off, so 45 becomes 23, then 1, giving
  // 1e44 * 10.
  while (exponent > 22) {
    value *= 1e22;
    exponent -= 22;
  }
  return value * kExact[exponent];
}

template <class T, class Read>
i32 ScanList(const char* text, T* out, i32 max, Read read) {
  i32 count = 0;
  while (count < max) {
    if (count > 0) {
      // After "1,2 ,3" has given two values, the blank before the comma ends the list at 2.
      if (*text != ',') break;
      ++text;
    }
    const char* next = read(text, out[count]);
    if (!next) break;
    text = next;
    ++count;
  }
  return count;
}

}  // namespace

const char* ReadMeshInt(const char* text, i32& out) {
  text = SkipBlanks(text);
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  if (!IsDigit(*text)) return nullptr;
  i64 value = 0;
  for (; IsDigit(*text); ++text) {
    // Once past 0x80000000 further digits are consumed but not added, so value cannot overflow and
    // the clamps below still see it as too large.
    if (value <= 0x80000000ll) value = value * 10 + (*text - '0');
  }
  if (negative) value = -value;
  if (value > 0x7FFFFFFFll) value = 0x7FFFFFFFll;
  if (value < -0x80000000ll) value = -0x80000000ll;
  out = i32(value);
  return text;
}

const char* ReadMeshFloat(const char* text, float& out) {
  text = SkipBlanks(text);
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  u64 mantissa = 0;
  i32 exponent = 0;
  i32 digits = 0;
  auto take = [&](char c, bool fraction) {
    // The bound keeps the mantissa within 18 digits, which fit in u64. "-0.25" gives 25 with
    // exponent -2, hence 25 / 100.
    if (mantissa < 100000000000000000ull) {
      mantissa = mantissa * 10 + u64(c - '0');
      if (fraction) --exponent;
    } else if (!fraction) {
      ++exponent;  // digits past the precision only scale the value
    }
    ++digits;
  };
  for (; IsDigit(*text); ++text) take(*text, false);
  if (*text == '.') {
    ++text;
    for (; IsDigit(*text); ++text) take(*text, true);
  }
  if (digits == 0) return nullptr;
  if (*text == 'e' || *text == 'E') {
    const char* after = text + 1;
    bool expNegative = false;
    if (*after == '+' || *after == '-') expNegative = *after++ == '-';
    // An 'e' without digits is not part of the number: "3e" yields 3 and returns the position of
    // the 'e'.
    if (IsDigit(*after)) {
      i32 written = 0;
      for (; IsDigit(*after); ++after) {
        if (written < 10000) written = written * 10 + (*after - '0');
      }
      exponent += expNegative ? -written : written;
      text = after;
    }
  }
  double value = double(mantissa);
  if (mantissa != 0) {
    if (exponent > 60) value = 1e300;  // far beyond any float
    else if (exponent < -80) value = 0.0;
    else if (exponent >= 0) value *= PowerOfTen(exponent);
    else value /= PowerOfTen(-exponent);
  }
  // Clamping the magnitude before the sign is applied keeps the conversion to float in range for
  // both signs.
  if (value > 3.4028234663852886e38) value = 3.4028234663852886e38;
  out = float(negative ? -value : value);
  return text;
}

i32 ScanMeshFloats(const char* text, float* out, i32 max) {
  return ScanList(text, out, max, ReadMeshFloat);
}

i32 ScanMeshInts(const char* text, i32* out, i32 max) {
  return ScanList(text, out, max, ReadMeshInt);
}
