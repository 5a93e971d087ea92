// The background link table and the main-menu layout, and their readers.
#include "hud/background_files.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/hash_map.h"
#include "core/resource_strings.h"
#include "core/virtual_file.h"

namespace {

constexpr u32 kBackgroundFileString = 0x1609;  // Interface\Bkg%04x.tex
constexpr u32 kLinksFileString = 0x1611;
constexpr u32 kLayoutFileString = 0x1612;
constexpr size_t kLineCap = 1023;
// Both files are a few lines; a bigger one is not theirs.
constexpr u32 kFileCap = 1u << 20;
constexpr u32 kLinkBuckets = 17;
// A line names few screens; more would only grow the list.
constexpr i32 kItemCap = 4096;

using CLinkTable = CHashMap<CNarrowKeyTraits, CNarrowString>;

struct CLinkState {
  CLinkTable table;
  bool read = false;
};

CLinkState& Links() {
  static CLinkState state;
  return state;
}

CMainMenuVideoItems& Items() {
  static CMainMenuVideoItems items;
  return items;
}

// The whole file, or false when it cannot be opened.
bool ReadInterfaceFile(u32 nameString, std::string& text) {
  CNarrowString path;
  MakeResourcePath(path, nameString, nullptr);
  CVirtualFile file;
  if (!file.Open(path.Text(), kModeRead) || !file.IsGood()) return false;
  char chunk[512];
  for (u32 got = 1; got > 0 && file.IsGood() && text.size() < kFileCap;) {
    got = 0;
    file.ReadCounted(chunk, sizeof chunk, &got);
    text.append(chunk, got);
  }
  file.Close();
  return true;
}

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Calls take(line) for each line, cut at kLineCap bytes as the readers' buffers do; stops when
// take answers false.
template <class Take>
void ForEachLine(std::string_view text, Take take) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.size() > kLineCap) line = line.substr(0, kLineCap);
    if (!take(line)) return;
  }
}

bool StartsWithComment(std::string_view line) { return line.size() >= 2 && line[0] == '/' && line[1] == '/'; }

bool EqualsIgnoringCase(std::string_view a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// "%s = %d": the word, white space, '=', a number; false otherwise.
bool ReadScale(std::string_view line, i32& value) {
  const std::string text(line);
  char word[1024];
  int number = 0;
  if (std::sscanf(text.c_str(), "%1023s = %d", word, &number) != 2) return false;
  value = number;
  return true;
}

// After "videoitem": the codes (0x and hexadecimal digits, separated by blanks or commas), then
// a name and four numbers separated by commas. False when a field is missing.
bool ReadVideoItem(std::string_view rest, std::vector<u32>& codes, std::string& name, i32 rect[4]) {
  codes.clear();
  size_t at = 0;
  for (;;) {
    while (at < rest.size() && (IsBlank(rest[at]) || rest[at] == ',')) ++at;
    if (at + 1 >= rest.size() || rest[at] != '0' || (rest[at + 1] != 'x' && rest[at + 1] != 'X')) break;
    size_t digits = at + 2;
    u32 value = 0;
    while (digits < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[digits]))) {
      value = value * 16 + u32(std::isdigit(static_cast<unsigned char>(rest[digits]))
                                   ? rest[digits] - '0'
                                   : std::tolower(static_cast<unsigned char>(rest[digits])) - 'a' + 10);
      ++digits;
    }
    if (digits == at + 2) break;
    if (codes.size() < size_t(kItemCap)) codes.push_back(value);
    at = digits;
  }
  const std::string tail(rest.substr(at));
  char file[1024];
  int l = 0, t = 0, r = 0, b = 0;
  if (std::sscanf(tail.c_str(), "%1023s %d , %d , %d , %d", file, &l, &t, &r, &b) != 5) return false;
  name = file;
  rect[0] = l, rect[1] = t, rect[2] = r, rect[3] = b;
  return true;
}

// The bare name: after the last backslash, before the last dot.
std::string BareName(const std::string& path) {
  std::string name = path;
  const size_t slash = name.find_last_of('\\');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

// value * size / scale, truncated and moved one further when the dropped part exceeds a half;
// held to the 32-bit range, which a coordinate of the file may leave.
i32 Scale(i32 value, i32 size, i32 scale) {
  const double exact = double(value) * double(size) / double(scale);
  double result = std::trunc(exact);
  if (std::fabs(exact - result) > 0.5) result += exact < 0 ? -1.0 : 1.0;
  return i32(std::clamp(result, double(INT32_MIN), double(INT32_MAX)));
}

}  // namespace

CNarrowString BackgroundPath(u32 number) {
  CNarrowString path;
  MakeResourcePath(path, kBackgroundFileString, nullptr, unsigned(number));
  return path;
}

