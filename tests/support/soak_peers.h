// Copies of the game run side by side as the peers of one network game on 127.0.0.1: each with
// its own settings folder and output folder over one shared data folder, its own console
// script and its own fault file, its output in a file. The peers' logs stay in the run's
// folder for reading afterwards; every process started is ended by its pid.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

struct SoakPeer {
  std::string name;    // the player's name, "-player" on the command line
  std::string folder;  // the peer's own: config/, out/, autoexec.con, faults.txt, output.txt
  pid_t pid = -1;
  bool exited = false;
  int exitCode = -1;  // -1 after a signal
  bool killed = false;
  double cpuSeconds = 0;  // user and system time of the process, once reaped

  std::string OutPath(const std::string& file) const { return folder + "/out/" + file; }
  std::string TracePath() const;
  std::string Trace() const;
  // The last whole "<tick> <hash>" line of the hash log; 0 without one.
  unsigned LastTick() const;
};

class SoakRun {
 public:
  // The run's folder is made empty. The demo data is written into dataFolder by the data tool
  // (a program of the build), unless that tool wrote it there already: runs share it.
  SoakRun(const std::string& folder, const std::string& dataFolder, const std::string& demoTool);
  ~SoakRun();  // kills what still runs
  SoakRun(const SoakRun&) = delete;
  SoakRun& operator=(const SoakRun&) = delete;

  bool DataWritten() const { return dataWritten_; }
  const std::string& Folder() const { return folder_; }

  // A peer's folder and settings: the shared data plus its own autoexec.con, and its faults.
  SoakPeer& AddPeer(const std::string& letter, const std::string& name);
  void WriteScript(SoakPeer& peer, const std::string& script) const;
  void WriteFaults(SoakPeer& peer, const std::string& faults) const;
  // Starts the game for the peer with its settings; false when it could not be started.
  bool Start(SoakPeer& peer, const std::string& game);
  // SIGKILL, as a crash ends it; then reaped.
  void Kill(SoakPeer& peer);
  // Reaps a peer that ended; true once it has.
  bool Reap(SoakPeer& peer);
  void KillAll();

  std::vector<SoakPeer*> Peers() { return peers_; }

 private:
  std::string folder_;
  std::string data_;
  bool dataWritten_ = false;
  std::vector<SoakPeer*> peers_;
};

std::string ReadWholeFile(const std::string& path);
std::vector<std::string> FileLines(const std::string& path);

}  // namespace testing_support
