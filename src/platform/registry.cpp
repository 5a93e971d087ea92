// The settings store: two scopes kept in memory, read from and written to registry export
// files ("REGEDIT4") in the configuration folder.
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#include "platform/codepage.h"
#include "platform/diagnostics.h"
#include "platform/drive_letters.h"
#include "platform/settings_folder.h"
#include "platform/user_folders.h"

namespace platform {
namespace {

// Holds the settings in one Store: a machine and a user scope read from files, and run values that
// are looked at before either. Public functions reach it through WithStore, which locks it, loads
// the files on first use and reports problems once the lock is free. Changes go to the user scope
// alone: ChangeUser edits a copy, has the whole file rewritten and then puts the copy in place, so
// memory never runs ahead of the file. LoadScope and FormatScope are the two directions of the
// file format. Lookups use folded names, while files get the spelling first seen.
constexpr size_t kMaxFileBytes = 16u << 20;
constexpr const char* kHeader = "REGEDIT4";
// Either prefix is dropped from a section without a look at which one it is: the file decides the
// scope. FormatScope writes paths without a prefix.
constexpr const char* kRootPrefixes[] = {"HKEY_CURRENT_USER\\", "HKEY_LOCAL_MACHINE\\"};

// The type tells which field counts: number for a dword, text for the other two kinds.
struct Value {
  std::string name;  // as first written
  RegistryValueType type = RegistryValueType::None;
  std::string text;  // a text's bytes, or a binary value's
  u32 number = 0;
};

struct Key {
  std::string path;                     // as first written
  std::map<std::string, Value> values;  // by folded name, so the default value ("") comes first
};

// By folded path with the separator below every other byte, so a key's children follow it.
using Scope = std::map<std::string, Key>;

// The mutex covers all the other fields and is taken in WithStore alone. It is not recursive, so
// code running inside WithStore must use the internal helpers and not the public functions.
struct Store {
  std::mutex mutex;
  bool loaded = false;
  std::string folder;
  Scope machine;
  Scope user;
  // Values the command line gives for this run: read ahead of both files, never written, kept
  // across reloads.
  Scope run;
  bool userDamaged = false;  // keep a copy of the damaged file before the first rewrite
  std::string userWriteFailure;  // why the last write of user.reg failed; empty after one that did not
};

// Built on first use, so other files' static initialisers can already read settings.
Store& TheStore() {
  static Store store;
  return store;
}

using Problems = std::vector<std::string>;

std::string Folded(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    // The separator becomes the byte 1 to keep a family together in the sorted map. As a plain
    // backslash it would sort after '-', and a key A-B would come between A and its child A\C.
    c = (c == '\\') ? '\x01' : WideCharToNarrow(FoldForFileName(NarrowCharToWide(c)));
  }
  return out;
}

bool HoldsLineBreak(const std::string& text) {
  // The length of 3 is given because a plain literal would end at its zero byte and leave that
  // byte out of the set.
  return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// Backslash paths with empty parts dropped; false for text the file cannot hold.
bool NormalizeKeyPath(const char* keyPath, std::string* out) {
  out->clear();
  // Null means the root of the scope, the empty path. Callers that need a real key check for empty
  // themselves.
  if (keyPath == nullptr) return true;
  const char* p = keyPath;
  while (*p != 0) {
    while (*p == '\\') ++p;
    const char* start = p;
    while (*p != 0 && *p != '\\') ++p;
    if (p == start) continue;
    if (!out->empty()) *out += '\\';
    out->append(start, p);
  }
  return !HoldsLineBreak(*out);
}

// A null name means the default value, whose name is empty.
std::string ValueName(const char* name) { return name != nullptr ? std::string(name) : std::string(); }

// Enters the ancestors as well: A\B\C also makes A and A\B, so RegistryKeyExists finds them. A
// path is set only on a new entry, which keeps the first spelling.
Key& AddKey(Scope* scope, const std::string& path) {
  for (size_t cut = path.find('\\'); cut != std::string::npos; cut = path.find('\\', cut + 1)) {
    const std::string parent = path.substr(0, cut);
    Key& key = (*scope)[Folded(parent)];
    if (key.path.empty()) key.path = parent;
  }
  Key& key = (*scope)[Folded(path)];
  if (key.path.empty()) key.path = path;
  return key;
}

// The result points into the scope, so it is good only under the store's lock and until the scope
// changes.
const Value* FindValue(const Scope& scope, const std::string& path, const std::string& name) {
  const auto key = scope.find(Folded(path));
  if (key == scope.end()) return nullptr;
  const auto value = key->second.values.find(Folded(name));
  return value == key->second.values.end() ? nullptr : &value->second;
}

// Adds the two escapes that TakeQuoted undoes. Line breaks have no escape, which is why SetValue
// refuses them in names and texts.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

std::string FormatScope(const Scope& scope) {
  std::string out = std::string(kHeader) + "\n\n";
  for (auto it = scope.begin(); it != scope.end(); ++it) {
    const Key& key = it->second;
    // A key without values is implied by its children; only leaves need a section of their own.
    const auto next = std::next(it);
    // Children sort straight after their key, so a look at the next entry is enough. The byte
    // after the shared part must be the separator, or AB would pass for a child of A.
    const bool hasChild = next != scope.end() && next->first.size() > it->first.size() &&
                          next->first.compare(0, it->first.size(), it->first) == 0 &&
                          next->first[it->first.size()] == '\x01';
    // Nothing is lost by this, as AddKey makes the parents again when the child's section is read.
    if (key.values.empty() && hasChild) continue;
    out += "[" + key.path + "]\n";
    for (const auto& [folded, value] : key.values) {
      out += value.name.empty() ? std::string("@") : "\"" + Escaped(value.name) + "\"";
      if (value.type == RegistryValueType::String) {
        out += "=\"" + Escaped(value.text) + "\"\n";
      } else if (value.type == RegistryValueType::Binary) {
        // Wrapped as the export format does, so a long value keeps to short lines.
        out += "=hex:";
        for (size_t i = 0; i < value.text.size(); ++i) {
          // Exactly fits the longest piece: comma, backslash, line break, two spaces, two digits
          // and the closing zero.
          char pair[8];
          // The first byte has no comma before it, and each 24th starts a new line, so 30 bytes
          // make lines of 24 and 6. The cast to u8 below matters: a negative char would print as
          // ffffff80 instead of 80.
          std::snprintf(pair, sizeof pair, i == 0 ? "%02x" : (i % 24 == 0 ? ",\\\n  %02x" : ",%02x"),
                        static_cast<u8>(value.text[i]));
          out += pair;
        }
        out += "\n";
      } else {
        char number[32];
        std::snprintf(number, sizeof number, "=dword:%08x\n", value.number);
        out += number;
      }
    }
    out += "\n";
  }
  return out;
}

// A cursor over one line. Take and TakeWord do not move when they find no match, so alternatives
// can be tried in turn; the longer readers may stop midway, after which the line must be given up.
// It keeps a reference, so the line has to outlive it.
class LineParser {
 public:
  explicit LineParser(const std::string& line) : line_(line) {}

  bool AtEnd() const { return pos_ == line_.size(); }
  bool Take(char c) {
    if (pos_ < line_.size() && line_[pos_] == c) return ++pos_, true;
    return false;
  }
  void SkipBlanks() {
    while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
  }
  bool TakeWord(const char* word) {
    const size_t length = std::strlen(word);
    // pos_ never passes the end, so the subtraction cannot wrap. Case is ignored, so HEX: is taken
    // like hex:.
    if (line_.size() - pos_ < length || strncasecmp(line_.c_str() + pos_, word, length) != 0) {
      return false;
    }
    pos_ += length;
    return true;
  }
  // After the opening quote: text up to the closing quote, with \\ and \" escapes.
  bool TakeQuoted(std::string* out) {
    out->clear();
    while (pos_ < line_.size()) {
      char c = line_[pos_++];
      if (c == '"') return true;
      if (c == '\\') {
        // A backslash before anything else is an error, not a plain character, so a path written
        // with single backslashes is refused.
        if (pos_ == line_.size() || (line_[pos_] != '\\' && line_[pos_] != '"')) return false;
        c = line_[pos_++];
      }
      *out += c;
    }
    return false;
  }
  // "hex:" bytes: pairs of digits between commas, none at all for an empty value.
  bool TakeBytes(std::string* out) {
    out->clear();
    while (pos_ < line_.size()) {
      // A comma is needed before each byte but the first. One at the end is refused too, since no
      // digit follows it: 0a,ff gives two bytes, while 0a, fails.
      if (!out->empty() && !Take(',')) return false;
      SkipBlanks();
      u32 byte = 0;
      const size_t start = pos_;
      // TakeHex takes up to eight digits, so the width is checked here: a and 0a pass, 0aa does
      // not.
      if (!TakeHex(&byte) || pos_ - start > 2) return false;
      *out += static_cast<char>(byte);
      SkipBlanks();
    }
    return true;
  }
  bool TakeHex(u32* out) {
    u32 value = 0;
    size_t digits = 0;
    // Goes on to a ninth digit so that a number that is too long fails the count below; its
    // overflowed value is then not used.
    while (pos_ < line_.size() && digits < 9) {
      const char c = line_[pos_];
      int digit;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else break;
      value = (value << 4) | static_cast<u32>(digit);
      ++digits, ++pos_;
    }
    *out = value;
    return digits >= 1 && digits <= 8;
  }

 private:
  const std::string& line_;
  size_t pos_ = 0;
};

std::string Trimmed(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  // A carriage return goes as well, so files with CR LF line ends read the same.
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) {
    --end;
  }
  return text.substr(begin, end - begin);
}

// Null when the line is sound (the section or value is applied), else what is wrong with it.
const char* ParseLine(const std::string& line, Scope* scope, Key** section) {
  if (line.empty() || line[0] == ';') return nullptr;
  if (line[0] == '[') {
    if (line.back() != ']') return "a section lacks its closing ']'";
    std::string path = line.substr(1, line.size() - 2);
    for (const char* prefix : kRootPrefixes) {
      if (strncasecmp(path.c_str(), prefix, std::strlen(prefix)) == 0) {
        path.erase(0, std::strlen(prefix));
        break;
      }
    }
    std::string normalized;
    // A section that names just a root, with nothing after its backslash, ends up empty here and
    // is refused.
    if (!NormalizeKeyPath(path.c_str(), &normalized) || normalized.empty()) {
      return "a section names no key";
    }
    *section = &AddKey(scope, normalized);
    return nullptr;
  }
  // section points into the scope's map. Map entries stay in place when others are added, so
  // LoadScope can hand the pointer on from line to line.
  if (*section == nullptr) return "a value stands before the first section";
  LineParser parser(line);
  Value value;
  // With @ the name stays empty, which is how the default value is stored.
  if (!parser.Take('@') && !(parser.Take('"') && parser.TakeQuoted(&value.name))) {
    return "a line is neither a section nor a value";
  }
  parser.SkipBlanks();
  if (!parser.Take('=')) return "a value name is not followed by '='";
  parser.SkipBlanks();
  if (parser.Take('"')) {
    if (!parser.TakeQuoted(&value.text)) return "a text value is not closed or has a bad escape";
    value.type = RegistryValueType::String;
  } else if (parser.TakeWord("hex:")) {
    if (!parser.TakeBytes(&value.text)) return "a hex value needs bytes of two digits between commas";
    value.type = RegistryValueType::Binary;
  } else if (parser.TakeWord("dword:")) {
    if (!parser.TakeHex(&value.number)) return "a dword value needs 1 to 8 hexadecimal digits";
    value.type = RegistryValueType::Dword;
  } else {
    return "a value is neither text nor dword";
  }
  // Checked before the value is stored, so a line with a tail changes nothing. A name that comes
  // twice in a section keeps its later value.
  if (!parser.AtEnd()) return "a value is followed by more text";
  (*section)->values[Folded(value.name)] = std::move(value);
  return nullptr;
}

// A missing file reads as empty and sound.
bool ReadWholeFile(const std::string& path, std::string* contents, Problems* problems) {
  contents->clear();
  // Without O_NONBLOCK a FIFO would wait for a writer for ever.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // A path that leads through something other than a folder counts as missing too.
    if (errno == ENOENT || errno == ENOTDIR) return true;
    problems->push_back(path + ": cannot be read: " + std::strerror(errno));
    return false;
  }
  struct stat info {};
  // Asks about the open descriptor, not the path, so the file checked is the file read.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    problems->push_back(path + ": is not a regular file, ignored");
    close(fd);
    return false;
  }
  char buffer[16 * 1024];
  bool ok = true;
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      problems->push_back(path + ": cannot be read: " + std::strerror(errno));
      ok = false;
      break;
    }
    if (got == 0) break;
    // Tested before the bytes are added, so the contents never grow past the limit.
    if (contents->size() + static_cast<size_t>(got) > kMaxFileBytes) {
      problems->push_back(path + ": larger than 16 MiB, ignored");
      ok = false;
      break;
    }
    contents->append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  // Drops what was read before a failure, so that half a file is never parsed as a whole one.
  if (!ok) contents->clear();
  return ok;
}

