// Files and folders over POSIX: game paths mapped to host paths through the drive letters and a
// case-insensitive walk of the existing folders.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>

#include "platform/codepage.h"
#include "platform/drive_letters.h"

namespace platform {
namespace {

// Turns game paths into host paths and runs the file operations on the result. Split picks a base
// folder and the cleaned parts below it, Resolve matches those parts against the disk, and the
// operations that take a game path hand the outcome to POSIX calls; FromHostPath goes the other
// way. Threads share the drive table under its mutex, and the settings must be loaded before that
// mutex is taken, because loading them fills the table under the same mutex. File owns one
// descriptor at a time, -1 while closed.
constexpr int kLetters = 26;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr i64 kUnixEpochInFileTimeSeconds = 11644473600;

// An empty folder means the letter is unmapped. Stored folders carry no trailing '/', which the
// prefix test in DriveOfHostPath relies on.
struct DriveTable {
  std::mutex mutex;
  std::string folders[kLetters];  // host folders without a trailing '/', "/" for the root
  DriveTable() { folders['Z' - 'A'] = "/"; }
};

DriveTable& Drives() {
  static DriveTable table;
  return table;
}

int LetterIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

// Stops at one character, so "/" stays the root instead of becoming empty, which would unmap the
// drive.
std::string TrimHostFolder(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Returns a copy made under the lock, so a later remapping cannot change the string while the
// caller uses it. The index must be 0 to 25.
std::string DriveFolder(int index) {
  EnsureSettingsLoaded();
  DriveTable& drives = Drives();
  std::lock_guard<std::mutex> lock(drives.mutex);
  return drives.folders[index];
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Adds no second '/' after the root, and gives the bare name when the folder is empty.
std::string JoinHost(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string HostCurrentFolder() {
  std::string buffer(256, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::strlen(buffer.c_str()));
      return buffer;
    }
    // Only a buffer that is too small is worth another try. The size doubles from 256 bytes, and
    // the last attempt is made with 2 MiB; after that the result is empty.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

// A name as characters: UTF-8 when it is valid UTF-8 (as host names usually are), else the
// system code page (as game paths are); folded so that letter case does not count.
std::u32string FoldedName(const char* bytes, size_t length) {
  // Decodes strictly and gives up on UTF-8 at the first bad sequence. The bytes C3 A9 give 3 from
  // the lead, then (3 << 6) | 0x29 = 0xE9; a lone E9 at the end lacks its two following bytes, so
  // the whole name is read again in the code page.
  std::u32string out;
  out.reserve(length);
  bool valid = true;
  for (size_t i = 0; i < length && valid;) {
    const u8 lead = static_cast<u8>(bytes[i]);
    size_t extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
      valid = false;
      break;
    }
    // The sequence would run past the end of the name; checked before the following bytes are
    // read.
    if (i + extra >= length) {
      valid = false;
      break;
    }
    for (size_t k = 1; k <= extra; ++k) {
      const u8 next = static_cast<u8>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      c = (c << 6) | (next & 0x3F);
    }
    // Refuses overlong forms, surrogates and values above the Unicode range. C0 AF would decode to
    // 0x2F, below the two-byte minimum of 0x80, so it cannot pass for a '/'.
    if (!valid || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      valid = false;
      break;
    }
    // The fold takes one 16-bit character, so characters above 0xFFFF are compared unfolded.
    out.push_back(c <= 0xFFFF ? FoldForFileName(static_cast<char16_t>(c)) : c);
    i += extra + 1;
  }
  if (valid) return out;
  // Drops what was decoded before the bad sequence, so a name is never a mix of both readings.
  out.clear();
  for (size_t i = 0; i < length; ++i) out.push_back(FoldForFileName(NarrowCharToWide(bytes[i])));
  return out;
}

std::u32string FoldedName(const std::string& name) { return FoldedName(name.data(), name.size()); }

// Win32 wildcards: '*' any run, '?' one character; a trailing ".*" also matches no extension.
bool WildcardMatch(const std::u32string& pattern, const std::u32string& name) {
  // Remembers only the latest '*' and the place in the name where its run ends. On a mismatch that
  // run grows by one character and matching resumes after the star: for "*.sav" against "a.b.sav"
  // the first '.' fails at 'b', and the run grows until it covers "a.b". Both strings must already
  // be folded.
  size_t p = 0, n = 0, starP = std::u32string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == U'*') {
      starP = p++, starN = n;
    } else if (starP != std::u32string::npos) {
      p = starP + 1, n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  if (p == pattern.size()) return true;
  // The name is used up and only ".*" is left, so "readme.*" matches "readme" and "*.*" matches
  // names without a dot.
  return p + 2 == pattern.size() && pattern[p] == U'.' && pattern[p + 1] == U'*';
}

// The existing entry of folder whose name equals name without case; the smallest in byte
// order when several do, so the choice does not depend on the order the host lists them.
bool FindWithoutCase(const std::string& folder, const std::string& name, std::string* found) {
  // A folder that cannot be opened counts as having no match. Each call lists the whole folder,
  // which is why Resolve tries the given spelling first.
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  const std::u32string wanted = FoldedName(name);
  bool any = false;
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (FoldedName(entry->d_name, std::strlen(entry->d_name)) != wanted) continue;
    if (!any || std::strcmp(entry->d_name, found->c_str()) < 0) *found = entry->d_name;
    any = true;
  }
  closedir(dir);
  return any;
}

struct SplitPath {
  std::string base;                // host folder the parts start from
  std::vector<std::string> parts;  // below it, "." and ".." already applied
};

// Repeated separators and "." vanish, and ".." removes the part before it. At the top ".." is
// dropped, so a path cannot climb above its base: "a\..\..\b" leaves just "b".
void AppendParts(const char* text, std::vector<std::string>* parts) {
  const char* p = text;
  while (*p != 0) {
    while (IsSeparator(*p)) ++p;
    const char* start = p;
    while (*p != 0 && !IsSeparator(*p)) ++p;
    const std::string part(start, p);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts->empty()) parts->pop_back();
      continue;
    }
    parts->push_back(part);
  }
}

// The drive letter of a host path under the current mappings, with the host folder it stands
// for; -1 when no drive holds the path.
int DriveOfHostPath(const std::string& hostPath, std::string* driveFolder) {
  EnsureSettingsLoaded();
  DriveTable& drives = Drives();
  std::lock_guard<std::mutex> lock(drives.mutex);
  int best = -1;
  for (int i = 0; i < kLetters; ++i) {
    const std::string& folder = drives.folders[i];
    if (folder.empty()) continue;
    // The character after the prefix must be '/', so a drive on "/games" holds "/games/a" but not
    // "/games2/a".
    const bool holds =
        folder == "/" || hostPath == folder ||
        (hostPath.compare(0, folder.size(), folder) == 0 && hostPath.size() > folder.size() &&
         hostPath[folder.size()] == '/');
    // The longest folder wins, so with C on "/games" and Z on "/" the path "/games/a" belongs to
    // C. On equal folders the earlier letter stays.
    if (holds && (best < 0 || folder.size() > drives.folders[best].size())) best = i;
  }
  if (best >= 0) *driveFolder = drives.folders[best];
  return best;
}

// False for null, empty and UNC paths, for an unmapped letter and when the current folder cannot
// be used. The disk is not searched for the parts, so true says nothing about whether the path
// exists.
bool Split(const char* gamePath, SplitPath* split) {
  if (gamePath == nullptr || gamePath[0] == 0) return false;
  // UNC paths name other machines; nothing here maps them.
  if (IsSeparator(gamePath[0]) && IsSeparator(gamePath[1])) return false;
  const char* rest = gamePath;
  // The rest is taken from the drive's folder even without a separator, so "C:a" and "C:\a" give
  // the same parts.
  if (LetterIndex(gamePath[0]) >= 0 && gamePath[1] == ':') {
    split->base = DriveFolder(LetterIndex(gamePath[0]));
    if (split->base.empty()) return false;
    rest = gamePath + 2;
  } else if (IsSeparator(gamePath[0])) {
    // The root of the drive that holds the current folder.
    if (DriveOfHostPath(HostCurrentFolder(), &split->base) < 0) return false;
  } else {
    // Relative: start from the host root so ".." may climb above the current folder.
    const std::string current = HostCurrentFolder();
    if (current.empty() || current[0] != '/') return false;
    split->base = "/";
    AppendParts(current.c_str(), &split->parts);
  }
  AppendParts(rest, &split->parts);
  return true;
}

// Joins the parts as the caller spelled them, without a look at the disk.
std::string ExactHostPath(const SplitPath& split) {
  std::string exact = split.base;
  for (const std::string& part : split.parts) exact = JoinHost(exact, part);
  return exact;
}

// True means the path could be mapped, not that it exists: missing parts keep their given
// spelling, so the result also serves to create a file. lastGiven receives the last part as the
// caller wrote it, empty when the path names the base itself.
bool Resolve(const char* gamePath, std::string* hostPath, std::string* lastGiven = nullptr) {
  SplitPath split;
  if (!Split(gamePath, &split)) return false;
  if (lastGiven != nullptr) *lastGiven = split.parts.empty() ? std::string() : split.parts.back();

  const std::string exact = ExactHostPath(split);
  struct stat info;
  // lstat does not follow the last link, so a link whose target is gone still counts as an
  // existing entry.
  if (lstat(exact.c_str(), &info) == 0) {
    *hostPath = exact;
    return true;
  }

  std::string path = split.base;
  bool existing = true;
  for (const std::string& part : split.parts) {
    std::string next = JoinHost(path, part);
    // Looks up each part in the folder already corrected by the parts before it. With "Data/Maps"
    // on disk, "data\maps\new.dat" becomes "Data/Maps/new.dat".
    if (existing && lstat(next.c_str(), &info) != 0) {
      std::string found;
      if (FindWithoutCase(path, part, &found)) {
        next = JoinHost(path, found);
      } else {
        // Nothing can exist below a missing part, so the remaining parts are appended without
        // further lookups.
        existing = false;
      }
    }
    path = std::move(next);
  }
  *hostPath = path;
  return true;
}

// Counts 100-nanosecond steps from 1601, so the start of 1970 gives 116444736000000000. Times
// before 1601 become 0, since the result is unsigned.
FileTime ToFileTime(const timespec& time) {
  const i64 seconds = static_cast<i64>(time.tv_sec) + kUnixEpochInFileTimeSeconds;
  if (seconds < 0) return 0;
  return static_cast<u64>(seconds) * 10000000u + static_cast<u64>(time.tv_nsec) / 100u;
}

// A write may take only part of the data, so the loop moves on by what was taken; a call
// interrupted by a signal is repeated.
bool WriteAll(int fd, const char* data, size_t count) {
  while (count > 0) {
    const ssize_t done = write(fd, data, count);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += done;
    count -= static_cast<size_t>(done);
  }
  return true;
}

bool CopyContents(int from, int to) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = read(from, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    if (!WriteAll(to, buffer, static_cast<size_t>(got))) return false;
  }
}

