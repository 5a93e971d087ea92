// Where saves live and how a new one replaces an old one: the numbered file names, and the
// device a save is written to, which tests replace to simulate a failing disk.
#pragma once

#include "core/service.h"
#include "core/strings.h"
#include "platform/types.h"

class CStream;

class ISaveFileDevice {
 public:
  virtual ~ISaveFileDevice() = default;
  // An open stream for writing the named file (deflate level 6), or null.
  virtual CStream* OpenForWriting(const char* name);
};
extern CServiceSlot<ISaveFileDevice> saveFileDevice;

// The file system knows a stamp for the name.
bool SaveFileExists(const char* name);
bool SaveNumberExists(i32 number);
// Moves the written temporary file over name; false leaves both as they were.
bool ReplaceSaveFile(const char* temporaryName, const char* name);
// The companion n + 100000 of save name when its number is below 100000; -1 otherwise.
i32 RestartCompanionNumber(const char* name);
