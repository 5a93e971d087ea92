// The tunnels file: its lines, the tunnel blocks and the filling of missing points and tunnels.
#include "terrain/tunnels.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/virtual_file.h"

CTunnel TunnelTable[kTunnelCount];

namespace {

constexpr float kFullColour = 255.0f;

bool StartsWith(const char* line, const char* keyword) { return strncasecmp(line, keyword, std::strlen(keyword)) == 0; }
bool Is(const char* line, const char* keyword) { return strcasecmp(line, keyword) == 0; }

// "Point" then "%d,%f,%f,%f,%f,%f": what was read is stored, the rest keeps its value.
void ReadPoint(CTunnel& tunnel, const char* text, bool seen[kTunnelPoints]) {
  i32 index = -1;
  float values[5] = {};
  const int read = std::sscanf(text, "%d,%f,%f,%f,%f,%f", &index, &values[0], &values[1], &values[2], &values[3],
                               &values[4]);
  // sscanf gives -1 on empty text and 0 on text without a number; either way the tunnel stays
  // untouched.
  if (read < 1 || index < 0 || index >= i32(kTunnelPoints)) return;
  CTunnelPoint& point = tunnel.points[index];
  float* fields[4] = {&point.a, &point.b, &point.c, &point.d};
  // The count in read includes the index, hence i + 1: "2,1.5,3" gives 3, so a and b of point 2
  // are set while c and d keep their values.
  for (int i = 0; i < 4 && i + 1 < read; ++i) *fields[i] = values[i];
  if (read >= 6) point.colour = values[4] * kFullColour;
  seen[index] = true;
}

void ReadLight(CTunnelLight& light, const char* text) {
  // The text starts at the separator after the keyword, which text + 1 skips; on an empty text
  // that would step past the terminator.
  if (*text == 0) return;
  float values[5] = {};
  const int read = std::sscanf(text + 1, "%f,%f,%f,%f,%f", &values[0], &values[1], &values[2], &values[3], &values[4]);
  for (int i = 0; i < read; ++i) light.values[i] = values[i];
  // Set even when no number could be read, in which case the old values stay.
  light.present = 1;
}

void FillMissingPoints(CTunnel& tunnel, const bool seen[kTunnelPoints]) {
  for (u32 i = 0; i < kTunnelPoints; ++i) {
    if (seen[i]) continue;
    CTunnelPoint& point = tunnel.points[i];
    if (i == 0) {
      point.a = point.b = point.c = 0.0f;
      point.d = 1.0f;
      point.colour = 0.5f * kFullColour;
    } else {
      // The copies run upwards, so a gap takes the last point read before it: with 0 and 3 read, 1
      // and 2 repeat 0, and 4 and 5 repeat 3.
      point = tunnel.points[i - 1];
    }
  }
}

// The lines of one block up to its "}"; false when the file ends first.
bool ReadBlock(CStream& stream, char line[kTunnelLineSize], CTunnel* tunnel) {
  // A block without a usable number is still read to its "}", into this throwaway, so that the
  // caller's next line is the one after the block.
  CTunnel ignored;
  CTunnel& target = tunnel != nullptr ? *tunnel : ignored;
  bool seen[kTunnelPoints] = {};
  while (ReadTunnelLine(stream, line)) {
    if (Is(line, "}")) {
      if (tunnel != nullptr) FillMissingPoints(*tunnel, seen);
      return true;
    }
    if (StartsWith(line, "Point")) ReadPoint(target, line + 5, seen);
    else if (StartsWith(line, "Light1")) ReadLight(target.light1, line + 6);
    else if (StartsWith(line, "Light2")) ReadLight(target.light2, line + 6);
  }
  return false;
}

}  // namespace

i32 ReadTunnelLine(CStream& stream, char line[kTunnelLineSize]) {
  for (;;) {
    line[0] = 0;
    stream.ReadLine(line, kTunnelLineSize, '\n');
    // A last line without a newline still counts: the stream may have ended, but line[0] is then
    // set.
    if (stream.GetState() != kStreamGood && line[0] == 0) return 0;
    const char* start = line;
    while (*start == ' ' || *start == '\t') ++start;
    size_t length = std::strlen(start);
    std::memmove(line, start, length + 1);
    while (length > 0 && u8(line[length - 1]) >= 1 && u8(line[length - 1]) <= 31) line[--length] = 0;
    if (line[0] == '/' && line[1] == '/') continue;
    return 1;
  }
}

i32 LoadTunnels() {
  CVirtualFile file("Terrains\\Tunnels.atd", kModeRead);
  char line[kTunnelLineSize] = {};
  if (file.GetState() != kStreamGood || !ReadTunnelLine(file, line) || !Is(line, "Tunnels") ||
      !ReadTunnelLine(file, line) || !Is(line, "{")) {
    return 0;
  }
  u64 seen = 0;
  while (ReadTunnelLine(file, line)) {
    if (Is(line, "}")) {
      // Gaps repeat the last tunnel read; the tunnels before the first one read stay.
      for (u32 n = 1; n < kTunnelCount; ++n) {
        // The mask keeps the bits below n: with 3 and 5 read, 1 and 2 stay, 4 copies 3, and 6 to
        // 63 copy 5.
        if ((seen >> n & 1) == 0 && (seen & ((u64(1) << n) - 1)) != 0) TunnelTable[n] = TunnelTable[n - 1];
      }
      return 1;
    }
    if (!StartsWith(line, "Tunnel")) continue;
    i32 number = -1;
    const bool numbered = std::sscanf(line + 6, "%d", &number) == 1 && number >= 0 && number < i32(kTunnelCount);
    if (!ReadTunnelLine(file, line) || !Is(line, "{")) return 0;
    CTunnel* tunnel = nullptr;
    if (numbered) {
      seen |= u64(1) << number;
      tunnel = &TunnelTable[number];
      // A light now counts only if this block names it, so a reload does not keep one dropped from
      // the block.
      tunnel->light1.present = tunnel->light2.present = 0;
    }
    if (!ReadBlock(file, line, tunnel)) return 0;
  }
  return 0;
}
