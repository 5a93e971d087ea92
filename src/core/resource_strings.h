// The program's string table (folder names and file-name formats grouped by id) and the
// paths built from it.
#pragma once

#include "platform/types.h"

class CNarrowString;

// Folder ids have a low byte of 0; the ids after one name files of that folder.
inline constexpr u32 kResourceTextures = 0x1000;
inline constexpr u32 kResourceTerrains = 0x1100;
inline constexpr u32 kResourceMeshes = 0x1200;
inline constexpr u32 kResourceLevels = 0x1300;
inline constexpr u32 kResourceParameters = 0x1400;
inline constexpr u32 kResourceSound = 0x1500;
inline constexpr u32 kResourceInterface = 0x1600;
inline constexpr u32 kResourceVideo = 0x1700;
inline constexpr u32 kResourceScripts = 0x1800;
inline constexpr u32 kResourceMusic = 0x1900;
inline constexpr u32 kResourceLanguage = 0x1A00;
inline constexpr u32 kResourcePlayers = 0x1B00;
inline constexpr u32 kResourceBanners = 0x1D00;
inline constexpr u32 kResourceTemp = 0x1E00;
inline constexpr u32 kResourceProductKey = 0x1F00;
inline constexpr u32 kResourceFileSystemKey = 0x1F03;
inline constexpr u32 kResourceDataPath = 0x1F10;
inline constexpr u32 kResourceOutputDir = 0x1F11;
inline constexpr u32 kResourceNotInstalled = 0x1F40;
inline constexpr u32 kResourceErrorCaption = 0x1F41;
// Said above the folder's name when the settings folder cannot be written.
inline constexpr u32 kResourceSettingsUnwritable = 0x1F42;
// The lobby's server list: the value kResourceServerListValue of the key
// kResourceNetworkKey "\" kResourceLobbyKey under the product key.
inline constexpr u32 kResourceNetworkKey = 7970;
inline constexpr u32 kResourceLobbyKey = 7986;
inline constexpr u32 kResourceServerListValue = 7987;
// The settings key of the interface's values ("WrapMode", "Charset", "TranslateNumKeys").
inline constexpr u32 kResourceInterfaceKey = 7991;
inline constexpr u32 kResourceTranslateNumKeys = 7993;

inline constexpr int kResourceStringMaxLength = 255;

// Copies at most min(size - 1, 255) characters and a terminator; returns the characters
// copied. A missing id gives an empty text.
int LoadResourceString(u32 id, char* buffer, int size);

// out = the folder text of (id & ~0xFF) joined by "\" with format (or, when format is null
// or empty, the text of id itself) filled with the arguments, as FormatFilePath joins them.
CNarrowString& MakeResourcePath(CNarrowString& out, u32 id, const char* format, ...);
