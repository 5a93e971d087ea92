// Fuzz target for the subtitles file: any bytes give a section read to its end or nothing,
// and each subtitle read breaks at every width from none to wider than itself into at most
// ten lines that follow one another, each of at least one character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/memory_stream.h"
#include "frontend_screens/subtitle_lines.h"
#include "frontend_screens/subtitles_file.h"

namespace {

void CheckBreaks(const CWideString& text) {
  const i32 n = text.Length();
  // Characters of uneven widths, so that breaks fall at every kind of place.
  const SubtitleMeasure measure = [&](i32 start, i32 count) {
    if (start < 0 || count < 0 || start + count > n) std::abort();
    i32 width = 0;
    for (i32 i = start; i < start + count; ++i) width += 3 + text.Text()[i] % 9;
    return width;
  };
  for (i32 width = 0; width <= 12 * n + 12; width += 1 + width / 4) {
    const std::vector<i32> starts = BreakSubtitleText(text, width, measure);
    if (n == 0) {
      if (!starts.empty()) std::abort();
      continue;
    }
    if (starts.size() < 2 || starts.size() > size_t(kSubtitleMaxLines) + 1 || starts[0] != 0) std::abort();
    for (size_t k = 1; k < starts.size(); ++k) {
      if (starts[k] > n || starts[k] < starts[k - 1]) std::abort();
      if (starts[k] == starts[k - 1] && starts[k] != n) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  std::vector<u8> bytes(data, data + size);
  u8* buffer = bytes.data();
  u32 length = u32(size);
  CMemoryStream stream(&buffer, &length, kModeRead);
  CSubtitleArray subtitles;
  const i32 read = ReadSubtitles(stream, CNarrowString("intro01"), subtitles);
  if (read == 0 && !subtitles.empty()) std::abort();
  for (const CSubtitle& subtitle : subtitles) CheckBreaks(subtitle.text);
  return 0;
}
