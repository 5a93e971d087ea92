// A subtitle shown over the video: its text broken into at most ten centred lines as wide as
// the video, at the subtitle's height and moved up to end at the video's bottom edge.
#pragma once

#include <functional>
#include <vector>

#include "core/strings.h"
#include "platform/types.h"
#include "ui/display_item.h"

class CDialog;
struct CSubtitle;

inline constexpr i32 kSubtitleFirstLineId = 9257;
inline constexpr i32 kSubtitleMaxLines = 10;

// Widths in pixels of the text's characters [start, start + count).
using SubtitleMeasure = std::function<i32(i32 start, i32 count)>;

// Where the lines start: line k holds [starts[k], starts[k + 1]), the break's space at its end.
// An empty text gives no lines (an empty list). Every line holds at least one character, a
// word wider than the video is cut at its width, and a text measuring 0 counts as 1 pixel.
std::vector<i32> BreakSubtitleText(const CWideString& text, i32 width, const SubtitleMeasure& measure);

// Shows subtitle over the video rectangle (screen pixels) in line items of screen, made or
// moved; null or an empty text closes the line items shown.
void ShowSubtitle(CDialog* screen, const UIRect& video, const CSubtitle* subtitle);
