// Talk events and object voices: the race's intervals, three seconds between reports with the
// deferred queue, routing to the player a local user sees, the sound switches, the map signs
// and the alert positions, and the delay tables taken again after a load.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "economy_fixture.h"
#include "gamedata/mission_host.h"
#include "gamedata/record_types.h"
#include "gamedata/worlds.h"
#include "objects/object_fixture.h"
#include "players/player_interface.h"

namespace {

using namespace testing_support;

constexpr i32 kAttacked = 0;
constexpr i32 kComplete = 2;

// The sound packs and objects are not logged, so a line shows which entry was played and, for
// voices, the extra argument.
struct HeardSounds : IPlayerSounds {
  void PlayBuildingSound(CRefCounted*, i32 entry) override { log.push_back("talk " + std::to_string(entry)); }
  void PlayUnitSound(CGeneric*, CRefCounted*, i32 entry, i32 soundArg) override {
    log.push_back("voice " + std::to_string(entry) + " " + std::to_string(soundArg));
  }
  std::vector<std::string> log;
};

struct QuietProduction : IPlayerSession {
  bool NoProductionSpeech() override { return quiet; }
  bool quiet = false;
};

class TShown : public CPlayerInterface {
 public:
  void ShowPlayerMessage(const CWideString& text) override { messages.push_back(text); }
  std::vector<CWideString> messages;
};

class TBuildingPiece : public TObject {
 public:
  TBuildingPiece() : TObject(kClassBuilding, nullptr) {}
};

// The player is shown on a local slot and has all three delay tables. The clock starts at 1000,
// well after the last report at 0, so the first event of a test is not held back.
class TalkTest : public EconomyTest {
 protected:
  TalkTest() {
    ParFile file;
    // Each table is a flat list of three values per entry: 57 values hold 19 events and 18 values
    // hold 6 voice kinds.
    file.groups.push_back(ParGroup{0, kGroupKindNamedData,
                                   {DataRecord("UnitDelays", 18), DataRecord("BuildingDelays", 18),
                                    DataRecord("EventDelays", 57)}});
    AddFile(++fileNumber, file);
    EXPECT_EQ(Load({fileNumber - 1, fileNumber}), 1);
    SetRaceValue(kValueRaceUnitVoiceDelays, "UnitDelays");
    SetRaceValue(kValueRaceBuildingVoiceDelays, "BuildingDelays");
    SetRaceValue(kValueRaceEventDelays, "EventDelays");
    // By default an event may repeat after 10 seconds, 200 ticks at 20 a second, and the -1 means
    // that it shows no sign.
    for (i32 event = 0; event < kTalkEvents; ++event) SetDelay("EventDelays", event, 10, -1, 0);
    for (i32 kind = 0; kind < kTalkVoiceKinds; ++kind) {
      SetDelay("UnitDelays", kind, 5, -1, 0);
      SetDelay("BuildingDelays", kind, 5, -1, 0);
    }
    // The tables are taken from the race at this call, so a test that changes a table afterwards
    // has to call SetRace again.
    player.talkEvents.SetRace(0);
    slot.localFlag = 1;
    player.talkSoundPack.Attach(new CRefCounted);
    player.SetInterface(&shown);
    player.lastTalkTick = 0;
    FakeTick() = 1000;
  }
  ~TalkTest() override {
    player.SetInterface(nullptr);
    level.SetMissionHost(nullptr);
  }
  static void SetDelay(const char* table, i32 index, i32 interval, i32 signKind, i32 signTime) {
    CRecordEntry* record = GetMutableRecordEntry(Id(table));
    record->SetValue(index * 3, u32(interval));
    record->SetValue(index * 3 + 1, u32(signKind));
    record->SetValue(index * 3 + 2, u32(signTime));
  }
  void Tick(i32 ticks) {
    for (i32 i = 0; i < ticks; ++i) {
      // The clock moves before the queue is played, as the waiting time is counted in calls to
      // PlayQueuedTalkEvents, one for each tick.
      ++FakeTick();
      player.PlayQueuedTalkEvents();
    }
  }
  std::vector<std::string> Heard() {
    std::vector<std::string> out;
    // The swap empties the log, so every check sees just what was played since the one before.
    out.swap(sounds.log);
    return out;
  }

