// The in-game interface's recording fakes: each call is logged under the name the shell's tests
// expect, then the placeholder runs. A test that hands the shell a game interface hands it a
// RecordedGameInterface.
#pragma once

#include "support/call_log.h"
#include "hud/game_interface.h"
#include "hud/game_views.h"
#include "hud/interface_manager.h"
#include "hud/minimap.h"
#include "hud/shortcuts.h"

namespace testing_support {

class RecordedGameInterface : public CGameInterface {
 public:
  void Tick(u32 tickFlags) override {
    calllog::Record("CGameInterface::Tick");
    CGameInterface::Tick(tickFlags);
  }
  u32 OnWorldCreated(CLevel* level) override {
    calllog::Record("CGameInterface::OnWorldCreated");
    return CGameInterface::OnWorldCreated(level);
  }
  void OnWorldRemoved(CLevel* level, u32 flag) override {
    calllog::Record("CGameInterface::OnWorldRemoved");
    CGameInterface::OnWorldRemoved(level, flag);
  }
};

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

class RecordedInterfaceManager : public IInterfaceManager {
 public:
  void SetDisplayModeSize(i32 width, i32 height) override {
    calllog::Record("SetDisplayModeSize");
    IInterfaceManager::SetDisplayModeSize(width, height);
  }
  void OnManagerCreated() override {
    calllog::Record("CInterfaceManager::CInterfaceManager");
    IInterfaceManager::OnManagerCreated();
  }
  void OnManagerDestroyed() override {
    calllog::Record("CInterfaceManager::~CInterfaceManager");
    IInterfaceManager::OnManagerDestroyed();
  }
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
  void RebuildPanels(CGameInterface* gameInterface) override {
    calllog::Record("RebuildPanels");
    IInterfaceManager::RebuildPanels(gameInterface);
  }
  void DestroyGamePanels() override {
    calllog::Record("DestroyGamePanels");
    IInterfaceManager::DestroyGamePanels();
  }
};

class RecordedMapView : public CMapView {
 public:
  void Init(const char* legendTexture, const char* sideColourTexture) override {
    calllog::Record("CMapView::Init");
    CMapView::Init(legendTexture, sideColourTexture);
  }
  void Reset() override {
    calllog::Record("CMapView::Reset");
    CMapView::Reset();
  }
  void RedrawArea(i32 x0, i32 y0, i32 x1, i32 y1, i32 layer, i32 flag) override {
    calllog::Record("CMapView::RedrawArea");
    CMapView::RedrawArea(x0, y0, x1, y1, layer, flag);
  }
  void UpdateDirtyCells(i32 flag) override {
    calllog::Record("CMapView::UpdateDirtyCells");
    CMapView::UpdateDirtyCells(flag);
  }
  void AddLevel(CLevel* level) override {
    calllog::Record("CMapView::AddLevel");
    CMapView::AddLevel(level);
  }
  void RemoveLevel() override {
    calllog::Record("CMapView::RemoveLevel");
    CMapView::RemoveLevel();
  }
  void SetLevelData(CGlobalPlayer* player) override {
    calllog::Record("CMapView::SetLevelData");
    CMapView::SetLevelData(player);
  }
  void ClearPlayer() override {
    calllog::Record("CMapView::ClearPlayer");
    CMapView::ClearPlayer();
  }
};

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
