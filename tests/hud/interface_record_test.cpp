// The interface's saved record: a fresh and a populated interface save to the bytes the
// field table lays out, load back to the same bytes, and a damaged record fails the stream
// with nothing left behind.
#include <gtest/gtest.h>

#include <memory>

#include "core/archive_stream.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "hud/game_interface.h"
#include "support/interface_record_bytes.h"
#include "data_writers/le_bytes.h"
#include "support/live_unit.h"
#include "support/stream_buffers.h"
#include "ui/ui_clock.h"

namespace {

using testing_support::InterfaceRecord;
using testing_support::InterfaceRecordBytes;
using testing_support::LiveUnits;
using testing_support::OwnedBuffer;
using testing_support::TUnit;
using testing_support::UnitReference;

// The tests compare what an interface saves with bytes that InterfaceRecordBytes lays out from a
// plain InterfaceRecord. Saved turns an interface into bytes, and Loaded turns bytes into a new
// interface and returns the state of the stream. Objects inside a record are TUnit instances,
// whose class SetUp registers before anything is read. TearDown compares the number of live units
// with the count taken in SetUp, so each test also checks that its references are balanced.
class InterfaceRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh interface's click feedback starts from the interface clock, which other tests
    // leave where they moved it.
    UITickCount.store(0);
    FillClassRecord<TUnit>(unitClass, TUnit::kClassId);
    RegisterClass(unitClass);
    // The count is a baseline, not an expected zero, so units that were alive before this test are
    // not held against it.
    liveBefore = LiveUnits().size();
  }
  void TearDown() override {
    UnregisterClass(unitClass);
    EXPECT_EQ(LiveUnits().size(), liveBefore) << "every object read or made is freed";
  }

  static std::vector<u8> Saved(CGameInterface& gameInterface) {
    OwnedBuffer buffer;
    {
      CArchiveStream out(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
      EXPECT_TRUE(gameInterface.Save(out));
      EXPECT_TRUE(out.IsGood());
      // Closed, and destroyed at the end of the block, before the buffer is read, so the bytes are
      // taken only when the archive has finished with them.
      out.Close();
    }
    return buffer.Bytes();
  }

  // Loads bytes into a new interface; its stream state.
  static u32 Loaded(const std::vector<u8>& bytes, std::unique_ptr<CGameInterface>& into) {
    OwnedBuffer buffer(bytes);
    into = std::make_unique<CGameInterface>();
    CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
    in.SetOwnerReleases(true);
    into->Load(in);
    // Taken before the counts are settled and a refused record is released, so the caller gets the
    // outcome of Load itself.
    const u32 state = in.GetState();
    in.SettleReadCounts();
    // A refused record goes with what it read, as the save loader lets it go.
    if (state != kStreamGood) in.ReleaseFailedRead([&] { into.reset(); });
    return state;
  }

  static InterfaceRecord Fresh() {
    InterfaceRecord record;
    // The command codes come from a default-constructed table, so the expected bytes follow its
    // defaults and need no copy of them here.
    const CTargetCommandTable defaults;
    for (i32 i = 0; i < kTargetKinds; ++i) record.cursorKinds[size_t(i)] = defaults.commandCodes[i];
    return record;
  }

  // The caller owns the first reference and must release it; the value tells one unit from another
  // in the saved bytes.
  static TUnit* Unit(u32 value) {
    auto* unit = new TUnit;
    unit->flags = kFlagInitialized;
    unit->value = value;
    return unit;
  }

  CClassRecord unitClass{};
  size_t liveBefore = 0;
};

TEST_F(InterfaceRecordTest, AFreshInterfaceSavesTheTablesFreshRecord) {
  CGameInterface fresh;
  EXPECT_EQ(Saved(fresh), InterfaceRecordBytes(Fresh()));
}

