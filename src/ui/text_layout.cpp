// Paragraph layout: words per line, carrying a word over at a wrap, alignment and stacking.
#include "ui/text_layout.h"

#include <algorithm>

#include "ui/display_list.h"
#include "ui/ui_element.h"

// Sorts a paragraph's glyph items into lines and words by item number, then moves their rectangles
// in the display list to their final places. Begin opens the paragraph, AddItem files the items,
// NewLine and WrapOverflow end lines, and penY stays the same from line to line until Finish
// aligns and then stacks them. The list is borrowed and has to outlive the layout, because the
// destructor finishes an open paragraph.
CTextLayout::CTextLayout(CUIElement* owner, CDisplayList* target) : element(owner), list(target) {}

CTextLayout::~CTextLayout() {
  if (laidOut) Finish();
}

// Drops the lines of a paragraph still open without aligning them, so Finish has to come first.
void CTextLayout::Begin(i32 left, i32 right, i32 firstLine, i32 y, char16_t align, i32 gap) {
  lines.clear();
  leftMargin = left, rightEdge = right, firstLineX = firstLine;
  penX = firstLine, penY = y;
  alignment = align;
  lineGap = gap;
  lastWasSpace = true;
  laidOut = true;
  lines.emplace_back();
}

bool CTextLayout::HoldsWords(const Line& line) const {
  for (const Word& word : line.words) {
    if (!word.empty()) return true;
  }
  return false;
}

void CTextLayout::StartLine(bool withWord) {
  lines.emplace_back();
  if (withWord) lines.back().words.emplace_back();
  // Markup rows have to advance with the lines, because MoveRowEntry takes the last two rows for
  // the ended and the new line.
  if (element != nullptr && element->GetMarkupFlag() != 0) list->NewLine();
}

void CTextLayout::AddItem(i32 index, bool spaceLike) {
  if (lines.empty()) lines.emplace_back();
  if (spaceLike) {
    lastWasSpace = true;
    return;
  }
  std::vector<Word>& words = lines.back().words;
  // Several spaces make one break. Items 0 and 1, a space 2, then 3 give the words 0 1 and 3; the
  // space is in no word, so later moves leave it in place.
  if (words.empty() || (lastWasSpace && !words.back().empty())) words.emplace_back();
  words.back().push_back(index);
  lastWasSpace = false;
}

i32 CTextLayout::WordWidth(const Word& word) const {
  if (word.empty()) return 0;
  return list->glyphItems[word.back()]->rect.right - list->glyphItems[word.front()]->rect.left;
}

void CTextLayout::MoveItem(i32 index, i32 dx, i32 dy) { list->glyphItems[index]->MoveBy(dx, dy); }

void CTextLayout::MoveRowEntry(i32 index) {
  if (element == nullptr || element->GetMarkupFlag() == 0 || list->lines.GetSize() < 2) return;
  CLineIndexArray& from = *list->lines[list->lines.GetSize() - 2];
  for (i32 i = 0; i < from.GetSize(); ++i) {
    if (from[i] == index) {
      from.RemoveAt(i);
      list->lines[list->lines.GetSize() - 1]->Add(index);
      return;
    }
  }
}

TextPoint CTextLayout::NewLine() {
  penX = leftMargin;
  lastWasSpace = true;
  // A break on a line without words adds no line, so repeated breaks leave no blank rows.
  if (!lines.empty() && HoldsWords(lines.back())) {
    lines.back().forcedBreak = true;
    StartLine(false);
  }
  return {leftMargin, penY};
}

i32 CTextLayout::WrapOverflow(i32 width, bool breakLine) {
  penX = leftMargin + width;
  if (!breakLine || lines.empty()) return penX;
  if (HoldsWords(lines.back())) {
    StartLine(true);
    // Taken after StartLine, which grows the vector and may move its elements.
    Line& ended = lines[lines.size() - 2];
    while (!ended.words.empty() && ended.words.back().empty()) ended.words.pop_back();
    // The unfinished word goes over whole if another stays behind. With a margin of 10, its items
    // of width 8 and 6 land at 10 and 18 and the pen at 24.
    if (!lastWasSpace && ended.words.size() >= 2) {
      Word moved = std::move(ended.words.back());
      ended.words.pop_back();
      penX = leftMargin;
      for (i32 index : moved) {
        CDisplayItem& item = *list->glyphItems[index];
        const i32 w = item.rect.Width();
        MoveItem(index, penX - item.rect.left, 0);
        MoveRowEntry(index);
        lines.back().words.back().push_back(index);
        penX += w;
      }
      return penX;
    }
  }
  Line& current = lines.back();
  // Holds when nothing was carried over: a line of one unbroken word gives up its last item only,
  // and a word of one item stays, or its line would be left empty.
  if (!HoldsWords(current) && !lastWasSpace && lines.size() >= 2) {
    Line& previous = lines[lines.size() - 2];
    while (!previous.words.empty() && previous.words.back().empty()) previous.words.pop_back();
    if (previous.words.size() == 1 && previous.words.back().size() > 1) {
      const i32 index = previous.words.back().back();
      previous.words.back().pop_back();
      CDisplayItem& item = *list->glyphItems[index];
      penX = leftMargin;
      MoveItem(index, penX - item.rect.left, 0);
      MoveRowEntry(index);
      if (current.words.empty()) current.words.emplace_back();
      current.words.back().push_back(index);
      penX += item.rect.Width();
    }
  }
  return penX;
}