// True when the file is damaged; what came before the damage is kept.
bool LoadScope(const std::string& path, Scope* scope, Problems* problems) {
  scope->clear();
  std::string contents;
  // An unreadable file counts as damaged, so for user.reg the first rewrite tries to keep it under
  // another name.
  if (!ReadWholeFile(path, &contents, problems)) return true;
  Key* section = nullptr;
  size_t lineNumber = 0;
  // An empty or missing file never enters the loop, so it passes without the header line.
  for (size_t start = 0; start < contents.size();) {
    size_t end = contents.find('\n', start);
    if (end == std::string::npos) end = contents.size();
    std::string line = Trimmed(contents.substr(start, end - start));
    start = end + 1;
    ++lineNumber;
    // Only a "hex:" value ends with a backslash: texts end with a quote, sections with ']'.
    while (lineNumber > 1 && !line.empty() && line.back() == '\\' && line[0] != '[' &&
           start < contents.size()) {
      line.pop_back();
      end = contents.find('\n', start);
      if (end == std::string::npos) end = contents.size();
      line += Trimmed(contents.substr(start, end - start));
      start = end + 1;
      // Joined lines are counted too, so a fault in a wrapped value is reported with the number of
      // its last line.
      ++lineNumber;
    }
    const char* fault = nullptr;
    if (lineNumber == 1) {
      if (line != kHeader) fault = "the first line is not \"REGEDIT4\"";
    } else {
      fault = ParseLine(line, scope, &section);
    }
    if (fault != nullptr) {
      problems->push_back(path + ": line " + std::to_string(lineNumber) + ": " + fault +
                          "; the rest of the file is ignored");
      return true;
    }
  }
  return false;
}

