// SPDX-License-Identifier: GPL-3.0-or-later
// The worker threads of the password work, and the Argon2id calls they make.
#include "lobby_server/password_checks.h"

#include <sodium.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

namespace lobby_server {

std::string HashPassword(const std::string& secret) {
  char hash[crypto_pwhash_STRBYTES] = {};
  // sodium_init returns 1 when the library is already set up, so only a negative result is a
  // failure and each job may call it again.
  if (sodium_init() < 0 ||
      crypto_pwhash_str_alg(hash, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
    // Work reads an empty hash as a job that was not accepted.
    return std::string();
  }
  return hash;
}

bool MatchesHash(const std::string& hash, const std::string& secret) {
  return !hash.empty() && sodium_init() >= 0 &&
         crypto_pwhash_str_verify(hash.c_str(), secret.data(), secret.size()) == 0;
}

void Wipe(std::string& text) {
  std::fill(text.begin(), text.end(), '\0');
  text.clear();
}

// The division drops the remainder: 8 processors give 1, raised to 2; 24 give 3; 64 give 8, cut to
// 4.
u32 WorkersForProcessors(u32 processors) { return std::clamp<u32>(processors / 8, 2, 4); }

PasswordChecks::PasswordChecks(u32 workers) : wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  for (u32 i = 0; i < std::max<u32>(workers, 1); ++i) workers_.emplace_back([this] { Work(); });
}

// Jobs still queued are dropped without an outcome, while one already running is finished. The
// join comes before the close because a worker writes to wake_ as its last step.
PasswordChecks::~PasswordChecks() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
    for (PasswordJob& job : jobs_) Wipe(job.secret);
  }
  ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  if (wake_ >= 0) close(wake_);
}

void PasswordChecks::Submit(PasswordJob job) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    jobs_.push_back(std::move(job));
    // Counted here and taken off only in Take, so a job being worked on is still pending.
    ++pending_;
  }
  ready_.notify_one();
}

std::vector<PasswordOutcome> PasswordChecks::Take() {
  std::lock_guard<std::mutex> hold(lock_);
  u64 signalled = 0;
  // One read resets the counter, however many outcomes raised it. Workers push and signal under
  // this same lock, so no outcome can slip in between the read and the swap and lose its signal.
  if (wake_ >= 0 && read(wake_, &signalled, sizeof signalled) < 0) signalled = 0;
  std::vector<PasswordOutcome> taken;
  taken.swap(done_);
  pending_ -= u32(taken.size());
  return taken;
}

u32 PasswordChecks::Pending() const {
  std::lock_guard<std::mutex> hold(lock_);
  return pending_;
}

void PasswordChecks::Work() {
  for (;;) {
    PasswordJob job;
    {
      std::unique_lock<std::mutex> hold(lock_);
      ready_.wait(hold, [&] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // The lock is released by now, so Submit and Take do not wait for a hash.
    PasswordOutcome outcome;
    outcome.connection = job.connection;
    outcome.create = job.create;
    outcome.user = job.user;
    if (job.create) {
      outcome.hash = HashPassword(job.secret);
      outcome.accepted = !outcome.hash.empty();
    } else {
      outcome.accepted = MatchesHash(job.stored, job.secret);
    }
    Wipe(job.secret);
    std::lock_guard<std::mutex> hold(lock_);
    done_.push_back(std::move(outcome));
    const u64 one = 1;
    // A counter at its limit is readable all the same.
    if (wake_ >= 0 && write(wake_, &one, sizeof one) < 0) outcome = {};
  }
}

}  // namespace lobby_server
