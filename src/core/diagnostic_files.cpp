// The path of the trace log and the crash report.
#include "core/diagnostic_files.h"

#include <string>

#include "core/file_system.h"
#include "platform/host_info.h"

CNarrowString DiagnosticFilePath(const char* folder, const char* suffix) {
  CNarrowString path = folder != nullptr ? CNarrowString(folder) : FileSystem().GetOutputFolder();
  const i32 length = path.Length();
  if (length > 0 && path[length - 1] != '\\' && path[length - 1] != '/') path.AppendChar('\\');
  path.Append(platform::ComputerName().c_str());
  path.Append(suffix);
  return path;
}
