// Reads a save file whole before a load touches the running game: the header and its check,
// the saved mode, and the body decompressed to the end of its zlib stream with its check
// value, so a file that is damaged anywhere in its compressed form is refused up front.
#pragma once

#include "app/save_game.h"
#include "core/strings.h"
#include "platform/types.h"

struct CSaveFileContents {
  CSaveFileContents() = default;
  CSaveFileContents(const CSaveFileContents&) = delete;
  CSaveFileContents& operator=(const CSaveFileContents&) = delete;
  ~CSaveFileContents() { delete[] body; }

  CSaveHeader header{};
  ESaveCheck check = kSaveOk;
  u32 savedMode = 0;
  u8* body = nullptr;  // what follows the saved mode, decompressed
  u32 bodySize = 0;
};

// True with contents filled; false with the reason in refusal.
bool ReadSaveFile(const char* fileName, CSaveFileContents& contents, CNarrowString& refusal);
