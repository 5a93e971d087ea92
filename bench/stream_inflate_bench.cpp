// Inflating 20 MiB through the deflate layer of memory and file streams, each run side by side
// with raw zlib over the same bytes; "ratio_to_zlib" is the stream's time over zlib's
// (best pass of each).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/file_stream.h"
#include "core/memory_stream.h"
#include "support/wd_archive_writer.h"

namespace {

// Unpacks one fixed deflated buffer repeatedly, by direct zlib calls and through a CStream, and
// compares the times. Packed makes the buffer on first use and keeps it for both benchmarks. Each
// benchmark hands SideBySide two callables that return the bytes they produced, the raw one built
// on InflateRaw and the stream one on ReadStream. Both open their source afresh, so a pass starts
// at the first packed byte.
constexpr u32 kBytes = 20 << 20;
constexpr u32 kPiece = 64 << 10;  // what the caller asks for per read, and zlib's block

// Text-like bytes: words from a small vocabulary, so deflate finds matches but not only.
const fixture::Bytes& Packed() {
  static const fixture::Bytes packed = [] {
    static const char* const kWords[] = {"unit ", "tank ", "armour ", "range ", "speed ",
                                         "0 ",    "12 ",   "250 ",    "\r\n",   "Record"};
    fixture::Bytes bytes;
    bytes.reserve(kBytes);
    u32 x = 12345;
    while (bytes.size() < kBytes) {
      x = x * 214013 + 2531011;
      const char* word = kWords[(x >> 16) % 10];
      // The length test inside the word loop cuts the last word short if need be, so the text is
      // exactly kBytes long, the figure SideBySide checks against.
      for (const char* c = word; *c && bytes.size() < kBytes; ++c) bytes.push_back(u8(*c));
      if ((x >> 8) % 3 == 0 && bytes.size() < kBytes) bytes.push_back(u8('a' + (x >> 24) % 26));
    }
    return fixture::Deflate(bytes, 6);
  }();
  return packed;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Raw zlib: input handed over by next(), output into one reused block; returns bytes made.
template <class Next>
u64 InflateRaw(Next&& next) {
  static std::vector<u8> out(kPiece);
  z_stream z{};
  inflateInit(&z);
  u64 total = 0;
  int result = Z_OK;
  while (result == Z_OK) {
    // z starts zeroed, so the first turn finds avail_in at 0 and fetches input at once. When
    // next() has no more, the loop stops and the caller gets a short total.
    if (z.avail_in == 0 && !next(z)) break;
    z.next_out = out.data();
    z.avail_out = kPiece;
    result = inflate(&z, Z_NO_FLUSH);
    total += kPiece - z.avail_out;
  }
  inflateEnd(&z);
  return total;
}

u64 ReadStream(CStream& stream) {
  static std::vector<u8> out(kPiece);
  u64 total = 0;
  while (stream.IsGood()) {
    u32 got = 0;
    stream.ReadCounted(out.data(), kPiece, &got);
    total += got;
  }
  return total;
}

// Times both sides per pass; the stream's time is the benchmark's.
template <class Raw, class Stream>
void SideBySide(benchmark::State& state, Raw&& raw, Stream&& stream) {
  double bestRaw = 1e9;
  double bestStream = 1e9;
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    const u64 rawBytes = raw();
    bestRaw = std::min(bestRaw, Seconds(begin));
    begin = std::chrono::steady_clock::now();
    const u64 streamBytes = stream();
    const double took = Seconds(begin);
    bestStream = std::min(bestStream, took);
    state.SetIterationTime(took);
    if (rawBytes != kBytes || streamBytes != kBytes) state.SkipWithError("short inflate");
  }
  state.SetBytesProcessed(i64(state.iterations()) * kBytes);
  // Best passes of 0.05 s raw and 0.06 s stream give 400 and about 333 MiB/s and a ratio of 1.2;
  // above 1 the stream is the slower side.
  state.counters["zlib_MiBps"] = kBytes / bestRaw / (1 << 20);
  state.counters["stream_MiBps"] = kBytes / bestStream / (1 << 20);
  state.counters["ratio_to_zlib"] = bestStream / bestRaw;
}

void BM_InflateMemoryStream(benchmark::State& state) {
  const fixture::Bytes& packed = Packed();
  SideBySide(
      state,
      [&] {
        bool given = false;
        return InflateRaw([&](z_stream& z) {
          // A second request means zlib has used up the whole buffer, so it is refused and
          // InflateRaw stops.
          if (given) return false;
          z.next_in = const_cast<u8*>(packed.data());
          z.avail_in = u32(packed.size());
          given = true;
          return true;
        });
      },
      [&] {
        // The stream takes the addresses of the pointer and the size, so each pass gives it fresh
        // local copies.
        u8* data = const_cast<u8*>(packed.data());
        u32 size = u32(packed.size());
        CMemoryStream stream(&data, &size, kModeRead | kModeDeflate6);
        return ReadStream(stream);
      });
}
// Manual time reports only what SetIterationTime was given, which keeps the raw zlib pass out of
// the result.
BENCHMARK(BM_InflateMemoryStream)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_InflateFileStream(benchmark::State& state) {
  fixture::TempFolder folder;
  fixture::WriteHostFile(folder.HostOf("packed.bin"), Packed(), fixture::FileTimeFromUnix(0));
  const std::string host = folder.HostOf("packed.bin");
  const std::string game = folder.Game("packed.bin");
  std::vector<u8> in(kPiece);
  SideBySide(
      state,
      [&] {
        const int fd = open(host.c_str(), O_RDONLY);
        const u64 made = InflateRaw([&](z_stream& z) {
          const ssize_t got = read(fd, in.data(), kPiece);
          // End of file and errors both stop the inflate here, including the -1 a failed open
          // passes on, so an unreadable file ends as a short inflate.
          if (got <= 0) return false;
          z.next_in = in.data();
          z.avail_in = u32(got);
          return true;
        });
        close(fd);
        return made;
      },
      [&] {
        CFileStream stream(game.c_str(), kModeRead | kModeDeflate6);
        return ReadStream(stream);
      });
}
BENCHMARK(BM_InflateFileStream)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