std::string FolderFromEnvironment() {
  const char* own = std::getenv("ORVANTA_CONFIG_DIR");
  // A variable that is set but empty counts as not set.
  if (own != nullptr && own[0] != 0) return own;
  return UserFolder(UserFolderKind::Config);
}

void ApplyDrives(const Store& store, Problems* problems) {
  std::string folders[26];
  for (int i = 0; i < 26; ++i) {
    const std::string letter(1, static_cast<char>('A' + i));
    const Value* value = FindValue(store.user, kDrivesKey, letter);
    // The user's text wins for each letter on its own. A user value of another type gives way to
    // the machine's, but an empty user text does not: it leaves the drive without a folder.
    if (value == nullptr || value->type != RegistryValueType::String) {
      value = FindValue(store.machine, kDrivesKey, letter);
    }
    if (value == nullptr || value->type != RegistryValueType::String || value->text.empty()) {
      continue;
    }
    if (value->text[0] != '/') {
      problems->push_back("drive " + letter + ": \"" + value->text +
                          "\" is not an absolute folder, ignored");
      continue;
    }
    folders[i] = value->text;
  }
  ApplyDriveSettings(folders);
}

void Load(Store* store, Problems* problems) {
  store->folder = FolderFromEnvironment();
  // The result is not needed, since machine.reg is never written here; only damage to user.reg has
  // to be remembered for its next rewrite.
  LoadScope(store->folder + "/machine.reg", &store->machine, problems);
  store->userDamaged = LoadScope(store->folder + "/user.reg", &store->user, problems);
  ApplyDrives(*store, problems);
  // Set even after faults, so damaged files are not read and reported again on each call.
  store->loaded = true;
}

