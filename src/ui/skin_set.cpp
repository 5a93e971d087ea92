// The skin set file and the global tables it fills.
#include "ui/skin_set.h"

#include <memory>
#include <vector>

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/trace_log.h"
#include "core/virtual_file.h"
#include "render/render_device.h"
#include "render/texture_cache.h"
#include "ui/skin.h"
#include "ui/ui_font.h"
#include "ui/ui_game.h"

float UIScaleX = 1.0f;
float UIScaleY = 1.0f;

namespace {

constexpr u32 kStringFolderInterface = 0x1600;
constexpr u32 kStringTextureFile = 0x1608;
// Pieces address texture numbers 0 to 255.
constexpr i32 kMaxSkinTextures = 256;
// Skin numbers are at most 16 bits; a hostile file cannot grow the table further.
constexpr i32 kMaxSkins = 0xFFFF;

// A skin, texture, sound or font is known by its position in its vector, so nothing may be removed
// or reordered while a set is in use. Slots in skins can be null, because the file chooses the
// skin numbers.
struct SkinTables {
  std::vector<std::unique_ptr<CSkin>> skins;
  std::vector<CTexture*> textures;  // one reference each
  std::vector<CNarrowString> sounds;
  std::vector<std::unique_ptr<CUIFont>> fonts;
  i32 screenWidth = 0, screenHeight = 0;
};

constexpr float kMaxSkinScale = 64.0f;

// Built on first use, so the tables exist whichever code asks first, even during static
// initialisation.
SkinTables& Tables() {
  static SkinTables tables;
  return tables;
}

bool ReadName(CStream& stream, u8 length, CNarrowString& out) {
  // A u8 length is at most 255, so the zeroed 256-byte buffer keeps a terminator after the longest
  // name.
  char text[256] = {};
  stream.Read(text, length);
  out = CNarrowString(text);
  return stream.IsGood();
}

// Reads the records in file order: sizes and scale, flags, textures, sounds, fonts, skins. Each
// record goes into the tables as it is read, so a failure leaves the earlier ones there until the
// next load or FreeSkinSet.
SkinSetResult ReadBody(CStream& stream, u32 version) {
  SkinTables& tables = Tables();
  i16 designWidth = 0, designHeight = 0;
  float scaleX = 1.0f, scaleY = 1.0f;
  stream.ReadI16(designWidth).ReadI16(designHeight).ReadFloat(scaleX).ReadFloat(scaleY);
  if (!stream.IsGood() || designWidth <= 0 || designHeight <= 0) return SkinSetResult::BadStream;
  // Every size the interface draws is multiplied by these: a scale that is no positive number
  // of sane size would turn every size into garbage (or undefined conversions).
  for (const float scale : {scaleX, scaleY})
    if (!(scale > 0.0f && scale <= kMaxSkinScale)) return SkinSetResult::BadStream;
  // A screen 1600 wide with a design width of 800 and a file scale of 1.0 gives 2.0. The design
  // sizes were checked above, so neither division meets a zero.
  UIScaleX = float(UIScreenWidth()) / float(designWidth) * scaleX;
  UIScaleY = float(UIScreenHeight()) / float(designHeight) * scaleY;
  u32 globalFlags = 0;
  // Version 1 has no flags word; its skins are loaded with 0.
  if (version >= 2) stream.ReadU32(globalFlags);

  // Names carry a length byte, and a zero length ends the list. A failed read ends the loop too
  // and relies on the stream staying failed, so that the check at the end of the function reports
  // BadStream.
  for (u8 length = 0; stream.ReadU8(length).IsGood() && length != 0;) {
    CNarrowString name;
    if (!ReadName(stream, length, name)) return SkinSetResult::BadStream;
    if (i32(tables.textures.size()) >= kMaxSkinTextures) return SkinSetResult::BadStream;
    CNarrowString path;
    MakeResourcePath(path, kStringTextureFile, nullptr, name.Text());
    CTexture* texture = CTexture::GetByName(path.Text(), 0);
    if (texture == nullptr) {
      WriteTraceLog("skin set: texture %s cannot be loaded\n", path.Text());
      return SkinSetResult::MissingTexture;
    }
    // No AddRef here: the table takes over the pointer from GetByName, and FreeSkinSet releases
    // it. AddSkinTexture, which is handed its caller's texture, adds a reference instead.
    KeepTexture(texture);
    tables.textures.push_back(texture);
  }
  for (u8 length = 0; stream.ReadU8(length).IsGood() && length != 0;) {
    CNarrowString name;
    if (!ReadName(stream, length, name)) return SkinSetResult::BadStream;
    tables.sounds.push_back(name);
  }
  // The byte read here is the first one of the font record and is passed on to Create. The
  // terminator is therefore 0xFF, not zero as in the two lists above.
  for (u8 length = 0; stream.ReadU8(length).IsGood() && length != 0xFF;) {
    auto font = std::make_unique<CUIFont>();
    if (font->Create(stream, length) == 0) return SkinSetResult::BadFont;
    tables.fonts.push_back(std::move(font));
  }
  while (stream.IsGood()) {
    i32 number = 0;
    // Skin numbers are 16 bits wide in version 2 and end with 0xFFFF; in version 1 they are 8 bits
    // wide and end with 0xFF.
    if (version >= 2) {
      u16 wide = 0;
      stream.ReadU16(wide);
      if (wide == 0xFFFF) break;
      number = wide;
    } else {
      u8 narrow = 0;
      stream.ReadU8(narrow);
      if (narrow == 0xFF) break;
      number = narrow;
    }
    if (!stream.IsGood() || number >= kMaxSkins) return SkinSetResult::BadStream;
    auto skin = std::make_unique<CSkin>();
    if (!skin->Load(stream, version, globalFlags)) return SkinSetResult::BadStream;
    // Every element's geometry comes from part 0: a skin without it cannot be drawn.
    if (skin->GetPart(0) == nullptr) return SkinSetResult::MissingPartZero;
    // Numbers may come in any order and with gaps: number 5 in an empty table makes six slots,
    // with 0 to 4 null. A repeated number replaces the earlier skin.
    if (i32(tables.skins.size()) <= number) tables.skins.resize(size_t(number) + 1);
    tables.skins[size_t(number)] = std::move(skin);
  }
  return stream.IsGood() ? SkinSetResult::Ok : SkinSetResult::BadStream;
}

}  // namespace