void CTextLayout::AlignLine(Line& line, i32 margin, bool onlyLine, bool lastLine) {
  const Word& first = line.words.front();
  const Word& last = line.words.back();
  const i32 firstLeft = list->glyphItems[first.front()]->rect.left;
  const i32 lastRight = list->glyphItems[last.back()]->rect.right;
  auto shiftLine = [&](i32 dx) {
    for (const Word& word : line.words) {
      for (i32 index : word) MoveItem(index, dx, 0);
    }
  };
  char16_t align = alignment;
  if (align == u'a' && line.forcedBreak) align = u'l';
  switch (align) {
    case u'r':
      shiftLine(rightEdge - lastRight);
      return;
    case u'c':
      // With edges 0 and 100, a line from 10 to 50 shifts by (100 - 10 - 50 + 0) / 2 = 20, to 30
      // and 70.
      shiftLine((rightEdge - firstLeft - lastRight + leftMargin) / 2);
      return;
    case u'a':
      break;
    default:
      shiftLine(margin - firstLeft);
      return;
  }
  if (onlyLine) return;
  i32 sum = 0;
  for (const Word& word : line.words) sum += WordWidth(word);
  const i32 free = rightEdge - margin - sum;
  if (free <= 0) return;
  const size_t count = line.words.size();
  // Three words of 20 between 0 and 100 leave 40 free, so the gap is 20 and they start at 0, 40
  // and 80. With a gap below one pixel, or on the last line, only the first word moves.
  const double gap = count > 1 ? double(free) / double(count - 1) : 0.0;
  const bool firstOnly = gap < 1.0 || lastLine;
  double p = margin;
  for (size_t k = 0; k < count; ++k) {
    const Word& word = line.words[k];
    if (k > 0) p += double(WordWidth(line.words[k - 1])) + gap;
    const i32 dx = i32(p - double(list->glyphItems[word.front()]->rect.left));
    for (i32 index : word) MoveItem(index, dx, 0);
    if (firstOnly) return;
  }
}

void CTextLayout::AlignLines() {
  for (Line& line : lines) {
    line.words.erase(std::remove_if(line.words.begin(), line.words.end(), [](const Word& w) { return w.empty(); }),
                     line.words.end());
  }
  lines.erase(std::remove_if(lines.begin(), lines.end(), [](const Line& l) { return l.words.empty(); }), lines.end());
  for (size_t i = 0; i < lines.size(); ++i) {
    AlignLine(lines[i], i == 0 ? firstLineX : leftMargin, lines.size() == 1, i + 1 == lines.size());
  }
}

void CTextLayout::StackLines() {
  if (lines.size() < 2) {
    penY += lineGap;
    return;
  }
  auto extent = [&](const Line& line, i32* top, i32* bottom) {
    *top = 0x7FFFFFFF, *bottom = -0x7FFFFFFF;
    for (const Word& word : line.words) {
      for (i32 index : word) {
        *top = std::min(*top, list->glyphItems[index]->rect.top);
        *bottom = std::max(*bottom, list->glyphItems[index]->rect.bottom);
      }
    }
  };
  i32 offset = 0;
  i32 previousTop = 0, previousBottom = 0;
  extent(lines[0], &previousTop, &previousBottom);
  for (size_t i = 1; i < lines.size(); ++i) {
    i32 top = 0, bottom = 0;
    extent(lines[i], &top, &bottom);
    // Extents are read unshifted, so offset sums the steps of the lines above: three lines from 0
    // to 10 with a gap of 2 move by 0, 12 and 24.
    offset += (previousBottom - top) + lineGap;
    for (const Word& word : lines[i].words) {
      for (i32 index : word) MoveItem(index, 0, offset);
    }
    previousBottom = bottom;
  }
  penY += offset;
}

void CTextLayout::Finish() {
  if (!laidOut) return;
  // Has to come first, as it removes lines without items, whose extent in StackLines would keep
  // the extreme start values.
  AlignLines();
  StackLines();
  laidOut = false;
  lines.clear();
}
