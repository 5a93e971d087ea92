// Registration of loose files and archives under the clash rule, link and GUID resolution,
// searches and numbered names of the virtual file system.
#include "core/file_system.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/file_pattern.h"
#include "core/resource_strings.h"
#include "core/stream_header.h"
#include "core/string_arrays.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace {

constexpr u32 kNameBuckets = 503;
constexpr u32 kGuidBuckets = 199;
// Pattern expansion is bounded so that folder links that loop on disk cannot recurse forever.
constexpr i32 kMaxPatternDepth = 32;
// Each wildcard segment is replaced by a found name before the pattern is expanded again, so
// patterns grow with depth. One past this length is dropped without being searched.
constexpr i32 kMaxPatternLength = 1024;

// Null parts count as empty. An empty folder adds no separator, so the name stays relative;
// "C:\Game" and "a.txt" give "C:\Game\a.txt", and a folder already ending in a separator gets no
// second one.
CNarrowString JoinPath(const char* folder, const char* name) {
  CNarrowString path(folder ? folder : "");
  if (path.Length() > 0 && !IsPathSeparator(path[path.Length() - 1])) path.AppendChar('\\');
  path.Append(name ? name : "");
  return path;
}

// The name under which Register keeps the loser of a clash when both files carry different GUIDs:
// '>' followed by the GUID text. Link texts that start with '>' use the same form, but Resolve
// sends those through the GUID map.
CNarrowString HiddenName(const CInt4& guid) {
  u8 bytes[16];
  guid.ToBytes(bytes);
  char text[kGuidTextLength + 1];
  FormatGuid(text, bytes);
  CNarrowString name(">");
  name.Append(text);
  return name;
}

std::string ResourceText(u32 id) {
  char text[kResourceStringMaxLength + 1];
  LoadResourceString(id, text, sizeof text);
  return text;
}

// The user's value hides the machine's. When neither exists, out keeps what it held, so a caller's
// default survives.
bool QuerySetting(const std::string& key, const char* name, CNarrowString* out) {
  if (!name || !*name) return false;
  std::string text;
  if (!platform::RegistryQueryString(platform::RegistryRoot::CurrentUser, key.c_str(), name,
                                     &text) &&
      !platform::RegistryQueryString(platform::RegistryRoot::LocalMachine, key.c_str(), name,
                                     &text)) {
    return false;
  }
  out->Assign(text.c_str(), i32(text.size()));
  return true;
}

// A drive letter or a "\\" server, and no wildcard or redirection character.
bool IsUsableDataFolder(const CNarrowString& folder) {
  const char* f = folder.Text();
  const bool absolute = folder.Length() >= 2 && (f[1] == ':' || (f[0] == '\\' && f[1] == '\\'));
  return absolute && !std::strpbrk(f, "*?<>");
}

}  // namespace

CFileSystem::CFileSystem(const char* moduleName, const char* productName,
                         const char* appGuidText, u32 programTag, const char* registrySubkey,
                         const char* dataPathValue, const char* outputDirValue) {
  if (!registrySubkey || !*registrySubkey) return;
  CNarrowString dataPath;
  ReadSettings(registrySubkey, dataPathValue, outputDirValue, &dataPath);
  names.SetBucketCount(kNameBuckets);
  guids.SetBucketCount(kGuidBuckets);
  sourceIndex.SetBucketCount(kNameBuckets);
  // The data path goes in before the module because RegisterModule writes its name without the
  // clash rule, and so replaces a file registered under the same name.
  AddDataPath(dataPath);
  RegisterModule(moduleName, productName, appGuidText, programTag);
}

void CFileSystem::ReadSettings(const char* registrySubkey, const char* dataPathValue,
                               const char* outputDirValue, CNarrowString* dataPath) {
  const std::string key = ResourceText(kResourceProductKey) + "\\" + registrySubkey;
  platform::RegistryCreateKey(platform::RegistryRoot::CurrentUser, key.c_str());
  // The folder is stored with its trailing separator, so "D:\Out" becomes "D:\Out\". An empty
  // value stays empty rather than turning into the root "\".
  if (QuerySetting(key, outputDirValue, &outputFolder) && outputFolder.Length() > 0 &&
      !IsPathSeparator(outputFolder[outputFolder.Length() - 1])) {
    outputFolder.AppendChar('\\');
  }
  QuerySetting(key, dataPathValue, dataPath);
}

