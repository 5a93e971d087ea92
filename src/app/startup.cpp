// The start-up steps in their fixed order, and the process-wide objects they leave behind.
#include "app/startup.h"

#include "app/game_classes.h"
#include "app/game_modes.h"
#include "app/logic_thread.h"
#include "app/loop_timing.h"
#include "app/loading_screen.h"
#include "app/main_window.h"
#include "core/registry_settings.h"
#include "app/game_session.h"
#include "app/service_directory.h"
#include "app/shell_console.h"
#include "app/splash_screen.h"
#include "app/world_tables.h"
#include "core/console.h"
#include "core/cpu_clock.h"
#include "core/crash_report.h"
#include "core/file_system.h"
#include "core/installation_check.h"
#include "core/processor.h"
#include "core/program_version.h"
#include "core/random.h"
#include "core/trace_log.h"
#include "gamedata/record_types.h"
#include "platform/diagnostics.h"
#include "platform/single_instance.h"
#include "platform/window.h"
#include "render/debug_text.h"
#include "sandbox/machine.h"
#include "script/script_code.h"

namespace {

platform::SingleInstanceGuard instanceGuard;

}  // namespace

void ConnectShellServices() {
  RegisterServices();
  ScriptMachine().SetReportHook(&DebugTextWrite);
}

StartupOutcome RunStaticStartup() {
  DetectProcessor();
  BuildMathTables();
  // Before the guard: a run without data ends without leaving a lock file behind.
  StartFileSystem();
  CheckSettingsFolder();
  const platform::InstanceGuardState guard = instanceGuard.Acquire(kInstanceGuardName);
  if (guard != platform::InstanceGuardState::Held) {
    if (guard == platform::InstanceGuardState::AlreadyRunning)
      platform::ReportProblem("Another copy of the game is running (it holds %s); this one ends",
                              instanceGuard.LockFilePath().c_str());
    return StartupOutcome::Exit;
  }
  InstallCrashHandler();
  OpenRegistryRoots();
  // The display back end starts here, on the main thread, before the splash thread could be
  // the first to touch it; whether it started is checked later with the other back ends.
  platform::InitVideo();
  StartSplash(splashScreen, kSplashStringId);
  StartVirtualFileSystem(kModuleName, kProductTitle, kApplicationGuidText, kProgramTag);
  InstallCrashHandler();  // again: the report's folder is the file system's output folder
  InstallTraceLogReporter();
  // A log sent in with a report says which build wrote it.
  WriteTraceLog("%s %s\n", kProgramName, ProgramVersion());
  Console();
  RegisterAllConsoleEntries();
  RegisterRecordTypes();
  RegisterGameClasses();
  ConnectShellServices();
  ResetLoopTiming(loopTiming, LoopClockTicksPerMs());
  return StartupOutcome::Continue;
}

void RunStaticShutdown() {
  platform::ShutdownVideo();
  ResetConsole();
  CloseSplash(splashScreen);
  CloseRegistryRoots();
  EndTraceLogRun();
  instanceGuard.Release();
}
