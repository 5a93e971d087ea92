/*
 * Turns file ids named by the host into list entries: a proper one when this peer holds the file,
 * otherwise a placeholder with missing set and, where wanted, a request to the host. The lists in
 * the room's choices are the shared state; each id is looked up before it is added, so these paths
 * don't list an id twice. RefreshMissingChoices later rewrites placeholders in place once their
 * files can be read. ExpectMissionLevel acts only on an entry still marked missing, so it has to
 * run before the refresh that clears the mark.
 */
#include "net_setup/room_download.h"

#include <cstring>

#include "core/file_system.h"
#include "core/translation.h"
#include "core/virtual_file.h"
#include "gamedata/mission_file.h"
#include "net/file_transfer.h"
#include "net/net_players.h"
#include "net/net_session.h"
#include "net_setup/file_offer_list.h"
#include "net_setup/game_room.h"

namespace {

constexpr const char16_t* kDownloadedMark = u"<0xFF0000FF>*<*> ";
constexpr const char16_t* kEditorMark = u"<0xFF00FF00>*<*> ";

CFileId IdOf(const CInt4& guid) {
  CFileId id;
  guid.ToBytes(id.bytes);
  return id;
}

// Whether the path has a component of that folder name (case folded): names and disk paths
// both say where a file lies, in whichever form the file system keeps them.
bool HasFolder(const char* path, const char* folder) {
  const size_t length = std::strlen(folder);
  for (const char* p = path; *p; ++p) {
    // A match may start only at the path's beginning or right after a separator, and must end at
    // one. So "Download\a" and "x/download/a" match folder "Download", while "MyDownload\a" and a
    // plain file called "Download" do not.
    if (p != path && p[-1] != '\\' && p[-1] != '/') continue;
    if (strncasecmp(p, folder, length) == 0 && (p[length] == '\\' || p[length] == '/')) return true;
  }
  return false;
}

bool LiesIn(CFileSystem& files, const CNarrowString& name, const char* folder) {
  if (name.IsEmpty()) return false;
  CNarrowString disk;
  if (HasFolder(name.Text(), folder)) return true;
  // The disk path is looked up only when the name itself does not show the folder; a failed lookup
  // counts as lying elsewhere.
  return files.LookupPath(name.Text(), &disk) && HasFolder(disk.Text(), folder);
}

// The text after the last "\", up to its first ".".
CWideString Stem(const CNarrowString& name) {
  const char* slash = std::strrchr(name.Text(), '\\');
  const char* start = slash ? slash + 1 : name.Text();
  // The first dot is searched from the last component on, so dots in folder names do no harm:
  // "Maps.old\north.v2.x" gives "north". Without a dot the whole component is taken.
  const char* dot = std::strchr(start, '.');
  return CNarrowString(start, i32(dot ? dot - start : i32(std::strlen(start)))).ToWide();
}

CWideString Marked(CFileSystem& files, const CNarrowString& name, const CWideString& title, bool map) {
  // The editor mark is for maps alone and is tested first, so a map whose path has both folders
  // gets that one and never two marks.
  if (map && LiesIn(files, name, "Editor")) return JoinTextWide(kEditorMark, title);
  if (LiesIn(files, name, "Download")) return JoinTextWide(kDownloadedMark, title);
  return title;
}

// A file this peer holds under that id: its translated stored name, else its file's stem.
CRoomChoiceEntry HeldEntry(CFileSystem& files, const CInt4& guid, bool map) {
  u8 bytes[16];
  guid.ToBytes(bytes);
  const CNarrowString name = files.GetNameByGuid(bytes);
  CFileEntry entry;
  // Each test guards the next: no lookup without a name, and no use of entry before a lookup has
  // filled it. An empty stored name also falls back to the stem.
  const bool stored = !name.IsEmpty() && files.Lookup(name.Text(), &entry) && !entry.name.IsEmpty();
  const CWideString title = stored ? Translate(entry.name.Text()) : Stem(name);
  // For game types the title goes into fileName without its mark, because that field is the sort
  // key and a mark would shift the order.
  return {guid, Marked(files, name, title, map), map ? CWideString() : title, 0};
}

void AskHost(const CInt4& guid, CNetSession& net) {
  const i32 host = SlotOfPlayer(net.netHostPlayerId, net);
  // A host without a slot in the player table gets no request; the placeholder then simply stays.
  if (host >= 0) SendFileRequest(IdOf(guid), u32(host), net);
}

void AddPlaceholder(CRoomChoiceList& list, const CInt4& guid, CNetSession& net, bool ask) {
  // At the list's cap nothing is requested either, since the arriving file would have no entry to
  // complete.
  if (!AddRoomChoice(list, DownloadPlaceholder(guid))) return;
  if (ask) AskHost(guid, net);
}

}  // namespace

