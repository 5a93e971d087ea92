// The process's start-up before the game's entry function, as one ordered function called
// first in main (no start-up work is left to the order of static initialisers), and its
// counterpart at exit.
#pragma once

#include "platform/types.h"

inline constexpr const char* kInstanceGuardName = "Orvanta1";
inline constexpr const char* kModuleName = "VLT.exe";
inline constexpr const char* kProductTitle = "Veltrane";
// Registered by the file system as the GUID and content tag of the program file's own entry.
inline constexpr const char* kApplicationGuidText = "6f1c2a9e-4b7d-4e21-9a53-0c8d7e2f1b44";
inline constexpr u32 kProgramTag = 0x00014C56;  // "VL", version 1
inline constexpr u32 kSplashStringId = 0x1705;  // "wdfiles\spg.wd1"

enum class StartupOutcome { Continue, Exit };

// Processor detection, the installation check (which ends the process with its message), the
// single-instance guard (a second copy reports the lock it found and gives Exit), the crash handler, the
// settings roots, the splash screen, the file system, the console with every module's entries
// and the loop timing.
StartupOutcome RunStaticStartup();
// Gives the lower layers what they call of the shell (the interface's quit and pause, the
// renderer's first scene); part of the start-up.
void ConnectShellServices();
// At exit, in the reverse order.
void RunStaticShutdown();
