// The player info packet of a network game (interface packet kind 1) and the local files it
// names: the profile's two banner files and the unit scripts.
//
// Packet: u8 kind 1, 3 reserved, u32 total length (52 + 16n, low 16 bits), u8 sender slot,
// 3 reserved, u32 voice switch, 16-byte GUID of "BannerUser.tex", 16-byte GUID of
// "BannerUserStat.tex", u32 n, n unit-script GUIDs. A packet shorter than its n says, or with
// n over kMaxPlayerInfoGuids, is dropped whole.
#pragma once

#include <vector>

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/strings.h"
#include "hud/order_packets.h"
#include "platform/types.h"

inline constexpr u32 kMaxPlayerInfoGuids = 4096;

// The profile folder's banner files; the path is emptied and false answered when the file
// system does not know them.
bool FindBannerUserFile(CNarrowString& path);
bool FindBannerUserStatFile(CNarrowString& path);
// Outside a network game: the profile's banner into the slot's banner picture and its
// statistics banner's GUID as the slot's display values, each when its file exists with a GUID.
void ApplyProfileBanners(i32 slot);
// The unit scripts' GUIDs, then those of the banner files that exist with a GUID (the
// multiplayer setup compares the peers' files by them).
void CollectLocalFileGuids(CGrowArray<CInt4>& out);
std::vector<u8> BuildPlayerInfoPacket(i32 slot, u32 voiceOn, const u8 banner[16], const u8 statistics[16],
                                      const CGrowArray<CInt4>& scripts);
// kOk, or why the packet is refused.
COrderPacketResult CheckPlayerInfoPacket(const u8* packet, u32 length, i32 senderSlot);