CRoomChoiceEntry DownloadPlaceholder(const CInt4& guid) {
  return {guid, Translate("translateDownloadingFile"), CWideString(), 1};
}

void AskForSnapshotFiles(CGameRoom& room, CNetSession& net) {
  CRoomChoices& choices = room.choices;
  // A default id stands for "none chosen", which must not become a placeholder or a request.
  const CInt4 none;
  if (!(choices.selectedGameType == none) && FindRoomChoice(choices.gameTypes, choices.selectedGameType) < 0)
    AddPlaceholder(choices.gameTypes, choices.selectedGameType, net, true);
  if (!(choices.selectedMap == none) && FindRoomChoice(choices.maps, choices.selectedMap) < 0)
    AddPlaceholder(choices.maps, choices.selectedMap, net, true);
}

void AddChangedFile(CGameRoom& room, CNetSession& net, const CInt4& guid, bool map, bool ask) {
  CRoomChoiceList& list = map ? room.choices.maps : room.choices.gameTypes;
  if (guid == CInt4() || FindRoomChoice(list, guid) >= 0) return;
  const CFileOffer* offer = room.fileOffers.Find(IdOf(guid));
  const i32 local = SlotOfPlayer(net.netLocalPlayerId, net);
  // holders has one bit per session player slot: for local slot 3 the tested bit is 8. The sign
  // test has to come first, as shifting by a negative slot is undefined.
  if (offer && local >= 0 && (offer->holders & (1u << u32(local)))) {
    AddRoomChoice(list, HeldEntry(TransferFileSystem(net), guid, map));
    return;
  }
  AddPlaceholder(list, guid, net, ask);
}

void ExpectMissionLevel(CRoomChoices& choices, CNetSession& net, const u8 guid[16]) {
  const i32 at = FindRoomChoice(choices.maps, CInt4::FromBytes(guid));
  // An entry that is already proper needs no level file, so nothing is expected for it.
  if (at < 0 || !choices.maps[size_t(at)].missing) return;
  CVirtualFile mission;
  const u32 version = OpenMissionFile(guid, mission);
  CLevelInfo record;
  // The level's id is known only from inside the mission, which is why the mission has to be
  // readable here first.
  if (version == 0 || !record.Load(mission, version)) return;
  ExpectFile(net, record.levelId);
}

// Entries are changed where they stand and the lists are not sorted again, so indexes into them
// stay valid. Calling it repeatedly is cheap in effect: finished entries are skipped.
i32 RefreshMissingChoices(CRoomChoices& choices, CFileSystem& files, RoomLevelReader reader) {
  for (CRoomChoiceEntry& entry : choices.maps) {
    if (!entry.missing) continue;
    u8 bytes[16];
    entry.guid.ToBytes(bytes);
    CLevelListEntry info;
    // A failed read leaves the entry missing, and the next call tries it again.
    if (!reader(bytes, info, 0)) continue;
    const CNarrowString name = files.GetNameByGuid(bytes);
    CWideString title;
    // The title comes from the level record first, then from the stored file name, and last from
    // the file's stem.
    if (!info.record.name.IsEmpty()) {
      title = Translate(info.record.name.Text());
    } else {
      CFileEntry stored;
      if (!name.IsEmpty() && files.Lookup(name.Text(), &stored) && !stored.name.IsEmpty())
        title = Translate(stored.name.Text());
      else
        title = Stem(name);
    }
    entry.display = Marked(files, name, title, true);
    entry.missing = 0;
  }
  for (CRoomChoiceEntry& entry : choices.gameTypes) {
    if (!entry.missing) continue;
    u8 bytes[16];
    entry.guid.ToBytes(bytes);
    const CNarrowString name = files.GetNameByGuid(bytes);
    CFileEntry stored;
    // A game type stays missing until its file is registered and carries a stored name; the stem
    // is no substitute here.
    if (name.IsEmpty() || !files.Lookup(name.Text(), &stored) || stored.name.IsEmpty()) continue;
    entry.display = Translate(stored.name.Text());
    entry.fileName = name.ToWide();
    entry.missing = 0;
  }
  return 1;
}
