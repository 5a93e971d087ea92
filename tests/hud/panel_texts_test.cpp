// The command panel's texts: wrapping at blanks to a width in a skin's font, taking tags out,
// kept translations that follow the language, and the names objects are shown under.
#include <gtest/gtest.h>

#include <functional>

#include "buildings/building.h"
#include "gamedata/parameter_fixture.h"
#include "hud/command_panel_fixture.h"
#include "hud/panel/kept_text.h"
#include "hud/panel/object_names.h"
#include "hud/panel/text_wrap.h"
#include "humans/human.h"
#include "humans/human_squad.h"
#include "support/crew_records.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "units/basic_unit.h"

namespace {

using namespace testing_support;

// Checks the text helpers behind the panel: wrapping, tag removal, translations that are kept and
// looked up again, and the choice of an object's display name. The wrapping tests measure their
// words in the skin's own font and derive the allowed width from that, so they do not depend on
// pixel numbers. The translation tests clear and load the shared language table between two reads
// of the same text. A second fixture loads records and texts, builds crews, squads and buildings
// by hand and asks for the name each is shown under.
class PanelTextsTest : public CommandPanelTest {
 protected:
  // The wrapping tests that use a skin assert that it is there first, since Width goes through the
  // pointer without a check.
  static CSkin* Skin() { return GetSkin(50); }
  // Measures with the skin's first part font and no width limit of its own, so the result is the
  // width of the text on one line.
  static i32 Width(const char16_t* text) {
    return MeasureRichText(CWideString(text), 0, Skin()->GetPartFont(0), -1, nullptr).width;
  }
  // Counts the line feeds in the text. A text broken into n lines holds n - 1 of them, which lets
  // a test compare the count WrapText returns with what it wrote.
  static i32 Feeds(const CWideString& text) {
    i32 n = 0;
    for (i32 i = 0; i < text.Length(); ++i) n += text[i] == u'\n' ? 1 : 0;
    return n;
  }
};

// With 10 to spare the text needs no break, so both blanks survive. The return value is the number
// of lines, 1 here.
TEST_F(PanelTextsTest, ATextThatFitsKeepsItsBlanks) {
  ASSERT_NE(Skin(), nullptr);
  CWideString text(u"a  b");
  EXPECT_EQ(WrapText(text, Width(u"a  b") + 10, Skin(), -1, 0), 1);
  EXPECT_TRUE(text == CWideString(u"a  b"));
}

TEST_F(PanelTextsTest, ABreakTakesTheBlanksBetweenTheWords) {
  ASSERT_NE(Skin(), nullptr);
  CWideString text(u"a  b");
  // Makes sure the width chosen really forces a break: it has room for "a" but not for "a b". In a
  // font where this failed, the test would say nothing about breaking.
  ASSERT_LT(Width(u"a") + 1, Width(u"a b"));
  EXPECT_EQ(WrapText(text, Width(u"a") + 1, Skin(), -1, 0), 2);
  // Both blanks give way to one line feed, so the four characters become three and the second line
  // does not begin with a blank.
  EXPECT_TRUE(text == CWideString(u"a\nb"));
}

// The limit counts lines, not breaks. With 2 lines allowed there is one break, after "one", and
// the rest stays on the second line although it is wider than the width given. Without a limit
// (-1) the five words take a line each.
TEST_F(PanelTextsTest, TheLineLimitStopsTheBreakingWithoutCutting) {
  ASSERT_NE(Skin(), nullptr);
  CWideString text(u"one two three four five");
  EXPECT_EQ(WrapText(text, Width(u"three"), Skin(), 2, 0), 2);
  EXPECT_EQ(Feeds(text), 1);
  EXPECT_TRUE(text == CWideString(u"one\ntwo three four five"));
  CWideString unlimited(u"one two three four five");
  EXPECT_EQ(WrapText(unlimited, Width(u"three"), Skin(), -1, 0), 5);
}

// No skin means no font to measure with. Even a width of 1 then leaves the text as it is and
// counts it as one line.
TEST_F(PanelTextsTest, WithoutAFontNothingIsBroken) {
  CWideString text(u"one two three");
  EXPECT_EQ(WrapText(text, 1, nullptr, -1, 0), 1);
  EXPECT_TRUE(text == CWideString(u"one two three"));
}

TEST_F(PanelTextsTest, StrippingKeepsTheEscapedBracketAndDropsAnUnclosedTag) {
  // Step by step: "a" stays, "<b>" goes, "c" stays, "<<>" turns into a single "<", "d" stays, and
  // "<e" has no closing bracket and is dropped up to the end. That leaves "ac<d".
  CWideString text(u"a<b>c<<>d<e");
  StripMarkup(text);
  EXPECT_TRUE(text == CWideString(u"ac<d"));
  CWideString plain(u"no tags");
  StripMarkup(plain);
  EXPECT_TRUE(plain == CWideString(u"no tags"));
}

TEST_F(PanelTextsTest, AnObjectWithoutAUsableRecordHasNoName) {
  // The name starts out filled, so an empty result proves that the function clears its output and
  // does not merely leave it alone.
  CWideString name(u"left over");
  GetObjectDisplayName(nullptr, name);
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_TRUE(RecordDisplayName(-5).IsEmpty());
  TPanelUnit* unit = Unit(local);
  // A negative id names no record, so there is nothing to take a name from. The same holds for the
  // -5 asked for directly above.
  unit->recordId = -1;
  GetObjectDisplayName(unit, name);
  EXPECT_TRUE(name.IsEmpty()) << "a unit of another type than its class word is named by its record";
}

// A kept text follows the language: the key itself while no table has it, the translation once
// a file brings it, the key again after the table was cleared.
TEST_F(PanelTextsTest, AKeptTranslationIsLookedUpAgainAfterTheLanguageChanged) {
  // The table is shared by the whole program, so it is emptied first; otherwise the untranslated
  // key could not be expected.
  ClearTranslationTable();
  CKeptTranslation kept("translateKeptSample");
  EXPECT_EQ(Narrow(kept.Get()), "translateKeptSample");
  // The counter is how a kept text can notice that its stored translation is out of date. Only the
  // change of value matters, not the amount.
  const u32 before = GetTranslationGeneration();
  OwnedBuffer buffer(LanguageFile({{"translateKeptSample", u"Sample"}}));
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  ASSERT_TRUE(LoadLanguageFile(stream));
  EXPECT_NE(GetTranslationGeneration(), before) << "a load moves the counter";
  EXPECT_EQ(Narrow(kept.Get()), "Sample");
  // Clearing has to count as a change as well, or the kept text would go on showing "Sample" from
  // a table that is gone.
  ClearTranslationTable();
  EXPECT_EQ(Narrow(kept.Get()), "translateKeptSample");
}

// The group lines of a panel shown before the language loaded take their texts once it has.
TEST_F(PanelTextsTest, GroupLinesShownBeforeTheLanguageLoadedAreTranslatedAfterwards) {
  TPanelUnit* a = Unit(local);
  TPanelUnit* b = Unit(local);
  TPanelDialog* panel = Panel({0, 0, 120, 400});
  // Cleared after the panel was made and before it shows the group, so its lines are first filled
  // with the bare keys.
  ClearTranslationTable();
  Select({a, b});
  panel->Update(1);
  ASSERT_EQ(panel->viewMode, kViewSeveral);
  EXPECT_EQ(Narrow(ItemText(panel, kPanelStateLine + 1)), "translateGroupDescrTitle");
  OwnedBuffer buffer(LanguageFile({{"translateGroupDescrTitle", u"Group"},
                                   {"translateGroupDescrCountFormat", u"%d units"}}));
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  ASSERT_TRUE(LoadLanguageFile(stream));
  // The same two units in the other order: the selection is set anew, and the count stays at 2 for
  // the "2 units" line below.
  Select({b, a});
  panel->Update(1);
  EXPECT_EQ(Narrow(ItemText(panel, kPanelStateLine + 1)), "Group");
  EXPECT_EQ(Narrow(ItemText(panel, kPanelStateLine + 2)), "2 units");
}

// Named records for the objects a test makes by hand: a tank, riflemen and gunners with the
// squads they form, a mixed squad, a construction frame and a hall; each record's name translated.
class ObjectNamesTest : public CommandPanelTest {
 protected:
  ObjectNamesTest() {
    ClearParameterDatabase();
    SetParameterFileSource(&source);
    // The last argument of a human's record names the squad type that such humans form, and a
    // squad record of that name is in the list too. "Mixed" is a squad that no human record points
    // to, so its name can only come from the squad itself.
    std::vector<ParRecord> records = {ObjectRecord("Tank", kClassBasicUnit, 60),
                                      HumanRecord("Rifleman", 1, "Riflemen"),
                                      HumanRecord("Gunner", 1, "Gunners"),
                                      ObjectRecord("Riflemen", kClassHumanSquad, 60),
                                      ObjectRecord("Gunners", kClassHumanSquad, 60),
                                      ObjectRecord("Mixed", kClassHumanSquad, 60),
                                      ObjectRecord("Frame", kClassBuilding, 60),
                                      ObjectRecord("Hall", kClassBuilding, 60)};
    ParFile file;
    file.groups.push_back(ParGroup{0, kClassOwnedObject, records});
    // Served under key 1, the number that TestGuid(1) asks for below. The source has to be in
    // place before the load.
    source.files[1] = WriteParFile(file);
    CInt4Array guids;
    guids.Add(TestGuid(1));
    EXPECT_EQ(LoadParameterSet(guids), 1);
    OwnedBuffer buffer(LanguageFile({{"translateTank", u"Tank"},
                                     {"translateRiflemen", u"Riflemen"},
                                     {"translateGunners", u"Gunners"},
                                     {"translateMixed", u"Mixed squad"},
                                     {"translateFrame", u"Frame"},
                                     {"translateHall", u"Hall"}}));
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    EXPECT_TRUE(LoadLanguageFile(stream));
  }
  ~ObjectNamesTest() override {
    made.clear();  // before the records they point at
    SetParameterFileSource(nullptr);
    ClearParameterDatabase();
  }