void CFileSystem::AddDataPath(const CNarrowString& dataPath) {
  CNarrowStringArray elements(dataPath.Text(), ';');
  for (const CNarrowString& element : elements) {
    const i32 slash = element.FindChar('/');
    if (slash < 0) continue;
    const CNarrowString folder = element.Head(slash);
    if (!IsUsableDataFolder(folder)) continue;
    CNarrowString pattern = element.SubstringFrom(slash + 1);
    char* text = pattern.WritableBuffer(-1, false);
    for (i32 i = 0; i < pattern.Length(); ++i)
      if (text[i] == '/') text[i] = '\\';
    AddPath(folder.Text(), pattern.Text());
  }
}

// Enters the running program itself as a name, with the product name and program tag as its header
// data. It does not pass through Register, so it takes the name whatever held it before.
void CFileSystem::RegisterModule(const char* moduleName, const char* productName,
                                 const char* appGuidText, u32 programTag) {
  if (!moduleName || !*moduleName) return;
  CFileEntry entry;
  entry.name = productName ? productName : "";
  entry.tag = programTag;
  u8 guid[16];
  if (appGuidText && ParseGuid(guid, appGuidText)) {
    entry.hasGuid = true;
    entry.guid = CInt4::FromBytes(guid);
  }
  bool appended = false;
  // With stamp 0, a file registered later under the module's name wins as soon as its own stamp is
  // above zero.
  entry.source = UseSource(platform::ModuleFilePath().c_str(), 0, &appended);
  names.SetAt(moduleName, entry);
  if (entry.hasGuid) guids.SetAt(entry.guid, CNarrowString(moduleName));
}

void CFileSystem::AddPath(const char* folder, const char* pattern) {
  // Held for the whole expansion, so other threads do not see a pattern half registered. AddFile
  // locks again further down, which is why the mutex must be recursive.
  const std::lock_guard<std::recursive_mutex> hold(tableLock);
  AddPathAt(folder ? folder : "", CNarrowString(pattern ? pattern : ""), 0);
}

// Expands one wildcard segment per call. "Data\Lev*\Map?.txt" splits into prefix "Data\", segment
// "Lev*" and rest "\Map?.txt"; WalkFolder puts each matching folder in place of the segment and
// calls back with, say, "Data\Level1\Map?.txt". The recursion ends in AddFile once no wildcard is
// left.
void CFileSystem::AddPathAt(const char* folder, const CNarrowString& pattern, i32 depth) {
  if (depth > kMaxPatternDepth || pattern.Length() > kMaxPatternLength) return;
  const char* p = pattern.Text();
  const i32 length = pattern.Length();
  i32 wildcard = 0;
  while (wildcard < length && !IsPatternWildcard(p[wildcard])) ++wildcard;
  if (wildcard == length) {
    // The expanded pattern, subfolders included, becomes the virtual name; folder is used only to
    // find the file on disk.
    AddFile(folder, p);
    return;
  }
  i32 segmentStart = wildcard;
  while (segmentStart > 0 && !IsPathSeparator(p[segmentStart - 1])) --segmentStart;
  i32 segmentEnd = wildcard;
  while (segmentEnd < length && !IsPathSeparator(p[segmentEnd])) ++segmentEnd;
  const CNarrowString prefix = pattern.Head(segmentStart);
  CNarrowString segment = pattern.Substring(segmentStart, segmentEnd - segmentStart);
  const CNarrowString rest = pattern.SubstringFrom(segmentEnd);
  // Each '>' once spans one folder level or more (the walk into subfolders, with the '>'
  // carried down) and then none (as '*' within this level).
  for (i32 i = 0; i < segment.Length(); ++i) {
    if (segment[i] != '>') continue;
    CNarrowString cut = segment.Head(i);
    cut.AppendChar('*');
    CNarrowString deeper("\\>");
    deeper.Append(segment.Text() + i + 1);
    deeper.Append(rest);
    WalkFolder(folder, prefix, cut, deeper, depth);
    segment.WritableBuffer(-1, false)[i] = '*';
  }
  WalkFolder(folder, prefix, segment, rest, depth);
}

