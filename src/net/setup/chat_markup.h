// The chat's markup rule: inline images ("<ico ...>") and paragraph spans ("<p ...>...<p/>")
// are taken out of a chat line, so that no player puts pictures or paragraph styles into
// another's chat. A chat line shown in a room is at most kChatLineLimit characters.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

inline constexpr i32 kChatLineLimit = 255;

CWideString StripChatMarkup(const char16_t* text);