  // Makes an object, hands its first reference to the fixture's list and ties it to a loaded
  // record through both the id and the record pointer. The pointer returned needs no release by
  // the caller.
  template <class T>
  T* Make(const char* record) {
    T* object = new T;
    made.emplace_back();
    made.back().Attach(object);
    object->recordId = GetRecordIdByName(record);
    object->record = GetRecord(object->recordId);
    return object;
  }
  // An empty name is the default and counts as unnamed when a crew is searched for someone to
  // show.
  CHuman* Human(const char* record, const char16_t* name = u"") {
    CHuman* human = Make<CHuman>(record);
    human->name = CWideString(name);
    return human;
  }
  // A tank with its own name, an unnamed human in seat 0 and one named as given in seat 2.
  CGeneric* Tank(const char* ownName, const char16_t* thirdSeat) {
    CBasicUnit* tank = Make<CBasicUnit>("Tank");
    tank->SetScriptText(ownName);
    // Seat 1 stays empty and the human in seat 0 has no name. The search for a named human
    // therefore has to pass over both before it reaches seat 2.
    EXPECT_EQ(tank->SetCrewMember(Human("Rifleman"), 0), 1);
    EXPECT_EQ(tank->SetCrewMember(Human("Gunner", thirdSeat), 2), 1);
    return tank;
  }
  // A building of the record and kind holding the object given (null: nothing).
  CGeneric* Building(const char* record, u32 kind, CGeneric* held = nullptr) {
    CBuilding* building = Make<CBuilding>(record);
    building->kind = kind;
    building->contained.Reset(held);
    return building;
  }
  // Only the id is taken away; the record pointer stays set. The name lookup has to go by the id
  // to see the object as having no record.
  CGeneric* WithoutRecord(CGeneric* object) {
    object->recordId = -1;
    return object;
  }
  // Fills the seats from 0 upwards in the order of the list. An empty list makes a squad without
  // crew.
  CGeneric* Squad(const char* record, std::initializer_list<const char*> crew) {
    CHumanSquad* squad = Make<CHumanSquad>(record);
    i32 seat = 0;
    for (const char* member : crew) EXPECT_EQ(squad->SetCrewMember(Human(member), seat++), 1);
    return squad;
  }

