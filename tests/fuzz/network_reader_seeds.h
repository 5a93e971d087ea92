// SPDX-License-Identifier: GPL-3.0-or-later
// The seeds of the fuzz targets that drive whole exchanges: the lobby server's clients and
// files, the voice decoders, the peer link's datagrams, the peer session's sequences and the
// clipboard. Each seed is a run of the target's steps, written from the real messages.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/types.h"

// "<target>/<seed>" -> bytes
void AddNetworkReaderSeeds(std::map<std::string, std::vector<u8>>& corpus);
