// The player info exchange of a network game: each peer's voice switch, banner files and unit
// script files, sent once at the start and recorded per slot by every peer. The banners of a
// player whose files the receiver knows are taken over.
#include "hud/player_info.h"

#include <cstring>

#include "core/file_system.h"
#include "frontend/player_profiles.h"
#include "hud/game_interface.h"
#include "net/net_voice.h"
#include "objects/unit_script_catalogue.h"
#include "players/global_player.h"
#include "players/player_slots.h"
#include "render_world/player_banners.h"

namespace {

// Collects the local voice switch, banner GUIDs and unit script GUIDs into one packet, queues it
// as a local command, and on receipt checks it and stores it in the sender's bannerExchange
// record. SendPlayerInfo fills the local player's own record on the way out. Files travel as
// GUIDs, so a receiver shows a banner only when its own file system maps the GUID to a file it
// has. A null GUID stands for "no such file" throughout.
constexpr u32 kPlayerInfoHead = 52;
constexpr u32 kPlayerInfoGuidBytes = 16;

// Built byte by byte, low byte first, so p needs no alignment: the bytes 34 12 00 00 give 0x1234.
u32 InfoReadU32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

void InfoWriteU32(u8* p, u32 v) {
  for (i32 i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}

bool IsNullInfoGuid(const u8 guid[16]) {
  for (i32 i = 0; i < 16; ++i)
    if (guid[i]) return false;
  return true;
}

// The file system's GUID of the file, or the null GUID when it does not know it.
void InfoFileGuid(const CNarrowString& name, u8 out[16]) {
  // Cleared before the lookup so that the early return leaves the null GUID the callers test for.
  std::memset(out, 0, 16);
  CFileEntry entry;
  if (name.Length() == 0 || !FileSystem().Lookup(name.Text(), &entry)) return;
  entry.guid.ToBytes(out);
}

bool FindProfileBannerFile(const char* fileName, CNarrowString& path) {
  const CNarrowString& folder = GetCurrentProfileFolder();
  path = folder;
  // The separator is added only when the folder lacks one; with an empty folder the bare file name
  // is looked up.
  if (folder.Length() > 0 && folder.Text()[folder.Length() - 1] != '\\') path.Append("\\");
  path.Append(fileName);
  if (FileSystem().GetFileStamp(path.Text()) != 0) return true;
  path = CNarrowString();
  return false;
}

// The local name of a file a peer named by GUID, when the local file system has it.
bool KnownBannerFile(const u8 guid[16], CNarrowString& name) {
  if (IsNullInfoGuid(guid)) return false;
  name = FileSystem().GetNameByGuid(guid);
  // The GUID must give a name and that name must have a file stamp; either one missing means the
  // banner cannot be used.
  return name.Length() > 0 && FileSystem().GetFileStamp(name.Text()) != 0;
}

// The valid unit scripts' GUIDs, as many as a packet may carry.
void CollectUnitScriptGuids(CGrowArray<CInt4>& out) {
  out.RemoveAll();
  ListUnitScriptGuids(out);
  // CheckPlayerInfoPacket refuses a longer list outright, so the surplus is cut here and the rest
  // still gets through.
  if (u32(out.GetSize()) > kMaxPlayerInfoGuids) out.SetSize(i32(kMaxPlayerInfoGuids));
}

}  // namespace

bool FindBannerUserFile(CNarrowString& path) { return FindProfileBannerFile("BannerUser.tex", path); }

bool FindBannerUserStatFile(CNarrowString& path) { return FindProfileBannerFile("BannerUserStat.tex", path); }

// A slot out of range or without a player changes nothing.
void ApplyProfileBanners(i32 slot) {
  CGlobalPlayer* player = slot >= 0 && slot < kPlayerSlotCount ? globalPlayers[slot] : nullptr;
  CNarrowString path;
  u8 guid[16] = {};
  if (FindBannerUserFile(path) && player) {
    InfoFileGuid(path, guid);
    if (!IsNullInfoGuid(guid)) CopyBannerImage(path.Text(), slot);
  }
  if (FindBannerUserStatFile(path) && player) {
    // guid is reused, but InfoFileGuid clears it first, so the first banner's GUID cannot pass for
    // this one's.
    InfoFileGuid(path, guid);
    if (!IsNullInfoGuid(guid)) player->SetDisplayValues(guid);
  }
}

void CollectLocalFileGuids(CGrowArray<CInt4>& out) {
  CollectUnitScriptGuids(out);
  CNarrowString path;
  for (i32 which = 0; which < 2; ++which) {
    const bool found = which == 0 ? FindBannerUserFile(path) : FindBannerUserStatFile(path);
    u8 guid[16] = {};
    if (found) InfoFileGuid(path, guid);
    // A missing banner is skipped rather than padded with a null GUID, so an entry's position does
    // not tell which banner it is.
    if (found && !IsNullInfoGuid(guid)) out.Add(CInt4::FromBytes(guid));
  }
}

std::vector<u8> BuildPlayerInfoPacket(i32 slot, u32 voiceOn, const u8 banner[16], const u8 statistics[16],
                                      const CGrowArray<CInt4>& scripts) {
  const u32 n = u32(scripts.GetSize());
  std::vector<u8> packet(kPlayerInfoHead + kPlayerInfoGuidBytes * n, 0);
  packet[0] = kPacketKindPlayerInfo;
  // Only the low 16 bits are kept: 4096 scripts make 52 + 16 * 4096 = 65588 bytes and the field
  // holds 52. The receiving check goes by its length argument, not by this field.
  InfoWriteU32(&packet[4], u32(packet.size()) & 0xFFFF);
  packet[8] = u8(slot);
  InfoWriteU32(&packet[12], voiceOn);
  std::memcpy(&packet[16], banner, 16);
  std::memcpy(&packet[32], statistics, 16);
  InfoWriteU32(&packet[48], n);
  for (u32 i = 0; i < n; ++i) scripts[i32(i)].ToBytes(&packet[kPlayerInfoHead + kPlayerInfoGuidBytes * i]);
  return packet;
}

bool CGameInterface::SendPlayerInfo() {
  // The number indexes bannerExchange and becomes the packet's slot byte, so it is checked before
  // either use.
  if (playerNumber < 0 || playerNumber >= kInterfaceSlots) return false;
  CBannerExchange& own = bannerExchange[playerNumber];
  CollectUnitScriptGuids(own.scriptGuids);
  CNarrowString path;
  std::memset(own.bannerGuid, 0, 16);
  std::memset(own.statisticsGuid, 0, 16);
  if (FindBannerUserFile(path)) InfoFileGuid(path, own.bannerGuid);
  if (FindBannerUserStatFile(path)) InfoFileGuid(path, own.statisticsGuid);
  const std::vector<u8> packet = BuildPlayerInfoPacket(playerNumber, UseNetVoice ? 1 : 0, own.bannerGuid,
                                                       own.statisticsGuid, own.scriptGuids);
  return orderSession->QueueLocalCommand(packet.data(), u32(packet.size()));
}

COrderPacketResult CheckPlayerInfoPacket(const u8* packet, u32 length, i32 senderSlot) {
  if (senderSlot < 0 || senderSlot >= kInterfaceSlots) return COrderPacketResult::kBadSender;
  if (!packet || length < kPlayerInfoHead) return COrderPacketResult::kShort;
  const u32 n = InfoReadU32(packet + 48);
  // The cap comes before the multiplication below: n = 0x10000000 would make 16 * n wrap to 0 and
  // pass the length test.
  if (n > kMaxPlayerInfoGuids) return COrderPacketResult::kTooManyIds;
  if (length < kPlayerInfoHead + kPlayerInfoGuidBytes * n) return COrderPacketResult::kShort;
  return COrderPacketResult::kOk;
}

void CGameInterface::ReceivePlayerInfo(const u8* packet, u32 length, i32 senderSlot) {
  lastReceiveResult = CheckPlayerInfoPacket(packet, length, senderSlot);
  if (lastReceiveResult != COrderPacketResult::kOk) return;
  SetPlayerVoiceMuted(u32(senderSlot), InfoReadU32(packet + 12));
  CBannerExchange& record = bannerExchange[senderSlot];
  record.received = 1;
  std::memcpy(record.bannerGuid, packet + 16, 16);
  std::memcpy(record.statisticsGuid, packet + 32, 16);
  const u32 n = InfoReadU32(packet + 48);
  // A repeated packet from the same sender replaces the earlier list instead of adding to it.
  record.scriptGuids.RemoveAll();
  for (u32 i = 0; i < n; ++i) record.scriptGuids.Add(CInt4::FromBytes(packet + kPlayerInfoHead + kPlayerInfoGuidBytes * i));
  CGlobalPlayer* slot = globalPlayers[senderSlot];
  CNarrowString name;
  if (KnownBannerFile(record.bannerGuid, name)) {
    if (slot) CopyBannerImage(name.Text(), senderSlot);
    // Without a statistics banner the ordinary banner's GUID supplies the display values. A
    // statistics GUID that was sent but is not known here leaves them as they are.
    if (IsNullInfoGuid(record.statisticsGuid) && slot) slot->SetDisplayValues(record.bannerGuid);
  }
  if (slot && KnownBannerFile(record.statisticsGuid, name)) slot->SetDisplayValues(record.statisticsGuid);
  bool complete = true;
  // Slots not expected never hold up completion; each expected one must have been received.
  for (const CBannerExchange& exchange : bannerExchange) complete = complete && (!exchange.expected || exchange.received);
  if (complete) bannerExchangeComplete = 1;
}

void CBannerExchange::Reset(u32 isExpected) {
  expected = isExpected;
  received = 0;
  scriptGuids.RemoveAll();
  std::memset(bannerGuid, 0, 16);
  std::memset(statisticsGuid, 0, 16);
}
