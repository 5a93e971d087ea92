/*
 * Reads the built-in game types from a text list into file ids, and keeps the script instance of
 * the chosen one. Reading goes in layers: the file is opened, its stream cut into lines, and each
 * line parsed on its own, so a bad line costs only itself. Loading drops the old instance before
 * it looks for the new script, so after a failure no earlier game type is still running. The
 * option search works on the running instance and therefore comes after a load.
 */
#include "net_setup/room_game_type.h"

#include <cctype>
#include <cstring>

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/virtual_file.h"
#include "script/option_lists.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"

namespace {

constexpr u32 kGameTypeListName = 0x1406;  // "Parameters", "gamescripts.txt"
constexpr i32 kGameTypeLineBytes = 261;   // 260 characters and the end
constexpr u32 kPrepareFunction = 2;

// count hexadecimal digits at p; false when one is missing.
bool ReadHex(const char*& p, int count, u32& value) {
  value = 0;
  for (int i = 0; i < count; ++i, ++p) {
    // The terminating zero is no hexadecimal digit, so a short line stops here and is not read
    // past its end.
    if (!std::isxdigit(u8(*p))) return false;
    value = value * 16 + u32(std::isdigit(u8(*p)) ? *p - '0' : std::tolower(u8(*p)) - 'a' + 10);
  }
  return true;
}

// The pointer moves on even when the character is no dash, possibly past the terminating zero, so
// a caller must give up at once on false.
bool Dash(const char*& p) { return *p++ == '-'; }

}  // namespace

bool ParseGameTypeLine(const char* line, CFileId& out) {
  const char* p = line;
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  if (p[0] == '/' && p[1] == '/') return false;
  u32 first = 0, second = 0, third = 0;
  if (!ReadHex(p, 8, first) || !Dash(p) || !ReadHex(p, 4, second) || !Dash(p) || !ReadHex(p, 4, third) || !Dash(p))
    return false;
  u8 bytes[16];
  // The lowest byte goes first: a first group of 12345678 is stored as 78 56 34 12.
  for (int k = 0; k < 4; ++k) bytes[k] = u8(first >> (8 * k));
  for (int k = 0; k < 2; ++k) bytes[4 + k] = u8(second >> (8 * k)), bytes[6 + k] = u8(third >> (8 * k));
  for (int k = 8; k < 16; ++k) {
    // The fourth group is bytes 8 and 9, so its closing dash is due just before byte 10.
    if (k == 10 && !Dash(p)) return false;
    u32 byte = 0;
    if (!ReadHex(p, 2, byte)) return false;
    bytes[k] = u8(byte);
  }
  // The id is copied only after every group has been read; a rejected line leaves out untouched.
  std::memcpy(out.bytes, bytes, 16);
  return true;
}

void ReadGameTypeList(CStream& stream, CFileIdArray& out) {
  out.SetSize(0);
  char line[kGameTypeLineBytes];
  while (stream.ReadLine(line, kGameTypeLineBytes, '\n').GetState() == kStreamGood) {
    CFileId id;
    if (ParseGameTypeLine(line, id)) out.Add(id);
  }
}

void ReadBuiltinGameTypes(CFileIdArray& out) {
  out.SetSize(0);
  CNarrowString path;
  MakeResourcePath(path, kGameTypeListName, nullptr);
  CVirtualFile file;
  if (!file.Open(path.Text(), kModeRead | kModeText)) return;
  ReadGameTypeList(file, out);
  file.Close();
}

bool FirstBuiltinGameType(CFileId& out) {
  CFileIdArray list;
  ReadBuiltinGameTypes(list);
  // Ids whose file is not registered are passed over, so the result need not be the list's first
  // line.
  for (const CFileId& id : list)
    if (!FileSystem().GetNameByGuid(id.bytes).IsEmpty()) {
      out = id;
      return true;
    }
  return false;
}

void DropRoomGameType(CRoomChoices& choices) {
  delete choices.gameTypeInstance;
  // Clearing the pointer makes a second drop harmless and lets other code test for a running game
  // type.
  choices.gameTypeInstance = nullptr;
}

bool LoadRoomGameType(CRoomChoices& choices) {
  DropRoomGameType(choices);
  u8 id[16];
  choices.selectedGameType.ToBytes(id);
  const CNarrowString name = FileSystem().GetNameByGuid(id);
  CScriptCode* code = name.IsEmpty() ? nullptr : GetScriptCodeByName(name.Text());
  if (!code) return false;
  choices.gameTypeInstance = CScriptInstance::Create(code, 0);
  // The reference obtained above is given up whether or not an instance was created.
  code->Release();
  // The call comes before the return, so callers get an instance that has already run this
  // function.
  if (choices.gameTypeInstance) choices.gameTypeInstance->CallFunction(kPrepareFunction);
  return choices.gameTypeInstance != nullptr;
}

CGameTypeOptions FindGameTypeOptions(CScriptInstance* gameType) {
  CGameTypeOptions options;
  if (gameType == nullptr) return options;
  const CScriptCode& code = *gameType->GetCode();
  for (u32 f = kFirstGameTypeOption; f <= kLastGameTypeOption; ++f) {
    if (code.GetFunction(f) == 0) continue;
    if (FunctionOptionsOf(code, f).GetOptionIndex(gameType->DataAddress()) < 0) continue;
    // Hits are packed to the front: if only functions 4 and 6 qualify, the array starts 4, 6 and
    // count is 2. The position is thus not the function number.
    options.functions[options.count++] = f;
  }
  return options;
}
