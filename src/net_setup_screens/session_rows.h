// A row of the session list: the session's name, its latency, its players and its map (or
// "session started" in grey once its game runs), as rich text with the list's tab stops.
#pragma once

#include "core/strings.h"
#include "net/net_addresses.h"

CWideString FormatSessionRow(const CNetHostRecord& host);
// The host has published data and its game has not started.
bool IsJoinableSession(const CNetHostRecord& host);
