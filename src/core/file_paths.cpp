// Folder creation along a path and the formatted joining of folder and file name.
#include "core/file_paths.h"

#include <cstring>
#include <string>

#include "platform/files.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

void CreateDirectoriesForPath(const char* path) {
  if (path == nullptr) return;
  const size_t length = std::strlen(path);
  size_t start = 0;
  if (length >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    size_t i = 2;
    while (i < length && !IsSeparator(path[i])) ++i;  // server
    if (i >= length) return;
    ++i;
    while (i < length && !IsSeparator(path[i])) ++i;  // share
    if (i >= length) return;
    start = i + 1;
  }
  std::string prefix;
  for (size_t i = start; i < length; ++i) {
    if (!IsSeparator(path[i]) || i == 0) continue;
    prefix.assign(path, i);
    platform::CreateFolder(prefix.c_str());
  }
}

CNarrowString& FormatFilePathV(CNarrowString& out, const char* folder, const char* format,
                               va_list args) {
  const bool hasFolder = folder != nullptr && folder[0] != 0;
  const bool hasFormat = format != nullptr && format[0] != 0;
  if (hasFolder && hasFormat) {
    // The folder may come from outside (settings, saves): a '%' in it is no directive.
    CNarrowString name;
    name.FormatV(format, args);
    out = folder;
    out += "\\";
    out += name;
  } else if (hasFolder || hasFormat) {
    out.FormatV(hasFolder ? folder : format, args);
  } else {
    out.Clear();
  }
  return out;
}

CNarrowString& FormatFilePath(CNarrowString& out, const char* folder, const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatFilePathV(out, folder, format, args);
  va_end(args);
  return out;
}
