// The chat's markup rule: inline images ("<ico ...>") and paragraph spans ("<p ...>...<p/>")
// are taken out of a chat line, so that no player puts pictures or paragraph styles into
// another's chat. A chat line shown in a room is at most kChatLineLimit characters.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

inline constexpr i32 kChatLineLimit = 255;

// One pass of the rule over the text.
CWideString StripChatMarkup(const char16_t* text);
// The rule until nothing more goes (one pass can join the ends of a dropped span into a new
// tag: "<<p>x<p/>ico>"), then cut at kChatLineLimit: what a room shows of a chat line.
CWideString CleanChatLine(const char16_t* text);
