// CTextLayout: the line breaker and aligner of a flowed paragraph. The rich-text renderer
// places glyph items one after another and tells the layout where words begin and when the
// pen crossed the right edge or a line must end; the layout moves items between lines, and
// once the paragraph is complete aligns every line and stacks the lines. It keeps only item
// numbers of the display list it lays out (its glyph items and, for elements that keep
// markup rows, its lines).
#pragma once

#include <vector>

#include "platform/types.h"

class CDisplayList;
class CUIElement;

struct TextPoint {
  i32 x = 0, y = 0;
};

class CTextLayout {
 public:
  CTextLayout(CUIElement* element, CDisplayList* list);
  virtual ~CTextLayout();
  CTextLayout(const CTextLayout&) = delete;
  CTextLayout& operator=(const CTextLayout&) = delete;

  // Opens a paragraph: its edges, alignment (l, r, c or a) and line gap, one empty line.
  void Begin(i32 left, i32 right, i32 firstLine, i32 y, char16_t align, i32 gap);
  // Records the glyph item `index` at the end of the current line: a space-like item ends the
  // word in progress, any other continues it or starts the next word.
  void AddItem(i32 index, bool spaceLike);
  // The current line ends by a forced break; the pen for the next.
  TextPoint NewLine();
  // After an item of `width` crossed the right edge: with breakLine, a new line, carrying the
  // word in progress over to it. The new pen x.
  i32 WrapOverflow(i32 width, bool breakLine);
  // The closing steps, in this order: every line aligned, then the lines stacked.
  void AlignLines();
  void StackLines();
  // Aligns and stacks now, as destroying it would, and closes the paragraph.
  void Finish();

  bool IsActive() const { return laidOut; }
  i32 LineCount() const { return i32(lines.size()); }

  i32 leftMargin = 0, rightEdge = 0, firstLineX = 0;
  i32 penX = 0, penY = 0;
  i32 lineGap = 0;
  bool laidOut = false;
  char16_t alignment = u'l';
  bool lastWasSpace = true;

 private:
  using Word = std::vector<i32>;
  struct Line {
    std::vector<Word> words;
    bool forcedBreak = false;
  };

  bool HoldsWords(const Line& line) const;
  void StartLine(bool withWord);
  i32 WordWidth(const Word& word) const;
  void MoveItem(i32 index, i32 dx, i32 dy);
  void MoveRowEntry(i32 index);
  void AlignLine(Line& line, i32 margin, bool onlyLine, bool lastLine);

  CUIElement* element = nullptr;
  CDisplayList* list = nullptr;
  std::vector<Line> lines;
};
