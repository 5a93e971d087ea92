// Reading an object line the way its "%d, %d ... %s" formats read: words, names, decimal
// numbers and commas, each from where the last stopped. Nothing is copied into a fixed buffer,
// so a long name cannot overrun anything.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

class CObjectLineScanner {
 public:
  explicit CObjectLineScanner(const char* text) : cursor(text) {}

  // The word, exactly, at the current position.
  bool Word(const char* word);
  // Blanks skipped, then a run of at least one non-blank character.
  bool Name(CNarrowString& out);
  // Blanks skipped, an optional sign and at least one digit; beyond the 32-bit range it
  // saturates.
  bool Number(i32& out);
  // Up to max numbers separated by a comma (blanks allowed before each number); the count read.
  i32 Numbers(i32* out, i32 max);

 private:
  void SkipBlanks();
  const char* cursor = nullptr;
};
