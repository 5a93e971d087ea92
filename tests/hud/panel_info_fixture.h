// The panel-info tests' world on top of the command panel's: the state-line and info texts
// translated, units whose values a test sets, and a parameter set of named unit records with
// descriptions, interface meshes and view-values records served through special-update links.
#pragma once

#include <bit>
#include <map>
#include <string>
#include <vector>

#include "gamedata/parameter_database.h"
#include "gamedata/parameter_fixture.h"
#include "gamedata/record_types.h"
#include "gamedata/record_values.h"
#include "hud/command_panel_fixture.h"
#include "objects/object_mesh.h"
#include "support/par_records.h"
#include "support/scoped_service.h"

namespace testing_support {

// A unit whose state values a test sets.
class TStateUnit : public TPanelUnit {
 public:
  using TPanelUnit::TPanelUnit;
  i32 GetFirepowerA() override { return damageA; }
  i32 GetFirepowerB() override { return damageB; }
  i32 GetMaxRange() override { return range; }
  // The value fields are plain i32, so a test can use -1 for "has none". Here they are narrowed to
  // 16 bits, so ammo must stay within 0 to 65535; a value of -1 would read as 65535.
  u16 GetAmmo() override { return u16(ammo); }
  u16 GetMaxAmmo() override { return u16(maxAmmo); }
  u32 GetMineCount() override { return u32(mines); }
  i32 GetBaseNumber() override { return baseNumber; }
  void Wear(CObjectMesh* mesh) { SetMesh(0, mesh); }
  // With these defaults a unit has no weapon, no range, no ammunition and no base number. The
  // getters read the fields at call time, so a test can change one and see it at the panel's next
  // refresh.
  i32 damageA = -1, damageB = -1, range = -1, ammo = 0, maxAmmo = 0, mines = 0, baseNumber = -1;
};

// Meshes by name, each made at its first request.
class TNamedMeshes : public IMeshSource {
 public:
  // The returned pointer carries a reference that belongs to the caller, while the map keeps its
  // own. A repeated name finds the stored mesh, so tests can compare pointers to tell which name
  // was asked for.
  CObjectMesh* GetMesh(const char* name) override {
    CRefPtr<CObjectMesh>& mesh = meshes[name];
    // Attach adopts the reference that new gives, so the map's share needs no AddRef. The AddRef
    // below is for the caller alone; without it the caller's release would take the map's mesh
    // away.
    if (!mesh) mesh.Attach(new CObjectMesh);
    mesh->AddRef();
    return mesh.Get();
  }
  // Gives back null for a name that nobody has requested, and adds no reference. The pointer is
  // good as long as the map entry lives.
  CObjectMesh* Named(const char* name) { return meshes[name].Get(); }
  std::map<std::string, CRefPtr<CObjectMesh>> meshes;
};

// Pairs of translation key and text. The formats use a different word for each value, so an
// expected line such as "Ammo 20, mines 5" also tells which format made it. The brackets in "[%s]"
// set the tooltip title apart from the bare record name.
inline constexpr const char16_t* kPanelInfoTexts[][2] = {
    {u"translateInterfaceButtonWidth", u"MMMMMMMMMMMM"},
    {u"translateGroupDescrTitle", u"Group"},
    {u"translateGroupDescrCountFormat", u"%d units"},
    {u"translateCommandGroupDefault", u"Several"},
    {u"translateUnitsHPFormat", u"HP %d"},
    {u"translateUnitsArmourFormat", u"Armour %d"},
    {u"translateUnitsDamageFormat", u"Damage %d/%d"},
    {u"translateUnitsAmmoMinerFormat", u"Ammo %d, mines %d"},
    {u"translateUnitsAmmoFormat", u"Ammo %d"},
    {u"translateUnitsRangeFormat", u"Range %d"},
    {u"translateBuildingSupplyCentersRequests", u"%d requests"},
    {u"translateBuildingCopulaMoney", u"%d to pay"},
    {u"translateCursorObjectTooltipNameFormat", u"[%s]"},
    {u"translateInterfaceOurBasePrefix", u"Base "},
    {u"translateTank", u"Tank"},
    {u"translateLone", u"Lone"},
    {u"translateDescriptionArmour", u"Tracked"},
    {u"translateGroupShortcutGroupFormat", u"%d"},
    {u"translateGroupShortcutCountFormat", u"%d"},
};

class PanelInfoTest : public CommandPanelTest {
 protected:
  // Runs after the base fixture's constructor, so these texts load on top of whatever that one set
  // up. A failed load is reported with EXPECT, because the ASSERT macros return from the function
  // and cannot be used in a constructor.
  PanelInfoTest() {
    std::vector<LanEntry> texts;
    for (const auto& entry : kPanelInfoTexts) {
      std::string key;
      // Narrowing character by character is enough because the keys are plain ASCII.
      for (const char16_t* c = entry[0]; *c; ++c) key += char(*c);
      texts.push_back({key, entry[1]});
    }
    OwnedBuffer buffer(LanguageFile(texts));
    // The stream is given the addresses of the buffer's data and size, so the buffer has to be
    // declared first and outlive it.
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    EXPECT_TRUE(LoadLanguageFile(stream));
  }
  ~PanelInfoTest() override {
    // The global source pointer is cleared in the destructor body, while the member it points at
    // still exists. The settings below are globals too and would otherwise carry a test's choice
    // into the next one.
    SetParameterFileSource(nullptr);
    ClearParameterDatabase();
    ShowDescriptionsAsTooltips = 1;
    ModelViewOverride = 0;
  }

