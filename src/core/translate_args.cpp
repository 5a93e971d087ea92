// The translation hook and TranslateWithArgs, which fills the <%n> references of a
// translated text with its arguments.
#include "core/memory.h"
#include "core/strings.h"

namespace {

// Looks a text up through a replaceable hook and copies it character by character, putting the
// caller's strings where references such as <%0> stand. Until another hook is installed, the key
// itself, widened, serves as the text. The variadic form gathers its arguments into an array and
// hands them to the array form, which does the replacing. The hook is constant-initialised, so
// code that runs while other globals are being constructed already finds it set.
constinit TranslationHook translationHook = &KeyToWideText;

i32 WideLength(const char16_t* text) {
  i32 length = 0;
  if (text)
    while (text[length]) ++length;
  return length;
}

// References beyond any real argument count all mean "missing"; saturating keeps a long run
// of digits from overflowing.
constexpr i32 kMaxReference = 1 << 20;

}  // namespace

bool KeyToWideText(CWideString& out, const char* key) {
  out = CNarrowString(key).ToWide();
  return true;
}

void SetTranslationHook(TranslationHook hook) {
  // Null brings the default back, so the pointer can be called without a test.
  translationHook = hook ? hook : &KeyToWideText;
}

TranslationHook GetTranslationHook() { return translationHook; }

void TranslateWithArgs(CWideString& out, const char* key, const char16_t* const* args,
                       int count) {
  CWideString text;
  translationHook(text, key);
  // Summed in 64 bits, so long arguments cannot wrap the total before it is capped to the i32
  // range.
  i64 capacity = i64(text.Length()) + 1;
  for (int i = 0; i < count; ++i) capacity += WideLength(args[i]);

  // Built aside: an argument may point into out's own body.
  CWideString built(kNullBody);
  built.AllocEmpty(capacity > 0x7FFFFFFF ? 0x7FFFFFFF : i32(capacity));
  enum { kText, kAfterLess, kAfterPercent, kInDigits } state = kText;
  i32 reference = 0;
  const char16_t* chars = text.Text();
  for (i32 i = 0; i < text.Length() && chars[i]; ++i) {
    char16_t c = chars[i];
    bool digit = c >= u'0' && c <= u'9';
    switch (state) {
      case kText:
        if (c == u'<')
          state = kAfterLess;
        else
          built.AppendChar(c);
        break;
      case kAfterLess:
        if (c == u'%') {
          state = kAfterPercent;
          reference = 0;
        } else {
          built.Append(u"<", 1);
          built.AppendChar(c);
          state = kText;
        }
        break;
      case kAfterPercent:
        if (digit) {
          reference = c - u'0';
          state = kInDigits;
        } else {
          built.Append(u"<%", 2);
          built.AppendChar(c);
          state = kText;
        }
        break;
      case kInDigits:
        if (digit) {
          reference = reference * 10 + (c - u'0');
          if (reference > kMaxReference) reference = kMaxReference;
        } else if (c == u'>') {
          // References count from zero: with two arguments <%1> gives the second, while <%2> or a
          // null entry gives <null>.
          if (reference < count && args[reference])
            built.Append(args[reference]);
          else
            built.Append(u"<null>");
          state = kText;
        } else {
          built.Append(u"<", 1);
          built.AppendChar(c);
          state = kText;
        }
        break;
    }
  }
  out = static_cast<CWideString&&>(built);
}

void TranslateWithArgs(CWideString& out, const char* key, ...) {
  va_list args;
  va_start(args, key);
  va_list counting;
  // A va_list can be walked once, so the copy finds the terminating null and the original then
  // fetches the values. Each call must end with a null pointer; a null among the arguments ends
  // the list early.
  va_copy(counting, args);
  int count = 0;
  while (va_arg(counting, const char16_t*)) ++count;
  va_end(counting);

  const char16_t* local[16];
  const char16_t** list = local;
  if (count > 16)
    list = static_cast<const char16_t**>(AllocateZeroed(sizeof(const char16_t*) * std::size_t(count)));
  for (int i = 0; i < count; ++i) list[i] = va_arg(args, const char16_t*);
  va_end(args);

  // An ellipsis is the worst match in overload resolution, so this calls the array form and does
  // not recurse.
  TranslateWithArgs(out, key, list, count);
  if (list != local) FreeAllocated(list);
}
