// The two text files of the folder "Interface" that dress the front end: "BkgLinks.dat", which
// lets several background numbers share one picture, and "MainMenuDef.dat", which places small
// looping videos on screens by their code. Each is read once per run through the virtual file
// system; the parsers take the text alone so that the fuzz targets reach them. Both files come
// with the data: every name they give is confined to the data (no "..", drive or absolute path).
#pragma once

#include <memory>
#include <new>
#include <string_view>

#include "core/grow_array.h"
#include "core/strings.h"
#include "platform/types.h"

class CStream;

// One video item of the layout: shown on the screen whose code is key.
struct CMainMenuVideoItem {
  u32 key = 0;
  CNarrowString name;  // without folder and extension
  i32 left = 0, top = 0, right = 0, bottom = 0;
};
// Never saved: the list lives for the run.
struct CMainMenuVideoItemTraits {
  static constexpr u32 kMinStreamBytes = 0;
  static void Construct(CMainMenuVideoItem* item) { new (item) CMainMenuVideoItem(); }
  static void Destroy(CMainMenuVideoItem* item) { std::destroy_at(item); }
  static void Load(CStream&, CMainMenuVideoItem&) {}
  static void Save(CStream&, const CMainMenuVideoItem&) {}
};
using CMainMenuVideoItems = CGrowArray<CMainMenuVideoItem, CMainMenuVideoItemTraits>;

// The path of "Bkg%04x.tex" for a number in the folder "Interface".
CNarrowString BackgroundPath(u32 number);
// True when the file system knows the background picture of that number.
bool BackgroundExists(u32 number);

// The picture a background of that number shows, first hit wins: the link of the number's path
// when the linked file exists, the number, the fallback (-1 none), the number with its low byte
// cleared, picture 0 (untested).
CNarrowString ResolveBackgroundPicture(u32 number, i32 fallback);

// 1 and outName the linked file when path is a key of the link table (any letter case), else 0
// with outName unchanged. The table is read at the first call.
i32 LoadBackground(const char* path, CNarrowString& outName);
i32 LoadBackgroundByNumber(u32 number, CNarrowString& outName);

// The layout's video items, read at the first call for a screen of width x height pixels; 1 when
// loaded (also when they were already), 0 when the file is missing or malformed.
i32 LoadMainMenuLayout(i32 width, i32 height);
const CMainMenuVideoItems& MainMenuVideoItems();
// Both files are read again at the next use (tests).
void ForgetBackgroundFiles();

// The parsers: links into the table (a repeated key takes the later value); the layout's items
// appended, their rectangles converted to width x height at the end. The layout answers 0 at
// the first malformed scale or item line (items before it stay, unconverted), or for a scale
// of 0 or less, which would divide.
void ParseBackgroundLinks(std::string_view text);
i32 ParseMainMenuLayout(std::string_view text, i32 width, i32 height, CMainMenuVideoItems& items);