  // Group 0 "Armour" (first, described), "Tank" (interface mesh "TankIcon", view record 1) and
  // "Car" (no interface mesh); group 1 "Lone"; group 2 the view records; group 3 the special
  // updates, whose links 1 and 2 name view records.
  void LoadRecords() {
    ClearParameterDatabase();
    SetParameterFileSource(&source);
    ParRecord armour = ObjectRecord("Armour", kClassBasicUnit, 60);
    // The field list is made just long enough for kValueButtonData to be a valid index; the 60
    // fields of the plain records are used where no such field is set.
    ParRecord tank = ObjectRecord("Tank", kClassBasicUnit, kValueButtonData + 1);
    // Field 4 names the body mesh, the one the portrait falls back to when the record has no
    // interface mesh.
    SetNameField(tank, 4, "TankBody");
    tank.fields[kValueInterfaceMesh] = Str("TankIcon");
    tank.fields[kValueButtonData] = Num(1);
    ParRecord car = ObjectRecord("Car", kClassBasicUnit, kValueButtonData + 1);
    SetNameField(car, 4, "CarBody");
    car.fields[kValueInterfaceMesh] = Num(0);
    car.fields[kValueButtonData] = Num(0);
    ParRecord lone = ObjectRecord("Lone", kClassBasicUnit, 60);
    std::vector<ParRecord> views;
    for (i32 v = 0; v < 2; ++v) {
      ParRecord view = DataRecord(v == 0 ? "ViewA" : "ViewB", kValueButtonDataCount);
      // Only the first value differs between the two records: 0.25 in ViewA and 1.25 in ViewB. The
      // other four are the same in both.
      const float values[5] = {0.25f + float(v), 0.5f, 3.0f, 0.75f, 1.25f};
      // Record fields are 32-bit words, so a float is stored by its bit pattern and not converted:
      // 3.0f becomes 0x40400000, where a conversion would store 3.
      for (i32 i = 0; i < 5; ++i) view.fields[size_t(i)] = Num(std::bit_cast<u32>(values[i]));
      views.push_back(view);
    }
    std::vector<ParRecord> updates;
    // The first entry only takes index 0, so that PortraitLink gets index 1 and ButtonLink index
    // 2. The three of them name ViewA.
    for (const char* name : {"__SPECIAL_UPDATES_FIRST__", "PortraitLink", "ButtonLink"}) {
      ParRecord link = DataRecord(name, 2);
      SetNameField(link, 0, "ViewA");
      updates.push_back(link);
    }
    ParFile file;
    // The order inside the group matters: "Armour" comes first, and the first record's description
    // is shown for the whole group, "Tank" included.
    file.groups.push_back(ParGroup{0, kClassBasicUnit, {armour, tank, car}});
    file.groups.push_back(ParGroup{0, kClassBasicUnit, {lone}});
    file.groups.push_back(ParGroup{0, kGroupKindNamedData, views});
    file.groups.push_back(ParGroup{0, kGroupKindSpecialUpdates, updates});
    // The file is served under key 1, which has to agree with the TestGuid(1) requested below.
    source.files[1] = WriteParFile(file);
    CInt4Array guids;
    guids.Add(TestGuid(1));
    ASSERT_EQ(LoadParameterSet(guids), 1);
  }
  // The fixture's list owns the unit, so the pointer returned stays good without a reference of
  // the caller's own. Without a record name the unit's record fields are left as constructed.
  TStateUnit* StateUnit(CPlayer* owner, u32 classId = kClassBasicUnit, const char* record = nullptr) {
    auto* unit = new TStateUnit(classId, owner);
    made.emplace_back();
    made.back().Attach(unit);
    unit->maxHitPoints = 200;
    // 150 of 200 gives the "HP 150" line and a hit-point bar at 75.
    unit->hitPoints = 150;
    if (record != nullptr) {
      unit->recordId = GetRecordIdByName(record);
      unit->record = GetRecord(unit->recordId);
    }
    return unit;
  }
  // The selection, and the panel following it as the interface's own panel does.
  void SelectOn(CCommandPanel* panel, std::initializer_list<CGeneric*> objects) {
    Select(objects);
    panel->Update(1);
  }
  // Empty lines at the end are dropped, so an expected list ends at the last line with text. An
  // empty line between two others stays, and a missing static gives "?", which is not empty and
  // therefore shows up in the comparison.
  static std::vector<std::string> Lines(CCommandPanel& panel) {
    std::vector<std::string> out;
    for (CRefPtr<CStatic>& line : panel.stateLines) out.push_back(line ? Narrow(line->caption) : "?");
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
  }

  MemoryParameterSource source;
  TNamedMeshes meshes;
  // Declared after the meshes, so it is destroyed first and the service slot stops pointing at
  // them while they still exist.
  ScopedService<IMeshSource> meshSlot{meshSource, meshes};
};

}  // namespace testing_support