// A name without '/' lies in ".", and an entry directly below the root has "/" as its parent, not
// an empty string.
std::string ParentOf(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

}  // namespace

// Does not call EnsureSettingsLoaded, as it runs as part of that load. The table is cleared first,
// so letters missing from the new settings lose their old folders, while Z returns to the root
// unless the settings name another folder.
void ApplyDriveSettings(const std::string (&hostFolders)[26]) {
  DriveTable& drives = Drives();
  std::lock_guard<std::mutex> lock(drives.mutex);
  for (int i = 0; i < kLetters; ++i) drives.folders[i].clear();
  drives.folders['Z' - 'A'] = "/";
  for (int i = 0; i < kLetters; ++i) {
    if (!hostFolders[i].empty()) drives.folders[i] = TrimHostFolder(hostFolders[i]);
  }
}

// An empty folder unmaps the letter; an invalid letter or a relative folder is ignored. The next
// reload of the settings replaces a mapping made here.
void SetDriveMapping(char letter, const std::string& hostFolder) {
  const int index = LetterIndex(letter);
  if (index < 0) return;
  if (!hostFolder.empty() && hostFolder[0] != '/') return;
  // Load first, so that the lazy load of the settings cannot undo this change later.
  EnsureSettingsLoaded();
  DriveTable& drives = Drives();
  std::lock_guard<std::mutex> lock(drives.mutex);
  drives.folders[index] = TrimHostFolder(hostFolder);
}

