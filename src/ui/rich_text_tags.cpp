// Reading tags of interface text: the letter, then the arguments of its forms.
#include "ui/rich_text_tags.h"

namespace {

// Turns one tag of interface text into a RichTagInfo and keeps no state between calls. ReadRichTag
// finds the closing '>', settles the fixed forms by comparing characters, and hands the others to
// a reader chosen by letter, which consumes the arguments through a CArgs cursor. A kind is set
// only once its form has matched, so a failed reader leaves Ignored, though fields it had already
// read keep their values. IsParagraphHeader and StripRichTextMarkup go through the same readers,
// so they judge a tag alike.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v'; }

i32 DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  // Larger than any radix used here, so a character that is no digit fails every comparison with a
  // base and ends the number.
  return 99;
}

// A cursor over a tag's arguments, text[at, end) with end at the closing '>'.
struct CArgs {
  const char16_t* text;
  i32 at, end;

  bool AtEnd() const { return at >= end; }
  char16_t Peek() const { return at < end ? text[at] : 0; }
  bool Take(char16_t c) {
    if (at >= end || text[at] != c) return false;
    ++at;
    return true;
  }
  // All or nothing: a partial match puts the cursor back to where it started.
  bool TakeText(const char16_t* s) {
    const i32 start = at;
    for (; *s; ++s) {
      if (!Take(*s)) {
        at = start;
        return false;
      }
    }
    return true;
  }
  // scanf's %i (base 0) or %d (base 10): blanks, a sign, digits; the value saturates so a long
  // run of digits cannot overflow.
  bool Number(i64* out, i32 base) {
    // Works on a copy of the cursor, so a failure leaves both the cursor and *out untouched, even
    // after blanks or a sign were passed.
    i32 p = at;
    while (p < end && IsBlank(text[p])) ++p;
    bool negative = false;
    if (p < end && (text[p] == u'+' || text[p] == u'-')) negative = text[p++] == u'-';
    i32 radix = base;
    if (base == 0) {
      radix = 10;
      if (p < end && text[p] == u'0') {
        radix = 8;
        // The prefix counts only when a hex digit follows: "0x1F" gives 31, but "0x" alone stays
        // octal, reads 0 and stops at the x. A plain "010" gives 8.
        if (p + 1 < end && Lower(text[p + 1]) == u'x' && p + 2 < end && DigitValue(text[p + 2]) < 16) {
          radix = 16;
          p += 2;
        }
      }
    }
    const i32 first = p;
    i64 value = 0;
    while (p < end && DigitValue(text[p]) < radix) {
      // Growth stops once the value reaches 2^40, which keeps it below 2^44 even in base 16. The
      // remaining digits are still consumed, so the cursor ends after the whole run.
      if (value < (i64(1) << 40)) value = value * radix + DigitValue(text[p]);
      ++p;
    }
    if (p == first) return false;
    *out = negative ? -value : value;
    at = p;
    return true;
  }
  // A quoted name ending at the quote just before the closing '>': characters as 8-bit.
  bool QuotedName(char* out, i32 cap, bool noBlanks) {
    if (!Take(u'\'')) return false;
    // The closing quote is taken from the end of the tag, not searched for, so a name may itself
    // hold quotes: 'a'b' gives a'b.
    const i32 close = end - 1;
    // The first test catches a lone quote before the '>', which would otherwise serve as both
    // opening and closing quote.
    if (close < at || text[close] != u'\'') return false;
    const i32 n = close - at;
    // A length equal to cap is accepted, so out must have room for cap + 1 characters with the
    // terminating zero.
    if (n > cap) return false;
    for (i32 i = 0; i < n; ++i) {
      const char16_t c = text[at + i];
      // Earlier characters are already in out when a blank fails the name, so the name counts only
      // when the caller has set hasName.
      if (noBlanks && IsBlank(c)) return false;
      out[i] = char(c & 0xFF);
    }
    out[n] = 0;
    at = end;
    return true;
  }
};

void ReadTypewriter(CArgs& args, RichTagInfo* tag) {
  tag->mode = args.Peek();
  // The caller has checked that a character is there, so this step stays inside the tag. The
  // letter is stored as written, not lowered.
  ++args.at;
  if (!args.Number(&tag->number, 0)) return;
  if (args.AtEnd()) {
    tag->kind = RichTag::Typewriter;
    return;
  }
  if (!args.Take(u',') || !args.QuotedName(tag->name, kMaxSoundNameLength, false)) return;
  tag->hasName = true;
  tag->kind = RichTag::Typewriter;
}

// The first argument character decides: a digit, sign or blank starts a character code, anything
// else is a typewriter letter. So "<a65>" is character 65, and "<ac50>" is mode c with number 50.
// With no argument Number fails and the tag stays Ignored.
void ReadCharacterOrTypewriter(CArgs& args, RichTagInfo* tag) {
  const char16_t c = args.Peek();
  if (c != 0 && DigitValue(c) >= 10 && c != u'+' && c != u'-' && !IsBlank(c)) {
    ReadTypewriter(args, tag);
    return;
  }
  if (args.Number(&tag->number, 0) && args.AtEnd() && tag->number > 0 && tag->number < 65536) {
    tag->kind = RichTag::Character;
  }
}

