// The lobby client's transport: the hidden socket window and its notifications, the host
// lookup and connection, the line queues and the framed binary blocks of the login exchange.
#include <cstring>

#include "lobby/lobby_blocks.h"
#include "lobby/lobby_client.h"
#include "lobby/lobby_notification.h"
#include "lobby/socket_window_map.h"
#include "platform/codepage.h"

using platform::kSocketClose;
using platform::kSocketConnect;
using platform::kSocketErrorWouldBlock;
using platform::kSocketRead;
using platform::kSocketWrite;
using platform::LResult;

namespace {

constexpr u32 kAllEvents = kSocketRead | kSocketWrite | kSocketClose;
constexpr u32 kNoWriteEvents = kSocketRead | kSocketClose;
constexpr u32 kReadChunk = 4096;
constexpr u32 kMaxReadPerNotification = 64 * kReadChunk;

}  // namespace

i32 PVClient::CreateSocketWindow(const u8* info, u32 size, u32) {
  if (!OnMainThread("CreateSocketWindow")) return 0;
  WipeBytes(clientInfo);
  clientInfoSize = size + 4;
  clientInfo.assign(clientInfoSize, 0);
  std::memcpy(clientInfo.data(), &clientInfoSize, 4);
  if (size != 0 && info != nullptr) std::memcpy(clientInfo.data() + 4, info, size);
  if (window == 0) {
    platform::WindowCreateInfo create;
    create.title = "";
    create.proc = &PVClient::SocketWindowProc;
    window = platform::CreateWindow(create);
    if (window == 0) return 0;
  }
  SocketWindowMap().Set(window, this);
  return 1;
}

i32 PVClient::Connect(const char16_t* host, u16 port, const char16_t* user,
                      const char16_t* passwordText, u32) {
  if (!OnMainThread("Connect")) return 0;
  // A new connection starts its framing afresh, whatever the last one left half done.
  Disconnect();
  binaryIn.Wipe();
  binaryOut.Wipe();
  textIn.Wipe();
  textOut.Wipe();
  binaryInHoldsLength = false;
  serverHost = host != nullptr ? host : u"";
  serverPort = port;
  userName = user != nullptr ? user : u"";
  password = passwordText != nullptr ? passwordText : u"";
  char narrowHost[1024];
  platform::WideToNarrow(serverHost.Text(), -1, narrowHost, sizeof narrowHost);
  hostLookup = sockets->AsyncGetHostByName(window, kLobbyHostLookupMessage, narrowHost,
                                           hostEntry, sizeof hostEntry);
  loginState = 1;
  return hostLookup != 0 ? 1 : 0;
}

i32 PVClient::Disconnect() {
  if (!OnMainThread("Disconnect")) return 1;
  if (hostLookup != 0) {
    sockets->CancelAsyncRequest(hostLookup);
    hostLookup = 0;
  }
  if (socket == platform::kInvalidSocket) return 1;
  sockets->AsyncSelect(socket, window, kLobbySocketMessage, 0);
  sockets->CloseSocket(socket);
  socket = platform::kInvalidSocket;
  return 1;
}

LResult PVClient::SocketWindowProc(platform::WindowHandle window, u32 message,
                                   platform::WParam wParam, platform::LParam lParam) {
  if (message != kLobbyHostLookupMessage && message != kLobbyConnectMessage &&
      message != kLobbySocketMessage) {
    return platform::DefWindowProc(window, message, wParam, lParam);
  }
  PVClient* client = SocketWindowMap().Find(window);
  if (client == nullptr) return -1;
  // Events may drop the last reference of this client; it is freed after we return.
  CLobbyNotificationScope notification;
  const i32 error = i32(platform::HighWord(u64(lParam)));
  switch (message) {
    case kLobbyHostLookupMessage:
      // A lookup that was cancelled or replaced since has nothing to say.
      if (u32(wParam) != client->hostLookup || client->hostLookup == 0) return 0;
      if (error != 0) {
        client->hostLookup = 0;
        return client->OnConnectFailed(error);
      }
      return client->OnHostFound();
    case kLobbyConnectMessage:
      if (client->clientInfoSize == 0) return -1;
      if (u32(wParam) != client->socket) return 0;
      if (error != 0) {
        PVClientTrace("PVClient : connection couldn't be established\n");
        return client->OnConnectFailed(error);
      }
      return client->OnConnected();
    default:
      // Socket handles are never reused: a notification of a closed socket is stale.
      if (u32(wParam) != client->socket) return 0;
      return client->OnSocketEvent(platform::LowWord(u64(lParam)), error);
  }
}