void CFileSystem::WalkFolder(const char* folder, const CNarrowString& prefix,
                             const CNarrowString& segment, const CNarrowString& rest,
                             i32 depth) {
  // A prefix that is not empty ends in a separator, which is cut off here: "Data\" under "C:\Game"
  // lists "C:\Game\Data".
  const CNarrowString listed = prefix.IsEmpty()
                                  ? CNarrowString(folder)
                                  : JoinPath(folder, prefix.Head(prefix.Length() - 1).Text());
  std::vector<platform::FolderEntry> found;
  if (!platform::ListFolder(listed.Text(), "*", &found)) return;
  for (const platform::FolderEntry& entry : found) {
    // Following these two would walk the same folder or its parent again until the depth limit.
    if (entry.name == "." || entry.name == "..") continue;
    // Text left in rest means another level must follow, which only a folder can have. With rest
    // empty folders pass too, and AddFile turns them away.
    if (!rest.IsEmpty() && !entry.isFolder) continue;
    if (!MatchFilePattern(segment.Text(), entry.name.c_str())) continue;
    // A disk name holding a wildcard must not be expanded again as a pattern.
    CNarrowString next(prefix);
    for (char c : entry.name) next.AppendChar(IsPatternWildcard(c) ? 'x' : c);
    next.Append(rest);
    AddPathAt(folder, next, depth + 1);
  }
}

// Registers one disk file under name. Its stream header decides the kind: a link gets its link
// text as source path, an archive also brings in the entries of its directory, and anything else
// is a plain file whose source is its own path.
void CFileSystem::AddFile(const char* folder, const char* name) {
  const std::lock_guard<std::recursive_mutex> hold(tableLock);
  if (!name || !*name) return;
  const CNarrowString path = JoinPath(folder, name);
  platform::FileInfo info;
  // A missing file or a folder ends the call before any table changes, so names registered earlier
  // stay.
  if (!platform::GetFileInfo(path.Text(), &info) || info.isFolder) return;
  const i32 known = FindSource(path.Text());
  // Registering a path again starts afresh: all names from that source go first, so entries that
  // an archive no longer holds do not linger. They stay gone if the header or directory then
  // cannot be read.
  if (known >= 0) ForgetNamesOfSource(known);

  StreamHeaderInfo header;
  if (!ReadFileStreamHeader(path.Text(), &header)) return;
  const bool link = header.present && header.IsLink();
  const bool archive = header.present && !link && header.contentTag == kArchiveTag;
  CArchiveDirectory directory;
  if (archive && !ReadArchiveFileDirectory(path.Text(), (header.flags & kEntryDeflated) != 0,
                                           header.headerLength, directory)) {
    return;  // a damaged directory refuses the whole archive
  }

  bool appended = false;
  CFileEntry entry;
  if (link) {
    const CNarrowString linkText(header.link, header.linkLength);
    // The link text takes the place of a disk path, while the stamp is that of the link file, so
    // the link competes by its own age and not by its target's.
    entry.source = UseSource(linkText.Text(), info.lastWrite, &appended);
  } else {
    entry.source = UseSource(path.Text(), info.lastWrite, &appended);
  }
  // Without a header the entry keeps its defaults and the data starts at offset 0; with one, the
  // offset skips the header.
  if (header.present) {
    entry.flags = header.flags;
    entry.offset = header.headerLength;
    entry.name.Assign(header.name, header.nameLength);
    entry.tag = header.contentTag;
    entry.hasGuid = header.HasGuid();
    entry.guid = CInt4::FromBytes(header.guid);
  }
  const bool registered = Register(CNarrowString(name), entry);
  // An archive keeps its source even when another file holds its own name: its entries
  // still compete by the archive's stamp and must not point at a reused source index.
  if (!registered && appended && !archive) DropLastSource();
  if (archive) {
    // The archive's own name has just competed by the file's last write time. From here on the
    // source carries the directory's stamp, which must be set before the entries register because
    // Register reads it through the source index.
    sources[entry.source].stamp = directory.stamp;
    names.Reserve(u32(names.GetCount() + directory.entries.GetSize()));
    RegisterArchiveEntries(directory, entry.source);
  }
}

