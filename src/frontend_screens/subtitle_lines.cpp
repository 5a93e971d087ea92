// Breaking a subtitle into lines and showing them as centred statics over the video.
#include "frontend_screens/subtitle_lines.h"

#include <algorithm>

#include "frontend_screens/subtitles_file.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

namespace {

constexpr u32 kLineStyle = 0x90800001;  // visible, centred, placed in screen pixels
constexpr i32 kDefaultSkin = 0;

// The most characters from start, at least one, that measure no more than width.
i32 FittingCount(i32 start, i32 most, i32 width, const SubtitleMeasure& measure) {
  i32 low = 1, high = most;
  while (low < high) {
    const i32 middle = low + (high - low + 1) / 2;
    if (measure(start, middle) <= width) low = middle;
    else high = middle - 1;
  }
  return low;
}

// Where the line beginning at start ends (the next line's start), aiming at perLine characters.
i32 LineEnd(const char16_t* text, i32 n, i32 start, i32 perLine, i32 width, const SubtitleMeasure& measure) {
  if (width <= 0) return start + 1;
  i32 end = start + perLine;
  if (end >= n) return n;
  while (end < n && text[end] != u' ') ++end;
  if (measure(start, end - start) < width) return std::min(end + 1, n);
  for (i32 space = end - 1; space > start; --space) {
    if (text[space] == u' ' && measure(start, space - start) <= width) return space + 1;
  }
  // No space to break at before a word wider than the video: the word is cut at its width.
  return start + FittingCount(start, end - start, width, measure);
}

}  // namespace

std::vector<i32> BreakSubtitleText(const CWideString& text, i32 width, const SubtitleMeasure& measure) {
  const i32 n = text.Length();
  if (n == 0) return {};
  const i32 whole = std::max(1, measure(0, n));
  i32 planned = width > 0 ? (whole + width - 1) / width : n;
  planned = std::clamp(planned, 1, kSubtitleMaxLines);
  const i32 perLine = std::max(1, n / planned);
  std::vector<i32> starts{0};
  for (i32 k = 0; k < kSubtitleMaxLines; ++k) {
    const i32 start = starts.back();
    if (start >= n && k >= planned) break;
    starts.push_back(start >= n ? n : LineEnd(text.Text(), n, start, perLine, width, measure));
  }
  return starts;
}

void ShowSubtitle(CDialog* screen, const UIRect& video, const CSubtitle* subtitle) {
  if (screen == nullptr) return;
  std::vector<i32> starts;
  i32 h = 0;
  if (subtitle != nullptr && subtitle->text.Length() > 0) {
    CSkin* skin = GetSkin(kDefaultSkin);
    CUIFont* font = skin != nullptr ? skin->GetPartFont(0) : nullptr;
    const CWideString& text = subtitle->text;
    h = MeasureRichText(text, 0, font, -1, nullptr).height;
    starts = BreakSubtitleText(text, video.Width(), [&](i32 start, i32 count) {
      return MeasureRichTextCore(text.Text() + start, count, 0, font, nullptr, nullptr, nullptr).width;
    });
  }
  const i32 lines = starts.empty() ? 0 : i32(starts.size()) - 1;
  if (lines > 0) {
    i32 y = video.top + i32(float(video.Height()) * subtitle->posY);
    if (y + lines * h > video.bottom) y = video.bottom - lines * h;
    for (i32 k = 0; k < lines; ++k, y += h) {
      const CWideString part = subtitle->text.Substring(starts[k], starts[k + 1] - starts[k]);
      auto* line = dynamic_cast<CStatic*>(screen->GetItem(kSubtitleFirstLineId + k));
      if (line == nullptr) {
        line = new CStatic;  // the screen holds it
        if (!line->CreateAligned(CWideString(), kLineStyle, {video.left, y, video.right, y + h}, screen,
                                 kSubtitleFirstLineId + k, nullptr)) {
          ReleaseFailedControl(line);
          continue;
        }
      } else {
        line->Move(video.left - line->rect.left, y - line->rect.top);
      }
      line->SetText(part);
    }
  }
  for (i32 k = lines; k < kSubtitleMaxLines; ++k) {
    if (auto* line = dynamic_cast<CControl*>(screen->GetItem(kSubtitleFirstLineId + k))) line->Close();
  }
}