LResult PVClient::OnHostFound() {
  std::memset(serverAddress, 0, sizeof serverAddress);
  serverAddress[0] = u8(platform::kAddressFamilyInet);
  serverAddress[2] = u8(serverPort >> 8);  // network byte order
  serverAddress[3] = u8(serverPort);
  hostLookup = 0;
  if (!platform::FirstHostAddress(hostEntry, sizeof hostEntry, serverAddress + 4)) {
    return OnConnectFailed(platform::kSocketErrorHostNotFound);
  }
  socket = sockets->OpenSocket(platform::kAddressFamilyInet, platform::kSocketTypeStream, 0);
  if (socket == platform::kInvalidSocket) return OnConnectFailed(sockets->GetLastError());
  PVClientTrace("PVClient : Connecting to host ...\n");
  sockets->AsyncSelect(socket, window, kLobbyConnectMessage, kSocketConnect);
  if (sockets->Connect(socket, serverAddress, sizeof serverAddress) != 0) {
    const i32 error = sockets->GetLastError();
    if (error != kSocketErrorWouldBlock) {
      Disconnect();
      return OnConnectFailed(error);
    }
  }
  return 0;
}

LResult PVClient::OnConnected() {
  sockets->SetNonBlocking(socket, true);
  PVClientTrace("PVClient : connection established\n");
  binaryOut.SetFrom(clientInfo.data(), clientInfoSize);
  PVClientTrace("PVClient : Sending client inforamtion\n");
  sockets->AsyncSelect(socket, window, kLobbySocketMessage, kAllEvents);
  const i32 sent = sockets->Send(socket, binaryOut.data.get(), i32(binaryOut.size), 0);
  if (sent > 0) binaryOut.done += u32(sent);
  return 0;
}

LResult PVClient::OnSocketEvent(u32 event, i32 error) {
  if (event & kSocketClose) OnConnectionClosed(error);
  if ((event & kSocketWrite) && socket != platform::kInvalidSocket) {
    PVClientTrace("PVClient : WM_SEND_COMPLETE\n");
    PumpSendQueue();
  }
  if ((event & kSocketRead) && socket != platform::kInvalidSocket) {
    PVClientTrace("PVClient : WM_RECV_COMPLETE\n");
    ReadBinary();
  }
  return 0;
}

void PVClient::Rearm(u32 events) {
  sockets->AsyncSelect(socket, window, kLobbySocketMessage, events);
}

void PVClient::CloseForFault(i32 code) {
  Disconnect();
  textIn.Wipe();
  binaryIn.Wipe();
  binaryInHoldsLength = false;
  OnConnectionClosed(code);
}

void PVClient::AppendText(const CNarrowString& line) {
  if (!OnMainThread("AppendText")) return;
  const char zero = 0;
  textOut.Append(line.Text(), u32(line.Length()));
  textOut.Append(&zero, 1);
}

i32 PVClient::SendTextQueue() {
  if (!OnMainThread("SendTextQueue")) return 0;
  Rearm(kAllEvents);
  const u32 offered = textOut.Length();
  i32 sent = offered == 0 ? 0 : sockets->Send(socket, textOut.Data(), i32(offered), 0);
  const i32 error = sent < 0 ? sockets->GetLastError() : 0;
  if (sent < 0) sent = 0;
  textOut.RemoveFront(u32(sent));
  if (u32(sent) == offered) Rearm(kNoWriteEvents);
  return error != 0 && error != kSocketErrorWouldBlock ? 0 : 1;
}

