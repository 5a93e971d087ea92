// The session list's rows.
#include "net_setup_screens/session_rows.h"

#include <string>

#include "core/translation.h"

namespace {

// Turns a found session into one rich-text row and tells whether it can be joined, both from the
// data its host publishes. No data means the host is still initializing, a first byte other than
// zero means the game has started, and zero means an open session whose map title follows.
// FormatSessionRow gives each case its own look, and IsJoinableSession accepts the last case
// alone.
constexpr char16_t kTabStops[] = u"<T1=0l><T2=40%r><T3=50%c><T4=60%c>";

std::u16string Text(const char* key) { return std::u16string(Translate(key).Text()); }

std::u16string Number(u32 value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// The map's title after the published data's first byte, up to its terminating zero.
std::u16string MapTitle(const std::vector<u8>& data) {
  std::u16string title;
  // Characters are two bytes each, low byte first. The bound drops an incomplete last one: four
  // bytes of data hold the first byte, one character and a byte that is ignored.
  for (size_t at = 1; at + 1 < data.size(); at += 2) {
    const char16_t c = char16_t(data[at] | (data[at + 1] << 8));
    if (c == 0) break;
    title += c;
  }
  return title;
}

}  // namespace

bool IsJoinableSession(const CNetHostRecord& host) {
  return !host.desc.reservedData.empty() && host.desc.reservedData[0] == 0;
}

CWideString FormatSessionRow(const CNetHostRecord& host) {
  const std::vector<u8>& data = host.desc.reservedData;
  const std::u16string name(host.sessionName.Text());
  const std::u16string ms = u" " + Text("translateNetwork2Milliseconds");
  std::u16string row = kTabStops;
  // A started session shows just its current players, while the other rows show current and
  // maximum.
  if (!data.empty() && data[0] != 0) {
    row += u"<0xFF808080>" + name + u"<T+>" + Number(host.latencyMs) + ms + u"<T+>" +
           Number(host.desc.currentPlayers) + u"<T+>" + Text("translateNetwork2SessionStarted");
  } else {
    row += name + u"<T+><0xFF00FFFF>" + Number(host.latencyMs) + ms + u"<T+><0xFFFF0000>" +
           Number(host.desc.currentPlayers) + u"/" + Number(host.desc.maxPlayers) + u"<T+><0xFF0000FF>" +
           (data.empty() ? u"<l10>" + Text("translateNetwork2Initializing") : MapTitle(data));
  }
  return CWideString(row.c_str());
}
