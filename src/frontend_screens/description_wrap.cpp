// Wrapping a description into rows by measured widths.
#include "frontend_screens/description_wrap.h"

std::vector<CWideString> WrapDescription(const CWideString& text, i32 width, const TextMeasure& measure) {
  std::vector<CWideString> rows;
  const char16_t* all = text.Text();
  const i32 total = text.Length();
  // A font that measures nothing still takes a pixel a line, so the estimate stays finite.
  const auto widthOf = [&](const char16_t* s, i32 n) {
    const i32 w = measure(s, n);
    return w > 0 ? w : 1;
  };
  i32 pos = 0;
  while (pos < total) {
    i32 lineEnd = pos;
    while (lineEnd < total && all[lineEnd] != u'\n') ++lineEnd;
    const char16_t* line = all + pos;
    const i32 n = lineEnd - pos;
    pos = lineEnd + 1;
    if (n == 0) {
      rows.emplace_back();
      continue;
    }
    i32 e = i32(i64(n) * width / widthOf(line, n));
    if (e < 1) e = 1;
    i32 start = 0;
    while (start < n) {
      i32 end = start + e;
      if (end < n) {
        while (end < n && line[end] != u' ') ++end;
      } else {
        end = n;
      }
      while (end - start > 1 && widthOf(line + start, end - start) >= width) {
        i32 k = end - 1;
        while (k > start && line[k] != u' ') --k;
        if (k > start) {
          end = k;
          continue;
        }
        // One word wider than a row: cut it where it still fits, a character at least.
        i32 cut = end - 1;
        while (cut > start + 1 && widthOf(line + start, cut - start) >= width) --cut;
        end = cut;
        break;
      }
      rows.emplace_back(line + start, end - start);
      start = end < n && line[end] == u' ' ? end + 1 : end;
    }
  }
  return rows;
}
