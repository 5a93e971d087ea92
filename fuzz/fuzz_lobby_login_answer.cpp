// Fuzz target for the login answer block as it comes off the wire (a zlib body): it is read
// to the end of its data and no further, and what an accepted one holds stays within the
// client's caps.
#include <cstddef>
#include <cstdint>

#include "lobby/lobby_blocks.h"
#include "lobby/login_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxLobbyFrame) return 0;
  LobbyLoginAnswer answer;
  if (ReadLoginAnswerBody(data, u32(size), answer) != LoginAnswerRead::Ok) return 0;
  for (const CWideString* text : {&answer.message, &answer.firstText, &answer.welcomeText,
                                  &answer.channel}) {
    if (text->Length() > i32(kMaxLobbyText)) __builtin_trap();
  }
  for (const LobbyBanner& banner : answer.banners) {
    if (banner.bytes.size() > kMaxLobbyBanner || (banner.sent && !IsBannerTexture(banner.bytes)))
      __builtin_trap();
  }
  for (const auto& list : answer.nameLists) {
    for (const LobbyNameEntry& entry : list) {
      if (entry.index == 0xFF) __builtin_trap();
    }
  }
  return 0;
}
