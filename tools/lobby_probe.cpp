// Logs in to a lobby server through the game's own lobby client and prints what the client
// reports, one line per event, as the lobby window would show it.
//   lobby_probe [--host HOST] [--port N] [--out FOLDER] login NAME PASSWORD
//   lobby_probe [--host HOST] [--port N] [--out FOLDER] create NAME PASSWORD
//   lobby_probe [--host HOST] [--port N] [--out FOLDER] [--linger] session NAME PASSWORD STEP...
// A session logs in and then runs its steps in order, each once the one before is answered:
//   join=CHANNEL  say=TEXT  whisper=USER:TEXT  host=GAME  joingame=GAME  ladder=KIND
//   whois=USER  update=EMAIL|LOCATION|GENDER|AGE|DESCRIPTION (each waits for its answer),
//   raw=LINE (waits for nothing), and wait-user=NAME  wait-text=TEXT  wait-game=GAME
//   wait-room=NAME  wait-notice=TEXT  wait-error=TEXT  wait-arrival (any user coming into the
//   channel) (each waits for what another client or the server does). It prints
// every event until the last step is answered, then ends (0; 1 when something failed). With
// --linger it waits as long as it takes and stays connected after its last step until it is
// sent SIGTERM or SIGINT: a resident user of a demo lobby.
// FOLDER is the game's data and output folder: banners the server sends are stored there. By
// default it is a fresh temporary folder, removed at the end. Exits 0 once logged in, 1
// otherwise.
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "lobby/quiet_lobby_client.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "render/texture_cache.h"

namespace {

// A null text becomes "(none)", so the callbacks can print and build keys from optional arguments
// without testing them first.
std::string Narrow(const char16_t* text) {
  if (text == nullptr) return "(none)";
  CWideString wide(text);
  return wide.ToNarrow().Text();
}

// Maps a host path to the form the game's settings use: /tmp/p becomes Z:\tmp\p.
std::string GamePath(const std::string& host) {
  std::string path = "Z:" + host;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// Backslashes and quotes get a backslash in front, as quoted values in a .reg file need; Z:\tmp\p
// is written as Z:\\tmp\\p.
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
  // The results are ignored because the folders may already exist; a folder that could not be made
  // shows up below, when the settings file fails to write.
  mkdir(folder.c_str(), 0700);
  mkdir(config.c_str(), 0700);
  std::ofstream out(config + "/machine.reg", std::ios::binary | std::ios::trunc);
  // The "/>" is added after GamePath has run, so it keeps its forward slash: folder /tmp/p gives a
  // DataPath of Z:\tmp\p/> before escaping.
  out << "REGEDIT4\n\n[" << platform::kProductKey << "\\FileSystem]\n"
      << "\"DataPath\"=\"" << RegistryText(GamePath(folder) + "/>") << "\"\n"
      << "\"OutputDir\"=\"" << RegistryText(GamePath(folder)) << "\"\n";
  // Flushing does two jobs: it reports a failed open or write, and it puts the text on disk before
  // the reload below, while the stream is still open.
  if (!out.flush()) return false;
  setenv("ORVANTA_CONFIG_DIR", config.c_str(), 1);
  platform::RegistryReload();
  StartVirtualFileSystem("lobby_probe", "Orvanta", "00000000-0000-0000-0000-000000000000", 0);
  return true;
}

// The lowest byte is the first number, so 0x0100007F prints as 127.0.0.1.
std::string AddressText(u32 address) {
  char text[20];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", address & 0xFF, (address >> 8) & 0xFF,
                (address >> 16) & 0xFF, address >> 24);
  return text;
}

// Drives a login and then a script of steps from the client's callbacks. Most callbacks go through
// Event, which prints a line, stores a key such as "joined:NAME" in seen, and lets Advance match
// stored keys against the key the current step awaits. main only pumps messages and watches the
// flags.
class CProbeClient final : public CQuietLobbyClient {
 public:
  CProbeClient() : CQuietLobbyClient(0) {}

