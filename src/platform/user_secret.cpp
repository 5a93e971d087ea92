// The per-user key file and the sealing with libsodium's secret box.
#include "platform/user_secret.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/registry.h"

namespace platform {

namespace {

// Seals and opens texts under a random key kept in a file. Both directions get the key from
// UserKey, but only sealing may create the file. The nonce travels in front of the sealed bytes,
// so opening needs only those bytes and the same key file.
constexpr size_t kKeySize = crypto_secretbox_KEYBYTES;

// Succeeds only for a file of exactly size bytes: a shorter one ends the loop early, a longer one
// yields a byte to the extra read.
bool ReadWhole(int fd, unsigned char* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = read(fd, out + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += size_t(got);
  }
  unsigned char extra;
  return read(fd, &extra, 1) == 0;
}

bool WriteWhole(int fd, const unsigned char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t put = write(fd, data + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += size_t(put);
  }
  return true;
}

// A key file that is a link, not a regular file, or readable by others is not trusted.
bool ReadKey(const std::string& path, unsigned char key[kKeySize]) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  // Checked on the open descriptor, so the result holds for the file actually read, even if the
  // path is replaced meanwhile. Mode 0640 & 077 gives 040 and is refused; 0600 gives 0.
  const bool ok = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                  (status.st_mode & 077) == 0 && status.st_uid == geteuid() &&
                  ReadWhole(fd, key, kKeySize);
  close(fd);
  return ok;
}

bool MakeKey(const std::string& path, unsigned char key[kKeySize]) {
  // O_EXCL keeps an existing key from being overwritten, which would make everything sealed under
  // it unreadable.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  randombytes_buf(key, kKeySize);
  const bool ok = fchmod(fd, 0600) == 0 && WriteWhole(fd, key, kKeySize) && fsync(fd) == 0;
  close(fd);
  // A partial file left here would fail ReadKey and also block the next O_EXCL create.
  if (!ok) unlink(path.c_str());
  return ok;
}

bool UserKey(unsigned char key[kKeySize], bool create) {
  if (sodium_init() < 0) return false;
  const std::string path = UserSecretKeyPath();
  if (ReadKey(path, key)) return true;
  // A new key could not open anything sealed earlier.
  if (!create) return false;
  mkdir(ConfigFolder().c_str(), 0700);
  // Another process may have made it between the two calls.
  return MakeKey(path, key) || ReadKey(path, key);
}

}  // namespace

std::string UserSecretKeyPath() { return ConfigFolder() + "/user_secret.key"; }

bool ProtectUserSecret(const std::string& plain, std::string* sealed) {
  sealed->clear();
  if (plain.empty()) return true;
  unsigned char key[kKeySize];
  if (!UserKey(key, true)) return false;
  // With a 24-byte nonce and a 16-byte MAC, a 5-byte text seals to 45 bytes.
  std::string out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  randombytes_buf(bytes, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(bytes + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), bytes,
                        key);
  sodium_memzero(key, sizeof key);
  *sealed = std::move(out);
  return true;
}

bool UnprotectUserSecret(const std::string& sealed, std::string* plain) {
  plain->clear();
  constexpr size_t kOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
  // Sealing never produces a box without text, so exactly 40 bytes is refused too.
  if (sealed.size() <= kOverhead) return false;
  unsigned char key[kKeySize];
  if (!UserKey(key, false)) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(sealed.data());
  std::string out(sealed.size() - kOverhead, '\0');
  const int opened = crypto_secretbox_open_easy(
      reinterpret_cast<unsigned char*>(out.data()), bytes + crypto_secretbox_NONCEBYTES,
      sealed.size() - crypto_secretbox_NONCEBYTES, bytes, key);
  sodium_memzero(key, sizeof key);
  if (opened != 0) return false;
  *plain = std::move(out);
  return true;
}

}  // namespace platform