bool WriteUserFileOnce(Store* store, const Scope& scope, Problems* problems);

// What failed is kept for the messages of later steps that the failure breaks.
bool WriteUserFile(Store* store, const Scope& scope, Problems* problems) {
  // Tells whether the attempt added a message. If it failed, the last one added is the cause, even
  // when a note about the damaged file came before it.
  const size_t reported = problems->size();
  const bool written = WriteUserFileOnce(store, scope, problems);
  store->userWriteFailure = written || problems->size() == reported ? "" : problems->back();
  return written;
}

bool WriteUserFileOnce(Store* store, const Scope& scope, Problems* problems) {
  const std::string path = store->folder + "/user.reg";
  if (!MakeFolders(store->folder)) {
    problems->push_back(store->folder + ": cannot be created: " + std::strerror(errno));
    return false;
  }
  if (store->userDamaged) {
    const std::string kept = path + ".damaged";
    // link fails if its new name exists, so an earlier copy is removed first.
    unlink(kept.c_str());
    // A second name for the same file: the rename below replaces what user.reg stands for and
    // leaves the old contents under this one.
    if (link(path.c_str(), kept.c_str()) == 0) {
      problems->push_back(path + ": the damaged file is kept as " + kept);
    }
    store->userDamaged = false;
  }
  const std::string text = FormatScope(scope);
  // The temporary file lies beside the real one because rename works only within one file system.
  // A reader sees either the old file or the whole new one.
  std::string temporary = path + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    problems->push_back(path + ": cannot be written: " + std::strerror(errno));
    return false;
  }
  bool ok = true;
  for (size_t done = 0; ok && done < text.size();) {
    // write may take fewer bytes than offered, so the loop goes on from what was taken.
    const ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) ok = false;
    else done += static_cast<size_t>(put);
  }
  // The data is forced to disk before the rename, so that a crash cannot leave the name on a file
  // whose contents never got there.
  ok = ok && fsync(fd) == 0;
  // close stands first so that it also runs after a failed write.
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    problems->push_back(path + ": cannot be written: " + std::strerror(errno));
    unlink(temporary.c_str());
  }
  return ok;
}

