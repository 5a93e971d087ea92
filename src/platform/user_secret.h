// Per-user secret protection: a text sealed under a key that only this user can read, so a
// stored password is not readable from the file that holds it. The key is 32 random bytes in
// "user_secret.key" of the settings folder (ConfigFolder()), made on first use with mode 0600.
#pragma once

#include <string>

namespace platform {

// The sealed bytes of plain (a nonce, then the authenticated cipher text); false when no key
// can be read or made. An empty plain text seals to an empty string.
bool ProtectUserSecret(const std::string& plain, std::string* sealed);
// False, with *plain empty, when sealed does not open under this user's key (another key, cut
// or changed bytes, or a text that was never sealed).
bool UnprotectUserSecret(const std::string& sealed, std::string* plain);
// The key file's path.
std::string UserSecretKeyPath();

}  // namespace platform
