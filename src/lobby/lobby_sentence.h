// A translated sentence with its arguments put in (a key without a text stands for itself): each "%s", "%S", "%d" or "%u" of the
// translation takes the next argument's text, in order. The translation is data from the
// language files, so it is never handed to printf: a conversion without an argument left
// is dropped, "%%" is one "%", and any other "%" stays as it is.
#pragma once

#include <initializer_list>

#include "core/strings.h"
#include "platform/types.h"

CWideString LobbySentence(const char* key, std::initializer_list<CWideString> arguments);
CWideString LobbyNumberText(u32 value);
