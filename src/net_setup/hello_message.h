// The hello a joining peer sends the host when its room opens: the ids of every file it
// offers, as a deflated id list. Its sizes are checked whole and its list read no further than
// kMaxHelloFileIds ids, so a hostile hello can neither overrun it nor inflate without end.
#pragma once

#include <vector>

#include "gamedata/game_setup.h"
#include "net/net_results.h"
#include "platform/types.h"

inline constexpr u32 kRoomHello = 6;
inline constexpr u32 kHelloHeaderSize = 16;
inline constexpr u32 kMaxHelloFileIds = 4096;
// Read and write, deflate level 6.
inline constexpr u32 kHelloWriteMode = 0x6002;
inline constexpr u32 kHelloReadMode = 0x6001;

// u32 header, u32 length L, 8 zero bytes, L bytes of the list; false when it cannot be written.
// (The array's save is not const; the ids are left as they are.)
bool WriteHello(CFileIdArray& ids, std::vector<u8>& out);
// kBadSize unless the header is the hello's and the size is 16 + L; kBadCount for a list of
// more than kMaxHelloFileIds; kBadStream for one that does not inflate into its ids,
// kStreamTooLong for one that inflates further. out changes only on success.
CNetResult ReadHello(const u8* data, u32 size, CFileIdArray& out);