bool ToHostPath(const char* gamePath, std::string* hostPath) { return Resolve(gamePath, hostPath); }

// With C on "/games", "/games/data/a.dat" becomes "C:\data\a.dat", and "/games" itself becomes
// "C:\". The result is empty when no drive holds the path.
std::string FromHostPath(const std::string& hostPath) {
  std::string path = hostPath;
  if (path.empty() || path[0] != '/') path = JoinHost(HostCurrentFolder(), path);
  std::string folder;
  const int drive = DriveOfHostPath(path, &folder);
  if (drive < 0) return std::string();
  std::string result(1, static_cast<char>('A' + drive));
  result += ":\\";
  std::vector<std::string> parts;
  AppendParts(path.c_str() + (folder == "/" ? 0 : folder.size()), &parts);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += '\\';
    result += parts[i];
  }
  return result;
}

File::~File() { Close(); }

// Closes the previous file first, so after a failure the object is closed, not still on the old
// file. Size is written only on success.
bool File::Open(const char* gamePath, FileAccess access, i64* size) {
  Close();
  int flags = O_CLOEXEC;
  switch (access) {
    case FileAccess::Read: flags |= O_RDONLY; break;
    case FileAccess::WriteCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    // Without O_TRUNC the existing contents stay, and the position starts at 0.
    case FileAccess::WriteKeep: flags |= O_RDWR | O_CREAT; break;
  }
  auto openHost = [flags](const std::string& host) {
    int fd;
    do {
      fd = open(host.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
  };
  // The exact spelling wins when it exists, so reading tries it before any folder listing.
  int fd = -1;
  SplitPath split;
  // If the exact spelling fails to open, the code below falls back to Resolve, which searches
  // without case.
  if (access == FileAccess::Read && Split(gamePath, &split)) fd = openHost(ExactHostPath(split));
  if (fd < 0) {
    std::string host;
    if (!Resolve(gamePath, &host)) return false;
    fd = openHost(host);
  }
  if (fd < 0) return false;
  // Opening a folder for reading succeeds here but is a failure to the game.
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return false;
  }
  // The object takes the descriptor only after the folder check, so the failing paths above close
  // it themselves.
  fd_ = fd;
  if (size != nullptr) *size = info.st_size;
  return true;
}

void File::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

namespace {

// Reads until count bytes, the end of the file or an error; readSome(done) reads the next part.
template <typename ReadSome>
bool ReadFully(bool ok, u32 count, u32* moved, ReadSome readSome) {
  // Reaching the end of the file is a success with a smaller count: asking for 100 bytes with 40
  // left gives true and 40. After an error the result is false, yet moved still holds the bytes
  // read before it.
  u32 done = 0;
  while (ok && done < count) {
    const ssize_t got = readSome(done);
    if (got < 0) {
      if (errno != EINTR) ok = false;
      continue;
    }
    if (got == 0) break;
    done += static_cast<u32>(got);
  }
  if (moved != nullptr) *moved = done;
  return ok;
}

}  // namespace

bool File::Read(void* buffer, u32 count, u32* moved) {
  return ReadFully(fd_ >= 0, count, moved, [&](u32 done) {
    return read(fd_, static_cast<char*>(buffer) + done, count - done);
  });
}

// pread leaves the file position alone, so Read continues where it was. A closed file or a
// negative offset fails with 0 bytes moved.
bool File::ReadAt(i64 offset, void* buffer, u32 count, u32* moved) {
  return ReadFully(fd_ >= 0 && offset >= 0, count, moved, [&](u32 done) {
    return pread(fd_, static_cast<char*>(buffer) + done, count - done,
                 static_cast<off_t>(offset + done));
  });
}

bool File::Write(const void* buffer, u32 count, u32* moved) {
  u32 done = 0;
  bool ok = fd_ >= 0;
  while (ok && done < count) {
    const ssize_t put = write(fd_, static_cast<const char*>(buffer) + done, count - done);
    if (put < 0) {
      if (errno != EINTR) ok = false;
      continue;
    }
    done += static_cast<u32>(put);
  }
  if (moved != nullptr) *moved = done;
  return ok;
}

// Origin 0 counts from the start, 1 from the current position and 2 from the end; other values
// fail without moving the position.
bool File::Seek(i64 offset, int origin, i64* newPosition) {
  if (fd_ < 0) return false;
  int whence;
  switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: return false;
  }
  const off_t position = lseek(fd_, static_cast<off_t>(offset), whence);
  if (position < 0) return false;
  if (newPosition != nullptr) *newPosition = position;
  return true;
}