bool BackgroundExists(u32 number) { return FileSystem().GetFileStamp(BackgroundPath(number).Text()) != 0; }

CNarrowString ResolveBackgroundPicture(u32 number, i32 fallback) {
  CNarrowString linked;
  if (LoadBackgroundByNumber(number, linked) && FileSystem().GetFileStamp(linked.Text()) != 0) return linked;
  if (BackgroundExists(number)) return BackgroundPath(number);
  if (fallback != -1 && BackgroundExists(u32(fallback))) return BackgroundPath(u32(fallback));
  if (BackgroundExists(number & ~0xFFu)) return BackgroundPath(number & ~0xFFu);
  return BackgroundPath(0);
}

void ParseBackgroundLinks(std::string_view text) {
  CLinkTable& table = Links().table;
  if (!table.HasBuckets()) table.SetBucketCount(kLinkBuckets);
  ForEachLine(text, [&](std::string_view raw) {
    const std::string_view line = Trim(raw);
    if (line.empty() || StartsWithComment(line)) return true;
    const size_t space = line.find(' ');
    if (space == std::string_view::npos || space == 0 || space + 1 == line.size()) return true;
    const std::string key(Trim(line.substr(0, space)));
    const std::string value(Trim(line.substr(space + 1)));
    if (!IsConfinedName(value.c_str())) return true;
    table.SetAt(CNarrowString(key.c_str()), CNarrowString(value.c_str()));
    return true;
  });
}

i32 LoadBackground(const char* path, CNarrowString& outName) {
  CLinkState& links = Links();
  if (!links.read) {
    links.read = true;
    std::string text;
    if (ReadInterfaceFile(kLinksFileString, text)) ParseBackgroundLinks(text);
  }
  if (path == nullptr) return 0;
  return links.table.Lookup(path, outName) ? 1 : 0;
}

i32 LoadBackgroundByNumber(u32 number, CNarrowString& outName) {
  return LoadBackground(BackgroundPath(number).Text(), outName);
}

i32 ParseMainMenuLayout(std::string_view text, i32 width, i32 height, CMainMenuVideoItems& items) {
  i32 scaleX = 640, scaleY = 480;
  bool failed = false;
  ForEachLine(text, [&](std::string_view line) {
    if (StartsWithComment(line)) return true;
    const std::string_view trimmed = Trim(line);
    size_t wordEnd = 0;
    while (wordEnd < trimmed.size() && !IsBlank(trimmed[wordEnd])) ++wordEnd;
    const std::string_view word = trimmed.substr(0, wordEnd);
    if (word.empty()) return true;
    if (EqualsIgnoringCase(word, "scaleX") || EqualsIgnoringCase(word, "scaleY")) {
      i32 value = 0;
      // The scale divides every coordinate: one of 0 or less cannot be used.
      if (!ReadScale(trimmed, value) || value <= 0) {
        failed = true;
        return false;
      }
      (EqualsIgnoringCase(word, "scaleX") ? scaleX : scaleY) = value;
      return true;
    }
    if (!EqualsIgnoringCase(word, "videoitem")) return true;
    std::vector<u32> codes;
    i32 rect[4] = {};
    std::string file;
    if (!ReadVideoItem(trimmed.substr(wordEnd), codes, file, rect)) {
      failed = true;
      return false;
    }
    const std::string name = BareName(file);
    // The name picks a file of the folder "Video": one that would leave it shows nothing.
    if (name.empty() || !IsConfinedName(name.c_str()) || name.find_first_of("/:") != std::string::npos) return true;
    for (size_t i = 0; i < codes.size() && items.GetSize() < kItemCap; ++i) {
      CMainMenuVideoItem item;
      item.key = codes[i];
      item.name = CNarrowString(name.c_str());
      item.left = rect[0], item.top = rect[1], item.right = rect[2], item.bottom = rect[3];
      items.Add(item);
    }
    return true;
  });
  if (failed) return 0;
  for (i32 i = 0; i < items.GetSize(); ++i) {
    CMainMenuVideoItem& item = items[i];
    item.left = Scale(item.left, width, scaleX);
    item.right = Scale(item.right, width, scaleX);
    item.top = Scale(item.top, height, scaleY);
    item.bottom = Scale(item.bottom, height, scaleY);
  }
  return 1;
}

i32 LoadMainMenuLayout(i32 width, i32 height) {
  CMainMenuVideoItems& items = Items();
  if (items.GetSize() > 0) return 1;
  std::string text;
  if (!ReadInterfaceFile(kLayoutFileString, text)) return 0;
  return ParseMainMenuLayout(text, width, height, items);
}

const CMainMenuVideoItems& MainMenuVideoItems() { return Items(); }

void ForgetBackgroundFiles() {
  Links().table.RemoveAll();
  Links().read = false;
  Items().RemoveAll();
}