// Runs f on the loaded store under its lock; problems are reported after the lock is released,
// because a reporter may itself open files and so need the settings.
template <typename F>
auto WithStore(F f) {
  Problems problems;
  Store& store = TheStore();
  auto result = [&] {
    std::lock_guard<std::mutex> lock(store.mutex);
    if (!store.loaded) Load(&store, &problems);
    return f(&store, &problems);
  }();
  for (const std::string& problem : problems) ReportProblem("%s", problem.c_str());
  return result;
}

const Scope& ScopeOf(const Store& store, RegistryRoot root) {
  return root == RegistryRoot::CurrentUser ? store.user : store.machine;
}

// Applies change to a copy of the user scope and keeps it only when the file took it.
template <typename F>
bool ChangeUser(RegistryRoot root, F change) {
  if (root != RegistryRoot::CurrentUser) return false;
  return WithStore([&](Store* store, Problems* problems) {
    Scope changed = store->user;
    // A change that returns false ends here, and the file is not rewritten.
    if (!change(&changed)) return false;
    if (!WriteUserFile(store, changed, problems)) return false;
    store->user = std::move(changed);
    return true;
  });
}

bool SetValue(RegistryRoot root, const char* key, const char* name, Value value) {
  std::string path;
  value.name = ValueName(name);
  // A binary value is written as digits, so any byte may stand in it.
  if (!NormalizeKeyPath(key, &path) || path.empty() || HoldsLineBreak(value.name) ||
      (value.type == RegistryValueType::String && HoldsLineBreak(value.text))) {
    return false;
  }
  return ChangeUser(root, [&](Scope* scope) {
    Key& target = AddKey(scope, path);
    const std::string folded = Folded(value.name);
    const auto old = target.values.find(folded);
    // An existing name keeps its first spelling; only the type and the contents are replaced.
    if (old != target.values.end()) value.name = old->second.name;
    target.values[folded] = std::move(value);
    return true;
  });
}