  MemoryParameterSource source;
};

// Shows the order in which names are tried. For a unit it is a named crew member, then the unit's
// own text, then the record. A frame takes the name of the building it holds if that one has a
// record, and a squad takes the type that most of its members form, here three against one.
TEST_F(ObjectNamesTest, TheNameAnObjectIsShownUnder) {
  const struct {
    const char* what;
    // A function and not a finished object, so that an object is made in the round that uses it.
    std::function<CGeneric*()> make;
    const char16_t* shown;
  } cases[] = {
      {"a named human in seat 2 wins over the unit's own name", [&] { return Tank("Old Faithful", u"Sergeant Rook"); },
       u"Sergeant Rook"},
      {"without a named human, the unit's own name", [&] { return Tank("Old Faithful", u""); }, u"Old Faithful"},
      {"without either, the record's name", [&] { return Tank("", u""); }, u"Tank"},
      {"a kind-7 building without its link uses its own record", [&] { return Building("Frame", kBuildingFrame); },
       u"Frame"},
      {"a kind-7 building shows the building it holds",
       [&] { return Building("Frame", kBuildingFrame, Make<CBuilding>("Hall")); }, u"Hall"},
      {"a held object without a record leaves the frame its own",
       [&] { return Building("Frame", kBuildingFrame, WithoutRecord(Make<CBuilding>("Hall"))); }, u"Frame"},
      {"a building of another kind keeps its own name",
       [&] { return Building("Hall", kBuildingOrdinary, Make<CBuilding>("Frame")); }, u"Hall"},
      // The gunner sits last, where a walk over the seats alone would end on the gunners.
      {"three riflemen and a gunner take the riflemen's squad type",
       [&] { return Squad("Mixed", {"Rifleman", "Rifleman", "Rifleman", "Gunner"}); }, u"Riflemen"},
      {"a squad without crew is named after its own record", [&] { return Squad("Mixed", {}); }, u"Mixed squad"},
  };
  for (const auto& c : cases) {
    // Filled beforehand, so a call that wrote nothing would show up as "left over".
    CWideString shown(u"left over");
    GetObjectDisplayName(c.make(), shown);
    EXPECT_EQ(Narrow(shown), Narrow(CWideString(c.shown))) << c.what;
  }
}

}  // namespace