// The directory is read whole before the first entry registers (a damaged one refuses the
// archive), so its strings are moved on rather than shared: their bodies, long out of the
// cache by now, are not touched again to count references.
void CFileSystem::RegisterArchiveEntries(CArchiveDirectory& directory, i32 archiveSource) {
  for (CArchiveEntry& stored : directory.entries) {
    // An entry without a name could not be looked up, so it is left out.
    if (stored.name.IsEmpty()) continue;
    CFileEntry entry;
    entry.flags = stored.flags;
    entry.offset = stored.offset;
    entry.size = stored.size;
    entry.name = std::move(stored.headerName);
    entry.tag = stored.tag;
    entry.hasGuid = stored.hasGuid;
    entry.guid = stored.guid;
    // All plain entries of an archive share its source and differ by offset and size.
    entry.source = archiveSource;
    bool appended = false;
    if (stored.flags & kEntryLink)
      entry.source = UseSource(stored.link.Text(), directory.stamp, &appended);
    // A refused link entry may have just added its link text as a source. That source is still the
    // last one and nothing points at it, so it can be taken off again.
    if (!Register(std::move(stored.name), std::move(entry)) && appended) DropLastSource();
  }
}

i32 CFileSystem::FindSource(const char* path) const {
  i32 index = -1;
  return sourceIndex.Lookup(path, index) ? index : -1;
}

// Finds or adds the source for path and sets its stamp in either case. The stamp belongs to the
// source, so a new value counts at once for every entry that points there.
i32 CFileSystem::UseSource(const char* path, u64 stamp, bool* appended) {
  i32 index = FindSource(path);
  *appended = index < 0;
  if (index < 0) {
    CSourceRecord record;
    record.path = path;
    index = sources.Add(record);
    sourceIndex.SetAt(record.path, index);
  }
  sources[index].stamp = stamp;
  return index;
}

// Only the last source can go, because entries refer to sources by index and removing one further
// down would shift the rest. Callers use it right after a refused Register, before another source
// is added. The index key goes first, since it is read from the record.
void CFileSystem::DropLastSource() {
  const i32 last = sources.GetSize() - 1;
  if (last < 0) return;
  sourceIndex.RemoveKey(sources[last].path.Text());
  sources.SetSize(last);
}

// An index out of range counts as stamp 0, which cannot beat any held entry because Register asks
// for a strictly newer stamp.
u64 CFileSystem::StampOf(i32 source) const {
  return source >= 0 && source < sources.GetSize() ? sources[source].stamp : 0;
}

