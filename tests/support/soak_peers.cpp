// The peers' folders, settings and processes.
#include "support/soak_peers.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/host_info.h"
#include "support/source_tree.h"

extern char** environ;

namespace testing_support {

namespace {

// Seconds and microseconds are summed apart, then joined: 1.5 s user and 0.25 s system give 1 +
// 750000 / 1e6 = 1.75.
double CpuSeconds(const struct rusage& usage) {
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// True when the data written with that stamp is as the tool would write it now: neither the tool
// nor any demo source it packs changed since.
bool WrittenAfterSources(const std::string& stamp, const std::string& demoTool) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_time_type written = fs::last_write_time(stamp, error);
  // A missing stamp ends here, so data never written before counts as out of date.
  if (error) return false;
  const fs::file_time_type tool = fs::last_write_time(demoTool, error);
  // Equal times count as up to date; only a strictly newer tool or source forces a rewrite.
  if (error || tool > written) return false;
  fs::recursive_directory_iterator entry(SourceTreePath("data/demo"), error);
  for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error))
    if (entry->is_regular_file(error) && entry->last_write_time(error) > written) return false;
  return !error;
}

// A game path through the default drive, as the settings store it, with backslashes doubled.
std::string SettingsPath(const std::string& hostPath) {
  // For example, /tmp/a becomes Z:\\tmp\\a.
  std::string out = "Z:";
  for (char c : hostPath) out += c == '/' ? std::string("\\\\") : std::string(1, c);
  return out;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

}  // namespace

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// One carriage return is cut from each line end, and a last line without a line feed is still
// returned: "a\r\nb" gives "a" and "b".
std::vector<std::string> FileLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadWholeFile(path));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The file name comes from the computer, not the peer, so only the out folder keeps the peers'
// traces apart.
std::string SoakPeer::TracePath() const { return OutPath(platform::ComputerName() + "-Trace.txt"); }

std::string SoakPeer::Trace() const { return ReadWholeFile(TracePath()); }

// Reads only the last 96 bytes, so the cost stays the same however long the log grows; a line has
// to fit in that tail to be read whole.
unsigned SoakPeer::LastTick() const {
  FILE* file = std::fopen(OutPath("hash.txt").c_str(), "rb");
  if (!file) return 0;
  char tail[128] = {};
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  const long from = size > 96 ? size - 96 : 0;
  std::fseek(file, from, SEEK_SET);
  const size_t got = std::fread(tail, 1, 96, file);
  std::fclose(file);
  // The last line ended by a line feed; a line being written is not yet counted.
  std::string text(tail, got);
  // With "41 aa\n42 bb\n43 c" the first search cuts the text to "41 aa\n42 bb", the second finds
  // where "42 bb" starts, and strtoul stops at the space with 42.
  const size_t end = text.rfind('\n');
  if (end == std::string::npos) return 0;
  text.resize(end);
  const size_t start = text.rfind('\n');
  return unsigned(std::strtoul(text.c_str() + (start == std::string::npos ? 0 : start + 1), nullptr, 10));
}

