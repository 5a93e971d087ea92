// Facts about the host that file names and reports use: the computer name and the running
// program's host path.
#pragma once

#include <string>

namespace platform {

inline constexpr int kMaxComputerNameLength = 15;

// The host name as a short computer name: the first label, ASCII upper-case, at most 15
// characters; bytes that cannot stand in a file name become '_'. Never empty.
std::string ComputerName();

// The host path of the running program; empty when the system does not say.
std::string ExecutableHostPath();

}  // namespace platform
