// Runs the assembler in a private temporary folder and packs what it made.
#include "script_pack/script_assembly.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Writes assembly text to a fresh folder under /tmp, runs the assembler on it as a child process
// and reads the object file back for the packer. Once the folder exists, success and failure both
// reach the same cleanup, so the assembler's messages are copied from the log into the error text
// first. The child inherits this process's environment through environ.
extern char** environ;

namespace {

bool WriteFile(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // The close comes first so that it happens even after a short write, and its result counts
  // because buffered bytes may fail only when flushed.
  return std::fclose(file) == 0 && ok;
}

bool ReadFile(const std::string& path, std::vector<u8>& bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  u8 chunk[4096];
  size_t got;
  // Chunks are appended, so a caller that wants just the file's contents passes an empty vector.
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(file);
  return true;
}

// Runs program with its output and errors going to logPath; the exit status, or -1 with
// *spawnError set when it could not start.
int Run(const std::string& program, std::vector<std::string> arguments, const std::string& logPath,
        int* spawnError) {
  // The pointers refer to program and to this function's own copy of arguments, which both outlive
  // the spawn call; the list must end in a null pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // Errors share the descriptor opened for output, so both streams land in one log without
  // overwriting each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  *spawnError = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (*spawnError != 0) return -1;
  int status = 0;
  // A signal can interrupt the wait; without the retry, status would be read before the child had
  // ended.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal also gives -1, but with *spawnError at 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

AssembledObject AssembleObject(const std::string& gnuAsText, const std::string& includeFolder) {
  AssembledObject result;
  const char* configured = std::getenv("ORVANTA_AS");
  const std::string assembler = configured != nullptr && configured[0] != 0 ? configured : "as";
  // mkdtemp replaces the X characters in place, so this must be a writable array.
  char pattern[] = "/tmp/orvanta_as_XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    result.error = std::string("cannot make a temporary folder: ") + std::strerror(errno);
    return result;
  }
  const std::string folder = pattern;
  const std::string source = folder + "/script.s";
  const std::string object = folder + "/script.o";
  const std::string log = folder + "/as.log";
  // The assembler warns about a last line without a line feed.
  if (!WriteFile(source, gnuAsText + "\n")) {
    result.error = "cannot write " + source;
  } else {
    int spawnError = 0;
    std::vector<std::string> arguments = {"--32", "-o", object, source};
    if (!includeFolder.empty()) arguments.insert(arguments.begin(), {"-I", includeFolder});
    const int status = Run(assembler, arguments, log, &spawnError);
    std::vector<u8> messages;
    ReadFile(log, messages);
    const std::string text(messages.begin(), messages.end());
    // The spawn error is tested first because status is -1 in that case too and would hide the
    // real cause.
    if (spawnError != 0) {
      result.error = "cannot run the assembler '" + assembler + "' (" + std::strerror(spawnError) +
                     "): install GNU binutils or set ORVANTA_AS";
    } else if (status != 0) {
      result.error = assembler + " --32 failed:\n" + text;
    } else if (!ReadFile(object, result.bytes)) {
      result.error = assembler + " made no object file:\n" + text;
    }
  }
  // rmdir removes only an empty folder, so the files go first. Removing one that was never made
  // just fails, and that result is ignored.
  std::remove(source.c_str());
  std::remove(object.c_str());
  std::remove(log.c_str());
  rmdir(folder.c_str());
  return result;
}

ScriptAssembly AssembleScript(const std::string& gnuAsText, const ScriptPackOptions& options,
                              const std::string& includeFolder) {
  const AssembledObject object = AssembleObject(gnuAsText, includeFolder);
  // Without this return the packer would get empty bytes and its own complaint would replace the
  // assembler's messages.
  if (!object.error.empty()) {
    ScriptAssembly failed;
    failed.error = object.error;
    return failed;
  }
  return PackScriptObject(object.bytes, options);
}
