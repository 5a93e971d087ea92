// Box lines are parsed here without the C library's locale: footprints decide occupancy and
// passability, which every peer must compute alike.
#include "mesh/footprint_boxes.h"

#include <cmath>
#include <cstring>

#include "mesh/mesh.h"

namespace {

inline constexpr u16 kNewerBoxLayoutVersion = 133;
inline constexpr i32 kMaxBoxIntegers = 9;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipBlanks(const char* text) {
  while (IsBlank(*text)) ++text;
  return text;
}

// Decimal with an optional sign after blanks, saturating at the i32 range.
bool ParseInteger(const char*& text, i32& out) {
  const char* p = SkipBlanks(text);
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (!IsDigit(*p)) return false;
  i64 value = 0;
  while (IsDigit(*p)) {
    if (value < (i64(1) << 32)) value = value * 10 + (*p - '0');
    ++p;
  }
  if (negative) value = -value;
  out = value > 0x7FFFFFFF ? 0x7FFFFFFF : (value < -0x7FFFFFFF ? -0x7FFFFFFF : i32(value));
  text = p;
  return true;
}

// 0 when there are no digits, as the announced box count is read.
i32 LeadingInteger(const char* text) {
  i32 value = 0;
  return ParseInteger(text, value) ? value : 0;
}

// Digits, an optional fraction and exponent; the value is one correctly rounded division or
// product of exact doubles for every ordinary box value.
bool ParseFloat(const char*& text, float& out) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = SkipBlanks(text);
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  u64 mantissa = 0;
  i32 exponent = 0;
  i32 digits = 0;
  auto takeDigit = [&](char c, bool fraction) {
    if (mantissa < 100000000000000000ull) {
      mantissa = mantissa * 10 + u64(c - '0');
      if (fraction) --exponent;
    } else if (!fraction) {
      ++exponent;
    }
    ++digits;
  };
  while (IsDigit(*p)) takeDigit(*p++, false);
  if (*p == '.') {
    ++p;
    while (IsDigit(*p)) takeDigit(*p++, true);
  }
  if (digits == 0) return false;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    i32 written = 0;
    if (ParseInteger(q, written) && !IsBlank(p[1])) {
      exponent += written < -400 ? -400 : (written > 400 ? 400 : written);
      p = q;
    }
  }
  double value = double(mantissa);
  for (; exponent > 22; exponent -= 22) value *= kPowers[22];
  for (; exponent < -22; exponent += 22) value /= kPowers[22];
  value = exponent >= 0 ? value * kPowers[exponent] : value / kPowers[-exponent];
  out = float(negative ? -value : value);
  text = p;
  return true;
}

struct CBoxValues {
  float x = 0.0f;
  float y = 0.0f;
  float height = 0.0f;
  i32 integers[kMaxBoxIntegers] = {};
};

bool ParseBoxValues(const char* text, i32 integerCount, CBoxValues& box) {
  float* floats[] = {&box.x, &box.y, &box.height};
  for (i32 i = 0; i < 3; ++i) {
    if (i > 0 && *text++ != ',') return false;
    if (!ParseFloat(text, *floats[i])) return false;
  }
  for (i32 i = 0; i < integerCount; ++i) {
    if (*text++ != ',') return false;
    if (!ParseInteger(text, box.integers[i])) return false;
  }
  return true;
}

u8 SideBits(const CBoxValues& box, bool newerLayout) {
  // Which integer carries side bit 1, 2, 4 and 8.
  static constexpr i32 kOlder[4] = {0, 1, 2, 3};
  static constexpr i32 kNewer[4] = {6, 0, 2, 8};
  const i32* source = newerLayout ? kNewer : kOlder;
  u8 sides = 0;
  for (i32 bit = 0; bit < 4; ++bit)
    if (box.integers[source[bit]] != 0) sides = u8(sides | (1u << bit));
  return sides;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Keywords match without regard to case over the keyword's length.
bool LineIs(const char* line, const char* keyword) {
  if (!line) return false;
  for (; *keyword; ++line, ++keyword)
    if (Lower(*line) != Lower(*keyword)) return false;
  return true;
}

}  // namespace

bool ReadFootprintBoxes(CMesh& mesh, const char* boxesLine, IMeshLineSource& lines) {
  // The count starts one separator after the keyword; a bare "Boxes" announces none.
  const i32 count = std::strlen(boxesLine) > 6 ? LeadingInteger(boxesLine + 6) : 0;
  const char* line = lines.ReadLine();
  if (!line || line[0] != '{' || line[1] != '\0') return false;
  const bool newerLayout = mesh.formatVersion >= kNewerBoxLayoutVersion;
  for (i32 box = 0; box < count; ++box) {
    line = lines.ReadLine();
    if (!LineIs(line, "Box") || line[3] == '\0') return false;
    CBoxValues values;
    if (!ParseBoxValues(line + 4, newerLayout ? 9 : 4, values)) return false;
    const double cell = std::trunc(double(values.x)) - 4.0 * std::trunc(double(values.y));
    if (!(cell >= 0.0 && cell <= 15.0)) return false;
    const double height = std::trunc(double(values.height) * 256.0);
    if (!(height > -2147483648.0 && height < 2147483648.0)) return false;
    const i32 index = i32(cell);
    mesh.footprintMask |= 1u << (15 - index);
    mesh.cellHeights[index] = u16(i32(height));
    mesh.cellSides[index] = SideBits(values, newerLayout);
  }
  line = lines.ReadLine();
  return line && line[0] == '}' && line[1] == '\0';
}