i64 File::Size() {
  struct stat info;
  if (fd_ < 0 || fstat(fd_, &info) != 0) return -1;
  return info.st_size;
}

bool File::Flush() { return fd_ >= 0; }

bool GetFileInfo(const char* gamePath, FileInfo* info) {
  std::string host;
  struct stat status;
  // stat follows links, so a link is described by its target and one without a target fails.
  if (!Resolve(gamePath, &host) || stat(host.c_str(), &status) != 0) return false;
  info->isFolder = S_ISDIR(status.st_mode);
  info->size = info->isFolder ? 0 : static_cast<u64>(status.st_size);
  info->lastWrite = ToFileTime(status.st_mtim);
  return true;
}

// Entries are cleared first, so a failure leaves the list empty. A null wildcard lists everything.
bool ListFolder(const char* gamePath, const char* wildcard, std::vector<FolderEntry>* entries) {
  entries->clear();
  std::string host;
  if (!Resolve(gamePath, &host)) return false;
  DIR* dir = opendir(host.c_str());
  if (dir == nullptr) return false;
  const std::u32string pattern = FoldedName(wildcard != nullptr ? wildcard : "*");
  struct Found {
    std::u32string key;
    FolderEntry entry;
  };
  std::vector<Found> found;
  while (const dirent* item = readdir(dir)) {
    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
    std::u32string key = FoldedName(item->d_name, std::strlen(item->d_name));
    if (!WildcardMatch(pattern, key)) continue;
    bool isFolder = item->d_type == DT_DIR;
    bool isLink = item->d_type == DT_LNK;
    // The listing gives no usable type for a link or an unknown entry. stat tells whether the
    // target is a folder, so a link to a folder is marked as both folder and link.
    if (item->d_type == DT_LNK || item->d_type == DT_UNKNOWN) {
      const std::string path = JoinHost(host, item->d_name);
      struct stat status;
      isFolder = stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
      if (item->d_type == DT_UNKNOWN)
        isLink = lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
    }
    found.push_back({std::move(key), FolderEntry{item->d_name, isFolder, isLink}});
  }
  closedir(dir);
  // Sorts by folded name, then by raw bytes, so names that differ only in case also keep a fixed
  // order.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.key != b.key) return a.key < b.key;
    return a.entry.name < b.entry.name;
  });
  entries->reserve(found.size());
  for (Found& f : found) entries->push_back(std::move(f.entry));
  return true;
}

