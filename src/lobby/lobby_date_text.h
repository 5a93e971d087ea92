// The display text of a date token of the ladder and whois lines: an OLE Automation date in
// universal time as the user's short local date and time without seconds.
#pragma once

#include "core/strings.h"

// Empty for a token that is no number or no calendar date.
CWideString LobbyDateText(const CWideString& token);
