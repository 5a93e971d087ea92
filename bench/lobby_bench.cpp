// A 2 MB burst of 20,000 server lines arriving at the lobby client: appended to its receive
// queue in the 4,096-byte pieces the socket gives, cut at the zero bytes, converted to UTF-16
// and handed to a counting line parser. The goal is 100 ms for the whole burst; the reference
// is a memchr scan counting the same lines in the same bytes ("ratio_to_memchr"). Then a
// channel's listing of users stored by the lobby window, the user list kept in order, and a
// wrapped chat line.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench_fonts.h"
#include "core/string_arrays.h"
#include "hud/message_log.h"
#include "lobby/lobby_window.h"
#include "lobby/quiet_lobby_client.h"
#include "ui/list_box.h"
#include "ui/rich_text_measure.h"

namespace {

constexpr u32 kLines = 20000;
constexpr u32 kBurst = 2u << 20;
constexpr u32 kPiece = 4096;

// Channel chat and list lines of about a hundred bytes each, filling the burst exactly.
const std::vector<u8>& Burst() {
  static const std::vector<u8> burst = [] {
    std::vector<u8> bytes;
    bytes.reserve(kBurst);
    const u32 lineBytes = kBurst / kLines;  // with its zero byte
    for (u32 i = 0; i < kLines; ++i) {
      std::string line = "/send \"#Lobby\" \"Player" + std::to_string(i % 97) + "\" \"";
      while (line.size() + 2 < lineBytes) line += char('a' + (i + line.size()) % 26);
      line += '"';
      bytes.insert(bytes.end(), line.begin(), line.end());
      bytes.push_back(0);
    }
    bytes.resize(kBurst, 'x');  // the last line waits for its end, as a burst's tail may
    return bytes;
  }();
  return burst;
}

class CCountingClient final : public CQuietLobbyClient {
 public:
  CCountingClient() : CQuietLobbyClient(0) {}
  i32 ParseServerLine(const char16_t* line, u32) override {
    ++lines;
    characters += line[0] != 0 ? 1 : 0;
    return 1;
  }
  u32 lines = 0;
  u32 characters = 0;
};

u32 CountWithMemchr(const std::vector<u8>& bytes) {
  u32 count = 0;
  const u8* at = bytes.data();
  const u8* end = at + bytes.size();
  while (const void* zero = std::memchr(at, 0, size_t(end - at))) {
    ++count;
    at = static_cast<const u8*>(zero) + 1;
  }
  return count;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The shortest times, in seconds, of the work measured and of its reference over the
// iterations; the work's time is the iteration's. Reported as "<work>_ms", "goal_ms",
// "<reference>_ms" and "ratio_to_<reference>", in milliseconds.
class CBestTimes {
 public:
  void Reference(double seconds) { reference_ = std::min(reference_, seconds); }
  void Work(benchmark::State& state, double seconds) {
    work_ = std::min(work_, seconds);
    state.SetIterationTime(seconds);
  }
  void Report(benchmark::State& state, const std::string& work, double goalMs,
              const std::string& reference) const {
    state.counters[work + "_ms"] = work_ * 1000;
    state.counters["goal_ms"] = goalMs;
    state.counters[reference + "_ms"] = reference_ * 1000;
    state.counters["ratio_to_" + reference] = work_ / reference_;
  }

 private:
  double work_ = 1e9;
  double reference_ = 1e9;
};

// The wide strings of the narrow texts make(0) to make(count - 1), in that order.
template <typename Make>
std::vector<CWideString> WideStrings(u32 count, Make make) {
  std::vector<CWideString> made;
  made.reserve(count);
  for (u32 i = 0; i < count; ++i) made.push_back(CNarrowString(make(i).c_str()).ToWide());
  return made;
}

void BM_LobbyLineBurst(benchmark::State& state) {
  const std::vector<u8>& burst = Burst();
  CBestTimes best;
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    const u32 scanned = CountWithMemchr(burst);
    best.Reference(Seconds(begin));

    CCountingClient client;
    begin = std::chrono::steady_clock::now();
    for (u32 at = 0; at < burst.size(); at += kPiece) {
      client.textIn.Append(burst.data() + at, std::min<u32>(kPiece, u32(burst.size()) - at));
    }
    client.HandleReceivedLines();
    best.Work(state, Seconds(begin));
    if (client.lines != scanned || scanned != kLines) state.SkipWithError("lines lost");
  }
  state.SetBytesProcessed(i64(state.iterations()) * kBurst);
  best.Report(state, "burst", 100, "memchr");
}
BENCHMARK(BM_LobbyLineBurst)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// A channel's listing of 1,000 users as "$user" lines, handed one by one to the lobby window,
// which stores each user (and would add its row to an open lobby screen). The goal is 50 ms;
// the reference parses the same lines in a client whose events do nothing ("ratio_to_parse").
namespace {

constexpr u32 kListedUsers = 1000;

const std::vector<CWideString>& UserLines() {
  static const std::vector<CWideString> lines =
      WideStrings(kListedUsers, [](u32 i) { return "$user \"Player" + std::to_string(i) + "\" 1"; });
  return lines;
}

void BM_LobbyUserListing(benchmark::State& state) {
  const std::vector<CWideString>& lines = UserLines();
  CBestTimes best;
  for (auto _ : state) {
    CQuietLobbyClient parser(0);
    auto begin = std::chrono::steady_clock::now();
    for (const CWideString& line : lines) parser.ParseServerLine(line.Text(), 0);
    best.Reference(Seconds(begin));

    CLobbyWindow* window = new CLobbyWindow();
    begin = std::chrono::steady_clock::now();
    for (const CWideString& line : lines) window->ParseServerLine(line.Text(), 0);
    best.Work(state, Seconds(begin));
    if (window->users.GetSize() != i32(kListedUsers)) state.SkipWithError("users lost");
    window->Release();
  }
  best.Report(state, "listing", 50, "parse");
}
BENCHMARK(BM_LobbyUserListing)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// 5,000 users put into a list box kept in order, as the lobby screen's user list is filled;
// the goal is 20 ms; the reference puts the same names into the same list box unsorted
// ("ratio_to_unsorted"). The rows are measured without a skin's font in both.
namespace {

constexpr i32 kSortedUsers = 5000;

const std::vector<CWideString>& ShuffledNames() {
  static const std::vector<CWideString> names = [] {
    u32 seed = 12345;
    return WideStrings(u32(kSortedUsers), [&seed](u32) {
      seed = seed * 1103515245u + 12345u;
      return "Player" + std::to_string(seed % 100000);
    });
  }();
  return names;
}

double FillList(bool sorted) {
  CListBox* list = new CListBox();
  if (sorted) list->controlState |= kListSorted;
  const auto begin = std::chrono::steady_clock::now();
  for (const CWideString& name : ShuffledNames()) list->InsertItem(list->GetCount(), name, 0);
  const double took = Seconds(begin);
  const bool complete = list->GetCount() == kSortedUsers;
  list->Release();
  return complete ? took : -1;
}

void BM_LobbySortedUserList(benchmark::State& state) {
  CBestTimes best;
  for (auto _ : state) {
    const double unsorted = FillList(false);
    const double sorted = FillList(true);
    if (sorted < 0 || unsorted < 0) {
      state.SkipWithError("rows lost");
      break;
    }
    best.Reference(unsorted);
    best.Work(state, sorted);
  }
  best.Report(state, "sorted", 20, "unsorted");
}
BENCHMARK(BM_LobbySortedUserList)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// One long chat line wrapped into the rows of the lobby's chat, 400 pixels wide in Arial 13, as
// each line the chat shows is; the goal is 0.5 ms; the reference measures the same text on
// one line ("ratio_to_measure").
namespace {

const CWideString& LongChatLine() {
  static const CWideString line = [] {
    std::string text = "Player42: ";
    for (int i = 0; text.size() < 300; ++i) text += "word" + std::to_string(i % 17) + " ";
    return CNarrowString(text.c_str()).ToWide();
  }();
  return line;
}

void BM_LobbyChatLineWrap(benchmark::State& state) {
  CUIFont* font = BenchArialFont();
  const CWideString& line = LongChatLine();
  CBestTimes best;
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    const RichTextSize size = MeasureRichText(line, kTextSingleLine, font, 0, nullptr);
    best.Reference(Seconds(begin));
    benchmark::DoNotOptimize(size);
    CWideStringArray rows;
    begin = std::chrono::steady_clock::now();
    WrapTextLines(line.Text(), 400, 1, font, rows);
    best.Work(state, Seconds(begin));
    if (rows.GetSize() < 2) state.SkipWithError("the line did not wrap");
  }
  best.Report(state, "wrap", 0.5, "measure");
}
BENCHMARK(BM_LobbyChatLineWrap)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
