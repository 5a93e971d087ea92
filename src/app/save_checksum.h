// SPDX-License-Identifier: GPL-3.0-or-later
// The check value of a save's content (the save header, the saved mode and the body, as they
// are before compression). A save keeps it in its stream header's name, a field saves leave
// empty otherwise, as "crc32 " and eight lower-case hex digits; a save without it is read
// unchecked, as saves written before it are.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

u32 SaveContentChecksum(const u8* content, u32 size);
// The value of content and what follows it, from the value of what went before.
u32 ContinueSaveChecksum(u32 before, const u8* more, u32 size);
// The name the stream header carries for that content.
CNarrowString SaveChecksumName(const u8* content, u32 size);
// True with the value when the header's name holds one.
bool ReadSaveChecksumName(const CNarrowString& name, u32* checksum);
