// The report text and its file. Everything the handler needs that takes allocation or locks
// (paths, the program's time, the time zone) is prepared when the handler is installed.
#include "core/crash_report.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "core/diagnostic_files.h"
#include "core/program_version.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/host_info.h"
#include "platform/safe_format.h"
#include "platform/stack_walk.h"

namespace {

// Longest text that one AppendCrashReportLine call can format. gPiece holds one byte more for the
// terminator, and longer output is cut by the formatter's bound.
constexpr u32 kMaxPiece = 259;
constexpr char kSeparator[] =
    "------------------------------------------------------------------\r\n";
constexpr char kBannerRule[] =
    "******************************************************************\r\n";

// One exception code and the text printed for it. The names are string constants, so looking one
// up in the handler needs no allocation.
struct ExceptionName {
  u32 code = 0;
  const char* name = nullptr;
};

constexpr ExceptionName kExceptionNames[] = {
    {0xC0000005, "EXCEPTION_ACCESS_VIOLATION"},
    {0xC000008C, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0x80000003, "EXCEPTION_BREAKPOINT"},
    {0x80000002, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0xC000008D, "EXCEPTION_FLT_DENORMAL_OPERAND"},
    {0xC000008E, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "EXCEPTION_FLT_INEXACT_RESULT"},
    {0xC0000090, "EXCEPTION_FLT_INVALID_OPERATION"},
    {0xC0000091, "EXCEPTION_FLT_OVERFLOW"},
    {0xC0000092, "EXCEPTION_FLT_STACK_CHECK"},
    {0xC0000093, "EXCEPTION_FLT_UNDERFLOW"},
    {0x80000001, "EXCEPTION_GUARD_PAGE"},
    {0xC000001D, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {0xC0000006, "EXCEPTION_IN_PAGE_ERROR"},
    {0xC0000094, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "EXCEPTION_INT_OVERFLOW"},
    {0xC0000026, "EXCEPTION_INVALID_DISPOSITION"},
    {0xC0000025, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {0xC0000096, "EXCEPTION_PRIV_INSTRUCTION"},
    {0x80000004, "EXCEPTION_SINGLE_STEP"},
    {0xC00000FD, "EXCEPTION_STACK_OVERFLOW"},
};

// Two path buffers, so a new path never changes the one a crashing thread may be reading.
char gReportPaths[2][PATH_MAX];
// Index, 0 or 1, of the path in gReportPaths that the handler reads. It is atomic because the
// handler reads it without taking gSetupLock.
std::atomic<int> gCurrentPath{0};
// Serialises InstallCrashHandler and SetCrashReportFolder, which both rewrite the folder, the
// banner texts and the path. The handler must not take it: the crashing thread could be the one
// holding it.
std::mutex gSetupLock;
// Separates "no folder chosen" from "empty folder chosen". Only the first makes DiagnosticFilePath
// ask the file system for its output folder.
bool gFolderSet = false;
std::string gFolder;

char gProgramPath[PATH_MAX];
// "Version: 0.1.0    Build id: ..." of this program, so that a report names the build whose
// line tables decode it.
char gProgramBuild[64 + 2 * platform::kMaxBuildIdBytes];
char gProgramTime[platform::kAsctimeLength + 1];
// Seconds from universal to local time, taken at set-up, so that the handler can print local time
// without consulting the time zone.
i64 gLocalOffset = 0;

// Descriptor of the open report, -1 while closed. It stays open between pieces, so the banner is
// written once per opening.
int gReportFile = -1;
// Static rather than on the stack, so formatting a piece adds no large buffer to the crashing
// thread's stack.
char gPiece[kMaxPiece + 1];
// Module of the frame printed last. PrintFrame compares against it, so consecutive frames in one
// module share a single "Module:" line.
char gLastModule[PATH_MAX];

// write may take only part of the text, so the loop advances by what went out: 100 bytes with 60
// taken leaves 40 for the next turn. An interrupted call is repeated; any other error drops the
// rest silently, since the handler has nowhere to report it.
void WriteAll(const char* text, size_t length) {
  while (length > 0) {
    const ssize_t put = write(gReportFile, text, length);
    if (put < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text += put;
    length -= size_t(put);
  }
}

void WriteText(const char* text) { WriteAll(text, std::strlen(text)); }

// Uses only texts and offsets prepared by PrepareBanner, plus the current clock. It writes through
// WriteText and not AppendCrashReportLine, which is the function that calls it.
void WriteBanner() {
  WriteText(kBannerRule);
  WriteText(gProgramPath);
  WriteText("\r\n");
  WriteText(gProgramBuild);
  WriteText("\r\n");
  // PrepareBanner leaves this text empty when the program file could not be examined; the line is
  // then left out.
  if (gProgramTime[0] != '\0') {
    WriteText(gProgramTime);
    WriteText("\r\n");
  }
  char now[platform::kAsctimeLength + 1];
  platform::FormatAsctime(platform::ReadWallClockSeconds() + gLocalOffset, now);
  WriteText(now);
  WriteText("\r\n");
  WriteText(kSeparator);
}

// Copies at most capacity - 1 characters and always terminates: "abcdef" into capacity 4 gives
// "abc". The capacity must be at least 1, because the terminator is written even for an empty
// text.
void CopyBounded(char* out, size_t capacity, const char* text) {
  size_t i = 0;
  for (; i + 1 < capacity && text[i] != '\0'; ++i) out[i] = text[i];
  out[i] = '\0';
}

// Folds only A to Z and leaves other bytes alone, so the result does not depend on the locale.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameNameIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (FoldAscii(*a) != FoldAscii(*b)) return false;
  }
  // The loop stops when either name ends. They are equal only if both ended there: "lib" against
  // "libc" compares the terminator with 'c' and fails.
  return *a == *b;
}

// Linear search from the last entry to the first; the test before the decrement lets the unsigned
// index stop at 0. An unlisted code gives null, which WriteCrashReport turns into "Description
// unavailable".
const char* NameOfException(u32 code) {
  for (size_t i = sizeof kExceptionNames / sizeof kExceptionNames[0]; i-- > 0;) {
    if (kExceptionNames[i].code == code) return kExceptionNames[i].name;
  }
  return nullptr;
}

// Returns a pointer into path, just after its last '/', or path itself when it has none. Nothing
// is copied, so the result lives as long as path.
const char* FileNameOf(const char* path) {
  const char* name = path;
  for (const char* c = path; *c != '\0'; ++c) {
    if (*c == '/') name = c + 1;
  }
  return name;
}

// Each frame also as its module's file name and the offset into that file, which is what
// addr2line takes, wherever the loader placed the module in this run.
void PrintFrame(u64 address, const platform::StackModule& module, void*) {
  // The stored name is replaced only on a change. A module that comes back after another one
  // therefore gets its line again.
  if (!SameNameIgnoringCase(module.name, gLastModule)) {
    CopyBounded(gLastModule, sizeof gLastModule, module.name);
    AppendCrashReportLine("Module: %s    Timestamp: %08x    Load address: 0x%llx\r\n", module.name,
                          module.stamp, static_cast<unsigned long long>(module.bias));
  }
  // The offset is the address less the load bias: address 0x7f0000001234 with bias 0x7f0000000000
  // prints +0x1234.
  AppendCrashReportLine("0x%08llX    %s+0x%llx\r\n", static_cast<unsigned long long>(address),
                        FileNameOf(module.name), static_cast<unsigned long long>(address - module.bias));
}

// Builds the version line once at set-up. The function passes its own address to FindStackModule
// to find the module that contains this code.
void PrepareBuildLine() {
  static constexpr char kDigits[] = "0123456789abcdef";
  // "none" stays in place when the module is not found or carries no build id.
  char id[2 * platform::kMaxBuildIdBytes + 1] = "none";
  platform::StackModule program;
  if (platform::FindStackModule(u64(reinterpret_cast<uintptr_t>(&PrepareBuildLine)), &program) &&
      program.buildIdBytes > 0) {
    // Two lower-case digits per byte, high half first: byte 0xA7 becomes "a7". The array has room
    // for the longest id and its terminator.
    for (u32 i = 0; i < program.buildIdBytes; ++i) {
      id[2 * i] = kDigits[program.buildId[i] >> 4];
      id[2 * i + 1] = kDigits[program.buildId[i] & 15];
    }
    id[2 * program.buildIdBytes] = '\0';
  }
  std::snprintf(gProgramBuild, sizeof gProgramBuild, "Version: %s    Build id: %s", ProgramVersion(), id);
}

// Works out the path and publishes it for the handler. Both callers hold gSetupLock, which keeps
// two updates from choosing the same spare buffer.
void UpdateReportPath() {
  const CNarrowString gamePath =
      DiagnosticFilePath(gFolderSet ? gFolder.c_str() : nullptr, ".err");
  std::string host;
  // A path that cannot be converted or does not fit is dropped whole, since a shortened one would
  // name a different file. The empty path makes AppendCrashReportLine write nothing.
  if (!platform::ToHostPath(gamePath.Text(), &host) || host.size() >= PATH_MAX) host.clear();
  const int next = 1 - gCurrentPath.load();
  CopyBounded(gReportPaths[next], PATH_MAX, host.c_str());
  // Stored only after the copy is finished, so a handler that reads the new index finds the
  // complete path.
  gCurrentPath.store(next);
}

void PrepareBanner() {
  PrepareBuildLine();
  const std::string program = platform::ExecutableHostPath();
  CopyBounded(gProgramPath, sizeof gProgramPath, program.c_str());
  gLocalOffset = platform::LocalTimeOffset(platform::ReadWallClockSeconds());
  // Cleared first, so that a failed stat leaves no text from an earlier call.
  gProgramTime[0] = '\0';
  struct stat info;
  if (!program.empty() && stat(program.c_str(), &info) == 0) {
    const i64 written = i64(info.st_mtime);
    // The offset is asked for the file's own time, not for now: a program written in winter and
    // run in summer may need a different one.
    platform::FormatAsctime(written + platform::LocalTimeOffset(written), gProgramTime);
  }
}

}  // namespace

// The banner texts and the path come before the signals, so that a crash right after installation
// finds them ready.
void InstallCrashHandler() {
  std::lock_guard<std::mutex> hold(gSetupLock);
  PrepareBanner();
  UpdateReportPath();
  platform::InstallCrashSignals(&CrashFilter);
}

void SetCrashReportFolder(const char* gameFolder) {
  std::lock_guard<std::mutex> hold(gSetupLock);
  gFolderSet = gameFolder != nullptr;
  gFolder = gameFolder != nullptr ? gameFolder : "";
  PrepareBanner();
  UpdateReportPath();
}

// The player learns at once where the report lies, to send it.
void CrashFilter(const platform::CrashEvent& event) {
  // Opens the report with its first line; the checks below rely on gReportFile showing whether
  // that worked.
  WriteCrashReport(event);
  const char* path = gReportPaths[gCurrentPath.load()];
  // With no open file there is no report to announce.
  if (gReportFile < 0 || path[0] == '\0') return;
  static constexpr char kWritten[] = "Crash report written to ";
  (void)!write(2, kWritten, sizeof kWritten - 1);
  (void)!write(2, path, std::strlen(path));
  (void)!write(2, "\n", 1);
}

void WriteCrashReport(const platform::CrashEvent& event) {
  // Forgets the module of an earlier report, so that the first frame prints its "Module:" line.
  gLastModule[0] = '\0';
  // The %llx directives need exactly unsigned long long, whichever type u64 is on the platform.
  const auto hex = [](u64 value) { return static_cast<unsigned long long>(value); };
  const platform::CrashRegisters& r = event.registers;
  AppendCrashReportLine("Unhandled Exception\r\n  Code: %x\r\n", event.code);
  if (const char* name = NameOfException(event.code)) {
    AppendCrashReportLine("  Description: %s\r\n", name);
  } else {
    AppendCrashReportLine("  Description unavailable\r\n");
  }
  AppendCrashReportLine("Exception address: 0x%08llx\r\n", hex(event.address));
  AppendCrashReportLine(
      "Registers: EAX = 0x%08llx EBX = 0x%08llx ECX = 0x%08llx EDX = 0x%08llx\r\n",
      hex(r.eax), hex(r.ebx), hex(r.ecx), hex(r.edx));
  AppendCrashReportLine(
      "Registers: ESI = 0x%08llx EDI = 0x%08llx EBP = 0x%08llx ESP = 0x%08llx\r\n",
      hex(r.esi), hex(r.edi), hex(r.ebp), hex(r.esp));
  AppendCrashReportLine(
      "Registers: EIP = 0x%08llx CS  = 0x%08llx SS  = 0x%08llx Flg = 0x%08llx\r\n",
      hex(r.eip), hex(r.cs), hex(r.ss), hex(r.flags));
  AppendCrashReportLine(
      "Registers: DS =  0x%08llx ES  = 0x%08llx FS  = 0x%08llx GS  = 0x%08llx\r\n",
      hex(r.ds), hex(r.es), hex(r.fs), hex(r.gs));
  AppendCrashReportLine("\r\nCall stack:\r\n");
  AppendCrashReportLine("%s", kSeparator);
  // Starts at the faulting address and follows the frame pointer, with the stack's bounds passed
  // along. PrintFrame is called back for the frames found and writes them to the report.
  platform::WalkStack(event.address, event.framePointer, event.registers.esp, event.stackLow,
                      event.stackHigh, &PrintFrame, nullptr);
  AppendCrashReportLine("%s", kSeparator);
  // Asks the system to put the report on disk before the handler returns and the default action
  // ends the process.
  if (gReportFile >= 0) fsync(gReportFile);
}

void AppendCrashReportLine(const char* format, ...) {
  // The first piece opens the file. Later pieces go to the same descriptor even if the path has
  // changed since; CloseCrashReport makes the next piece open the current path.
  if (gReportFile < 0) {
    const char* path = gReportPaths[gCurrentPath.load()];
    if (path[0] == '\0') return;
    // Appending keeps the reports of earlier runs. The descriptor is not inherited by a program
    // started through exec.
    const int file = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (file < 0) return;
    // Set before the banner, because WriteBanner writes through gReportFile.
    gReportFile = file;
    WriteBanner();
  }
  va_list args;
  va_start(args, format);
  const u32 length = platform::FormatSignalSafeV(gPiece, sizeof gPiece, format, args);
  va_end(args);
  WriteAll(gPiece, length);
}

void CloseCrashReport() {
  if (gReportFile >= 0) close(gReportFile);
  // The -1 is what makes the next AppendCrashReportLine open the file and write a banner again.
  gReportFile = -1;
}