i32 PVClient::ReceiveText() {
  u8 chunk[kReadChunk];
  // A server that keeps the socket full would keep the loop going: what stays unread waits
  // for the next read notification, after these lines have been handled.
  for (u32 read = 0; read < kMaxReadPerNotification; read += kReadChunk) {
    Rearm(kAllEvents);
    const i32 got = sockets->Receive(socket, chunk, i32(sizeof chunk), 0);
    if (got == 0) return 0;
    if (got < 0) return sockets->GetLastError() == kSocketErrorWouldBlock ? 1 : 0;
    u32 taken = 0;
    if (loginState == 2) taken = TakeAnnouncedBytes(chunk, u32(got));
    textIn.Append(chunk + taken, u32(got) - taken);
    // The block a "bin" line announced may follow it in textIn: the lines are handled (and
    // the block taken out) before the bytes without a zero count as an overlong line.
    if (textIn.UnterminatedLength() > kMaxLobbyLine) HandleReceivedLines();
    if (textIn.UnterminatedLength() > kMaxLobbyLine) {
      CloseForFault(kLobbyCloseLineTooLong);
      return 0;
    }
    if (u32(got) != kReadChunk) return 1;
  }
  return 1;
}

void PVClient::HandleReceivedLines() {
  for (;;) {
    if (loginState == 2) textIn.RemoveFront(TakeAnnouncedBytes(textIn.Data(), textIn.Length()));
    if (loginState != 0 || !textIn.HasLine()) return;
    const CNarrowString line = textIn.TakeLine();
    const CWideString wide = line.ToWide();
    ParseServerLine(wide.Text(), 0);
  }
}

// Nothing reads the block a "bin" line announces: it is taken whole and dropped, and the
// lines behind it are read again.
u32 PVClient::TakeAnnouncedBytes(const u8* bytes, u32 count) {
  const u32 missing = binaryIn.size - binaryIn.done;
  const u32 taken = count < missing ? count : missing;
  if (taken != 0) std::memcpy(binaryIn.data.get() + binaryIn.done, bytes, taken);
  binaryIn.done += taken;
  if (binaryIn.IsComplete()) {
    binaryIn.Wipe();
    loginState = 0;
  }
  return taken;
}

i32 PVClient::BeginBinaryReceive(u32 size) {
  binaryIn.Prepare(size);
  return ContinueBinaryReceive();
}

i32 PVClient::ContinueBinaryReceive() {
  Rearm(kAllEvents);
  const u32 missing = binaryIn.size - binaryIn.done;
  if (missing == 0) return 1;
  const i32 got = sockets->Receive(socket, binaryIn.data.get() + binaryIn.done, i32(missing), 0);
  if (got == 0) return 0;
  if (got < 0) return sockets->GetLastError() == kSocketErrorWouldBlock ? 1 : 0;
  binaryIn.done += u32(got);
  return 1;
}

i32 PVClient::SendBinary(const u8* bytes, u32 size) {
  std::vector<u8> framed(size + 4);
  const u32 total = size + 4;
  std::memcpy(framed.data(), &total, 4);
  if (size != 0) std::memcpy(framed.data() + 4, bytes, size);
  binaryOut.SetFrom(framed.data(), total);
  WipeBytes(framed);
  return ContinueBinarySend();
}

i32 PVClient::ContinueBinarySend() {
  Rearm(kAllEvents);
  const u32 offered = binaryOut.size - binaryOut.done;
  i32 sent = offered == 0 ? 0
                          : sockets->Send(socket, binaryOut.data.get() + binaryOut.done,
                                          i32(offered), 0);
  if (sent < 0) sent = 0;
  binaryOut.done += u32(sent);
  if (u32(sent) == offered) Rearm(kNoWriteEvents);
  return 1;
}

