// The skin set: one file holds every skin, the textures their pieces use, the interface's
// sound names and its fonts. Loading it fills the global tables below and the screen scale;
// freeing it empties them. Main thread, at interface start-up and shutdown.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

class CSkin;
class CStream;
class CTexture;
class CUIFont;

inline constexpr u32 kSkinSetTagV1 = 0x01004449;
inline constexpr u32 kSkinSetTagV2 = 0x02004449;

// Screen pixels per design pixel, set by LoadSkinSet from the screen and the design size.
extern float UIScaleX;
extern float UIScaleY;

enum class SkinSetResult : u32 {
  Ok,
  NotFound,        // the name is not in the file system, or has another content tag
  BadStream,       // the file fails or ends before the skins' terminator
  MissingTexture,  // a texture record names a texture that cannot be loaded
  BadFont,         // a font record is damaged or its face cannot be opened
  MissingPartZero, // a skin without the reference part 0
};

// Empties the tables first. The screen size comes from the render device (the interface's
// screen when no device exists, see SetUIScreenSize).
SkinSetResult LoadSkinSet(const char* fileName);
// The body after the stream header, from a stream of that version (1 or 2); the tables are
// emptied first.
SkinSetResult LoadSkinSetBody(CStream& stream, u32 version);
void FreeSkinSet();
// The screen the scale is computed for; the render device's when it was never set.
void SetUIScreenSize(i32 width, i32 height);
i32 UIScreenWidth();
i32 UIScreenHeight();

// Lookups; null (or empty) for numbers outside the tables.
CSkin* GetSkin(i32 number);
i32 GetSkinCount();
// The skin named by entry `entry` of the companion list (property 2) of a skin's part 0; null
// when the skin, the part or the entry is missing.
CSkin* GetCompanionSkin(const CSkin* skin, i32 entry);
CTexture* GetSkinTexture(i32 number);
CUIFont* GetFont(i32 number);
i32 GetFontCount();
// The sound's name as the file listed it; the sound itself is the interface sounds' business.
CNarrowString GetInterfaceSoundName(i32 number);

// A piece's texture (null when none, or its number is past the table) and its frame code.
CTexture* SkinPieceTexture(const CSkin* skin, i32 partId, i32 piece);
i32 SkinPieceFrame(const CSkin* skin, i32 partId, i32 piece);

// Installs a skin (taking ownership) or a font at a number, for tests and tools that build
// the tables in code.
void SetSkin(i32 number, CSkin* skin);
void AddFont(CUIFont* font);
// Appends with one more reference; the texture's number is its position.
i32 AddSkinTexture(CTexture* texture);
