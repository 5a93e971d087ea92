// Locale names to the language ids whose key names the language tables may carry.
#include "platform/keyboard_layout.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace platform {

namespace {

struct CLocaleLanguage {
  const char* prefix;  // language_territory, or the language alone
  u16 id;
};

// The territory form first, so that en_GB is not taken for en.
constexpr CLocaleLanguage kLanguages[] = {
    {"en_GB", 0x0809}, {"en", 0x0409}, {"de", 0x0407}, {"fr", 0x040C}, {"it", 0x0410},
    {"es", 0x0C0A},    {"pl", 0x0415}, {"cs", 0x0405}, {"ru", 0x0419}, {"hu", 0x040E},
};

u16 LanguageOf(const char* locale) {
  for (const CLocaleLanguage& language : kLanguages) {
    const size_t n = std::strlen(language.prefix);
    if (std::strncmp(locale, language.prefix, n) != 0) continue;
    const char next = locale[n];
    if (next == '\0' || next == '_' || next == '.' || next == '@') return language.id;
  }
  return kLanguageEnglishUs;
}

}  // namespace

u16 GetKeyboardLanguageId() {
  for (const char* name : {"LC_ALL", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return LanguageOf(value);
  }
  return kLanguageEnglishUs;
}

}  // namespace platform