TEST_F(InterfaceRecordTest, APopulatedInterfaceSavesItsFieldsAndLoadsBackAlike) {
  std::vector<u8> saved;
  InterfaceRecord expected = Fresh();
  {
    // This interface ends with the block and takes its units along, so the load further down has
    // only the bytes to work from.
    CGameInterface g;
    TUnit* a = Unit(11);
    TUnit* b = Unit(22);
    g.flags = 0x80000011;
    g.playerNumber = 3;
    g.selections[0] = new CObjectRefArray;
    g.selections[0]->Add(CObjectRef<>(a));
    g.selections[0]->Add(CObjectRef<>(b));
    g.selections[2] = new CObjectRefArray;
    g.selections[2]->Add(CObjectRef<>(b));
    g.rememberedBuilders[1][1].Reset(a);
    g.groups.SetSize(2);
    g.groups[1].world = 0;
    g.groups[1].members.Add(CObjectRef<>(b));
    CViewMark mark;
    mark.used = 1;
    mark.position = {0x1200, 0x3400, 0};
    mark.view[2] = 7;
    g.viewMarks.Add(mark);
    g.consoleLines[1].SetSize(1);
    g.consoleLines[1][0].words[5] = 9;
    g.consoleLines[1][0].text = CWideString(u"hi");
    // Any value but -1 would do: the check after the load can then tell an id that was dropped
    // from one that was restored.
    g.consoleLines[1][0].controlId = 7;
    g.toolbarTexts[3][1] = CWideString(u"Gold");
    g.toolbarTooltips[0][0] = CWideString(u"Map");
    g.tabValues[2][4] = 5;
    g.cursorObject.Reset(a);
    g.musicPlayer.positions[1] = 4;
    g.musicPlayer.lastList = 2;
    g.musicPlayer.lastIndex = 4;
    g.musicPlayer.RaiseAlarm(0x1234);
    g.musicPlayer.checkCountdown = 17;
    // The creating references go before the save, because the count is part of the saved form.
    // Unit a is then held by a selection, a remembered builder and the cursor, and b by two
    // selections and a group: three each.
    a->Release();
    b->Release();
    saved = Saved(g);

    // Tokens in the order of first writing: a, then b.
    // Each is held three times.
    const UnitReference aFirst{1, true, kFlagInitialized, 3, 11};
    const UnitReference bFirst{2, true, kFlagInitialized, 3, 22};
    // A unit's flags, count and value are written at its first mention only; later mentions carry
    // just the token.
    const UnitReference aAgain{1, false}, bAgain{2, false};
    expected.flags = 0x80000011;
    expected.playerNumber = 3;
    expected.selections[0] = std::vector<UnitReference>{aFirst, bFirst};
    expected.selections[2] = std::vector<UnitReference>{bAgain};
    // The record keeps two-dimensional tables flat, row by row: [1][1] in rows of two is 1 * 2 + 1
    // = 3, toolbar text [3][1] is 7, and tab value [2][4] in rows of five is 14.
    expected.rememberedBuilders[3] = aAgain;
    // Group 0 was only made by SetSize, so its world is still -1, which is saved as 0xFFFFFFFF.
    expected.groups = {{0xFFFFFFFF, {}, {}}, {0, {bAgain}, {}}};
    expected.viewMarks = {{1, 0x1200, 0x3400, 0, {0, 0, 7}}};
    expected.consoleLines[1] = {{{0, 0, 0, 0, 0, 9}, u"hi"}};
    expected.toolbarTexts[7] = u"Gold";
    expected.toolbarTooltips[0] = u"Map";
    expected.tabValues[14] = 5;
    expected.cursorObject = aAgain;
    expected.musicPlayer.nightPosition = 4;
    expected.musicPlayer.lastList = 2;
    expected.musicPlayer.lastIndex = 4;
    expected.musicPlayer.alarm = 1;
    expected.musicPlayer.alarmTick = 0x1234;
    expected.musicPlayer.checkCountdown = 17;
  }
  EXPECT_EQ(saved, InterfaceRecordBytes(expected));

  std::unique_ptr<CGameInterface> loaded;
  ASSERT_EQ(Loaded(saved, loaded), kStreamGood);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->consoleLines[1][0].controlId, -1) << "the control id is not saved";
  EXPECT_EQ(loaded->selections[1], nullptr) << "an empty selection is one 0 byte";
  // Saving again compares all the saved fields at once, including the units' counts of 3, so a
  // reference too many or too few after the load would show here.
  EXPECT_EQ(Saved(*loaded), saved);
}

