// The rolling credits text.
#include "frontend_screens/credits_text.h"

#include <vector>

#include "ui/rich_text_measure.h"
#include "ui/skin.h"

// Measures the credits text for rolling, moves it to a roll position, and pads it with blank
// lines. The padding goes on before SetText, because the limit is taken from the laid-out lines.
// ScrollTo then works within that limit, which its caller checks.
i32 CCreditsText::SetText(const CWideString& newText) {
  CEdit::SetText(newText);
  UIRect client{};
  GetClientRect(&client);
  CUIFont* font = skin != nullptr ? skin->GetPartFont(0) : nullptr;
  std::vector<RichTextLine> lines;
  SplitRichTextLines(text.Text(), text.Length(), GetTextFlags() & ~kTextEditMode, font, client.Width(), &lines);
  i32 firstTop = 0, bottom = 0;
  bool foundText = false;
  for (const RichTextLine& line : lines) {
    const bool empty = line.length == 0 || (line.length == 1 && text[line.start] == u'\n');
    if (!foundText && !empty) {
      firstTop = bottom;
      foundText = true;
    }
    bottom += line.height;
  }
  // With a client 300 high and 20-pixel lines, 15 blank lines, 600 pixels of text and 18 blank
  // lines give 1260 - 300 - 200 = 760.
  scrollLimit = lines.empty() ? 0 : bottom - firstTop - client.Height() * 2 / 3;
  if (scrollPos > scrollLimit) ScrollTo(scrollLimit);
  return 1;
}

void CCreditsText::ScrollTo(i32 position) {
  scrollPos = position;
  // A short text can make the limit negative; the drawn offset still stops at 0.
  verticalOffset = position < 0 ? 0 : position;
  Repaint();
}

i32 CCreditsText::PaintFrame(CDisplayList&, CDisplayList*) { return 1; }

CWideString PadCreditsText(const CWideString& text, i32 clientHeight, i32 lineHeight) {
  if (lineHeight <= 0) lineHeight = 5;
  const i32 n = clientHeight / lineHeight;
  CWideString padded;
  for (i32 i = 0; i < n; ++i) padded.AppendChar(u'\n');
  padded.Append(text);
  for (i32 i = 0; i < n + n / 4; ++i) padded.AppendChar(u'\n');
  return padded;
}
