// The world two computer players fight over, written into the file system's data folder: a
// 96 x 96 flat level with two start points, a production point each and a capturable one
// between, and a money source for each side; the parameter file of one race (a carrier for
// building drops, armed units of four kinds whose shells strike where they are aimed, key
// buildings of slots 5, 7, 1, 3, 0 and 11, each manned by a keeper and strong enough to stand
// through a few attacks, no strike building able to fire), meshes with weapon mounts, the unit scripts that carry out
// moves, stops, attacks and the carrier's delivery, and the computer players' script, which is the
// demo data's (data/demo/Rivals.s).
#pragma once

#include <string>

#include "platform/types.h"

namespace ai_game {

inline constexpr const char* kMissionName = "AIGame";
inline constexpr const char* kAIScriptName = "Rivals";  // Scripts\AIPlayers\Rivals.ubx

// The computer players' start points and production points.
inline constexpr i32 kStartX[2] = {26, 70};
inline constexpr i32 kStartY[2] = {26, 70};

// Each side's money source, which the mission gives it behind its start: it pays kWellAmount
// every kWellInterval ticks, so purchases go on all game long.
inline constexpr const char* kWellRecord = "WELLHEAD";
inline constexpr i32 kWellX[2] = {20, 76};
inline constexpr i32 kWellY[2] = {20, 76};
inline constexpr i32 kWellInterval = 50;
inline constexpr i32 kWellAmount = 30;

// The armed unit records by the category the script classifies them in.
inline constexpr const char* kUnitRecords[] = {"LIGHTTANK", "HEAVYTANK", "SCOUTCAR", "GUNCARRIAGE"};
inline constexpr i32 kUnitCategories[] = {5, 7, 8, 9};

// The key buildings, of slots 0, 1, 3, 5, 7 and 11.
inline constexpr const char* kBuildingRecords[] = {"HEADQUARTERS", "WORKSHOP", "VAULT",
                                                   "LAUNCHER",     "DEPOT",    "TOWER"};

struct WrittenWorld {
  bool ok = false;
  std::string error;
  u8 missionId[16] = {};
  u8 parameterId[16] = {};
};

// The stem of the GUIDs a test counts (demo_data::CCountedGuids) while it writes the world and
// starts and saves its games, so they carry the same ids on every run.
inline constexpr u8 kGuidStem[12] = {0x4F, 0x52, 0x56, 0x41, 0x49, 0x47, 0x00, 0x40, 0x80, 0x00, 0x00, 0x00};

// Writes every file; the file system must be running on the data folder.
WrittenWorld WriteAIGameWorld();

// What a reproducible run's start seeds the random bank with, and each side's first money.
inline constexpr u32 kRandomSeed = 0x4F52;
inline constexpr i32 kStartMoney = 10000;

// Both slots computer players on the world's mission, with the random bank seeded first; each
// gets what a mission script would give it: a bank and money, the production lists, its
// production point, its script and the other as its enemy. The logic thread stays still.
// Empty when the game runs, else what failed.
std::string StartRivalsGame(const WrittenWorld& world);

}  // namespace ai_game