// ReadBody computes the scale once, so a size set after loading changes what UIScreenWidth and
// UIScreenHeight return but not UIScaleX or UIScaleY.
void SetUIScreenSize(i32 width, i32 height) {
  Tables().screenWidth = width;
  Tables().screenHeight = height;
}

i32 UIScreenWidth() { return Tables().screenWidth > 0 ? Tables().screenWidth : i32(deviceScreen.width); }
i32 UIScreenHeight() { return Tables().screenHeight > 0 ? Tables().screenHeight : i32(deviceScreen.height); }

SkinSetResult LoadSkinSet(const char* fileName) {
  // Freeing comes before the lookup, so a load that ends in NotFound also leaves the tables empty.
  FreeSkinSet();
  CFileEntry entry;
  if (fileName == nullptr || FileSystem().Lookup(fileName, &entry) == nullptr) return SkinSetResult::NotFound;
  if (entry.tag != kSkinSetTagV1 && entry.tag != kSkinSetTagV2) return SkinSetResult::NotFound;
  CVirtualFile file;
  if (!file.Open(fileName, kModeRead)) return SkinSetResult::NotFound;
  // The top byte of the tag is the version: 0x02004449 >> 24 is 2.
  const SkinSetResult result = ReadBody(file, entry.tag >> 24);
  file.Close();
  if (result != SkinSetResult::Ok) WriteTraceLog("skin set %s refused (%u)\n", fileName, u32(result));
  return result;
}

SkinSetResult LoadSkinSetBody(CStream& stream, u32 version) {
  FreeSkinSet();
  return ReadBody(stream, version);
}

