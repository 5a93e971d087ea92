// The tab bar tests' world: the game windows' fixture with a parameter set of priced unit
// records (a tank group of two records that needs barracks, a squad, a civil truck, a unit
// bought for a point, eight guns to scroll through), their English texts, the mission host of
// the local player's world and the tab bar made on a rectangle of its own.
#pragma once

#include <string>
#include <vector>

#include "gamedata/class_ids.h"
#include "gamedata/mission_host.h"
#include "gamedata/parameter_fixture.h"
#include "gamedata/record_values.h"
#include "hud/interface_windows_fixture.h"
#include "hud/panel/panel_settings.h"
#include "hud/tabs/buildings_tab.h"
#include "hud/tabs/strikes_tab.h"
#include "hud/tabs/tab_bar.h"
#include "hud/tabs/units_tab.h"
#include "objects/owned_object.h"
#include "data_writers/lan_writer.h"
#include "support/par_records.h"
#include "core/translation.h"
#include "ui/anim_button.h"
#include "ui/input_system.h"

namespace testing_support {

inline constexpr const char16_t* kTabBarTexts[][2] = {
    {u"translateProductionUnitNameFormat", u"[%s]"},
    {u"translateProductionUnitPriceFormat", u"$%d"},
    {u"translateProducedUnitsCountFormat", u"%d"},
    {u"translateNewUnitGroupShortFormat", u"G%d"},
    {u"translateTabTooltipNameArmedTanks", u"Armed"},
    {u"translateTabTooltipNameCivils", u"Civil"},
    {u"translateTabTooltipNameBuildRobotBuildings", u"Buildings"},
    {u"translateTabTooltipNameBuildRobotConstructions", u"Constructions"},
    {u"translateTabTooltipNameArtilery", u"Strikes"},
    {u"translateRequiredBuildingsTitle", u"Needs:"},
    {u"translateRequiredBuildingAvailableFormat", u" +%s"},
    {u"translateRequiredBuildingNotAvailableFormat", u" -%s"},
    {u"translateRequiredBuildingsSeparator", u","},
    {u"translateTank", u"Tank"},
    {u"translateSquad", u"Squad"},
    {u"translateBarracks", u"Barracks"},
    {u"translateDepot", u"Depot"},
    {u"translateFence", u"Fence"},
    {u"translateSimpleBuildingNameTooltipFormat", u"<%s>"},
    {u"translateBuildingPriceFormat", u"%d$"},
    {u"translateArtileryAttackCountFormat", u"x%d"},
    {u"translateArtileryAttackCostFormat", u"cost %d"},
    {u"translateBuildingControlFence", u"Fire"},
};

// Building and construction-unit records are long enough for their strike and piece words.
inline constexpr u32 kTabBuildingValues = 127;

inline ParRecord TabRecord(const char* name, u32 classId, i32 price, i32 ticks, u32 flags = 0, u32 values = 100) {
  ParRecord record = ObjectRecord(name, classId, values);
  record.fields[kValuePrice] = Num(u32(price));
  record.fields[kValueProductionTicks] = Num(u32(ticks));
  record.fields[kValueBuyFlags] = Num(flags);
  for (i32 i = 0; i < 3; ++i) record.fields[size_t(kValueFirstLinked + 2 * i)] = Num(0xFFFFFFFF);
  return record;
}

// The bar, page and tab control skins take any size; the five tab buttons are 40 x 16 with a
// current-tab part; item buttons, bars and the two standing icons.
inline std::vector<data_writers::SkinParts> TabSkins() {
  std::vector<data_writers::SkinParts> skins;
  const auto add = [&](u16 number, u32 flags, i16 edge, i16 width, i16 height, std::vector<i16> parts) {
    data_writers::SkinParts skin;
    skin.number = number;
    skin.flags = flags;
    for (i16 part : parts)
      skin.parts.push_back(data_writers::FramedPart(part, 0, 0, 0, edge, width, height, {0u, u32(-1)}));
    skins.push_back(skin);
  };
  add(kTabBarSkin, 0, 2, 8, 8, {0});
  add(kUnitsPageSkin, 0, 2, 8, 8, {0});
  add(kTabControlSkin, 0, 2, 8, 8, {0});
  for (u16 tab = 169; tab <= 173; ++tab) add(tab, 3, 0, 40, 16, {0, 1});
  add(kUnitsItemButtonSkin, 0, 1, 8, 8, {0, 1, 4, 8});
  add(kUnitsBarSkin, 3, 0, 8, 4, {0});
  add(::kHoldPositionIcon, 3, 0, 6, 6, {0});
  add(::kLightsIcon, 3, 0, 6, 6, {0});
  return skins;
}

class TabBarTest : public InterfaceWindowsTest {
 protected:
  TabBarTest() {
    LoadSkins({}, TabSkins());
    std::vector<LanEntry> texts;
    for (const auto& entry : kTabBarTexts) {
      std::string key;
      for (const char16_t* c = entry[0]; *c; ++c) key += char(*c);
      texts.push_back({key, entry[1]});
    }
    OwnedBuffer buffer(LanguageFile(texts));
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    EXPECT_TRUE(LoadLanguageFile(stream));
    LoadRecords();
    local->bankCapacity = 100000;
    local->SetMoney(1000);
    local->activeProductionPoint = 0;
    InterfaceState |= kStateMainPanelShown;
    ShowTabNameTooltips = 1;
  }
  ~TabBarTest() override {
    if (bar) {
      MainPanelWindow.Release();
      bar->EndDialog(-1);
      bar.Release();
    }
    ShowTabNameTooltips = 1;
    FullScreenScreenOpen = 0;
    SetParameterFileSource(nullptr);
    ClearParameterDatabase();
    ClearTranslationTable();
  }