  HeardSounds sounds;
  ScopedService<IPlayerSounds> soundSlot{playerSounds, sounds};
  QuietProduction session;
  ScopedService<IPlayerSession> sessionSlot{playerSession, session};
  TShown shown;
};

using Sounds = std::vector<std::string>;
const CMapPos kAt{u16(30 * 256 + 128), u16(40 * 256 + 128), u16(1 << 13)};

TEST_F(TalkTest, AnEventRepeatsOnlyAfterItsIntervalAndDeferredOnesWaitThreeSeconds) {
  player.PlayTalkEvent(kAttacked, 0);
  // The interval of 200 ticks is tested at its edge: 199 after the report the event is swallowed,
  // at 200 it speaks again.
  FakeTick() += 199;
  player.PlayTalkEvent(kAttacked, 0);
  EXPECT_EQ(Heard(), (Sounds{"talk 0"}));
  ++FakeTick();
  player.PlayTalkEvent(kAttacked, 0);
  EXPECT_EQ(Heard(), (Sounds{"talk 0"}));

  // A second deferrable report on one tick waits 60 ticks and goes on the first finding 0.
  FakeTick() += 1000;
  // The second argument says whether a report may wait. The first of the two speaks at once; the
  // other comes 0 ticks later and is queued for the full 60 ticks, three seconds.
  player.PlayTalkEvent(kAttacked, 1);
  player.PlayTalkEvent(kComplete, 1);
  EXPECT_EQ(Heard(), (Sounds{"talk 0"}));
  ASSERT_EQ(player.queuedTalkEvents.GetSize(), 1);
  EXPECT_EQ(player.queuedTalkEvents[0].delay, 60);
  // Sixty calls bring the delay from 60 to 0; the next one finds 0 and speaks.
  Tick(60);
  EXPECT_TRUE(Heard().empty());
  const u32 spokenBefore = player.lastTalkTick;
  Tick(1);
  EXPECT_EQ(Heard(), (Sounds{"talk 2"}));
  EXPECT_EQ(player.queuedTalkEvents.GetSize(), 0);
  // A report spoken from the queue does not restart the three seconds, so it does not hold back
  // the next one.
  EXPECT_EQ(player.lastTalkTick, spokenBefore);

  // One that may not wait speaks one tick after another.
  ++FakeTick();
  player.PlayTalkEvent(4, 0);
  EXPECT_EQ(Heard(), (Sounds{"talk 4"}));
  // One message was shown for each spoken report, 0, 0, 0, 2 and 4; the swallowed ones showed
  // none.
  EXPECT_EQ(shown.messages.size(), 5u);
}

// The timer is stamped at 1000 even though nothing is heard. At 1100 speech is allowed again, but
// the interval of 200 still runs, so the event is first heard at 1200.
TEST_F(TalkTest, UnitReadyCountsButIsSilentUnderNoProductionSpeech) {
  session.quiet = true;
  player.PlayTalkEventAt(kTalkUnitReady, kAt, 0);
  EXPECT_TRUE(Heard().empty());
  EXPECT_EQ(player.talkEvents.eventTimers[kTalkUnitReady], 1000);
  session.quiet = false;
  FakeTick() += 100;
  player.PlayTalkEventAt(kTalkUnitReady, kAt, 0);
  EXPECT_TRUE(Heard().empty());
  FakeTick() += 100;
  player.PlayTalkEventAt(kTalkUnitReady, kAt, 0);
  EXPECT_EQ(Heard(), (Sounds{"talk 3"}));
}

// Two players share one slot: away has no interface, listener is the slot's player in the world
// and is shown. An event of away is played by listener if the slot's flag is set and building
// sounds are not switched off.
TEST_F(TalkTest, APlayerWithoutInterfaceHandsItsEventsToItsSlotsShownPlayerWhenTheSlotSpeaks) {
  worlds[0] = &level;
  CGlobalPlayer awaySlot;
  awaySlot.Init(u16(1u << 4), 4, 0, kPlayerHuman, 1, u"");
  awaySlot.AddWorldPlayer(&level, 0);
  CPlayer away;
  away.Init(&awaySlot);
  CPlayer* listener = awaySlot.GetWorldPlayer(0);
  ASSERT_NE(listener, nullptr);
  listener->SetInterface(&shown);
  listener->talkSoundPack.Attach(new CRefCounted);
  struct Case {
    u32 speaks;
    u32 switches;
    bool heard;
  } cases[] = {{1, 0, true}, {0, 0, false}, {1, kBuildingSoundsOff, false}};
  auto* host = new CMissionScriptHost;
  level.SetMissionHost(host);
  // The level keeps its own reference, so the local one can be released here and the host still be
  // used below.
  host->Release();
  away.SetWorld(&level, 0);
  for (const Case& c : cases) {
    awaySlot.localFlag = c.speaks;
    host->interfaceSwitches = c.switches;
    // The jump exceeds the interval of 200 ticks, so listener's timers cannot be the reason for
    // silence.
    FakeTick() += 1000;
    away.PlayTalkEventAt(kComplete, kAt, 0);
    EXPECT_EQ(Heard().size(), c.heard ? 1u : 0u) << c.speaks << " " << c.switches;
    EXPECT_EQ(shown.messages.size(), c.heard ? 1u : 0u);
    shown.messages.clear();
    // The passing player does not stamp its own timer; repeats are limited by the player that
    // speaks.
    EXPECT_EQ(away.talkEvents.eventTimers[kComplete], kTalkTimerStart);
  }
  listener->SetInterface(nullptr);
  // Nobody shown anywhere: every event is dropped.
  awaySlot.localFlag = 1;
  host->interfaceSwitches = 0;
  away.PlayTalkEvent(kComplete, 0);
  EXPECT_TRUE(Heard().empty());
  // away is linked to the slot and the level, so its links are released while both still exist.
  away.ReleaseLinks();
  worlds[0] = nullptr;
}

// The player of the slot played on this machine speaks through its objects' voices (their packs
// are taken only then): a selected tank answers. Another machine's slot, or a player without a
// slot, loads none.
TEST_F(TalkTest, OnlyTheSlotPlayedHereGivesItsObjectsTheirVoices) {
  for (const u32 local : {0u, 1u}) {
    slot.localFlag = local;
    EXPECT_EQ(player.VoicesEnabled(), local != 0) << local;
  }
  CPlayer slotless;
  EXPECT_FALSE(slotless.VoicesEnabled());
}

// The alert position is recorded for every event at a place, while a sign needs a kind other than
// -1 in the event's entry. The attack therefore leaves an alert and no sign.
TEST_F(TalkTest, AnEventAtAPlaceRecordsTheAlertAndShowsTheSignItsEntryNames) {
  SetDelay("EventDelays", kComplete, 0, 3, 4);
  SetDelay("EventDelays", kAttacked, 0, -1, 4);
  player.talkEvents.SetRace(0);
  player.PlayTalkEventAt(kAttacked, kAt, 0);
  EXPECT_EQ(slot.alertPositions[0], kAt);
  EXPECT_EQ(level.signs.GetSize(), 0);
  FakeTick() += 100;
  const CMapPos other{u16(31 * 256), u16(41 * 256), 0};
  player.PlayTalkEventAt(kComplete, other, 0);
  ASSERT_EQ(level.signs.GetSize(), 1);
  const CMapSign& sign = level.signs[0];
  // The sign holds cells: 31 * 256 becomes 31. Its time is in ticks, 4 seconds * 20 = 80.
  EXPECT_EQ(std::vector<i32>({sign.x, sign.y, sign.layer, sign.kind, sign.time}),
            std::vector<i32>({31, 41, 0, 3, 80}));
  EXPECT_EQ(slot.alertPositions[1], other);
}

// Positive seconds are multiplied by the 20 ticks passed in and stop at the largest i32. Zero and
// negative values pass unchanged, so -7 stays -7 and does not become -140.
TEST_F(TalkTest, SignTimesAreTicksFromSecondsWithoutOverflow) {
  struct Case {
    i32 seconds;
    i32 ticks;
  } cases[] = {{4, 80}, {0, 0}, {-7, -7}, {std::numeric_limits<i32>::max(), std::numeric_limits<i32>::max()}};
  for (const Case& c : cases) {
    SetDelay("EventDelays", kComplete, 0, 1, c.seconds);
    player.talkEvents.SetRace(0);
    i32 kind = 0, time = 0;
    EXPECT_TRUE(player.talkEvents.GetEventSign(kComplete, 20, kind, time));
    EXPECT_EQ(time, c.ticks) << c.seconds;
  }
}

// Units and buildings have separate timers for the same kind. The second unit voice of kind 1 is
// swallowed, while kind 2 and the building's kind 1 still speak; a negative kind or a missing pack
// plays nothing.
TEST_F(TalkTest, VoicesAreLimitedPerKindWithBuildingsApartAndStopWhenUnitSoundsAreOff) {
  CObjectRef<TObject> unit;
  unit.Attach(new TObject(kClassUnit, &player));
  CObjectRef<TBuildingPiece> building;
  building.Attach(new TBuildingPiece);
  CRefCounted pack;
  player.PlayObjectVoice(unit.Get(), &pack, 1, 7);
  player.PlayObjectVoice(unit.Get(), &pack, 1, 7);
  player.PlayObjectVoice(unit.Get(), &pack, 2, 0);
  player.PlayObjectVoice(building.Get(), &pack, 1, 0);
  player.PlayObjectVoice(unit.Get(), &pack, -1, 0);
  player.PlayObjectVoice(unit.Get(), nullptr, 3, 0);
  EXPECT_EQ(Heard(), (Sounds{"voice 1 7", "voice 2 0", "voice 1 0"}));

  auto* host = new CMissionScriptHost;
  level.SetMissionHost(host);
  host->Release();
  host->interfaceSwitches = kUnitSoundsOff;
  FakeTick() += 1000;
  player.PlayObjectVoiceAt(unit.Get(), &pack, 4, kAt, 0);
  EXPECT_TRUE(Heard().empty());
  host->interfaceSwitches = 0;
  // The clock moves on again so that the silent attempt cannot hold this one back, whether or not
  // it stamped the timer.
  FakeTick() += 1000;
  player.PlayObjectVoiceAt(unit.Get(), &pack, 4, kAt, 0);
  EXPECT_EQ(Heard(), (Sounds{"voice 4 0"}));
  EXPECT_EQ(slot.alertPositions[0], kAt);
}

// Without a table there is no interval, so the same event speaks again one tick later, and there
// is no entry from which a sign could be read.
TEST_F(TalkTest, ARaceWithoutTablesPassesEveryReportAndALoadTakesTheTablesAgain) {
  SetRaceValue(kValueRaceEventDelays, nullptr);
  player.talkEvents.SetRace(0);
  player.PlayTalkEvent(kAttacked, 0);
  ++FakeTick();
  player.PlayTalkEvent(kAttacked, 0);
  EXPECT_EQ(Heard(), (Sounds{"talk 0", "talk 0"}));
  i32 kind = 0, time = 0;
  EXPECT_FALSE(player.talkEvents.GetEventSign(kAttacked, 20, kind, time));

  SetRaceValue(kValueRaceEventDelays, "EventDelays");
  // Clearing the delays puts the player in the state after a load. Changing the race value does
  // not refill them; RestoreAfterLoad has to take the table again.
  player.talkEvents.eventDelays = {};
  player.RestoreAfterLoad();
  EXPECT_TRUE(player.talkEvents.eventDelays.present);
}

}  // namespace
