// The goals tab's line breaking: a goal's text cut into lines of the tab's width, each widened
// to the full width with whole extra spaces between its words.
#include "hud/briefing_dialog.h"
#include "ui/ui_font.h"

i32 CGoalLineMetrics::Advance(char16_t c) const { return font ? font->Advance(c) : fixedAdvance; }

i32 CGoalLineMetrics::SpaceAdvance() const {
  const i32 advance = Advance(u' ');
  return advance > 0 ? advance : 1;
}

namespace {

// The end of the word that starts at i: the next space before end, or -1 when there is none.
i32 GoalWordEnd(const char16_t* text, i32 i, i32 end) {
  while (i < end && text[i] != u' ') ++i;
  return i < end ? i : -1;
}

void AppendGoalSpaces(CWideString& line, i32 count) {
  for (i32 i = 0; i < count; ++i) line.Append(u" ");
}

}  // namespace

CWideString JustifyGoalLine(const CWideString& text, i32 start, i32 end, i32 lineWidth, i32 spaces, i32 width,
                            i32 spaceAdvance) {
  const char16_t* chars = text.Text();
  CWideString line;
  const i32 n = (width - lineWidth) / (spaceAdvance > 0 ? spaceAdvance : 1);
  if (spaces <= 0 || n < 1) {
    line.Append(chars + start, end - start);
    return line;
  }
  i32 k = spaces / n;
  i32 e = 1;
  if (k == 0) {
    k = 1;
    e = (n + spaces - 1) / spaces;
  }
  i32 threshold = (e - 1) * spaces;
  i32 i = GoalWordEnd(chars, start, end);
  if (i < 0) {
    line.Append(chars + start, end - start);
    return line;
  }
  line.Append(chars + start, i + 1 - start);
  i += 1;
  i32 left = n;
  while (left > 0) {
    i32 wordsEnd = i;
    bool ranOut = false;
    for (i32 w = 0; w < k; ++w) {
      const i32 next = GoalWordEnd(chars, wordsEnd, end);
      if (next < 0) {
        ranOut = true;
        break;
      }
      wordsEnd = next + 1;
    }
    if (ranOut) {
      AppendGoalSpaces(line, left);
      left = 0;
      break;
    }
    AppendGoalSpaces(line, e);
    line.Append(chars + i, wordsEnd - i);
    i = wordsEnd;
    left -= e;
    if (left <= threshold) {
      --e;
      threshold -= spaces;
    }
  }
  if (i < end) line.Append(chars + i, end - i);
  return line;
}

CWideString NextGoalLine(const CWideString& text, i32& pos, i32 width, const CGoalLineMetrics& metrics) {
  const char16_t* chars = text.Text();
  const i32 length = text.Length();
  CWideString line;
  if (pos < 0 || pos >= length) {
    pos = -1;
    return line;
  }
  i32 lineWidth = 0, spaces = 0;
  i32 breakAt = -1, breakWidth = 0, breakSpaces = 0;
  bool inTag = false;
  for (i32 i = pos; i < length; ++i) {
    const char16_t c = chars[i];
    if (inTag) {
      if (c == u'>') {
        if (i + 1 < length && chars[i + 1] == u'>') ++i;
        else inTag = false;
      }
      continue;
    }
    if (c == u'<') {
      inTag = true;
      continue;
    }
    if (c == u'\n') continue;
    const i32 advance = c == u' ' ? metrics.SpaceAdvance() : metrics.Advance(c);
    if (c == u' ') {
      breakAt = i, breakWidth = lineWidth, breakSpaces = spaces;
      ++spaces;
    }
    lineWidth += advance;
    if (lineWidth < width) continue;
    if (breakAt < 0) {
      // One word wider than the line: it is cut where the width is reached, one character
      // at the least, so every call moves on.
      const i32 cut = i > pos ? i : i + 1;
      line.Append(chars + pos, cut - pos);
      pos = cut < length ? cut : -1;
      return line;
    }
    line = JustifyGoalLine(text, pos, breakAt, breakWidth, breakSpaces, width, metrics.SpaceAdvance());
    pos = breakAt + 1 < length ? breakAt + 1 : -1;
    return line;
  }
  line.Append(chars + pos, length - pos);
  pos = -1;
  return line;
}
