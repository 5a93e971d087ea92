// The cut-scenes' subtitles: one text file for every video, "subtitles.txt" in the language
// folder, UTF-16 little-endian, a section per video:
//
//   cutscene intro01
//   {
//   PosY 0.85
//   text 2.5 "The first line"
//   }
//
// Keywords compare without case over their own length, names with case; a section that is
// not read to its "}" without fault gives no subtitles at all.
#pragma once

#include <vector>

#include "core/strings.h"
#include "platform/types.h"

class CStream;

struct CSubtitle {
  CWideString text;
  float time = 0;     // seconds after the video started playing
  float posY = 0.95f;  // the top of the text as a fraction of the video's height
};

using CSubtitleArray = std::vector<CSubtitle>;

inline constexpr i32 kSubtitleLineChars = 1024;  // a line holds at most 1,023 characters

// Fills subtitles from the first section named videoName: 1 when it was read to its "}",
// else 0 with subtitles empty.
i32 ReadSubtitles(CStream& stream, const CNarrowString& videoName, CSubtitleArray& subtitles);
// The same from the language folder's file through the file system; 0 when it cannot be opened.
i32 LoadSubtitles(const CNarrowString& videoName, CSubtitleArray& subtitles);
