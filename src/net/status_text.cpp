// The checked formatter of the status texts.
#include "net/status_text.h"

#include <cstdio>
#include <string>

namespace {

// Fills a UTF-16 format with typed arguments, one directive at a time. A directive is rebuilt from
// the pieces the parser accepts; numbers go through snprintf, while texts and single characters
// are copied directly. The argument cursor moves on only when a directive fits the kind of the
// argument it points at.
bool IsFlag(char16_t c) { return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

CWideString FormatStatusText(const CWideString& format, std::initializer_list<CStatusArg> args) {
  std::u16string out;
  const CStatusArg* next = args.begin();
  const char16_t* p = format.Text();
  while (p && *p) {
    if (*p != u'%') {
      out.push_back(*p++);
      continue;
    }
    // Kept so that a directive without a fitting argument can be copied out whole, with its flags,
    // width and length letters.
    const char16_t* start = p++;
    if (*p == u'%') {
      out.push_back(u'%');
      ++p;
      continue;
    }
    std::string directive = "%";
    while (IsFlag(*p)) directive.push_back(char(*p++));
    // Digits past the third are read but dropped, so a width of 12345 becomes 123.
    for (int digits = 0; IsDigit(*p); ++digits, ++p)
      if (digits < 3) directive.push_back(char(*p));
    if (*p == u'.') {
      directive.push_back('.');
      ++p;
      for (int digits = 0; IsDigit(*p); ++digits, ++p)
        if (digits < 3) directive.push_back(char(*p));
    }
    while (*p == u'l' || *p == u'h') ++p;
    const char16_t conversion = *p;
    const bool wantsNumber = conversion == u'd' || conversion == u'i' || conversion == u'u' || conversion == u'x' ||
                             conversion == u'X' || conversion == u'c';
    const bool wantsText = conversion == u's' || conversion == u'S';
    // At the end of the format the conversion is zero and p stays on the terminator, which ends
    // the outer loop.
    if (conversion) ++p;
    const bool matches = next != args.end() && ((wantsNumber && next->kind == CStatusArg::kNumber) ||
                                                 (wantsText && next->kind == CStatusArg::kText));
    // The argument is not used up here: "%s %d" with the single number 7 gives "%s 7".
    if (!matches) {
      out.append(start, p);
      continue;
    }
    if (wantsText) {
      for (const char16_t* t = next->text; t && *t; ++t) out.push_back(*t);
    } else if (conversion == u'c') {
      out.push_back(char16_t(next->number));
    } else {
      char buffer[64];
      directive += conversion == u'i' ? 'd' : char(conversion);
      // The number has 64 bits, so ll goes in before the conversion letter: %03d becomes %03lld.
      const std::string full = directive.substr(0, directive.size() - 1) + "ll" + directive.back();
      // A wide result is cut to the 63 characters the buffer holds.
      std::snprintf(buffer, sizeof buffer, full.c_str(), static_cast<long long>(next->number));
      for (const char* b = buffer; *b; ++b) out.push_back(char16_t(u8(*b)));
    }
    ++next;
  }
  CWideString result;
  result.Assign(out.c_str(), i32(out.size()));
  return result;
}
