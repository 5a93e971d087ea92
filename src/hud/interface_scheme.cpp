// The scheme file read through the file system and its font set started.
#include "hud/interface_scheme.h"

#include <string>

#include "core/file_system.h"
#include "core/stream.h"
#include "core/virtual_file.h"
#include "core/resource_strings.h"
#include "hud/compass.h"
#include "render_world/light_sets.h"
#include "render_world/software_cursor.h"
#include "ui/ui_manager.h"

namespace {

// Turns a scheme name into four resource names and puts them to use. UseInterfaceScheme reads the
// file through ReadInterfaceScheme, starts the font set, then takes the cursor, the compass and
// the lights. What it read stays in one process-wide state, from which the two Current getters
// return copies.
constexpr u32 kSchemeFormat = 0x1603;   // "%s.int"
constexpr u32 kFontSetFormat = 0x1602;  // "%s.dat"
constexpr u32 kTextureFormat = 0x1608;  // "%s.tex"
constexpr u32 kLightSetFormat = 0x1610; // "%s.ild"
constexpr size_t kLineCap = 259;

struct SchemeState {
  CNarrowString name;
  CInterfaceScheme scheme;
  CNarrowString lightSetPath;
  // Tells "nothing asked yet" from a request for an empty name, since the name is empty in both
  // cases.
  bool asked = false;
  i32 started = 0;
};

SchemeState& State() {
  static SchemeState state;
  return state;
}

// "Interface\NAME.int" and the like: the format's folder is the interface's.
CNarrowString PathIn(u32 format, const CNarrowString& name) {
  CNarrowString path;
  MakeResourcePath(path, format, nullptr, name.Text());
  return path;
}

}  // namespace

CInterfaceScheme ReadInterfaceScheme(const char* name) {
  CInterfaceScheme scheme;
  CVirtualFile file;
  if (name == nullptr || !file.Open(PathIn(kSchemeFormat, CNarrowString(name)).Text(), kModeRead) || !file.IsGood()) {
    return scheme;
  }
  std::string text;
  char chunk[512];
  // The starting 1 only lets the loop begin; a read that delivers nothing ends it. A file of 600
  // bytes arrives as 512 and then 88.
  for (u32 got = 1; got > 0 && file.IsGood();) {
    got = 0;
    file.ReadCounted(chunk, sizeof chunk, &got);
    text.append(chunk, got);
  }
  file.Close();
  // The order here is the order of lines in the file. A rejected name still uses up its place, so
  // the names after it do not shift.
  CNarrowString* fields[] = {&scheme.fontSet, &scheme.cursor, &scheme.compass, &scheme.lights};
  size_t taken = 0;
  for (size_t start = 0; start < text.size() && taken < 4;) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t comment = line.find("//");
    // Cut before the empty test below, so a line holding only a comment takes no place among the
    // four.
    if (comment != std::string::npos) line.erase(comment);
    if (line.size() > kLineCap) line.resize(kLineCap);
    if (line.empty()) continue;
    // The names come from a data file: one that would leave the folder names nothing.
    *fields[taken++] = IsConfinedName(line.c_str()) ? CNarrowString(line.c_str()) : CNarrowString();
  }
  return scheme;
}

i32 UseInterfaceScheme(const char* name) {
  SchemeState& state = State();
  const CNarrowString asked(name != nullptr ? name : "");
  // A repeated name gets the earlier result, a failed 0 included, without touching files or
  // textures.
  if (state.asked && state.name == asked) return state.started;
  state.asked = true;
  state.name = asked;
  const CInterfaceScheme scheme = ReadInterfaceScheme(asked.Text());
  state.scheme = scheme;
  state.started = scheme.fontSet.Length() > 0 ? CUIManager::Startup(PathIn(kFontSetFormat, scheme.fontSet).Text()) : 0;
  // A cursor or light set that cannot be read leaves the one in use.
  if (scheme.cursor.Length() > 0) {
    CRefPtr<CTexture> cursor;
    cursor.Attach(CTexture::GetByName(PathIn(kTextureFormat, scheme.cursor).Text(), 1, nullptr));
    if (cursor) CursorTexture = cursor;
  }
  if (scheme.compass.Length() > 0) LoadCompassTexture(scheme.compass.Text());
  // Kept before the file is tried, so CurrentLightSetPath names it even when no lights were
  // loaded.
  state.lightSetPath = PathIn(kLightSetFormat, scheme.lights);
  CVirtualFile lights;
  if (scheme.lights.Length() > 0 && lights.Open(state.lightSetPath.Text(), kModeRead) && lights.IsGood()) {
    // The opening only tests that the file can be read; the loader gets the path, not this handle.
    lights.Close();
    LoadEnvironmentLights(state.lightSetPath.Text());
  }
  return state.started;
}

CNarrowString CurrentLightSetPath() { return State().lightSetPath; }

CInterfaceScheme CurrentInterfaceScheme() { return State().scheme; }

// Only the record is emptied: the cursor, compass and lights already taken stay in use.
void ForgetInterfaceScheme() {
  SchemeState& state = State();
  state.scheme = CInterfaceScheme();
  state.asked = false;
  state.name = CNarrowString();
  state.lightSetPath = CNarrowString();
  state.started = 0;
}
