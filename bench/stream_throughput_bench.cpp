// Stream throughput: plain files, memory streams and deflate level 6, writing and reading, each
// alone (the layer's own byte rate, the floor the loads and saves elsewhere compare with); a
// memory stream growing from nothing at its default step, beside a vector doing the same.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/file_stream.h"
#include "core/memory_stream.h"
#include "core/stream.h"
#include "support/wd_archive_writer.h"

namespace {

constexpr u32 kBytes = 4 << 20;

// Text-like bytes that deflate can shrink, but not to nothing.
const std::vector<u8>& Payload() {
  static const std::vector<u8> payload = [] {
    std::vector<u8> bytes(kBytes);
    u32 x = 12345;
    for (u32 i = 0; i < kBytes; ++i) {
      x = x * 214013 + 2531011;
      bytes[i] = u8('a' + ((x >> 16) % 16));
    }
    return bytes;
  }();
  return payload;
}

void WriteInPieces(CStream& stream, u32 piece) {
  const std::vector<u8>& payload = Payload();
  for (u32 at = 0; at < kBytes; at += piece) stream.Write(payload.data() + at, piece);
}

// Reads to the end; a short read ends the benchmark with an error.
void ReadInPieces(benchmark::State& state, CStream& stream, u32 piece) {
  std::vector<u8> buffer(piece);
  u64 total = 0;
  while (stream.IsGood()) {
    u32 got = 0;
    stream.ReadCounted(buffer.data(), piece, &got);
    total += got;
  }
  if (total != kBytes) state.SkipWithError("short read");
}

void BM_FileWrite(benchmark::State& state) {
  fixture::TempFolder folder;
  const std::string path = folder.Game("plain.bin");
  for (auto _ : state) {
    CFileStream stream(path.c_str(), kModeWrite);
    WriteInPieces(stream, u32(state.range(0)));
    stream.Close();
  }
  state.SetBytesProcessed(i64(state.iterations()) * kBytes);
  // The layer every load and save stands on: its byte rate is the reference others use.
  state.SetLabel("no reference: the stream layer's own byte rate, the floor of the loads and saves");
}
BENCHMARK(BM_FileWrite)->Arg(4)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_FileRead(benchmark::State& state) {
  fixture::TempFolder folder;
  fixture::WriteHostFile(folder.HostOf("plain.bin"), Payload(), fixture::FileTimeFromUnix(0));
  const std::string path = folder.Game("plain.bin");
  for (auto _ : state) {
    CFileStream stream(path.c_str(), kModeRead);
    ReadInPieces(state, stream, u32(state.range(0)));
  }
  state.SetBytesProcessed(i64(state.iterations()) * kBytes);
  // The layer every load and save stands on: its byte rate is the reference others use.
  state.SetLabel("no reference: the stream layer's own byte rate, the floor of the loads and saves");
}
BENCHMARK(BM_FileRead)->Arg(4)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_MemoryWrite(benchmark::State& state) {
  for (auto _ : state) {
    u8* buffer = nullptr;
    u32 size = 0;
    {
      CMemoryStream stream(&buffer, &size, kModeWrite, -1, 1 << 16);
      WriteInPieces(stream, u32(state.range(0)));
    }
    delete[] buffer;
  }
  state.SetBytesProcessed(i64(state.iterations()) * kBytes);
  // The layer every load and save stands on: its byte rate is the reference others use.
  state.SetLabel("no reference: the stream layer's own byte rate, the floor of the loads and saves");
}
BENCHMARK(BM_MemoryWrite)->Arg(4)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_MemoryGrowth(benchmark::State& state) {
  const u32 total = u32(state.range(0));
  const std::vector<u8>& payload = Payload();
  constexpr u32 kPiece = 4096;
  double bestVector = 1e9;
  for (auto _ : state) {
    u8* buffer = nullptr;
    u32 size = 0;
    {
      CMemoryStream stream(&buffer, &size, kModeWrite);
      for (u32 at = 0; at < total; at += kPiece) stream.Write(payload.data() + at % kBytes, kPiece);
    }
    delete[] buffer;
    state.PauseTiming();
    const auto begin = std::chrono::steady_clock::now();
    std::vector<u8> vector;
    for (u32 at = 0; at < total; at += kPiece)
      vector.insert(vector.end(), payload.data() + at % kBytes, payload.data() + at % kBytes + kPiece);
    benchmark::DoNotOptimize(vector.data());
    bestVector = std::min(
        bestVector, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(i64(state.iterations()) * total);
  state.counters["vector_ms"] = bestVector * 1e3;
}
BENCHMARK(BM_MemoryGrowth)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

void BM_MemoryRead(benchmark::State& state) {
  u8* data = const_cast<u8*>(Payload().data());
  for (auto _ : state) {
    u32 size = kBytes;
    CMemoryStream stream(&data, &size, kModeRead);
    ReadInPieces(state, stream, u32(state.range(0)));
  }
  state.SetBytesProcessed(i64(state.iterations()) * kBytes);
  // The layer every load and save stands on: its byte rate is the reference others use.
  state.SetLabel("no reference: the stream layer's own byte rate, the floor of the loads and saves");
}
BENCHMARK(BM_MemoryRead)->Arg(4)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_DeflateWrite(benchmark::State& state) {
  for (auto _ : state) {
    u8* buffer = nullptr;
    u32 size = 0;
    {
      CMemoryStream stream(&buffer, &size, kModeWrite | kModeDeflate6, -1, 1 << 16);
      WriteInPieces(stream, 4096);
    }
    delete[] buffer;
  }
  state.SetBytesProcessed(i64(state.iterations()) * kBytes);
  // The layer every load and save stands on: its byte rate is the reference others use.
  state.SetLabel("no reference: the stream layer's own byte rate, the floor of the loads and saves");
}
BENCHMARK(BM_DeflateWrite)->Unit(benchmark::kMillisecond);

void BM_DeflateRead(benchmark::State& state) {
  const fixture::Bytes packed = fixture::Deflate(Payload(), 6);
  u8* data = const_cast<u8*>(packed.data());
  for (auto _ : state) {
    u32 size = u32(packed.size());
    CMemoryStream stream(&data, &size, kModeRead | kModeDeflate6);
    ReadInPieces(state, stream, 4096);
  }
  state.SetBytesProcessed(i64(state.iterations()) * kBytes);
  state.counters["packed_share"] = double(packed.size()) / kBytes;
  state.SetLabel("reference in stream_inflate_bench: the same inflate beside raw zlib");
}
BENCHMARK(BM_DeflateRead)->Unit(benchmark::kMillisecond);

}  // namespace
