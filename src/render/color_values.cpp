#include "render/color_values.h"

#include <charconv>

#include "render/float_to_int.h"

float ColorFullValue = 0.0f;

void CColor::SetRgb(const float rgb[3]) {
  red = rgb[0];
  green = rgb[1];
  blue = rgb[2];
  alpha = ColorFullValue;
}

u32 PackColorArgb(const CColor& color) {
  u32 packed = u32(TruncateToInt(color.alpha));
  packed = packed * 256 + u32(TruncateToInt(color.red));
  packed = packed * 256 + u32(TruncateToInt(color.green));
  return packed * 256 + u32(TruncateToInt(color.blue));
}

u32 PackColorRgb(const float rgb[3]) {
  return (u32(TruncateToInt(rgb[0])) << 16) + (u32(TruncateToInt(rgb[1])) << 8) +
         u32(TruncateToInt(rgb[2]));
}

namespace {

bool IsScanBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One "%f" conversion: blanks, an optional sign, a decimal or special number.
const char* ScanFloat(const char* text, float* out) {
  while (IsScanBlank(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  if (*text == '+' || *text == '-') return nullptr;
  const char* end = text;
  while (*end) ++end;
  float value = 0.0f;
  const std::from_chars_result result = std::from_chars(text, end, value);
  // A number beyond the float range is refused rather than stored as an infinity.
  if (result.ec != std::errc()) return nullptr;
  *out = negative ? -value : value;
  return result.ptr;
}

// The numbers read in a row of "%f" separated by commas, at most count.
u32 ScanFloatList(const char* text, float* values, u32 count) {
  u32 read = 0;
  while (read < count && text) {
    text = ScanFloat(text, &values[read]);
    if (!text) break;
    ++read;
    if (*text != ',') break;
    ++text;
  }
  return read;
}

}  // namespace

u32 ParseVector3Value(float value[3], const char* text) {
  if (!text) return 0;
  float read[3] = {};
  if (ScanFloatList(text, read, 3) != 3) return 0;
  for (int i = 0; i < 3; ++i) value[i] = read[i];
  return 1;
}

u32 ParseVector4Value(float value[4], const char* text) {
  if (!text) return 0;
  float read[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (ScanFloatList(text, read, 4) < 3) return 0;
  for (int i = 0; i < 4; ++i) value[i] = read[i];
  return 1;
}
