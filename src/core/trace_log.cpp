// The trace log file, its path and the problem reporter that writes to it.
#include "core/trace_log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "core/diagnostic_files.h"
#include "core/file_paths.h"
#include "platform/diagnostics.h"
#include "platform/files.h"

namespace {

constexpr i32 kMaxMessage = 2047;
constexpr char kTraceSuffix[] = "-Trace.txt";

std::mutex gLock;
platform::File gFile;
bool gFolderSet = false;
std::string gFolder;
CNarrowString gOpenPath;
// Set once the standard error has been told that the log cannot be opened; an open log or a
// new run (CloseTraceLog) clears it.
bool gOpenFailureReported = false;
// Set by EndTraceLogRun: the log opens again at gOpenPath and is added to.
bool gRunEnded = false;
// A failure while writing may report a problem, which comes back here.
thread_local bool tWriting = false;
std::atomic<TraceWatcher> gWatcher{nullptr};

CNarrowString PathLocked() {
  return DiagnosticFilePath(gFolderSet ? gFolder.c_str() : nullptr, kTraceSuffix);
}

std::string InTextMode(const char* text, i32 length) {
  std::string out;
  out.reserve(size_t(length) + 16);
  for (i32 i = 0; i < length; ++i) {
    if (text[i] == '\n') out += '\r';
    out += text[i];
  }
  return out;
}

// A new run's log does not take the place of the last one, which may tell why that run
// crashed: the earlier logs move to "<name>.1.txt" (the run before) up to "<name>.4.txt", so
// the last five runs' logs are kept.
constexpr int kEarlierLogsKept = 4;

void KeepEarlierRuns(const CNarrowString& gamePath) {
  std::string host;
  if (!platform::ToHostPath(gamePath.Text(), &host)) return;
  const size_t dot = host.rfind('.');
  const std::string stem = dot == std::string::npos ? host : host.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : host.substr(dot);
  const auto earlier = [&](int run) { return stem + "." + std::to_string(run) + extension; };
  for (int run = kEarlierLogsKept - 1; run >= 1; --run) std::rename(earlier(run).c_str(), earlier(run + 1).c_str());
  std::rename(host.c_str(), earlier(1).c_str());
}

void ReportToTraceLog(const char* line) {
  std::fprintf(stderr, "%s\n", line);
  WriteTraceLog("%s\n", line);
}

}  // namespace

bool WriteTraceLog(const char* format, ...) {
  if (tWriting) return false;
  tWriting = true;
  CNarrowString message;
  va_list args;
  va_start(args, format);
  message.FormatV(format, args);
  va_end(args);
  const i32 length = message.Length() < kMaxMessage ? message.Length() : kMaxMessage;
  const std::string bytes = InTextMode(message.Text(), length);

  bool ok = true;
  {
    std::lock_guard<std::mutex> hold(gLock);
    if (!gFile.IsOpen()) {
      if (!gRunEnded) {
        gOpenPath = PathLocked();
        KeepEarlierRuns(gOpenPath);
      }
      // As a game file opened for writing: its folders are made first.
      CreateDirectoriesForPath(gOpenPath.Text());
      ok = gFile.Open(gOpenPath.Text(), gRunEnded ? platform::FileAccess::WriteKeep : platform::FileAccess::WriteCreate);
      if (ok && gRunEnded) ok = gFile.Seek(0, 2);
      if (!ok && !gOpenFailureReported) {
        gOpenFailureReported = true;
        std::fprintf(stderr, "Couldn't open the trace log %s\n", gOpenPath.Text());
      }
      if (ok) gOpenFailureReported = false;
    }
    if (ok) ok = gFile.Write(bytes.data(), u32(bytes.size()), nullptr);
  }
  // A full disk or a lost log must not lose the line: why a save failed is among them.
  if (!ok) std::fwrite(message.Text(), 1, size_t(length), stderr);
  if (const TraceWatcher watcher = gWatcher.load()) watcher(message.Text());
  tWriting = false;
  return ok;
}

void SetTraceWatcher(TraceWatcher watcher) { gWatcher.store(watcher); }

void SetTraceLogFolder(const char* gameFolder) {
  std::lock_guard<std::mutex> hold(gLock);
  gFolderSet = gameFolder != nullptr;
  gFolder = gameFolder != nullptr ? gameFolder : "";
}

CNarrowString TraceLogPath() {
  std::lock_guard<std::mutex> hold(gLock);
  return gFile.IsOpen() ? gOpenPath : PathLocked();
}

void CloseTraceLog() {
  std::lock_guard<std::mutex> hold(gLock);
  gFile.Close();
  gOpenFailureReported = false;
  gRunEnded = false;
}

void EndTraceLogRun() {
  std::lock_guard<std::mutex> hold(gLock);
  // A log that never opened has no run to add to.
  gRunEnded = gFile.IsOpen();
  gFile.Close();
  gOpenFailureReported = false;
}

void InstallTraceLogReporter() { platform::SetProblemReporter(&ReportToTraceLog); }
