// The front end's text and path helpers: a file path from a folder and a format, a translated
// text filled with arguments, and a formatted entry of the program's string table. No state.
#pragma once

#include <type_traits>

#include "core/strings.h"
#include "platform/types.h"

// out = folder "\" format (formatted); either part may be missing, then no backslash.
CNarrowString& FormatPath(CNarrowString& out, const char* folder, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// out = string-table entry id (at most 254 characters) formatted; a missing entry is empty.
CNarrowString& FormatStringTableEntry(CNarrowString& out, u32 id, ...);

// What an argument of FormatTranslated is, so the translated text's conversions can be checked
// against the arguments before anything is formatted.
enum class TextArgKind : u8 { kInt, kInt64, kDouble, kNarrowText, kWideText, kPointer };

template <class T>
constexpr TextArgKind TextArgKindOf() {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
    return TextArgKind::kNarrowText;
  } else if constexpr (std::is_same_v<U, const char16_t*> || std::is_same_v<U, char16_t*>) {
    return TextArgKind::kWideText;
  } else if constexpr (std::is_floating_point_v<U>) {
    return TextArgKind::kDouble;
  } else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) {
    return sizeof(U) > 4 ? TextArgKind::kInt64 : TextArgKind::kInt;
  } else {
    static_assert(std::is_pointer_v<U>, "FormatTranslated takes numbers and texts");
    return TextArgKind::kPointer;
  }
}

// True when every conversion of the wide format takes the argument of that kind in turn and
// the format asks for no more arguments than there are ("%n" is never accepted).
bool FormatMatchesArguments(const char16_t* format, const TextArgKind* kinds, i32 count);
CWideString& FormatTranslatedChecked(CWideString& out, const char* key, const TextArgKind* kinds,
                                     i32 count, ...);

// out = the translation of key (the key itself without one) formatted with the arguments; a
// translation whose conversions do not fit the arguments shows the key itself.
template <class... Args>
CWideString& FormatTranslated(CWideString& out, const char* key, Args... args) {
  static constexpr TextArgKind kinds[] = {TextArgKindOf<Args>()..., TextArgKind::kInt};
  return FormatTranslatedChecked(out, key, kinds, i32(sizeof...(Args)), args...);
}