  // Ends main's wait unless it lingers, and silences Print from then on.
  bool done = false;
  bool loggedIn = false;
  // Set for a step that is not understood; it ends even a lingering run and makes the exit code 1.
  bool failed = false;
  bool lost = false;  // refused, failed or closed: nothing more will come
  // create: the account to make once the handshake's login has been refused.
  const CWideString* newAccount = nullptr;
  // Both pointers refer to strings owned by main, which must outlive the login exchange.
  // newAccount returns to null once creation has been tried.
  const CWideString* newPassword = nullptr;
  // session: the steps still to run, and what the current one waits for.
  bool session = false;
  std::vector<std::string> steps;
  // Counts steps started, not answered: it already equals steps.size() while the last step is
  // still waiting, so awaited must be checked as well.
  size_t nextStep = 0;
  std::string awaited;
  // Keys not yet used up, oldest first. They are kept from before the login too, so an event that
  // arrives ahead of the step waiting for it still counts.
  std::vector<std::string> seen;

  i32 OnLoginResult(i32 result, const char16_t* text) override {
    if (result != 0) {
      std::printf("login refused: %d %s\n", result, Narrow(text).c_str());
      if (newAccount != nullptr) {
        std::printf("creating account %s\n", Narrow(newAccount->Text()).c_str());
        CreateAccount(newAccount->Text(), newPassword->Text(), u"", 0xFFFFFFFFu, u"", 0xFF, 0xFF,
                      u"");
        // Clearing this allows one creation attempt only; a further refusal falls to the branch
        // below and ends the run.
        newAccount = nullptr;
        return 1;
      }
      done = lost = true;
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
    // Until this is set, Event stores keys but runs no steps, so nothing in the script is sent
    // before the login is accepted.
    loggedIn = true;
    if (!session) {
      done = true;
      return 1;
    }
    // Starts the first step; with an empty script it sets done straight away.
    Advance();
    return 1;
  }
  i32 OnConnectFailed(i32 error) override {
    std::printf("connect failed: %d\n", error);
    done = lost = true;
    return 1;
  }
  i32 OnServerDisconnect(i32 code, const char16_t* text) override {
    std::printf("server refused: %d %s\n", code, Narrow(text).c_str());
    Disconnect();
    done = lost = true;
    return 1;
  }
  i32 OnConnectionClosed(i32 error) override {
    std::printf("connection closed: %d\n", error);
    Disconnect();
    done = lost = true;
    return 1;
  }
  i32 OnChannelText(const char16_t* user, const char16_t* message) override {
    // Text without a user is treated as an error and gets its own key, so it cannot satisfy a say
    // or wait-text step.
    if (user == nullptr || user[0] == 0) {
      return Event("error: " + Narrow(message), "error:" + Narrow(message));
    }
    return Event(Narrow(user) + ": " + Narrow(message), "text:" + Narrow(message));
  }
  // Both directions store the same kind of key, without the user's name. The outgoing report is
  // thus enough to answer a whisper step, and an incoming whisper can answer wait-text.
  i32 OnPrivateMessage(const char16_t* user, const char16_t* message, i32 outgoing) override {
    return Event((outgoing ? "whisper to " : "whisper from ") + Narrow(user) + ": " +
                     Narrow(message),
                 "text:" + Narrow(message));
  }
  i32 OnAdminMessage(const char16_t* text) override {
    return Event("admin: " + Narrow(text), "notice:" + Narrow(text));
  }
  i32 OnServerInfo(const char16_t* text) override {
    return Event("info: " + Narrow(text), "notice:" + Narrow(text));
  }
  i32 OnChannelAdded(const char16_t* name) override {
    // An empty key means the event is printed but can answer no step.
    return Event("channel listed " + Narrow(name), "");
  }
  i32 OnChannelRemoved(const char16_t* name) override {
    return Event("channel removed " + Narrow(name), "");
  }
  i32 OnGameAdded(const char16_t* name) override {
    // Takes the last entry as the new one, so the game must already have been appended to games
    // when this runs.
    const CGameListEntry& game = games[games.GetSize() - 1];
    return Event("game listed " + Narrow(name) + " at " + AddressText(game.hostAddress),
                 "game:" + Narrow(name));
  }
  i32 OnGameRemoved(const char16_t* name) override {
    return Event("game removed " + Narrow(name), "");
  }
  i32 OnUserEntered(const char16_t* user, const char16_t* origin, u32 userClassOf) override {
    std::string key = "user:" + Narrow(user);
    // One entry can leave up to three keys: "room:" only in this state, "arrival" under the
    // condition below, and "user:" through Event. The extra ones are pushed first because Event
    // may run Advance, which looks for them.
    if (gameState == 21) {
      std::string room;
      for (const LobbyRoomSlot& slot : roomPlayers) {
        if (slot.name[0] != 0) room += (room.empty() ? "" : ", ") + Narrow(slot.name);
      }
      if (!room.empty()) Print("room players: " + room);
      seen.push_back("room:" + Narrow(user));
    }
    // The client's own entry and users reported without an origin are not arrivals. Each arrival
    // adds a key, so one that came earlier can answer a later wait-arrival.
    if (origin != nullptr && Narrow(user) != Narrow(userName.Text())) seen.push_back("arrival");
    return Event("user " + Narrow(user) + " entered from " + Narrow(origin) + ", class " +
                     std::to_string(userClassOf),
                 key);
  }
  i32 OnUserLeft(const char16_t* user, const char16_t* destination) override {
    return Event("user " + Narrow(user) + " left for " + Narrow(destination), "");
  }
  i32 OnChannelJoined(const char16_t* name) override {
    return Event("joined " + Narrow(name), "joined:" + Narrow(name));
  }
  i32 OnLadderReceived() override {
    static const char* const kTitles[] = {"overall", "monthly", "weekly"};
    // A kind outside the table is titled "overall" instead of reading past its end.
    Print(std::string("ladder (") + kTitles[ladderKind < 3 ? ladderKind : 0] + "):");
    for (int row = 0; row < kLadderRows; ++row) {
      const LadderRow& r = ladderRows[row];
      // Empty rows are skipped without renumbering: if the second row is empty, the third still
      // prints as 3.
      if (r.name[0] == 0) continue;
      char text[600];
      // The games figure is a sum: 7 won, 2 lost and 1 left print as 10 games.
      std::snprintf(text, sizeof text, "  %d. %s, %u points, %u games (%u won, %u lost, %u left), last %s",
                    row + 1, Narrow(r.name).c_str(), r.points,
                    r.victories + r.defeats + r.disconnects, r.victories, r.defeats,
                    r.disconnects, Narrow(r.lastPlayed).c_str());
      Print(text);
    }
    // The rows are already printed, so only the key is passed. This comes last because Advance may
    // set done, after which Print says nothing.
    return Event("", "ladder");
  }
  i32 OnHostGameResult(i32 result) override {
    // No key is stored here: a host step is answered by its game appearing in the list.
    return Event("hosting confirmed: " + std::to_string(result), "");
  }
  i32 OnJoinGameResult(i32 result) override {
    // The key leaves out the result, so any result answers a joingame step.
    Event("join result: " + std::to_string(result), "joinresult");
    return 1;
  }
  i32 OnWhoisResult(i32) override {
    const CWhoisRecord& w = whoisRecord;
    Print("whois " + Narrow(w.name.Text()) + ": " + Narrow(w.status.Text()));
    Print("  e-mail " + Narrow(w.email.Text()) + ", location " + Narrow(w.location.Text()) +
          ", age " + std::to_string(w.age) + ", gender " + std::to_string(w.gender));
    if (!w.description.IsEmpty()) Print("  " + Narrow(w.description.Text()));
    for (i32 e = 0; e < w.entryIndices.GetSize(); ++e) {
      // Entries hold indices into nameListA, not names.
      const i32 index = w.entryIndices[e];
      std::string line = "  " + Narrow(nameListA[index].Text()) + ", last " +
                         Narrow(w.lastPlayed[e].Text()) + ":";
      for (i32 p = 0; p < kWhoisPeriods; ++p) {
        // The counters are flat arrays with kWhoisPeriods values per entry, so period 1 of entry 2
        // is at 2 * kWhoisPeriods + 1.
        const i32 at = kWhoisPeriods * e + p;
        line += " " + std::to_string(w.victories[at]) + "/" + std::to_string(w.defeats[at]) +
                "/" + std::to_string(w.disconnects[at]);
      }
      Print(line);
    }
    return Event("", "whois");
  }
  i32 OnServerStatistics(u32 a, u32 b, u32 c, u32 d, u32 e, u32, u32, u32, u32) override {
    char text[120];
    // The arguments are not in printing order, and the second games figure is a sum: d = 3 and e =
    // 2 print as "games 2/5".
    std::snprintf(text, sizeof text, "server: players %u/%u, games %u/%u, channels %u", b, a, e,
                  d + e, c);
    return Event(text, "");
  }

 private:
  void Print(const std::string& line) {
    if (!done) std::printf("%s\n", line.c_str());
  }
  // The order matters: the line is printed before Advance can set done, and the key is stored
  // before Advance searches for it.
  i32 Event(const std::string& line, const std::string& key) {
    if (!line.empty()) Print(line);
    if (!key.empty()) seen.push_back(key);
    if (session && loggedIn) Advance();
    return 1;
  }
  // Removes only the first exact match, so one event answers one wait and two identical waits need
  // two events.
  bool Take(const std::string& key) {
    for (auto it = seen.begin(); it != seen.end(); ++it) {
      if (*it == key) {
        seen.erase(it);
        return true;
      }
    }
    return false;
  }
  // Runs steps while what the current one awaits has been seen.
  void Advance() {
    while (!done) {
      // An empty awaited, as after raw, lets the loop go straight on. Otherwise the step stays
      // current until a later callback brings its key.
      if (!awaited.empty() && !Take(awaited)) return;
      awaited.clear();
      // Reached only once the last step's key has been taken, so done means answered and not
      // merely sent.
      if (nextStep == steps.size()) {
        done = true;
        return;
      }
      const std::string step = steps[nextStep++];
      // Only the first equals sign splits, so say=a=b sends "a=b". Without one, the whole step is
      // the action and the value is empty.
      const size_t equals = step.find('=');
      const std::string action = step.substr(0, equals);
      const std::string value = equals == std::string::npos ? "" : step.substr(equals + 1);
      const CWideString wide = CNarrowString(value.c_str()).ToWide();
      if (action == "join") {
        SendJoin(wide.Text());
        awaited = "joined:" + value;
      } else if (action == "say") {
        SendText(wide.Text());
        // Any text event with exactly this wording is an answer, whoever wrote it, including one
        // already stored in seen.
        awaited = "text:" + value;
      } else if (action == "whisper") {
        // Splits at the first colon: bob:a:b sends "a:b" to bob. Without a colon the whole value
        // is the user and the text is empty.
        const size_t colon = value.find(':');
        const CWideString to = CNarrowString(value.substr(0, colon).c_str()).ToWide();
        const std::string text = colon == std::string::npos ? "" : value.substr(colon + 1);
        SendPrivateMessage(to.Text(), CNarrowString(text.c_str()).ToWide().Text());
        awaited = "text:" + text;
      } else if (action == "host") {
        SendPlays(wide.Text(), u"", LobbyGuid{});
        awaited = "game:" + value;
      } else if (action == "joingame") {
        SendPlayc(wide.Text(), u"", LobbyGuid{});
        awaited = "joinresult";
      } else if (action == "ladder") {
        SendLadderRequest(u32(std::strtoul(value.c_str(), nullptr, 10)), 0);
        awaited = "ladder";
      } else if (action == "whois") {
        SendWhois(wide.Text());
        awaited = "whois";
      } else if (action == "update") {
        std::vector<CWideString> fields;
        size_t from = 0;
        // Always yields five fields, so the indexing below stays in range. Once the bars run out,
        // from sits at the end of value and the remaining fields are empty: "x|y" gives x, y and
        // three empty ones. A bar in the fifth field cuts it short.
        for (int i = 0; i < 5; ++i) {
          const size_t bar = value.find('|', from);
          fields.push_back(CNarrowString(value.substr(from, bar - from).c_str()).ToWide());
          from = bar == std::string::npos ? value.size() : bar + 1;
        }
        SendUpdate(fields[0].Text(), 0xFFFFFFFFu, fields[1].Text(),
                   u8(std::strtoul(fields[2].ToNarrow().Text(), nullptr, 10)),
                   u8(std::strtoul(fields[3].ToNarrow().Text(), nullptr, 10)), fields[4].Text());
      } else if (action == "raw") {
        SendRawText(wide.Text());
      } else if (action.rfind("wait-", 0) == 0) {
        static const char* const kKeys[][2] = {
            {"wait-user", "user:"}, {"wait-text", "text:"},     {"wait-game", "game:"},
            {"wait-room", "room:"}, {"wait-notice", "notice:"}, {"wait-error", "error:"}};
        // Turns the step into the key a callback stores: wait-user=bob awaits "user:bob". Since no
        // prefix is empty, awaited is still empty afterwards only if the name was not recognised.
        for (const auto& pair : kKeys) {
          if (action == pair[0]) awaited = pair[1] + value;
        }
        if (action == "wait-arrival") awaited = "arrival";
        if (awaited.empty()) {
          // Must come before done is set, or Print would swallow the message.
          Print("unknown step " + step);
          failed = true;
          done = true;
        }
      } else {
        Print("unknown step " + step);
        failed = true;
        done = true;
      }
    }
  }
};

// Written by the signal handler and read by main's loop, hence atomic.
std::atomic<bool> stopping{false};

void Stop(int) { stopping = true; }

int Usage() {
  std::fprintf(stderr,
               "usage: lobby_probe [--host HOST] [--port N] [--out FOLDER] login|create NAME "
               "PASSWORD\n"
               "       lobby_probe [--host HOST] [--port N] [--out FOLDER] [--linger] session NAME "
               "PASSWORD STEP...\n");
  return 2;
}

}  // namespace

