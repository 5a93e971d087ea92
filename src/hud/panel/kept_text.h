// A translation looked up once and kept, looked up again when the translation table changed
// since (a lookup before the language loaded would otherwise show its key for the whole run).
#pragma once

#include "core/strings.h"
#include "core/translation.h"
#include "platform/types.h"

class CKeptTranslation {
 public:
  explicit CKeptTranslation(const char* key) : key_(key) {}
  const CWideString& Get() {
    const u32 generation = GetTranslationGeneration();
    if (generation != generation_) {
      text_ = Translate(key_);
      generation_ = generation;
    }
    return text_;
  }

 private:
  const char* key_;
  u32 generation_ = 0;
  CWideString text_;
};