bool CreateFolder(const char* gamePath) {
  std::string host;
  if (!Resolve(gamePath, &host)) return false;
  if (mkdir(host.c_str(), 0777) == 0) return true;
  struct stat status;
  // A folder that already exists counts as success, but a file of that name does not. errno is
  // tested before stat can change it.
  return errno == EEXIST && stat(host.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool DeleteFile(const char* gamePath) {
  std::string host;
  return Resolve(gamePath, &host) && unlink(host.c_str()) == 0;
}

bool RemoveFolder(const char* gamePath) {
  std::string host;
  struct stat status;
  // lstat sees a link itself, so a link to a folder is refused and its target stays.
  if (!Resolve(gamePath, &host) || lstat(host.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
    return false;
  return rmdir(host.c_str()) == 0;
}

bool CopyFile(const char* fromGamePath, const char* toGamePath) {
  std::string from, to;
  if (!Resolve(fromGamePath, &from) || !Resolve(toGamePath, &to)) return false;
  const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  struct stat status;
  if (fstat(source, &status) != 0 || S_ISDIR(status.st_mode)) {
    close(source);
    return false;
  }
  // Through a temporary file, so a failed copy never leaves a half-written target.
  std::string temporary = to + ".XXXXXX";
  // The temporary file lies beside the target, so the final rename stays within one folder and
  // replaces the target in one step.
  const int target = mkostemp(temporary.data(), O_CLOEXEC);
  if (target < 0) {
    close(source);
    return false;
  }
  // The copy keeps the last-write time, as the Win32 copy does: archives compare stamps.
  const timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
  // mkostemp creates the file for its owner only, so the source's mode is copied. The time is set
  // after the contents, because writing would change it again.
  bool ok = CopyContents(source, target) && fchmod(target, status.st_mode & 07777) == 0 &&
            futimens(target, times) == 0;
  close(source);
  // close comes first in the expression, so it runs even after a failed copy, and an error it
  // reports fails the copy as well.
  ok = close(target) == 0 && ok;
  if (ok) ok = rename(temporary.c_str(), to.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

bool RenameFile(const char* fromGamePath, const char* toGamePath) {
  std::string from, to, spelling;
  if (!Resolve(fromGamePath, &from) || !Resolve(toGamePath, &to, &spelling)) return false;
  // The target resolves to the source itself when only the letter case changes.
  if (to == from && !spelling.empty()) to = JoinHost(ParentOf(from), spelling);
  return rename(from.c_str(), to.c_str()) == 0;
}

// Calls that succeed need not reset errno, so it is cleared before an operation to keep
// FileErrorText from describing an older failure.
void ClearFileError() { errno = 0; }

std::string FileErrorText() { return errno != 0 ? std::string(std::strerror(errno)) : std::string(); }

std::string ModuleFilePath() {
  std::string buffer(PATH_MAX, '\0');
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink adds no terminator and cuts a long path silently, so a result that fills the whole
  // buffer is refused.
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return std::string();
  buffer.resize(static_cast<size_t>(length));
  return FromHostPath(buffer);
}

std::string CurrentFolder() { return FromHostPath(HostCurrentFolder()); }

}  // namespace platform
