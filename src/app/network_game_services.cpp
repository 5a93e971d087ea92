/*
 * Implements the network start interface by forwarding to the shell's own game start, object id,
 * game mode and script catalogue functions. Registration installs one static object, which the
 * network code then reaches through networkGameStart.
 */
#include "app/network_game_services.h"

#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/game_start.h"
#include "core/trace_log.h"
#include "net_setup/network_game_start.h"
#include "objects/battle_statistics.h"
#include "objects/object_ids.h"
#include "objects/unit_script_catalogue.h"

namespace {

class CShellNetworkGameStart final : public INetworkGameStart {
 public:
  i32 StartGameFromSetup(const CGameSetup& setup) override {
    // Every peer counts the battle from the start, so their summaries compare.
    ResetBattleStatistics();
    return ::StartGameFromSetup(setup);
  }
  // The counter and the table are reset together, so no old entry remains for an id that is handed
  // out again.
  void ResetObjectIds() override {
    ResetObjectIdCounter();
    ClearObjectIdTable();
  }
  void ReturnToFrontEnd() override {
    WriteTraceLog("Network game closed: back to the front end\n");
    // The mode is set only when it differs, so a call made in the front end does not enter it a
    // second time.
    if (GameSession().gameMode.load() != kGameModeFrontEnd) SetGameMode(kGameModeFrontEnd);
  }
  void CollectLocalFileIds(CFileIdArray& out) override {
    CGuidArray guids;
    ListUnitScriptGuids(guids);
    for (const CInt4& guid : guids) {
      CFileId id;
      guid.ToBytes(id.bytes);
      out.Add(id);
    }
  }
};

}  // namespace

void RegisterNetworkGameServices() {
  // Static because the installed pointer must outlive this call.
  static CShellNetworkGameStart start;
  networkGameStart.Install(&start);
}
