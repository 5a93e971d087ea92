// Logs in to a lobby server through the game's own lobby client and prints what the client
// reports, one line per event, as the lobby window would show it.
//   lobby_probe [--host HOST] [--port N] [--out FOLDER] login NAME PASSWORD
//   lobby_probe [--host HOST] [--port N] [--out FOLDER] create NAME PASSWORD
// FOLDER is the game's data and output folder: banners the server sends are stored there. By
// default it is a fresh temporary folder, removed at the end. Exits 0 once logged in, 1
// otherwise.
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "core/file_system.h"
#include "lobby/quiet_lobby_client.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "render/texture_cache.h"

namespace {

std::string Narrow(const char16_t* text) {
  if (text == nullptr) return "(none)";
  CWideString wide(text);
  return wide.ToNarrow().Text();
}

std::string GamePath(const std::string& host) {
  std::string path = "Z:" + host;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string RegistryText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

// The game's settings in FOLDER/config: data and output both in FOLDER.
bool StartFiles(const std::string& folder) {
  const std::string config = folder + "/config";
  mkdir(folder.c_str(), 0700);
  mkdir(config.c_str(), 0700);
  std::ofstream out(config + "/machine.reg", std::ios::binary | std::ios::trunc);
  out << "REGEDIT4\n\n[" << platform::kProductKey << "\\FileSystem]\n"
      << "\"DataPath\"=\"" << RegistryText(GamePath(folder) + "/>") << "\"\n"
      << "\"OutputDir\"=\"" << RegistryText(GamePath(folder)) << "\"\n";
  if (!out.flush()) return false;
  setenv("ORVANTA_CONFIG_DIR", config.c_str(), 1);
  platform::RegistryReload();
  StartVirtualFileSystem("lobby_probe", "Orvanta", "00000000-0000-0000-0000-000000000000", 0);
  return true;
}

class CProbeClient final : public CQuietLobbyClient {
 public:
  CProbeClient() : CQuietLobbyClient(0) {}

  bool done = false;
  bool loggedIn = false;
  // create: the account to make once the handshake's login has been refused.
  const CWideString* newAccount = nullptr;
  const CWideString* newPassword = nullptr;

  i32 OnLoginResult(i32 result, const char16_t* text) override {
    if (result != 0) {
      std::printf("login refused: %d %s\n", result, Narrow(text).c_str());
      if (newAccount != nullptr) {
        std::printf("creating account %s\n", Narrow(newAccount->Text()).c_str());
        CreateAccount(newAccount->Text(), newPassword->Text(), u"", 0xFFFFFFFFu, u"", 0xFF, 0xFF,
                      u"");
        newAccount = nullptr;
        return 1;
      }
      done = true;
      return 1;
    }
    std::printf("logged in: %s\n", Narrow(text).c_str());
    std::printf("players %u/%u, games %u/%u, channels %u\n", statusPlayers1, statusPlayers2,
                statusGames1, statusGames2, statusChannels);
    std::printf("channel: %s\n", Narrow(channelName.Text()).c_str());
    for (int slot = 0; slot < 2; ++slot) {
      const CTexture* banner = bannerTextures[slot];
      std::printf("banner %d: %s\n", slot, banner ? banner->GetName().Text() : "(none)");
    }
    loggedIn = true;
    done = true;
    return 1;
  }
  i32 OnConnectFailed(i32 error) override {
    std::printf("connect failed: %d\n", error);
    done = true;
    return 1;
  }
  i32 OnServerDisconnect(i32 code, const char16_t* text) override {
    std::printf("server refused: %d %s\n", code, Narrow(text).c_str());
    Disconnect();
    done = true;
    return 1;
  }
  i32 OnConnectionClosed(i32 error) override {
    std::printf("connection closed: %d\n", error);
    Disconnect();
    done = true;
    return 1;
  }
};

int Usage() {
  std::fprintf(stderr,
               "usage: lobby_probe [--host HOST] [--port N] [--out FOLDER] login|create NAME "
               "PASSWORD\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  u16 port = 17171;
  std::string folder;
  int at = 1;
  for (; at + 1 < argc && argv[at][0] == '-'; at += 2) {
    const std::string option = argv[at];
    if (option == "--host") {
      host = argv[at + 1];
    } else if (option == "--port") {
      port = u16(std::strtoul(argv[at + 1], nullptr, 10));
    } else if (option == "--out") {
      folder = argv[at + 1];
    } else {
      return Usage();
    }
  }
  if (argc - at != 3) return Usage();
  const std::string action = argv[at];
  if (action != "login" && action != "create") return Usage();
  CWideString user = CNarrowString(argv[at + 1]).ToWide();
  CWideString secret = CNarrowString(argv[at + 2]).ToWide();
  // The password leaves the process's argument list, where others could read it.
  std::memset(argv[at + 2], 0, std::strlen(argv[at + 2]));
  const bool scratch = folder.empty();
  if (scratch) {
    char pattern[] = "/tmp/orvanta_lobby_probe_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    folder = pattern;
  }
  if (!StartFiles(folder) || !platform::InitVideo(platform::VideoBackEndKind::Headless)) {
    std::fprintf(stderr, "lobby_probe: cannot start\n");
    return 1;
  }
  int exitCode = 1;
  {
    CProbeClient client;
    const u8 info[] = {'l', 'o', 'b', 'b', 'y', '_', 'p', 'r', 'o', 'b', 'e', ' ', '1'};
    client.CreateSocketWindow(info, sizeof info, 0);
    const CWideString wideHost = CNarrowString(host.c_str()).ToWide();
    // A new account is made once the handshake's login of that name has been refused.
    const bool creating = action == "create";
    if (creating) {
      client.newAccount = &user;
      client.newPassword = &secret;
    }
    client.Connect(wideHost.Text(), port, user.Text(), creating ? u"" : secret.Text(), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!client.done && std::chrono::steady_clock::now() < deadline) {
      platform::WindowMessage message;
      while (platform::PeekMessage(&message, true)) platform::DispatchMessage(message);
      struct timespec pause = {0, 2000000};
      nanosleep(&pause, nullptr);
    }
    if (!client.done) std::printf("no answer\n");
    exitCode = client.loggedIn ? 0 : 1;
  }
  std::fflush(stdout);
  platform::ShutdownVideo();
  ResetVirtualFileSystem();
  if (scratch) {
    nftw(folder.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); },
         8, FTW_DEPTH | FTW_PHYS);
  }
  return exitCode;
}