i32 PVClient::BeginFrameReceive() {
  if (binaryIn.IsComplete()) binaryInHoldsLength = true;
  return BeginBinaryReceive(4);
}

i32 PVClient::PumpSendQueue() {
  switch (loginState) {
    case 0:
      if (textOut.HasLine()) {
        SendTextQueue();
        if (textOut.HasLine()) PVClientTrace("PVClient : There are strings in queue still\n");
      }
      return 1;
    case 1:
    case 5:
      if (binaryOut.IsComplete()) {
        PVClientTrace(loginState == 1 ? "PVClient : Client inforamtion send complete\n"
                                      : "PVClient : Login inforamtion send complete\n");
        PVClientTrace("PVClient : Waiting for server response\n");
        if (loginState == 5) WipeSentLogin();
        binaryOut.Wipe();
        loginState = loginState == 1 ? 4 : 7;
        BeginFrameReceive();
        // The answer may have come before this notification, and its receive may have taken
        // all of it: no read notification follows for an empty socket, so it is handled now.
        if (binaryIn.IsComplete()) ReadFrame();
        return 1;
      }
      ContinueBinarySend();
      return 1;
    case 7:
      // A block of Login or CreateAccount is still being sent while its answer is awaited.
      if (!binaryOut.IsComplete()) {
        ContinueBinarySend();
        if (binaryOut.IsComplete()) WipeSentLogin();
      }
      return 1;
    default:
      return 1;
  }
}

i32 PVClient::ReadBinary() {
  switch (loginState) {
    case 0:
    case 2:
      ReceiveText();
      HandleReceivedLines();
      return 1;
    case 4:
    case 7:
      return ReadFrame();
    default:
      return 1;
  }
}

// A frame comes as its length, then its body; both may already wait in the socket, so the
// body is read in the same call as the length that announced it.
i32 PVClient::ReadFrame() {
  for (int step = 0; step < 3; ++step) {
    const bool filled = binaryIn.IsComplete() && binaryIn.done != 0;
    if (filled && binaryInHoldsLength) {
      u32 total = 0;
      std::memcpy(&total, binaryIn.data.get(), 4);
      if (total < kMinLobbyFrame || total > kMaxLobbyFrame) {
        CloseForFault(kLobbyCloseBadFrameLength);
        return 1;
      }
      binaryInHoldsLength = false;
      BeginBinaryReceive(total - 4);
      if (!binaryIn.IsComplete()) return 1;
      continue;
    }
    if (filled) return HandleFrameBody();
    if (binaryIn.data == nullptr || ContinueBinaryReceive() == 0) return 1;
    if (!binaryIn.IsComplete()) return 1;
  }
  return 1;
}

i32 PVClient::HandleFrameBody() {
  std::vector<u8> body(binaryIn.data.get(), binaryIn.data.get() + binaryIn.size);
  binaryIn.Wipe();
  if (loginState == 4) {
    if (CheckClientInfoAnswer(body.data(), u32(body.size())) == 0) return 1;
    loginState = 5;
    std::vector<u8> login;
    BuildLoginBlock(login);
    std::vector<u8> packed;
    DeflateLobbyBlock(login, packed);
    WipeBytes(login);
    SendBinary(packed.data(), u32(packed.size()));
    WipeBytes(packed);
    if (binaryOut.IsComplete()) WipeSentLogin();
    return 1;
  }
  loginState = 0;
  const i32 result = ParseBinaryBlock(body.data(), u32(body.size()));
  if (result == 0 && socket != platform::kInvalidSocket) {
    sockets->AsyncSelect(socket, window, 0, 0);
  }
  if (loginState == 7 && socket != platform::kInvalidSocket) {
    BeginFrameReceive();
    // As after a send: the next answer's length, if it was all the socket held, is read now.
    if (binaryIn.IsComplete()) ReadFrame();
  }
  return 0;
}