  // Group 0 Tank and Tank2 (the tank needs barracks), 1 Squad, 2 Truck, 3 Drop (bought for a
  // point), 4 Barracks, 5 Depot, 6 Fence (buildings), 7 the guns ("Gun0"...), eight by default,
  // 8 a construction unit.
  void LoadRecords(i32 gunCount = 8) {
    ClearParameterDatabase();
    SetParameterFileSource(&source);
    ParRecord tank = TabRecord("Tank", kClassUnit, 100, 16);
    std::vector<ParRecord> guns;
    for (i32 g = 0; g < gunCount; ++g) guns.push_back(TabRecord(("Gun" + std::to_string(g)).c_str(), kClassUnit, 10, 4));
    ParFile file;
    file.groups.push_back(ParGroup{0, 1, {tank, TabRecord("Tank2", kClassUnit, 150, 16)}});
    file.groups.push_back(ParGroup{0, 1, {TabRecord("Squad", kClassUnit, 80, 8)}});
    file.groups.push_back(ParGroup{0, 1, {TabRecord("Truck", kClassUnit, 50, 8)}});
    file.groups.push_back(ParGroup{0, 1, {TabRecord("Drop", kClassUnit, 60, 8, kBuyForTargetFlag)}});
    for (const char* building : {"Barracks", "Depot", "Fence"})
      file.groups.push_back(ParGroup{0, 2, {TabRecord(building, kClassBuilding, 300, 4, 0, kTabBuildingValues)}});
    file.groups.push_back(ParGroup{0, 1, guns});
    file.groups.push_back(ParGroup{0, 1, {TabRecord("Robot", kClassBuildRobot, 200, 8, 0, kTabBuildingValues)}});
    source.files[1] = WriteParFile(file);
    CInt4Array guids;
    guids.Add(TestGuid(1));
    ASSERT_EQ(LoadParameterSet(guids), 1);
    GetMutableRecordEntry(Id("Tank"))->SetValue(kValueFirstLinked, u32(Id("Barracks")));
  }

  static i32 Id(const char* name) { return GetRecordIdByName(name); }
  CPlayerTechnology& Technology() { return *local->globalPlayer->technology; }
  // The production list: each record with its armed flag.
  void Produce(std::vector<std::pair<const char*, u32>> list) {
    Technology().productionUnits.RemoveAll();
    Technology().productionUnitFlags.RemoveAll();
    for (const auto& [name, armed] : list) {
      Technology().productionUnits.Add(u32(Id(name)));
      Technology().productionUnitFlags.Add(armed);
    }
  }
  void Build(const char* name, i32 count) {
    CBuildingTypeCount entry{Id(name), count};
    local->buildingTypeCounts.SetAt(TypeKeyOf(Id(name)), entry);
  }
  void MakeBar(UIRect rect = UIRect{300, 200, 640, 480}) {
    bar.Attach(new CTabBar);
    MainPanelWindow.Reset(bar.Get());
    bar->Create(rect, 1);
  }
  CUnitsTab& Units(i32 tab) { return *dynamic_cast<CUnitsTab*>(bar->Page(tab)); }
  std::vector<i32> Counts() {
    std::vector<i32> counts;
    for (i32 tab = 0; tab < bar->PageCount(); ++tab) counts.push_back(bar->Page(tab)->GetItemCount());
    return counts;
  }
  i32 Current() { return bar->tabControl->GetCurSel(); }
  static std::string Text(const CWideString& text) { return Narrow(text); }
  std::string Right(i32 tab, i32 item) { return Text(Units(tab).items.rightTexts[size_t(item)]); }
  // Pending purchases of the record with those progress values, serials counting up.
  void Pending(const char* name, std::vector<i32> progress) {
    CProductionQueue& queue = local->productionQueues.FindOrInsert(TypeKeyOf(Id(name)));
    for (i32 value : progress) {
      CPurchaseOrder& order = queue.orders.AddNew();
      order.serial = serial++;
      order.recordId = Id(name);
      order.progress = value;
    }
  }
  void PointAt(i32 x, i32 y) {
    InputCursorPos.x = x * 8;
    InputCursorPos.y = y * 8;
  }

  MemoryParameterSource source;
  CMissionScriptHost& host{*level.missionHost};  // the world's own
  CRefPtr<CTabBar> bar;
  u32 serial = 0;
};

}  // namespace testing_support
