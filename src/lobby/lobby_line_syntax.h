// How a lobby line is cut into tokens and how text crosses it: NextLobbyToken takes the next
// token off a received line, UnescapeLobbyText decodes the %XX escapes of a quoted token,
// LobbyTokenToInt reads a number the way the server writes them, and AppendLobbyArgument
// writes one quoted argument of a line the client sends, escaping what would end or alter it.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

// Takes the next token off the front of line (changed in place). A quoted token is decoded;
// rest non-zero asks for the whole trimmed remainder unless it begins with a double quote.
// An empty line gives the empty token and stays empty.
CWideString NextLobbyToken(CWideString& line, i32 rest);
// Each '%' followed by two characters becomes the character they give as hexadecimal digits
// (a decoded 0 adds nothing); a '%' with fewer than two characters behind it stays as it is.
CWideString UnescapeLobbyText(const CWideString& text);
// The C library's atol: leading white space, a sign, digits to the first other character,
// accumulated in 32 bits without an overflow check (so 4294967295 keeps its bits). A token
// over 19 characters reads as 0.
i32 LobbyTokenToInt(const CWideString& token);
// The word equals expected (lower-case ASCII), ASCII letters compared without case.
bool IsLobbyWord(const CWideString& word, const char* expected);
// Appends a blank and the 8-bit text between double quotes; a '"' or '%' inside goes out as
// "%22" or "%25", so no argument can close its quotes and add others.
void AppendLobbyArgument(CNarrowString& line, const char* text);
// The same without the blank in front.
void AppendLobbyQuoted(CNarrowString& line, const char* text);
void AppendLobbyArgument(CNarrowString& line, const CWideString& text);
