// The peer session's small value types, and the choice of back end.
#include "platform/peer_session.h"

#include <cstdlib>
#include <cstring>

#include "platform/peer_hub.h"
#include "platform/peer_link.h"
#include "platform/peer_session_core.h"

namespace platform {

bool PeerAddress::AddComponent(std::u16string_view name, std::u16string_view text) {
  if (name != u"hostname" || text.size() > kPeerMaxNameUnits) return false;
  // The component is stored with its terminator; the text ends there.
  hostname.assign(text.substr(0, text.find(u'\0')));
  return true;
}

bool PeerAddress::AddComponent(std::u16string_view name, u32 number) {
  if (name != u"port" || number > 0xFFFF) return false;
  port = number;
  return true;
}

PeerPassword::PeerPassword(std::u16string_view text) : units_(text.begin(), text.end()) {}

PeerPassword& PeerPassword::operator=(const PeerPassword& other) {
  if (this == &other) return *this;
  Clear();
  units_.assign(other.units_.begin(), other.units_.end());
  return *this;
}

void PeerPassword::Clear() {
  if (!units_.empty()) explicit_bzero(units_.data(), units_.size() * sizeof(char16_t));
  units_.clear();
  units_.shrink_to_fit();
}

bool PasswordsMatch(std::u16string_view given, std::u16string_view expected) {
  // Every unit of both is looked at whatever differs, so the time tells nothing but lengths.
  const size_t longest = given.size() > expected.size() ? given.size() : expected.size();
  u32 difference = u32(given.size() ^ expected.size());
  for (size_t i = 0; i < longest; ++i) {
    const u32 a = i < given.size() ? given[i] : 0;
    const u32 b = i < expected.size() ? expected[i] : 0;
    difference |= a ^ b;
  }
  volatile u32 settled = difference;
  return settled == 0;
}

std::string LinkAddress::Text() const {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF,
                ip & 0xFF, port);
  return text;
}

std::unique_ptr<PeerSession> CreateEnetPeerSession() {
  return std::make_unique<PeerSessionCore>(CreateEnetLink());
}

std::unique_ptr<PeerSession> CreatePeerSession() {
  const char* backEnd = std::getenv("ORVANTA_NET");
  if (backEnd && std::strcmp(backEnd, "loop") == 0) return PeerHub::Process().CreateSession();
  return CreateEnetPeerSession();
}

}  // namespace platform