// The order matters. Windows forget their skins while those still exist, and the table drops its
// texture references before the renderer's list is swept, as a texture still referenced here would
// not count as unused.
void FreeSkinSet() {
  SkinTables& tables = Tables();
  // Windows made while no skins were loaded hold none.
  if (!tables.skins.empty()) uiGame->ForgetSkinSet();
  tables.skins.clear();
  for (CTexture* texture : tables.textures) texture->Release();
  tables.textures.clear();
  // The interface keeps its textures in the renderer's list; what only that list holds now goes.
  ReleaseUnusedKeptTextures();
  tables.sounds.clear();
  tables.fonts.clear();
}

// Null also for a gap inside the table. The table keeps ownership, so the pointer is good only
// until FreeSkinSet or until SetSkin replaces that slot.
CSkin* GetSkin(i32 number) {
  const SkinTables& tables = Tables();
  return number >= 0 && number < i32(tables.skins.size()) ? tables.skins[size_t(number)].get() : nullptr;
}

// The table's size, gaps included: the highest number installed plus one, not the count of skins
// present.
i32 GetSkinCount() { return i32(Tables().skins.size()); }

CSkin* GetCompanionSkin(const CSkin* skin, i32 entry) {
  const CSkinPart* zero = skin != nullptr ? skin->GetPart(0) : nullptr;
  // The value count is checked first, so the list is only indexed within its length. The number
  // found there goes through GetSkin, which gives null if no such skin exists.
  if (zero == nullptr || entry < 0 || i32(zero->PropertyValueCount(kPropertyCompanionSkins)) <= entry) return nullptr;
  return GetSkin(i32(zero->FindProperty(kPropertyCompanionSkins)[entry]));
}

CTexture* GetSkinTexture(i32 number) {
  const SkinTables& tables = Tables();
  return number >= 0 && number < i32(tables.textures.size()) ? tables.textures[size_t(number)] : nullptr;
}

CUIFont* GetFont(i32 number) {
  const SkinTables& tables = Tables();
  return number >= 0 && number < i32(tables.fonts.size()) ? tables.fonts[size_t(number)].get() : nullptr;
}

i32 GetFontCount() { return i32(Tables().fonts.size()); }

CNarrowString GetInterfaceSoundName(i32 number) {
  const SkinTables& tables = Tables();
  return number >= 0 && number < i32(tables.sounds.size()) ? tables.sounds[size_t(number)] : CNarrowString();
}

CTexture* SkinPieceTexture(const CSkin* skin, i32 partId, i32 piece) {
  const CSkinPart* part = skin != nullptr ? skin->GetPart(partId) : nullptr;
  if (part == nullptr || piece < 0 || piece >= kPieceCount || part->pieceTexture[piece] < 0) return nullptr;
  // The low byte is the texture number and the bits above it are the frame code: 0x0305 means
  // texture 5, frame 3. A negative value means no texture.
  return GetSkinTexture(part->pieceTexture[piece] & 0xFF);
}

i32 SkinPieceFrame(const CSkin* skin, i32 partId, i32 piece) {
  const CSkinPart* part = skin != nullptr ? skin->GetPart(partId) : nullptr;
  if (part == nullptr || piece < 0 || piece >= kPieceCount || part->pieceTexture[piece] < 0) return -1;
  return part->pieceTexture[piece] >> 8;
}

void SetSkin(i32 number, CSkin* skin) {
  SkinTables& tables = Tables();
  if (number < 0 || number >= kMaxSkins) {
    // Ownership passed to this function with the call, so a skin that cannot be installed is
    // deleted here.
    delete skin;
    return;
  }
  if (i32(tables.skins.size()) <= number) tables.skins.resize(size_t(number) + 1);
  tables.skins[size_t(number)].reset(skin);
}

// The table takes ownership of the font; its number is its position at the end.
void AddFont(CUIFont* font) { Tables().fonts.emplace_back(font); }

i32 AddSkinTexture(CTexture* texture) {
  texture->AddRef();
  Tables().textures.push_back(texture);
  return i32(Tables().textures.size()) - 1;
}
