// SPDX-License-Identifier: GPL-3.0-or-later
// The lobby server's password work off its network thread: Argon2id hashes for new accounts
// and checks of logins run on a few worker threads, and the network thread takes the
// outcomes at its next round. A job carries its secret only until a worker has used it; the
// secret is wiped then.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/types.h"

namespace lobby_server {

struct PasswordJob {
  u32 connection = 0;    // the connection's id; it may be gone when the outcome comes
  bool create = false;   // hash secret for a new account; else check it against stored
  std::string user;
  std::string secret;
  std::string stored;
};

struct PasswordOutcome {
  u32 connection = 0;
  bool create = false;
  std::string user;
  bool accepted = false;  // a check that matched, or a hash that was made
  std::string hash;       // the new account's hash
};

class PasswordChecks {
 public:
  explicit PasswordChecks(u32 workers);
  ~PasswordChecks();
  PasswordChecks(const PasswordChecks&) = delete;
  PasswordChecks& operator=(const PasswordChecks&) = delete;

  void Submit(PasswordJob job);
  // The outcomes finished since the last call, in the order they finished.
  std::vector<PasswordOutcome> Take();
  // Jobs submitted and not yet taken as outcomes.
  u32 Pending() const;
  // Readable while outcomes wait to be taken: the network thread polls it beside its sockets,
  // so an outcome is answered at once rather than at the next time-out.
  int ReadyFd() const { return wake_; }

 private:
  void Work();

  mutable std::mutex lock_;
  std::condition_variable ready_;
  std::deque<PasswordJob> jobs_;
  std::vector<PasswordOutcome> done_;
  u32 pending_ = 0;
  bool stopping_ = false;
  int wake_ = -1;
  std::vector<std::thread> workers_;
};

// An eighth of the processors, 2 to 4. Each check holds 64 MiB and a processor while it runs,
// and the checks run beside the network thread: on a busy machine seven workers made little
// more of a burst of logins than two did, and held a logged-in client's answer back seconds.
u32 WorkersForProcessors(u32 processors);

// libsodium's string form of an Argon2id hash of the password; empty when hashing failed.
std::string HashPassword(const std::string& secret);
// Compared in full whatever the first difference, so the time says nothing of the password.
bool MatchesHash(const std::string& hash, const std::string& secret);
void Wipe(std::string& text);

}  // namespace lobby_server
