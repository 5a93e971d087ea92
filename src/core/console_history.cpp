// The history of typed console lines and its settings value "Console"/"History": the 10
// newest lines, newest first, joined by ";".
#include <algorithm>
#include <string>
#include <utility>

#include "core/console.h"
#include "platform/registry.h"

namespace {

std::string HistoryKey() { return std::string(platform::kProductKey) + "\\Console"; }

constexpr const char* kHistoryValue = "History";

}  // namespace

const char* CConsole::GetHistoryLine(i32 index) const {
  return index >= 0 && index < history.GetSize() ? history[index].Text() : nullptr;
}

void CConsole::SaveHistory() const {
  std::string text;
  i32 taken = 0;
  for (i32 i = history.GetSize() - 1; i >= 0 && taken < kHistorySavedLines; --i) {
    if (history[i].IsEmpty()) continue;
    if (taken > 0) text += ';';
    text.append(history[i].Text(), std::size_t(history[i].Length()));
    ++taken;
  }
  platform::RegistrySetString(platform::RegistryRoot::CurrentUser, HistoryKey().c_str(),
                              kHistoryValue, text);
}

void CConsole::LoadHistory() {
  const std::string key = HistoryKey();
  std::string text;
  if (!platform::RegistryQueryString(platform::RegistryRoot::CurrentUser, key.c_str(),
                                     kHistoryValue, &text) &&
      !platform::RegistryQueryString(platform::RegistryRoot::LocalMachine, key.c_str(),
                                     kHistoryValue, &text))
    return;
  i32 pieces = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t next = std::min(text.find(';', at), text.size());
    if (next > at) ++pieces;
    at = next + 1;
  }
  if (pieces == 0) return;
  // Each piece goes to the front, so the newest line (the first piece) ends last; done in one
  // pass instead of a front insertion per piece.
  const i32 kept = history.GetSize();
  history.SetSize(kept + pieces);
  for (i32 i = kept - 1; i >= 0; --i) history[i + pieces] = std::move(history[i]);
  i32 slot = pieces - 1;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t next = std::min(text.find(';', at), text.size());
    if (next > at) history[slot--] = CNarrowString(text.data() + at, i32(next - at));
    at = next + 1;
  }
}