SoakRun::SoakRun(const std::string& folder, const std::string& dataFolder, const std::string& demoTool)
    : folder_(folder), data_(dataFolder) {
  std::error_code error;
  std::filesystem::remove_all(folder_, error);
  // The run's folder must exist before the data tool runs, because the tool's output is redirected
  // into it.
  std::filesystem::create_directories(folder_, error);
  std::filesystem::create_directories(data_, error);
  // Test programs running side by side share the folder: one writes it, the others wait.
  const int lock = open((data_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Blocks until the other holder is done. The lock file lies beside the data folder, not in it,
  // so clearing the folder leaves the lock in place.
  if (lock >= 0) flock(lock, LOCK_EX);
  const std::string stamp = data_ + "/written.txt";
  if (WrittenAfterSources(stamp, demoTool)) {
    dataWritten_ = true;
  } else {
    // The old stamp goes with the folder, so a tool run that fails leaves none and the next run
    // writes the data again.
    std::filesystem::remove_all(data_, error);
    std::filesystem::create_directories(data_, error);
    const std::string command = "'" + demoTool + "' '" + data_ + "' > '" + folder_ + "/data-tool.txt' 2>&1";
    dataWritten_ = std::system(command.c_str()) == 0;
    // Written last and only after success: the stamp vouches for a complete folder.
    if (dataWritten_) WriteFile(stamp, "written by the data tool\n");
  }
  // Closing the descriptor releases the lock.
  if (lock >= 0) close(lock);
}

SoakRun::~SoakRun() {
  // The processes are ended first, since Kill needs the pids held in the peers deleted next.
  KillAll();
  for (SoakPeer* peer : peers_) delete peer;
}

SoakPeer& SoakRun::AddPeer(const std::string& letter, const std::string& name) {
  // Allocated one by one, so the returned reference stays valid when peers_ grows; the run owns
  // the peer until its destructor. letter names the folder and must differ between peers.
  SoakPeer* peer = new SoakPeer;
  peer->name = name;
  peer->folder = folder_ + "/" + letter;
  std::error_code error;
  std::filesystem::create_directories(peer->folder + "/config", error);
  std::filesystem::create_directories(peer->folder + "/out", error);
  // The shared data first, then the peer's own console script beside it.
  const std::string machine =
      "REGEDIT4\n\n[Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem]\n\"DataPath\"=\"" +
      SettingsPath(data_) + "/>;" + SettingsPath(peer->folder) + "/autoexec.con\"\n\"OutputDir\"=\"" +
      SettingsPath(peer->folder + "/out") + "\"\n" +
      "\n[Software\\Carrowmede\\Kestrelbane\\BaseGame\\Graphics\\Textures]\n\"ManualAdjust\"=dword:00000001\n" +
      "\n[Software\\Carrowmede\\Kestrelbane\\BaseGame\\Intro]\n\"ShowOnStart\"=dword:00000000\n";
  WriteFile(peer->folder + "/config/machine.reg", machine);
  peers_.push_back(peer);
  return *peer;
}

void SoakRun::WriteScript(SoakPeer& peer, const std::string& script) const {
  WriteFile(peer.folder + "/autoexec.con", script);
}

void SoakRun::WriteFaults(SoakPeer& peer, const std::string& faults) const {
  // Written beside and renamed, so the relay never reads half a line.
  WriteFile(peer.folder + "/faults.new", faults);
  std::rename((peer.folder + "/faults.new").c_str(), (peer.folder + "/faults.txt").c_str());
}

// The peer must have no running process: its pid is overwritten here, and the old process could
// then no longer be ended or reaped.
bool SoakRun::Start(SoakPeer& peer, const std::string& game) {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // The second prefix has no equals sign, so it also drops ORVANTA_NET_FAULTS_FILE; faults set
    // for the test program do not reach the peers.
    if (entry.rfind("ORVANTA_CONFIG_DIR=", 0) == 0 || entry.rfind("ORVANTA_NET_FAULTS", 0) == 0) continue;
    environment.push_back(entry);
  }
  for (const std::string& extra :
       {"ORVANTA_CONFIG_DIR=" + peer.folder + "/config", std::string("ORVANTA_VIDEO=headless"),
        std::string("ORVANTA_GFX=null"), std::string("ORVANTA_NET_BIND=127.0.0.1"),
        "ORVANTA_NET_FAULTS_FILE=" + peer.folder + "/faults.txt"})
    environment.push_back(extra);
  // Pointers are taken only once environment is full, because a growing vector moves its strings.
  // The spawn call needs both arrays to end in a null pointer.
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{game, "-player", peer.name};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string output = peer.folder + "/output.txt";
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Standard error is copied from descriptor 1 after that was opened, so both share one file
  // position and do not overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  // game is taken as a path; PATH is not searched.
  const int spawned = posix_spawn(&pid, game.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  peer.pid = pid;
  peer.exited = false;
  peer.killed = false;
  peer.exitCode = -1;
  return true;
}

// Never blocks, so it can be polled. A peer that was never started or is already reaped gives true
// as well.
bool SoakRun::Reap(SoakPeer& peer) {
  if (peer.pid <= 0) return true;
  int status = 0;
  struct rusage usage {};
  const pid_t done = wait4(peer.pid, &status, WNOHANG, &usage);
  if (done == 0) return false;
  if (done == peer.pid) peer.cpuSeconds = CpuSeconds(usage);
  peer.exited = true;
  // A failed wait counts as ended too, with exit code -1 as after a signal.
  peer.exitCode = done == peer.pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The system may reuse the number after reaping; clearing it keeps a later Kill from hitting
  // another process.
  peer.pid = -1;
  return true;
}

void SoakRun::Kill(SoakPeer& peer) {
  // This guard matters: kill with -1 would signal every process the user may signal, and with 0
  // the test's own group.
  if (peer.pid <= 0) return;
  kill(peer.pid, SIGKILL);
  int status = 0;
  struct rusage usage {};
  // Waits without WNOHANG, as SIGKILL cannot be caught. A peer that had exited by itself but was
  // not reaped is recorded as killed too, so call Reap first when its exit code matters.
  if (wait4(peer.pid, &status, 0, &usage) == peer.pid) peer.cpuSeconds = CpuSeconds(usage);
  peer.pid = -1;
  peer.exited = true;
  peer.killed = true;
  peer.exitCode = -1;
}

void SoakRun::KillAll() {
  for (SoakPeer* peer : peers_) Kill(*peer);
}

}  // namespace testing_support