// Reads the options, prepares the data folder and headless video, then pumps window messages while
// CProbeClient's callbacks do the work. The exit code is taken from the client's flags before
// everything is shut down in reverse.
int main(int argc, char** argv) {
  // Line by line, so a test can wait for one line before it starts the second probe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string host = "127.0.0.1";
  u16 port = 17171;
  std::string folder;
  bool linger = false;
  int at = 1;
  for (; at + 1 < argc && argv[at][0] == '-'; at += 2) {
    const std::string option = argv[at];
    if (option == "--linger") {
      linger = true;
      // This option has no value, so stepping back one makes the loop's stride of two a net move
      // of one.
      --at;
    } else if (option == "--host") {
      host = argv[at + 1];
    } else if (option == "--port") {
      port = u16(std::strtoul(argv[at + 1], nullptr, 10));
    } else if (option == "--out") {
      folder = argv[at + 1];
    } else {
      return Usage();
    }
  }
  if (argc - at < 3) return Usage();
  const std::string action = argv[at];
  if (action != "login" && action != "create" && action != "session") return Usage();
  if (action != "session" && argc - at != 3) return Usage();
  CWideString user = CNarrowString(argv[at + 1]).ToWide();
  // Converted to a separate string before the argument is overwritten below.
  CWideString secret = CNarrowString(argv[at + 2]).ToWide();
  // The password leaves the process's argument list, where others could read it.
  std::memset(argv[at + 2], 0, std::strlen(argv[at + 2]));
  // Remembered before folder is filled in, so that only a folder made here is deleted at the end,
  // never one given with --out.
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
    // The enclosing block destroys the client before video and the virtual file system are shut
    // down.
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
    client.session = action == "session";
    // The script has to be complete before Connect, because the login callback starts it.
    for (int step = at + 3; step < argc; ++step) client.steps.push_back(argv[step]);
    // When creating, the handshake carries an empty password; the real one is used by
    // OnLoginResult after the refusal.
    client.Connect(wideHost.Text(), port, user.Text(), creating ? u"" : secret.Text(), 0);
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    // One limit for the whole run, not for each step; a lingering run ignores it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Lingering ignores done, so the client stays connected after its last step until a signal, a
    // bad step or a lost connection.
    while (!stopping && (linger ? !client.failed && !client.lost : !client.done && std::chrono::steady_clock::now() < deadline)) {
      platform::WindowMessage message;
      while (platform::PeekMessage(&message, true)) platform::DispatchMessage(message);
      struct timespec pause = {0, 2000000};
      nanosleep(&pause, nullptr);
    }
    // Only a signal or the deadline can get here with done unset, as failing and losing the
    // connection both set it.
    if (!client.done) std::printf("no answer\n");
    // All steps started is not enough: the exit code also needs awaited to be empty, meaning the
    // last one was answered.
    const bool finished = !client.session || client.nextStep == client.steps.size();
    exitCode = client.loggedIn && finished && !client.failed && client.awaited.empty() ? 0 : 1;
  }
  std::fflush(stdout);
  platform::ShutdownVideo();
  ResetVirtualFileSystem();
  if (scratch) {
    // FTW_DEPTH visits contents before their folder, since remove fails on a folder that is not
    // empty; FTW_PHYS keeps it from following symbolic links out of the tree.
    nftw(folder.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); },
         8, FTW_DEPTH | FTW_PHYS);
  }
  return exitCode;
}
