// The in-game interface's recording fakes: each call is logged under the name the shell's tests
// expect, then the placeholder runs. A test that hands the shell a game interface hands it a
// RecordedGameInterface.
#pragma once

#include "support/call_log.h"
#include "hud/game_interface.h"
#include "hud/game_views.h"
#include "hud/interface_manager.h"
#include "hud/shortcuts.h"

namespace testing_support {

// Extends the concrete CGameInterface, so the object is a working interface as well as a recorder:
// the tick and the world notices still reach the base after they are logged.
class RecordedGameInterface : public CGameInterface {
 public:
  void Tick(u32 tickFlags) override {
    // The class prefix keeps this entry apart from the ticks of other objects that share the same
    // log.
    calllog::Record("CGameInterface::Tick");
    CGameInterface::Tick(tickFlags);
  }
  u32 OnWorldCreated(CLevel* level) override {
    calllog::Record("CGameInterface::OnWorldCreated");
    // The value from the base is returned untouched, so the caller acts on the same answer as
    // without the fake.
    return CGameInterface::OnWorldCreated(level);
  }
  void OnWorldRemoved(CLevel* level, u32 flag) override {
    calllog::Record("CGameInterface::OnWorldRemoved");
    CGameInterface::OnWorldRemoved(level, flag);
  }
};

// The world is not named in the log, so with several worlds a test can tell only the order and
// number of the calls.
class RecordedViewWorlds : public IViewWorlds {
 public:
  void AddWorldToViews(CLevel* level) override {
    calllog::Record("AddWorldToViews");
    IViewWorlds::AddWorldToViews(level);
  }
  void RemoveWorldFromViews(CLevel* level) override {
    calllog::Record("RemoveWorldFromViews");
    IViewWorlds::RemoveWorldFromViews(level);
  }
};

// Logs first and forwards second throughout, so if one request makes the base call another
// recorded method, the outer entry stands before the inner one.
class RecordedInterfaceManager : public IInterfaceManager {
 public:
  void SetDisplayModeSize(i32 width, i32 height) override {
    calllog::Record("SetDisplayModeSize");
    IInterfaceManager::SetDisplayModeSize(width, height);
  }
  void OnManagerCreated() override {
    // The notice is logged under a constructor's name, although what runs here is an ordinary
    // virtual call. Its counterpart below uses the destructor's name, so the pair brackets the
    // manager's life in the log.
    calllog::Record("CInterfaceManager::CInterfaceManager");
    IInterfaceManager::OnManagerCreated();
  }
  void OnManagerDestroyed() override {
    calllog::Record("CInterfaceManager::~CInterfaceManager");
    IInterfaceManager::OnManagerDestroyed();
  }
  // The size, scheme name and window flag are forwarded only; a test that needs them must check
  // the interface that results.
  void BuildGameInterface(i32 width, i32 height, const char* schemeName, i32 noWindows) override {
    calllog::Record("BuildGameInterface");
    IInterfaceManager::BuildGameInterface(width, height, schemeName, noWindows);
  }
  void UpdateInterface(i32 flag) override {
    calllog::Record("UpdateInterface");
    IInterfaceManager::UpdateInterface(flag);
  }
  void RequestClose(i32 flag) override {
    calllog::Record("RequestClose");
    IInterfaceManager::RequestClose(flag);
  }
  void CreateGameViews(i32 mode, i32 flag) override {
    calllog::Record("CreateGameViews");
    IInterfaceManager::CreateGameViews(mode, flag);
  }
  void MarkProfileChosen() override {
    calllog::Record("MarkProfileChosen");
    IInterfaceManager::MarkProfileChosen();
  }
  // The pointer is handed on without being read here, so recording adds no demand of its own that
  // it be non-null.
  void RebuildPanels(CGameInterface* gameInterface) override {
    calllog::Record("RebuildPanels");
    IInterfaceManager::RebuildPanels(gameInterface);
  }
  void DestroyGamePanels() override {
    calllog::Record("DestroyGamePanels");
    IInterfaceManager::DestroyGamePanels();
  }
};

// Building the table and loading the key names are separate entries, so a test can check their
// order relative to each other.
class RecordedShortcutTable : public IShortcutTable {
 public:
  void BuildDefaultCommandTable() override {
    calllog::Record("BuildDefaultCommandTable");
    IShortcutTable::BuildDefaultCommandTable();
  }
  void LoadKeyNames() override {
    calllog::Record("LoadKeyNames");
    IShortcutTable::LoadKeyNames();
  }
};

}  // namespace testing_support
