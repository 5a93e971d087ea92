// The tunnel shapes of "Terrains\Tunnels.atd": up to 64 tunnels of six points and two head
// lights each, read by a console command into a process-wide table that is never saved.
#pragma once

#include "platform/types.h"

class CStream;

inline constexpr u32 kTunnelCount = 64;
inline constexpr u32 kTunnelPoints = 6;
inline constexpr i32 kTunnelLineSize = 260;

struct CTunnelPoint {
  float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
  float unset = 0.0f;  // no line sets it: it keeps what it held
  float colour = 0.0f;  // the file's e on the 0..255 scale
};
struct CTunnelLight {
  i32 present = 0;
  float values[5] = {};
};
struct CTunnel {
  CTunnelPoint points[kTunnelPoints];
  CTunnelLight light1;
  CTunnelLight light2;
};
extern CTunnel TunnelTable[kTunnelCount];

// 1 when the file was read to its closing "}"; 0 for a missing file, wrong opening lines, a
// tunnel line without its "{" or a file that ends early (the tunnels read stay, the gaps are
// not filled). A tunnel above 63 or a point outside 0..5 leaves its line or block unread.
i32 LoadTunnels();
// The next line without its leading blanks, trailing control characters and comment lines;
// 0 once the stream ends with nothing read.
i32 ReadTunnelLine(CStream& stream, char line[kTunnelLineSize]);
// The head light of a unit in the underground view, with the arguments a surface view gives
// CTerrainX::AddGroundLight: lights every cell of its window, bridges included
// (terrain_lights.cpp).
void AddTunelHeadLight(i32 fx, i32 fy, const float colour[3], float intensity);
