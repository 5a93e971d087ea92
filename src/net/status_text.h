// The network status texts: a translated format filled with its arguments by a checked
// printf subset. The format comes from the language files, so a directive that does not match
// the next argument's kind, or has none, is shown as it stands instead of reading anything.
#pragma once

#include <initializer_list>

#include "core/strings.h"
#include "platform/types.h"

struct CStatusArg {
  enum Kind : u8 { kNumber, kText } kind = kNumber;
  i64 number = 0;
  const char16_t* text = nullptr;
  static CStatusArg Number(i64 value) { return {kNumber, value, nullptr}; }
  static CStatusArg Text(const char16_t* value) { return {kText, 0, value}; }
};

// d i u x X c take numbers, s S texts, %% is a percent sign; flags, width and precision apply
// to numbers.
CWideString FormatStatusText(const CWideString& format, std::initializer_list<CStatusArg> args);