void ReadFont(CArgs& args, i32 contentLength, RichTagInfo* tag) {
  if (args.AtEnd()) {
    tag->kind = RichTag::Font;
    tag->fontForm = FontTagForm::None;
    return;
  }
  if (args.Peek() == u'-') {
    tag->kind = RichTag::Font;
    tag->fontForm = FontTagForm::Element;
    // True for "<f-" directly followed by '>'. Longer forms such as "<f-x>" are still Element but
    // are not counted.
    tag->fontCountsInMeasuring = contentLength == 2;
    return;
  }
  // Kept before Number moves the cursor. "<f3>" counts in measuring, while "<f12>" selects a part
  // too but does not.
  const char16_t first = args.Peek();
  if (args.Number(&tag->number, 0) && args.AtEnd()) {
    tag->kind = RichTag::Font;
    tag->fontForm = FontTagForm::Part;
    tag->fontCountsInMeasuring = contentLength == 2 && first >= u'0' && first <= u'9';
  }
}

// Order of arguments: optional size, vertical letter, period, animation letter, comma, optional
// source numbers, quoted name. "<ico16c0n,'x'>" gives size 16, vertical c, period 0, animation n
// and name x, without a source.
void ReadImage(CArgs& args, RichTagInfo* tag) {
  if (!args.TakeText(u"co")) return;
  i64 value = 0;
  const char16_t c = args.Peek();
  // Tested by digit because Number would also take blanks or a sign here; without a digit the size
  // stays -1 and this character is the vertical letter.
  if (c >= u'0' && c <= u'9') {
    if (!args.Number(&value, 10) || value < 0 || value > 0xFFFF) return;
    tag->size = i32(value);
  }
  if (args.AtEnd()) return;
  tag->vertical = args.Peek();
  ++args.at;
  if (!args.Number(&value, 10) || value < 0 || value > 0xFFFFFFFFll) return;
  tag->period = i32(u32(value));
  if (args.AtEnd()) return;
  tag->animation = args.Peek();
  ++args.at;
  if (!args.Take(u',')) return;
  if (args.Peek() != u'\'') {
    // A source is accepted only together with an explicit size.
    if (tag->size < 0) return;
    for (i32 i = 0; i < 4; ++i) {
      // Each of the four numbers needs a comma after it, the last one to part it from the quoted
      // name.
      if (!args.Number(&value, 10) || value < -0xFFFF || value > 0xFFFF || !args.Take(u',')) return;
      tag->source[i] = i32(value);
    }
    tag->hasSource = true;
  }
  if (!args.QuotedName(tag->name, kMaxImageNameLength, true)) return;
  tag->hasName = true;
  tag->kind = RichTag::Image;
}

void ReadBlink(CArgs& args, RichTagInfo* tag) {
  tag->blinkArgs = 0;
  while (!args.AtEnd()) {
    // Reached only with text left after three numbers; a fourth makes the whole tag Ignored and
    // keeps the write inside blink[3].
    if (tag->blinkArgs == 3) return;
    // Commas stand only between numbers: "<l500,200>" stores two, while "<l500,>" fails at the
    // missing number after the comma.
    if (tag->blinkArgs > 0 && !args.Take(u',')) return;
    if (!args.Number(&tag->blink[tag->blinkArgs], 0)) return;
    ++tag->blinkArgs;
  }
  tag->kind = RichTag::Blink;
}

// Reports success instead of setting the kind, since IsParagraphHeader runs it on a scratch tag
// just for the answer.
bool ReadParagraph(CArgs& args, RichTagInfo* tag) {
  const char16_t a = args.Peek();
  if (a != u'l' && a != u'r' && a != u'c' && a != u'a') return false;
  ++args.at;
  if (!args.TakeText(u",f=") || !args.Number(&tag->indent, 0)) return false;
  if (!args.TakeText(u",r=") || !args.Number(&tag->margin, 0)) return false;
  if (!args.TakeText(u",i=") || !args.Number(&tag->spacing, 0)) return false;
  if (!args.AtEnd()) return false;
  tag->align = a;
  return true;
}