// A strictly newer stamp takes the name; on equal stamps the held entry stays. The loser is
// dropped unless both carry GUIDs that differ, in which case it lives on under its hidden name.
// Held with stamp 100 and GUID A, a new file with stamp 200 and GUID B takes the name and the old
// one moves to ">A"; with stamp 50 the new one goes to ">B".
bool CFileSystem::Register(CNarrowString keyText, CFileEntry entry) {
  const char* key = keyText.Text();
  CNameMap::Node* held = names.Find(key);
  // Copied now because entry is moved into the table before the GUID map is updated.
  const bool hasGuid = entry.hasGuid;
  const CInt4 guid = entry.guid;
  CNarrowString registeredAs(std::move(keyText));
  if (held) {
    const u64 stamp = StampOf(entry.source);
    const bool otherGuid = hasGuid && held->value.hasGuid && !(guid == held->value.guid);
    if (StampOf(held->value.source) < stamp) {
      if (otherGuid) {
        const CFileEntry moved = held->value;
        const CNarrowString hidden = HiddenName(moved.guid);
        // This adds a node while held is still to be written below, so it relies on the table
        // keeping existing nodes in place.
        names.SetAt(hidden.Text(), moved);
        guids.SetAt(moved.guid, hidden);
      } else {
        // The replaced entry disappears, so its GUID must not go on leading to this name. If the
        // new entry has the same GUID, the mapping is set again at the end.
        ForgetGuidOf(registeredAs.Text(), held->value);
      }
      held->value = std::move(entry);
    } else {
      if (!otherGuid) return false;
      registeredAs = HiddenName(guid);
      if (const CNameMap::Node* hidden = names.Find(registeredAs.Text())) {
        if (StampOf(hidden->value.source) >= stamp) return false;
        // AddAbsent expects a key that is not in the table, so an older entry under the hidden
        // name has to go first.
        ForgetName(registeredAs.Text());
      }
      names.AddAbsent(registeredAs.Text(), std::move(entry));
    }
  } else {
    names.AddAbsent(registeredAs.Text(), std::move(entry));
  }
  // No stamps are compared here: the latest entry to register takes over its GUID, even from
  // another name.
  if (hasGuid) guids.SetAt(guid, registeredAs);
  return true;
}

void CFileSystem::ForgetGuidOf(const char* key, const CFileEntry& entry) {
  if (!entry.hasGuid) return;
  const CInt4 guid = entry.guid;
  const CGuidMap::Node* mapped = guids.Find(guid);
  // The GUID may since have been taken by another name; only a mapping that still leads to key is
  // removed.
  if (mapped && CompareNarrowKey(mapped->value.Text(), key)) guids.RemoveKey(guid);
}

void CFileSystem::ForgetName(const char* key) {
  const CNameMap::Node* node = names.Find(key);
  if (!node) return;
  const CNarrowString kept(names.KeyOf(node));  // the node's own key dies with it
  // The GUID mapping goes before the name, because it is read from the node that RemoveKey frees.
  ForgetGuidOf(kept.Text(), node->value);
  names.RemoveKey(kept.Text());
}

// Keys are gathered first, since removing a name during the walk would free the node the walk
// stands on. The source record stays, so the indexes of other entries remain valid.
void CFileSystem::ForgetNamesOfSource(i32 source) {
  CNarrowStringArray doomed;
  for (const CNameMap::Node* n = names.First(); n; n = names.Next(n))
    if (n->value.source == source) doomed.Add(CNarrowString(names.KeyOf(n)));
  for (const CNarrowString& key : doomed) ForgetName(key.Text());
}

void CFileSystem::RemoveEntry(const char* name) {
  const std::lock_guard<std::recursive_mutex> hold(tableLock);
  const CNameMap::Node* node = names.Find(name ? name : "");
  if (!node) return;
  // Copied because removing an archive's names also frees this node, as the archive's own name has
  // the same source. The ForgetName at the end then finds nothing and returns.
  const CNarrowString key(names.KeyOf(node));
  if (node->value.tag == kArchiveTag) ForgetNamesOfSource(node->value.source);
  ForgetName(key.Text());
}

// Follows links to the final entry, through up to 16 of them; null when a target is not
// registered. The result points into the table, so callers must hold the lock and copy what they
// need before names change.
const CFileEntry* CFileSystem::Resolve(const char* name, i32 depth) const {
  const CNameMap::Node* node = names.Find(name ? name : "");
  if (!node) return nullptr;
  const CFileEntry& entry = node->value;
  if (!(entry.flags & kEntryLink)) return &entry;
  // Links may form loops (a GUID whose name links back): give up after a fixed depth.
  if (depth >= kMaxLinkDepth || entry.source < 0 || entry.source >= sources.GetSize())
    return nullptr;
  const char* target = sources[entry.source].path.Text();
  // A plain link text is a virtual name. One starting with '>' holds a GUID, which finds its file
  // under whatever name that GUID now has.
  if (target[0] != '>') return Resolve(target, depth + 1);
  u8 guid[16];
  ParseGuid(guid, target + 1);
  const CGuidMap::Node* named = guids.Find(CInt4::FromBytes(guid));
  return named ? Resolve(named->value.Text(), depth + 1) : nullptr;
}

