// The style table: the standard values of the names that templates are written with.
#include "resource_compiler/style_names.h"

#include <cstring>

namespace resource_compiler {

namespace {

// Turns a symbolic name in a script into its 32-bit value by scanning a constant table from top to
// bottom. The parser comes here from Term only after the script's own #define names have failed to
// match, so a script can override an entry. The values then go through Value, which ORs terms
// together and collects those after NOT in a separate mask.
struct StyleName {
  const char* name;
  // Zero is a legitimate value, as for SS_LEFT, so it cannot serve as a mark for a missing name.
  u32 value;
};

// Names must be unique, since the first match wins, but values may repeat: WS_GROUP and
// WS_MINIMIZEBOX are both 0x00020000. An entry may span several bits, so NOT WS_CAPTION clears
// both WS_BORDER and WS_DLGFRAME. Button kinds are numbers rather than flags: BS_CHECKBOX added to
// a DEFPUSHBUTTON gives 0x1 | 0x2 = 0x3, which is BS_AUTOCHECKBOX. Menu options must stay clear of
// 0x10 and 0x80, because MenuBlock masks those bits out and uses them for popups and the last
// item.
constexpr StyleName kStyleNames[] = {
    {"WS_OVERLAPPED", 0x00000000}, {"WS_POPUP", 0x80000000},     {"WS_CHILD", 0x40000000},
    {"WS_MINIMIZE", 0x20000000},   {"WS_VISIBLE", 0x10000000},   {"WS_DISABLED", 0x08000000},
    {"WS_CLIPSIBLINGS", 0x04000000}, {"WS_CLIPCHILDREN", 0x02000000}, {"WS_MAXIMIZE", 0x01000000},
    {"WS_CAPTION", 0x00C00000},    {"WS_BORDER", 0x00800000},    {"WS_DLGFRAME", 0x00400000},
    {"WS_VSCROLL", 0x00200000},    {"WS_HSCROLL", 0x00100000},   {"WS_SYSMENU", 0x00080000},
    {"WS_THICKFRAME", 0x00040000}, {"WS_GROUP", 0x00020000},     {"WS_TABSTOP", 0x00010000},
    {"WS_MINIMIZEBOX", 0x00020000}, {"WS_MAXIMIZEBOX", 0x00010000},
    {"WS_EX_TOPMOST", 0x00000008}, {"WS_EX_TRANSPARENT", 0x00000020}, {"WS_EX_TOOLWINDOW", 0x00000080},
    {"WS_EX_CLIENTEDGE", 0x00000200}, {"WS_EX_STATICEDGE", 0x00020000},
    {"DS_ABSALIGN", 0x0001},       {"DS_SYSMODAL", 0x0002},      {"DS_LOCALEDIT", 0x0020},
    {"DS_SETFONT", 0x0040},        {"DS_MODALFRAME", 0x0080},    {"DS_NOIDLEMSG", 0x0100},
    {"DS_SETFOREGROUND", 0x0200},  {"DS_3DLOOK", 0x0004},        {"DS_FIXEDSYS", 0x0008},
    {"DS_NOFAILCREATE", 0x0010},   {"DS_CONTROL", 0x0400},       {"DS_CENTER", 0x0800},
    {"DS_CENTERMOUSE", 0x1000},    {"DS_CONTEXTHELP", 0x2000},
    {"SS_LEFT", 0x0},              {"SS_CENTER", 0x1},           {"SS_RIGHT", 0x2},
    {"SS_ICON", 0x3},              {"SS_BLACKRECT", 0x4},        {"SS_SIMPLE", 0xB},
    {"SS_LEFTNOWORDWRAP", 0xC},    {"SS_BITMAP", 0xE},           {"SS_NOPREFIX", 0x80},
    {"SS_NOTIFY", 0x100},          {"SS_CENTERIMAGE", 0x200},    {"SS_SUNKEN", 0x1000},
    {"BS_PUSHBUTTON", 0x0},        {"BS_DEFPUSHBUTTON", 0x1},    {"BS_CHECKBOX", 0x2},
    {"BS_AUTOCHECKBOX", 0x3},      {"BS_RADIOBUTTON", 0x4},      {"BS_3STATE", 0x5},
    {"BS_AUTO3STATE", 0x6},        {"BS_GROUPBOX", 0x7},         {"BS_USERBUTTON", 0x8},
    {"BS_AUTORADIOBUTTON", 0x9},   {"BS_OWNERDRAW", 0xB},        {"BS_LEFTTEXT", 0x20},
    {"BS_TEXT", 0x0},              {"BS_ICON", 0x40},            {"BS_BITMAP", 0x80},
    {"BS_LEFT", 0x100},            {"BS_RIGHT", 0x200},          {"BS_CENTER", 0x300},
    {"BS_TOP", 0x400},             {"BS_BOTTOM", 0x800},         {"BS_VCENTER", 0xC00},
    {"BS_PUSHLIKE", 0x1000},       {"BS_MULTILINE", 0x2000},     {"BS_NOTIFY", 0x4000},
    {"BS_FLAT", 0x8000},
    {"ES_LEFT", 0x0},              {"ES_CENTER", 0x1},           {"ES_RIGHT", 0x2},
    {"ES_MULTILINE", 0x4},         {"ES_UPPERCASE", 0x8},        {"ES_LOWERCASE", 0x10},
    {"ES_PASSWORD", 0x20},         {"ES_AUTOVSCROLL", 0x40},     {"ES_AUTOHSCROLL", 0x80},
    {"ES_NOHIDESEL", 0x100},       {"ES_READONLY", 0x800},       {"ES_WANTRETURN", 0x1000},
    {"ES_NUMBER", 0x2000},
    {"LBS_NOTIFY", 0x1},           {"LBS_SORT", 0x2},            {"LBS_NOREDRAW", 0x4},
    {"LBS_MULTIPLESEL", 0x8},      {"LBS_OWNERDRAWFIXED", 0x10}, {"LBS_HASSTRINGS", 0x40},
    {"LBS_USETABSTOPS", 0x80},     {"LBS_NOINTEGRALHEIGHT", 0x100}, {"LBS_EXTENDEDSEL", 0x800},
    {"LBS_DISABLENOSCROLL", 0x1000}, {"LBS_NOSEL", 0x4000},   {"LBS_OWNERDRAWVARIABLE", 0x20},
    {"LBS_WANTKEYBOARDINPUT", 0x400},
    {"CBS_SIMPLE", 0x1},           {"CBS_DROPDOWN", 0x2},        {"CBS_DROPDOWNLIST", 0x3},
    {"CBS_AUTOHSCROLL", 0x40},     {"CBS_SORT", 0x100},          {"CBS_HASSTRINGS", 0x200},
    {"CBS_DISABLENOSCROLL", 0x800},
    {"SBS_HORZ", 0x0},             {"SBS_VERT", 0x1},
    {"SBS_TOPALIGN", 0x2},         {"SBS_LEFTALIGN", 0x2},       {"SBS_BOTTOMALIGN", 0x4},
    {"SBS_RIGHTALIGN", 0x4},
    {"TBS_AUTOTICKS", 0x1},        {"TBS_VERT", 0x2},            {"TBS_HORZ", 0x0},
    {"TBS_NOTICKS", 0x10},         {"TBS_BOTH", 0x8},
    {"PBS_SMOOTH", 0x1},           {"PBS_VERTICAL", 0x4},
    {"TCS_TABS", 0x0},             {"TCS_BUTTONS", 0x100},       {"TCS_MULTILINE", 0x200},
    // The options of a menu item.
    {"GRAYED", 0x1},               {"INACTIVE", 0x2},            {"CHECKED", 0x8},
    {"MENUBARBREAK", 0x20},        {"MENUBREAK", 0x40},
};

}  // namespace

// Returns whether the name is known. On a miss, value is left untouched and Term reports the
// unknown name with its file and line.
bool LookUpStyleName(const std::string& name, u32* value) {
  for (const StyleName& style : kStyleNames) {
    // The whole name must match, including case: ws_child is not found, unlike class names, which
    // SetClass compares in upper case.
    if (name == style.name) {
      *value = style.value;
      return true;
    }
  }
  return false;
}

}  // namespace resource_compiler
