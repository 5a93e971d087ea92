// Welding a 20k-vertex render buffer from the corners of its triangles (goal: at most 10 ms)
// through FindVertex, beside the same build welded the plainest hashed way (the standard
// library's hash map over each record's bytes), measured in the same run; the ratio is the
// engine's over the reference's. The linear search is printed too, as what hashing saves.
#include <benchmark/benchmark.h>

#include <time.h>

#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "render/render_buffer.h"

namespace {

double ThreadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Bump {
  float position[3];
  u32 diffuse, specular;
  float normal[3], u;
  u16 bones[2];
  float tangent[3];
};

// A 141 x 141 grid of distinct vertices (19,881) visited as the six corners of each cell's
// two triangles, so that most corners repeat one seen before.
std::vector<CRenderBuffer52::Record> GridCorners() {
  constexpr int kSide = 141;
  auto vertex = [](int x, int y) {
    return CRenderBuffer52::Record::From(
        Bump{{float(x), float(y), 0.0f}, 0xFFFFFFFF, 0xFF000000, {0, 0, 1}, float(x) / kSide, {0, 0},
             {1, 0, float(y) / kSide}});
  };
  std::vector<CRenderBuffer52::Record> corners;
  for (int y = 0; y + 1 < kSide; ++y) {
    for (int x = 0; x + 1 < kSide; ++x) {
      for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}}) corners.push_back(vertex(x + dx, y + dy));
    }
  }
  return corners;
}

i32 LinearFind(const CRenderBuffer52& buffer, const CRenderBuffer52::Record& record) {
  for (i32 i = 0; i < buffer.vertices.GetSize(); ++i) {
    if (VertexRecordsMatch(&kRecord52Key, reinterpret_cast<const u8*>(buffer.vertices[i].words),
                           reinterpret_cast<const u8*>(record.words), 52))
      return i;
  }
  return -1;
}

// The buffer is emptied first and keeps its storage, as a batch builder's buffer does.
template <class Find>
double BuildMs(CRenderBuffer52& buffer, const std::vector<CRenderBuffer52::Record>& corners, Find find,
               i32* vertexCount) {
  buffer.ClearGeometry();
  const double start = ThreadMs();
  for (const CRenderBuffer52::Record& corner : corners) {
    i32 at = find(buffer, corner);
    if (at < 0) at = buffer.vertices.Add(corner);
    buffer.indices.Add(u16(at));
  }
  const double elapsed = ThreadMs() - start;
  *vertexCount = buffer.vertices.GetSize();
  return elapsed;
}

// The plain hashed weld: every record's bytes a key of one hash map, the map emptied with the
// buffer. Matches what FindVertex matches on the grid, whose repeated corners are exact copies.
struct CPlainWeld {
  std::unordered_map<std::string_view, i32> seen;
  i32 operator()(CRenderBuffer52& buffer, const CRenderBuffer52::Record& record) {
    if (buffer.vertices.GetSize() == 0) seen.clear();
    const std::string_view key(reinterpret_cast<const char*>(record.words), 52);
    const auto [at, added] = seen.try_emplace(key, buffer.vertices.GetSize());
    return added ? -1 : at->second;
  }
};

void BM_FindVertexBesideLinearSearch(benchmark::State& state) {
  const std::vector<CRenderBuffer52::Record> corners = GridCorners();
  i32 vertices = 0;
  CRenderBuffer52 buffer;
  BuildMs(buffer, corners, LinearFind, &vertices);
  const double linear = BuildMs(buffer, corners, LinearFind, &vertices);
  CPlainWeld weld;
  weld.seen.reserve(corners.size());
  BuildMs(buffer, corners, std::ref(weld), &vertices);
  const double plainHashed = BuildMs(buffer, corners, std::ref(weld), &vertices);
  const i32 plainVertices = vertices;
  double hashed = 0;
  for (auto _ : state) {
    hashed = BuildMs(
        buffer, corners, [](CRenderBuffer52& b, const CRenderBuffer52::Record& r) { return b.FindVertex(r); }, &vertices);
  }
  state.counters["vertices"] = vertices;
  state.counters["corners"] = double(corners.size());
  state.counters["hashed_ms"] = hashed;
  state.counters["linear_ms"] = linear;
  state.counters["plain_hash_map_ms"] = plainHashed;
  state.counters["plain_hash_map_vertices"] = plainVertices;
  state.counters["ratio_to_plain_hash_map"] = hashed / (plainHashed > 0 ? plainHashed : 1e-9);
}
BENCHMARK(BM_FindVertexBesideLinearSearch)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