const char* CFileSystem::Lookup(const char* name, CFileEntry* entry) const {
  const std::lock_guard<std::recursive_mutex> hold(tableLock);
  const CFileEntry* found = Resolve(name, 0);
  if (!found || found->source < 0 || found->source >= sources.GetSize()) return nullptr;
  if (entry) *entry = *found;
  // For an entry inside an archive this is the archive's path; the offset and size in entry tell
  // where the data lies.
  return sources[found->source].path.Text();
}

bool CFileSystem::LookupPath(const char* name, CNarrowString* path, CFileEntry* entry) const {
  // Keeps the lock from Lookup until the copy is made; otherwise a registration on another thread
  // could change the path in between.
  const std::lock_guard<std::recursive_mutex> hold(tableLock);
  const char* found = Lookup(name, entry);
  if (!found) return false;
  if (path) *path = CNarrowString(found);  // a body of its own, not one shared with the table
  return true;
}

// For a link this is the stamp of the final target's source; 0 means the name does not resolve.
u64 CFileSystem::GetFileStamp(const char* name) const {
  const std::lock_guard<std::recursive_mutex> hold(tableLock);
  const CFileEntry* found = Resolve(name, 0);
  return found ? StampOf(found->source) : 0;
}

// Empty when the GUID is unknown. The result can be a hidden name starting with '>'.
CNarrowString CFileSystem::GetNameByGuid(const u8 guid[16]) const {
  const std::lock_guard<std::recursive_mutex> hold(tableLock);
  CNarrowString name;
  LookupGuid(guid, &name);
  return name;
}

bool CFileSystem::LookupGuid(const u8 guid[16], CNarrowString* name) const {
  const std::lock_guard<std::recursive_mutex> hold(tableLock);
  const CGuidMap::Node* named = guids.Find(CInt4::FromBytes(guid));
  if (!named) return false;
  if (name) *name = CNarrowString(named->value.Text(), named->value.Length());  // not shared with the table
  return true;
}

// The handle is the index of a slot, and the lowest free one is reused. The first match comes from
// FindNext; without one the slot is closed at once, so a caller has nothing to close after -1.
i32 CFileSystem::FindFirst(const char* pattern, CNarrowString* name) {
  const std::lock_guard<std::recursive_mutex> hold(tableLock);
  i32 handle = 0;
  while (handle < searches.GetSize() && searches[handle].cursor != -2) ++handle;
  if (handle == searches.GetSize()) searches.SetSize(handle + 1);
  CSearchSlot& search = searches[handle];
  search.pattern = pattern ? pattern : "";
  search.cursor = names.IsEmpty() ? 0 : -1;
  search.nextName.Clear();
  if (FindNext(handle, name) == 0) return handle;
  FindClose(handle);
  return -1;
}

// The cursor names the next node by its key, so that a name removed while a search is open
// cannot leave it pointing at a freed node.
const CFileSystem::CNameMap::Node* CFileSystem::ResumeSearch(const CSearchSlot& search) const {
  if (const CNameMap::Node* node = names.Find(search.nextName.Text())) return node;
  const CNameMap::Node* node = names.First();
  while (node && node->bucket < search.nextBucket) node = names.Next(node);
  return node;
}