// Run values have no root, so one of them answers for both scopes.
const Value* FindRunOrScopeValue(const Store& store, RegistryRoot root, const std::string& path,
                                 const std::string& name) {
  const Value* given = FindValue(store.run, path, name);
  return given != nullptr ? given : FindValue(ScopeOf(store, root), path, name);
}

}  // namespace

// The empty call is enough, as loading happens in WithStore.
void EnsureSettingsLoaded() {
  WithStore([](Store*, Problems*) { return true; });
}

// Puts what the files hold now in place of both scopes. There are no unsaved changes to lose,
// since ChangeUser keeps nothing that was not written.
void RegistryReload() {
  WithStore([](Store* store, Problems* problems) {
    Load(store, problems);
    return true;
  });
}

// Empty also when nothing has been written yet.
std::string UserSettingsWriteFailure() {
  return WithStore([](Store* store, Problems*) { return store->userWriteFailure; });
}

// Going through WithStore makes sure the folder has been worked out before it is returned.
std::string ConfigFolder() {
  return WithStore([](Store* store, Problems*) { return store->folder; });
}

bool RegistryKeyExists(RegistryRoot root, const char* keyPath) {
  std::string path;
  if (!NormalizeKeyPath(keyPath, &path)) return false;
  // The root exists even in an empty scope. Run values are not consulted, so a key known only from
  // them does not exist here.
  if (path.empty()) return true;
  return WithStore([&](Store* store, Problems*) {
    return ScopeOf(*store, root).count(Folded(path)) != 0;
  });
}

bool RegistryCreateKey(RegistryRoot root, const char* keyPath) {
  std::string path;
  if (root != RegistryRoot::CurrentUser || !NormalizeKeyPath(keyPath, &path)) return false;
  // Spares a rewrite of the file when the key is there. The check holds the lock only for itself,
  // but a key made in between does no harm, as AddKey just finds it.
  if (path.empty() || RegistryKeyExists(root, path.c_str())) return true;
  return ChangeUser(root, [&](Scope* scope) {
    AddKey(scope, path);
    return true;
  });
}

// None stands both for a value that is not there and for a path that cannot be valid.
RegistryValueType RegistryQueryType(RegistryRoot root, const char* key, const char* name) {
  std::string path;
  if (!NormalizeKeyPath(key, &path)) return RegistryValueType::None;
  return WithStore([&](Store* store, Problems*) {
    const Value* value = FindRunOrScopeValue(*store, root, path, ValueName(name));
    return value != nullptr ? value->type : RegistryValueType::None;
  });
}

bool RegistryQueryString(RegistryRoot root, const char* key, const char* name, std::string* out) {
  std::string path;
  if (!NormalizeKeyPath(key, &path)) return false;
  return WithStore([&](Store* store, Problems*) {
    const Value* value = FindRunOrScopeValue(*store, root, path, ValueName(name));
    // Types are not converted: a dword asked for as text is a failure, and out then stays as it
    // was.
    if (value == nullptr || value->type != RegistryValueType::String) return false;
    *out = value->text;
    return true;
  });
}

