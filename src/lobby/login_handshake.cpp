// The login exchange: the answer to the client information, the login blocks of the
// handshake, of Login and of CreateAccount, and the wiping of the password once sent.
#include <cstring>

#include "core/translation.h"
#include "lobby/lobby_blocks.h"
#include "lobby/lobby_client.h"

namespace {

// Enough for two texts, the fixed fields and the account details, so that the block's
// vector never moves (and so never leaves a copy of the password behind).
constexpr u32 kLoginBlockReserve = 6 * (kMaxLobbyText + 4) + 64;

void WipeString(CWideString& text) {
  if (text.Length() != 0 && text.RefCount() == 1) {
    std::memset(text.WritableBuffer(-1, false), 0, size_t(text.Length()) * sizeof(char16_t));
  }
  text.Clear();
}

}  // namespace

i32 PVClient::CheckClientInfoAnswer(const u8* body, u32 size) {
  std::vector<u8> plain;
  InflateLobbyBlock(body, size, plain);  // a cut body leaves what could be read
  CLobbyBlockReader reader(plain.data(), u32(plain.size()));
  u32 code = 0xFFFFFFFFu;
  u32 count = size;
  reader.U32(code);
  reader.U32(count);
  u32 kept = count < reader.Left() ? count : reader.Left();
  if (kept > kMaxLobbyText) kept = kMaxLobbyText;
  serverMessage.Assign(reinterpret_cast<const char*>(reader.Here()), i32(kept));
  if (code == 0) return 1;
  CWideString text;
  if (!GetTranslation(text, serverMessage.Text())) text = serverMessage.ToWide();
  OnServerDisconnect(i32(code), text.Text());
  return 0;
}

void PVClient::AppendBanners(std::vector<u8>& body) const {
  CLobbyBlockWriter writer;
  writer.U32(bannerCount);
  for (const LobbyGuid& guid : bannerGuids) writer.Bytes(guid.bytes, 16);
  body.insert(body.end(), writer.bytes.begin(), writer.bytes.end());
}

i32 PVClient::BuildLoginBlock(std::vector<u8>& out) {
  CLobbyBlockWriter writer;
  writer.bytes.reserve(kLoginBlockReserve + 16 * bannerCount);
  writer.Text(userName.Text());
  writer.Text(password.Text());
  writer.U32(0);
  writer.U32(0);
  AppendBanners(writer.bytes);
  out.swap(writer.bytes);
  return 1;
}

i32 PVClient::SendLoginBlock(const char16_t* user, const char16_t* passwordText,
                             const std::vector<u8>& details) {
  userName = user != nullptr ? user : u"";
  password = passwordText != nullptr ? passwordText : u"";
  CLobbyBlockWriter writer;
  writer.bytes.reserve(kLoginBlockReserve + details.size() + 16 * bannerCount);
  writer.Text(userName.Text());
  writer.Text(password.Text());
  writer.Bytes(details.data(), u32(details.size()));
  AppendBanners(writer.bytes);
  std::vector<u8> packed;
  DeflateLobbyBlock(writer.bytes, packed);
  WipeBytes(writer.bytes);
  loginState = 7;
  BeginFrameReceive();
  SendBinary(packed.data(), u32(packed.size()));
  WipeBytes(packed);
  if (binaryOut.IsComplete()) WipeSentLogin();
  return 1;
}

i32 PVClient::Login(const char16_t* user, const char16_t* passwordText) {
  if (!OnMainThread("Login")) return 0;
  CLobbyBlockWriter mode;
  mode.U32(0);
  return SendLoginBlock(user, passwordText, mode.bytes);
}

i32 PVClient::CreateAccount(const char16_t* user, const char16_t* passwordText,
                            const char16_t* email, u32 number, const char16_t* location,
                            u8 gender, u8 age, const char16_t* description) {
  if (!OnMainThread("CreateAccount")) return 0;
  CLobbyBlockWriter details;
  details.U32(1);
  details.Text(email);
  details.U32(number);
  details.Text(location);
  details.U8(age);
  details.U8(gender);
  details.Text(description);
  return SendLoginBlock(user, passwordText, details.bytes);
}

void PVClient::WipeSentLogin() {
  WipeString(password);
  binaryOut.Wipe();
}