i32 CFileSystem::FindNext(i32 handle, CNarrowString* name) {
  const std::lock_guard<std::recursive_mutex> hold(tableLock);
  if (handle < 0 || handle >= searches.GetSize() || searches[handle].cursor == -2) return -2;
  CSearchSlot& search = searches[handle];
  if (search.cursor == 0) return -1;
  const CNameMap::Node* node = search.cursor == -1 ? names.First() : ResumeSearch(search);
  for (; node; node = names.Next(node)) {
    const char* key = names.KeyOf(node);
    if (!MatchFilePattern(search.pattern.Text(), key)) continue;
    if (name) *name = key;
    // Only the next name in order is remembered, whether it matches or not, so the last match
    // still returns 0 and the end shows up on the following call. A finished slot stays in use
    // until FindClose.
    const CNameMap::Node* next = names.Next(node);
    search.cursor = next ? 1 : 0;
    if (next) {
      search.nextName = names.KeyOf(next);
      search.nextBucket = next->bucket;
    }
    return 0;
  }
  search.cursor = 0;
  return -1;
}

i32 CFileSystem::FindClose(i32 handle) {
  const std::lock_guard<std::recursive_mutex> hold(tableLock);
  if (handle < 0 || handle >= searches.GetSize() || searches[handle].cursor == -2) return -2;
  searches[handle] = CSearchSlot();
  // Only free slots at the end are cut off, since handles are indexes. With slots 0 to 2 open,
  // closing 1 leaves three slots; closing 2 then shrinks the array to one.
  i32 size = searches.GetSize();
  while (size > 0 && searches[size - 1].cursor == -2) --size;
  searches.SetSize(size);
  return -1;
}

i32 CFileSystem::SearchSlotsInUse() const {
  const std::lock_guard<std::recursive_mutex> hold(tableLock);
  i32 used = 0;
  for (const CSearchSlot& search : searches) used += search.cursor != -2;
  return used;
}

CNarrowString& CFileSystem::MakeNumberedName(CNarrowString& out, const char* pattern) const {
  const std::lock_guard<std::recursive_mutex> hold(tableLock);
  const CNarrowString text(pattern ? pattern : "");
  std::vector<i32> places;
  for (i32 i = 0; i < text.Length(); ++i)
    if (text[i] == '?') places.push_back(i);
  std::string largest;
  bool found = false;
  for (const CNameMap::Node* n = names.First(); n; n = names.Next(n)) {
    const char* name = names.KeyOf(n);
    if (!MatchFilePattern(text.Text(), name)) continue;
    const i32 length = i32(std::strlen(name));
    std::string key;
    for (i32 place : places)
      if (place < length) key += name[place];
    // Names too short to fill every place do not count, nor do those whose first place holds '!'.
    // All remaining keys have the same length, so for digits byte order is number order.
    if (key.size() != places.size() || (!key.empty() && key[0] == '!')) continue;
    if (!found || key > largest) largest = key;  // std::string compares bytes unsigned
    found = true;
  }
  if (!found) {
    largest.assign(places.size(), '0');
  } else {
    for (i32 i = i32(largest.size()) - 1; i >= 0; --i) {
      const u8 c = u8(largest[i]);
      // A '9' turns into '0' and carries to the left, as in 0099 to 0100. Other characters simply
      // step up, so 'A' becomes 'B'; 0xFF carries too, because adding one would give a zero byte
      // that ends the name.
      if (c != '9' && c != 0xFF) {
        largest[i] = char(c + 1);
        break;
      }
      largest[i] = '0';
    }
  }
  out = text;
  char* chars = out.WritableBuffer(-1, false);
  for (size_t i = 0; i < places.size(); ++i) chars[places[i]] = largest[i];
  return out;
}

i32 CFileSystem::OnDeviceChange(u32, u32) { return 1; }

// Empty for a loose file or an unknown name. Otherwise it walks all names for the whole-file entry
// with the same source, which is the archive itself; this too comes back empty if that name was
// removed or lost its clash.
CNarrowString CFileSystem::GetArchiveName(const char* name) const {
  const std::lock_guard<std::recursive_mutex> hold(tableLock);
  const CFileEntry* found = Resolve(name, 0);
  if (!found || found->size == kWholeFile) return CNarrowString();
  for (const CNameMap::Node* n = names.First(); n; n = names.Next(n))
    if (n->value.source == found->source && n->value.size == kWholeFile)
      return CNarrowString(names.KeyOf(n));
  return CNarrowString();
}
