// ubxpack: packs an object file made by GNU `as --32` into a compiled script file (.ubx), by
// the label conventions of script_pack/script_packer.h.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "script_pack/script_packer.h"

namespace {

// Turns the command line into ScriptPackOptions and two file names, reads the object whole, packs
// it in memory and writes the result. The output is opened only after packing succeeded, so a bad
// object leaves an existing output file alone. The exit code is 0 on success, 1 when reading,
// parsing, packing or writing fails, and 2 for wrong usage.
constexpr const char* kUsage =
    "usage: ubxpack input.o output.ubx [--instance-size N] [--natives names.txt]\n"
    "  names.txt: one native a line, its name and its index separated by blanks;\n"
    "  empty lines and lines starting with # are skipped\n";

// Appends to bytes without clearing it. A read of 0 bytes means either the end or an error, and
// ferror tells them apart.
bool ReadWholeFile(const char* path, std::vector<u8>& bytes) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  u8 chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

// Takes plain decimal digits only, with no sign or blanks. Ten digits cannot overflow the u64, so
// the range check comes after the loop: 4294967295 passes, 4294967296 does not. On failure value
// is unchanged.
bool ParseNumber(const std::string& text, u32& value) {
  if (text.empty() || text.size() > 10) return false;
  u64 number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + u64(c - '0');
  }
  if (number > 0xFFFFFFFFu) return false;
  value = u32(number);
  return true;
}

// Counting the carriage return as blank lets files with CRLF line ends parse.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Empty on success.
std::string ReadNatives(const char* path, std::map<std::string, u32>& natives) {
  std::vector<u8> bytes;
  if (!ReadWholeFile(path, bytes))
    return std::string("cannot read ") + path + ": " + std::strerror(errno);
  const std::string text(bytes.begin(), bytes.end());
  size_t lineStart = 0;
  for (u32 lineNumber = 1; lineStart < text.size(); ++lineNumber) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    std::vector<std::string> words;
    for (size_t i = lineStart; i < lineEnd;) {
      while (i < lineEnd && IsBlank(text[i])) ++i;
      const size_t wordStart = i;
      while (i < lineEnd && !IsBlank(text[i])) ++i;
      if (i > wordStart) words.push_back(text.substr(wordStart, i - wordStart));
    }
    // Moves on before the continue below, or a skipped line would be read forever.
    lineStart = lineEnd + 1;
    if (words.empty() || words[0][0] == '#') continue;
    u32 index = 0;
    const std::string where = std::string(path) + ":" + std::to_string(lineNumber);
    if (words.size() != 2 || !ParseNumber(words[1], index))
      return where + ": expected a name and an index";
    // Only names must be unique; two names may share an index.
    if (!natives.emplace(words[0], index).second)
      return where + ": " + words[0] + " is named twice";
  }
  return "";
}

bool WriteWholeFile(const char* path, const std::vector<u8>& bytes) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose runs whatever fwrite gave, and its own result counts, since buffered bytes may fail to
  // reach the disk only then.
  return std::fclose(file) == 0 && ok;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "ubxpack: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> files;
  ScriptPackOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // An option in last place has no value, so it falls through to the usage message. Repeated
    // --natives files add to one map, and a name found in two of them is an error.
    if ((argument == "--instance-size" || argument == "--natives") && i + 1 < argc) {
      const char* value = argv[++i];
      if (argument == "--natives") {
        const std::string error = ReadNatives(value, options.natives);
        if (!error.empty()) return Fail(error);
      } else {
        u32 size = 0;
        if (!ParseNumber(value, size)) return Fail(std::string("bad instance size: ") + value);
        options.instanceSize = size;
      }
    } else if (argument.size() > 1 && argument[0] == '-') {
      std::fputs(kUsage, stderr);
      return 2;
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::vector<u8> object;
  if (!ReadWholeFile(files[0], object))
    return Fail(std::string("cannot read ") + files[0] + ": " + std::strerror(errno));
  const ScriptAssembly script = PackScriptObject(object, options);
  if (!script.Ok()) return Fail(std::string(files[0]) + ": " + script.error);
  if (!WriteWholeFile(files[1], script.ToUbxBytes())) {
    return Fail(std::string("cannot write ") + files[1] + ": " + std::strerror(errno));
  }
  return 0;
}
