// Paths, translated texts with their arguments checked, and string-table entries.
#include "frontend/front_end_text.h"

#include <cstdarg>

#include "core/file_paths.h"
#include "core/resource_strings.h"

namespace {

// Builds front-end text from printf-style formats and guards the translated ones, whose
// conversions come from data and not from the calling code. A translated text is fetched, walked
// conversion by conversion against the list of argument kinds, and formatted only if each
// conversion fits; otherwise the bare key is shown. Paths and string-table entries skip that walk
// and go straight to formatting. Nothing is kept between calls.
constexpr int kStringTableEntrySize = 255;  // 254 characters and a terminator

bool IsFlag(char16_t c) { return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

enum class Width { kPlain, kShort, kLong, kLongLong, kSize };

// The kind a conversion of a wide format consumes; false for a conversion that is refused.
bool ConversionKind(char16_t conversion, Width width, bool narrowPrefix, TextArgKind* kind) {
  switch (conversion) {
    // Variadic calls widen char and short to int, so "%c" and "%hd" take a plain kInt. A single
    // "l" counts as 32 bits too: "%ld" wants kInt, and only "ll", "I64" and the size prefixes want
    // kInt64.
    case u'd': case u'i': case u'u': case u'x': case u'X': case u'o': case u'c': case u'C':
      *kind = width == Width::kLongLong || width == Width::kSize ? TextArgKind::kInt64
                                                                : TextArgKind::kInt;
      return true;
    case u'e': case u'E': case u'f': case u'F': case u'g': case u'G': case u'a': case u'A':
      *kind = TextArgKind::kDouble;
      return true;
    case u's':
      *kind = narrowPrefix ? TextArgKind::kNarrowText : TextArgKind::kWideText;
      return true;
    // "%S" is the reverse of "%s" in a wide format: narrow text unless an "l" or "w" prefix makes
    // it wide.
    case u'S':
      *kind = width == Width::kLong ? TextArgKind::kWideText : TextArgKind::kNarrowText;
      return true;
    case u'p':
      *kind = TextArgKind::kPointer;
      return true;
    default:
      return false;  // "%n" and anything unknown
  }
}

// Moves on only after a match, so *next is the number of arguments used so far.
bool TakeArgument(TextArgKind wanted, const TextArgKind* kinds, i32 count, i32* next) {
  if (*next >= count || kinds[*next] != wanted) return false;
  ++*next;
  return true;
}

}  // namespace

CNarrowString& FormatPath(CNarrowString& out, const char* folder, const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatFilePathV(out, folder, format, args);
  va_end(args);
  return out;
}

CNarrowString& FormatStringTableEntry(CNarrowString& out, u32 id, ...) {
  char format[kStringTableEntrySize];
  LoadResourceString(id, format, sizeof format);
  va_list args;
  va_start(args, id);
  out.FormatV(format, args);
  va_end(args);
  return out;
}

// Walks the format once, using up one kind per conversion and one more per "*". With kinds {kInt,
// kWideText}, "%d: %s" passes, while "%s: %d" fails at its first conversion. Arguments left over
// at the end are accepted.
bool FormatMatchesArguments(const char16_t* format, const TextArgKind* kinds, i32 count) {
  i32 next = 0;
  for (const char16_t* p = format; *p; ++p) {
    if (*p != u'%') continue;
    ++p;
    // The loop's own step then passes the second percent sign, so "%%d" uses no argument.
    if (*p == u'%') continue;
    while (IsFlag(*p)) ++p;
    if (*p == u'*') {
      // A "*" width is read from the arguments as an int before the value itself: "%*d" needs two
      // kInt entries.
      if (!TakeArgument(TextArgKind::kInt, kinds, count, &next)) return false;
      ++p;
    }
    while (IsDigit(*p)) ++p;
    if (*p == u'.') {
      ++p;
      if (*p == u'*') {
        if (!TakeArgument(TextArgKind::kInt, kinds, count, &next)) return false;
        ++p;
      }
      while (IsDigit(*p)) ++p;
    }
    Width width = Width::kPlain;
    bool narrowPrefix = false;
    // The comparisons stop at the first mismatch, so a format ending in "%I" is not read past its
    // terminator.
    if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
      width = Width::kLongLong;
      p += 3;
    } else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
      p += 3;
    } else if (*p == u'I' || *p == u'z' || *p == u'j' || *p == u't') {
      width = Width::kSize;
      ++p;
    } else if (*p == u'h') {
      width = Width::kShort;
      narrowPrefix = true;
      ++p;
      if (*p == u'h') ++p;
    } else if (*p == u'l') {
      width = Width::kLong;
      ++p;
      if (*p == u'l') {
        width = Width::kLongLong;
        ++p;
      }
    } else if (*p == u'w') {
      width = Width::kLong;
      ++p;
    } else if (*p == u'q' || *p == u'L') {
      // "%Lf" would read a long double, which the kinds cannot tell from a double.
      return false;
    }
    TextArgKind kind;
    // A format ending inside a conversion, such as "100%", must stop here; the loop's next step
    // would otherwise go past the terminator.
    if (*p == 0 || !ConversionKind(*p, width, narrowPrefix, &kind)) return false;
    if (!TakeArgument(kind, kinds, count, &next)) return false;
  }
  return true;
}

CWideString& FormatTranslatedChecked(CWideString& out, const char* key, const TextArgKind* kinds,
                                     i32 count, ...) {
  CWideString translated;
  GetTranslationHook()(translated, key ? key : "");
  // Reading a variadic argument as the wrong type is undefined, so the check comes before va_start
  // and a mismatch leaves the arguments untouched.
  if (!FormatMatchesArguments(translated.Text(), kinds, count)) {
    out = CNarrowString(key ? key : "").ToWide();
    return out;
  }
  va_list args;
  va_start(args, count);
  out.FormatV(translated.Text(), args);
  va_end(args);
  return out;
}
