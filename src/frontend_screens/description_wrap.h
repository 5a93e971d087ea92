// The rows a world-map mission's description takes in its list: cut at its line feeds, each
// line wrapped at spaces to the width. Every wrap ends: a word wider than a row is cut, a row
// holds at least one character, and a font that measures 0 counts as 1 pixel.
#pragma once

#include <functional>
#include <vector>

#include "core/strings.h"
#include "platform/types.h"

using TextMeasure = std::function<i32(const char16_t* text, i32 length)>;
// A line feed at the start of the remaining text gives an empty row; one at the end nothing.
std::vector<CWideString> WrapDescription(const CWideString& text, i32 width, const TextMeasure& measure);