TEST_F(InterfaceRecordTest, ADamagedRecordFailsTheStreamAndLeavesNothingBehind) {
  InterfaceRecord record = Fresh();
  // The count of 2 covers this selection and the group below, which names the same unit by token
  // 1.
  record.selections[0] = std::vector<UnitReference>{{1, true, kFlagInitialized, 2, 5}};
  record.groups = {{0, {{1, false}}, {}}};
  std::vector<size_t> boundaries;
  const std::vector<u8> whole = InterfaceRecordBytes(record, &boundaries);
  std::unique_ptr<CGameInterface> loaded;
  // The uncut record has to load first; otherwise the failures below would prove nothing about the
  // cuts.
  ASSERT_EQ(Loaded(whole, loaded), kStreamGood);
  loaded.reset();
  // Each field boundary but the end, and a cut inside the first unit's form.
  boundaries.push_back(30);
  for (size_t cut : boundaries) {
    if (cut == 0 || cut >= whole.size()) continue;
    EXPECT_NE(Loaded(std::vector<u8>(whole.begin(), whole.begin() + long(cut)), loaded),
              kStreamGood)
        << "cut at " << cut;
    loaded.reset();
  }

  struct Case {
    const char* what;
    std::vector<u8> bytes;
  };
  InterfaceRecord hugeSelection = Fresh();
  std::vector<u8> huge = InterfaceRecordBytes(hugeSelection);
  // The first selection present with a count of 0x7FFFFFFF and nothing behind it.
  std::vector<u8> hugeBytes(huge.begin(), huge.begin() + 12);
  hugeBytes.push_back(1);
  testing_support::PutU32(hugeBytes, 0x7FFFFFFF);
  testing_support::PutU32(hugeBytes, 0);
  // The nine bytes added above stand in for byte 12, the single 0 of an empty selection, so the
  // rest resumes at 13.
  hugeBytes.insert(hugeBytes.end(), huge.begin() + 13, huge.end());
  // This record and the next two are complete, each with one value out of range, so the refusal
  // must come from checking that value and not from running out of bytes.
  InterfaceRecord badWorld = Fresh();
  badWorld.currentWorldIndex = 4;
  InterfaceRecord elevenGroups = Fresh();
  elevenGroups.groups.resize(11);
  InterfaceRecord groupWorld = Fresh();
  groupWorld.groups = {{5, {}, {}}};
  const Case cases[] = {
      {"a selection of 0x7FFFFFFF", hugeBytes},
      {"world index 4", InterfaceRecordBytes(badWorld)},
      {"eleven groups", InterfaceRecordBytes(elevenGroups)},
      {"a group of world 5", InterfaceRecordBytes(groupWorld)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Loaded(c.bytes, loaded), kStreamFailed) << c.what;
    loaded.reset();
  }
}

TEST_F(InterfaceRecordTest, ABindingToAGroupBeyondTenIsDroppedAndTheRestLoads) {
  InterfaceRecord record = Fresh();
  // The refused binding comes first, so the second is read correctly only if the dropped one was
  // still read to its end.
  record.newUnitGroups = {{1, {{"", 12}, {"", 3}}}};
  std::unique_ptr<CGameInterface> loaded;
  ASSERT_EQ(Loaded(InterfaceRecordBytes(record), loaded), kStreamGood);
  ASSERT_EQ(loaded->newUnitGroups.GetSize(), 1);
  ASSERT_EQ(loaded->newUnitGroups[0].bindings.GetSize(), 1);
  EXPECT_EQ(loaded->newUnitGroups[0].bindings[0].group, 3);
}

TEST_F(InterfaceRecordTest, AStrikeEntryListKeepsTheStreamInStepAndAfterLoadEmptiesIt) {
  InterfaceRecord record = Fresh();
  record.items = {{0}, {0}, {0}};
  std::unique_ptr<CGameInterface> loaded;
  ASSERT_EQ(Loaded(InterfaceRecordBytes(record), loaded), kStreamGood);
  // The entries land in the list behind StoredItemList(), outside the loaded interface, and stay
  // there until something empties it.
  ASSERT_EQ(StoredItemList().GetSize(), 3);
  EXPECT_EQ(StoredItemList()[1].building.Get(), nullptr);
  EXPECT_EQ(StoredItemList()[1].recordId, 0u) << "nothing else of an entry is saved";
  loaded->AfterLoad();
  EXPECT_EQ(StoredItemList().GetSize(), 0);
}

TEST_F(InterfaceRecordTest, AStrikeEntryThatNamesNoBuildingReadsAsNoneAndFailsTheStream) {
  InterfaceRecord record = Fresh();
  // The reference is well formed but its object is a TUnit, not a building.
  record.items = {{1, true, kFlagInitialized, 1, 1}};
  std::unique_ptr<CGameInterface> loaded;
  EXPECT_EQ(Loaded(InterfaceRecordBytes(record), loaded), kStreamFailed);
  for (const CStrikeBuildingEntry& entry : StoredItemList()) EXPECT_EQ(entry.building.Get(), nullptr);
  // The failed load does not reach AfterLoad, so the shared list is emptied by hand to keep its
  // entries out of later tests.
  StoredItemList().RemoveAll();
}

}  // namespace