void ReadTab(CArgs& args, RichTagInfo* tag) {
  // Only a lone sign moves between stops; "<t+3>" goes on to Number and selects stop 3.
  if (args.end - args.at == 1 && (args.Peek() == u'+' || args.Peek() == u'-')) {
    tag->tabForm = args.Peek() == u'+' ? TabTagForm::Next : TabTagForm::Previous;
    tag->kind = RichTag::Tab;
    return;
  }
  if (!args.Number(&tag->tabStop, 0)) return;
  if (args.AtEnd()) {
    tag->tabForm = TabTagForm::Select;
    tag->kind = RichTag::Tab;
    return;
  }
  const char16_t separator = args.Peek();
  // Any other character may part stop from position. "<t1,50%r>" defines stop 1 at 50 percent with
  // alignment r; without a final letter the alignment keeps its default l.
  if (separator == u'\'') return;
  ++args.at;
  if (!args.Number(&tag->tabPosition, 0)) return;
  tag->tabPercent = args.Take(u'%');
  if (!args.AtEnd()) {
    const char16_t letter = args.Peek();
    if (letter != u'l' && letter != u'r' && letter != u'c') return;
    ++args.at;
    if (!args.AtEnd()) return;
    tag->tabAlign = letter;
  }
  tag->tabForm = TabTagForm::Define;
  tag->kind = RichTag::Tab;
}

}  // namespace

bool ReadRichTag(const char16_t* text, i32 length, i32 at, RichTagInfo* tag) {
  *tag = RichTagInfo();
  i32 close = at + 1;
  while (close < length && text[close] != u'>') ++close;
  // The only false result. From here on the length is set and the caller can step over the tag,
  // whatever its kind.
  if (close >= length) return false;
  tag->length = close - at + 1;
  const i32 contentLength = close - at - 1;
  // "<>" is consumed as Ignored; returning here also guarantees that content[0] below is a
  // character of the tag.
  if (contentLength == 0) return true;
  CArgs args{text, at + 2, close};
  const char16_t* content = text + at + 1;
  tag->letter = Lower(content[0]);
  const char16_t second = contentLength > 1 ? content[1] : 0;
  switch (content[0]) {
    case u'<':
      if (contentLength == 1) tag->kind = RichTag::Literal;
      return true;
    case u'*':
      if (contentLength == 1) tag->kind = RichTag::ResetColour;
      return true;
    case u'/':
      if (contentLength == 2 && second == u'p') tag->kind = RichTag::ParagraphEnd;
      return true;
    case u'0':
      // Exactly eight hex digits after a lower-case x; a bad digit leaves the tag Ignored with no
      // number stored.
      if (contentLength == 10 && second == u'x') {
        u32 value = 0;
        for (i32 i = 2; i < 10; ++i) {
          const i32 d = DigitValue(content[i]);
          if (d >= 16) return true;
          value = value << 4 | u32(d);
        }
        tag->number = value;
        tag->kind = RichTag::Colour;
      }
      return true;
    default:
      break;
  }
  switch (tag->letter) {
    case u'a':
      ReadCharacterOrTypewriter(args, tag);
      break;
    case u'b':
      if (contentLength == 2 && Lower(second) == u'r') {
        tag->kind = RichTag::LineBreak;
        break;
      }
      // Any other b tag is tried as a channel value, such as "<b128>"; tag->letter tells the
      // channels apart.
      [[fallthrough]];
    case u'r':
    case u'g':
      if (args.Number(&tag->number, 0) && args.AtEnd() && tag->number >= 0 && tag->number <= 255) {
        tag->kind = RichTag::Channel;
      }
      break;
    case u'e':
      if (contentLength == 2 && Lower(second) == u'l') tag->kind = RichTag::EmptyLine;
      break;
    case u'f':
      ReadFont(args, contentLength, tag);
      break;
    case u'i':
      ReadImage(args, tag);
      break;
    case u'l':
      ReadBlink(args, tag);
      break;
    case u'p':
      if (ReadParagraph(args, tag)) tag->kind = RichTag::Paragraph;
      break;
    case u's':
      if (contentLength == 2 && second == u'h') tag->kind = RichTag::ParagraphPen;
      break;
    case u't':
      ReadTab(args, tag);
      break;
    default:
      break;
  }
  return true;
}

bool IsParagraphHeader(const char16_t* text, i32 length, i32 at) {
  // ReadRichTag lowers the letter and so takes "<P" as well; here it must be lower case.
  if (at + 1 >= length || text[at] != u'<' || text[at + 1] != u'p') return false;
  i32 close = at + 2;
  while (close < length && text[close] != u'>') ++close;
  if (close >= length) return false;
  RichTagInfo tag;
  CArgs args{text, at + 2, close};
  return ReadParagraph(args, &tag);
}

CWideString StripRichTextMarkup(const CWideString& text, i32 maxLength) {
  CWideString out;
  const char16_t* chars = text.Text();
  const i32 length = text.Length();
  for (i32 i = 0; i < length && out.Length() < maxLength; ++i) {
    if (chars[i] != u'<') {
      out.AppendChar(chars[i]);
      continue;
    }
    RichTagInfo tag;
    if (!ReadRichTag(chars, length, i, &tag)) break;
    if (tag.kind == RichTag::Literal) out.AppendChar(u'<');
    // The loop adds the last step: "<br>" has length 4, so i moves by 3 here and by 1 there.
    i += tag.length - 1;
  }
  return out;
}