bool RegistryQueryDword(RegistryRoot root, const char* key, const char* name, u32* out) {
  std::string path;
  if (!NormalizeKeyPath(key, &path)) return false;
  return WithStore([&](Store* store, Problems*) {
    const Value* value = FindRunOrScopeValue(*store, root, path, ValueName(name));
    if (value == nullptr || value->type != RegistryValueType::Dword) return false;
    *out = value->number;
    return true;
  });
}

// Sizes are those of the value handed out as raw bytes: 4 for a dword, the text with its closing
// zero, so abc gives 4, and the bare length for binary data.
bool RegistryQueryInfo(RegistryRoot root, const char* key, const char* name,
                       RegistryValueType* type, u32* size) {
  std::string path;
  if (!NormalizeKeyPath(key, &path)) return false;
  return WithStore([&](Store* store, Problems*) {
    const Value* value = FindRunOrScopeValue(*store, root, path, ValueName(name));
    if (value == nullptr) return false;
    *type = value->type;
    *size = value->type == RegistryValueType::Dword    ? 4u
            : value->type == RegistryValueType::String ? static_cast<u32>(value->text.size() + 1)
                                                       : static_cast<u32>(value->text.size());
    return true;
  });
}

bool RegistryQueryBinary(RegistryRoot root, const char* key, const char* name, std::string* out) {
  std::string path;
  if (!NormalizeKeyPath(key, &path)) return false;
  return WithStore([&](Store* store, Problems*) {
    const Value* value = FindRunOrScopeValue(*store, root, path, ValueName(name));
    if (value == nullptr || value->type != RegistryValueType::Binary) return false;
    *out = value->text;
    return true;
  });
}

bool RegistrySetBinary(RegistryRoot root, const char* key, const char* name, const void* bytes,
                       size_t size) {
  Value v;
  v.type = RegistryValueType::Binary;
  // With size 0 the pointer is not touched, so it may be null, and an empty value is stored.
  if (size != 0) v.text.assign(static_cast<const char*>(bytes), size);
  return SetValue(root, key, name, std::move(v));
}

bool RegistrySetString(RegistryRoot root, const char* key, const char* name,
                       const std::string& value) {
  Value v;
  v.type = RegistryValueType::String;
  v.text = value;
  return SetValue(root, key, name, std::move(v));
}

bool RegistrySetDword(RegistryRoot root, const char* key, const char* name, u32 value) {
  Value v;
  v.type = RegistryValueType::Dword;
  v.number = value;
  return SetValue(root, key, name, std::move(v));
}

bool RegistrySetRunString(const char* key, const char* name, const std::string& value) {
  std::string path;
  // Only the name is checked for line breaks: the text never goes to a file, so it may hold them.
  if (!NormalizeKeyPath(key, &path) || path.empty() || HoldsLineBreak(ValueName(name))) return false;
  return WithStore([&](Store* store, Problems*) {
    Value& target = AddKey(&store->run, path).values[Folded(ValueName(name))];
    target.name = ValueName(name);
    target.type = RegistryValueType::String;
    target.text = value;
    return true;
  });
}

// The scopes were never changed by run values, so their own values show again at once.
void RegistryClearRunValues() {
  WithStore([](Store* store, Problems*) {
    store->run.clear();
    return true;
  });
}

bool RegistryDeleteValue(RegistryRoot root, const char* key, const char* name) {
  std::string path;
  if (!NormalizeKeyPath(key, &path)) return false;
  return ChangeUser(root, [&](Scope* scope) {
    const auto target = scope->find(Folded(path));
    // Deleting what is not there returns false and leaves the file alone. The key stays after its
    // last value goes, and FormatScope still gives it a section if it has no children.
    return target != scope->end() && target->second.values.erase(Folded(ValueName(name))) != 0;
  });
}

}  // namespace platform
