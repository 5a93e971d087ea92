// The placement cursor's stream form: a cursor placing a record with robot, planned and unit
// entries saves to the bytes its field table lays out, loads back to the same bytes and marks,
// and a cut or damaged form fails with nothing made.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/archive_stream.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "gamedata/cell_maps.h"
#include "hud/cursor/cell_marks.h"
#include "hud/cursor/placement_cursor.h"
#include "hud/placement_fixture.h"
#include "data_writers/le_bytes.h"
#include "support/object_form_writer.h"
#include "support/placement_cursor_bytes.h"
#include "support/stream_buffers.h"

namespace {

using namespace testing_support;

// A footprinted object whose form is the object base and one value.
class TFormObject : public TFootprinted {
 public:
  static constexpr u32 kClassId = 0x71A3;
  // Constructor and destructor keep live in step, so comparing it before and after a load reveals
  // an object that was not freed.
  TFormObject() : TFootprinted(nullptr, 0x50000660) { ++live; }
  ~TFormObject() override { --live; }
  u32 GetClassId() const override { return kClassId; }
  // Reads the base part and then the value, the order in which Save writes them and Reference lays
  // them out by hand; the three must change together. The result is true even on a short read, so
  // the tests judge a load by the stream's state.
  bool Load(CStream& stream) override {
    CObjectBase::Load(stream);
    stream.ReadU32(value);
    return true;
  }
  bool Save(CStream& stream) override {
    CObjectBase::Save(stream);
    stream.WriteU32(value);
    return true;
  }
  u32 value = 0;
  static inline int live = 0;  // made and not yet freed
};

// Describes one cursor twice: Populate builds it from live objects and Expected spells out its
// fields by hand. Saved and Loaded carry a cursor to bytes and back. A field changed in Populate
// needs the same change in Expected, or the byte comparison fails.
class CursorFormTest : public ::testing::Test {
 protected:
  // The form's objects are read back by class id, so the class must be registered before a load.
  void SetUp() override {
    FillClassRecord<TFormObject>(formClass, TFormObject::kClassId);
    RegisterClass(formClass);
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
  }
  // The registered record is a member of the fixture, so it has to be unregistered before the
  // fixture goes.
  void TearDown() override {
    UnregisterClass(formClass);
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
  }

  static TFormObject* Made(u32 value) {
    auto* object = new TFormObject;
    object->flags = kFlagInitialized;
    object->value = value;
    return object;
  }
  // Lays out an object's first appearance in the stream: token, class id, base data, then the
  // value. savedCount is the reference count written with it; 1 suits an object with a single
  // holder.
  static std::vector<u8> Reference(u32 token, u32 value, u32 savedCount = 1) {
    std::vector<u8> data = BuildObjectBaseData({kFlagInitialized, savedCount});
    PutU32(data, value);
    return FirstReference(token, TFormObject::kClassId, data);
  }

  static std::vector<u8> Saved(const CPlacementCursor& cursor) {
    OwnedBuffer buffer;
    {
      // The streams write through pointers to the buffer's members. They are closed and destroyed
      // at the end of this scope, before the bytes are taken.
      CArchiveStream out(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
      EXPECT_TRUE(cursor.Save(out));
      out.Close();
    }
    return buffer.Bytes();
  }
  // The stream state of loading bytes into cursor; a refused read goes with what it made.
  static u32 Loaded(const std::vector<u8>& bytes, std::unique_ptr<CPlacementCursor>& cursor) {
    OwnedBuffer buffer(bytes);
    cursor = std::make_unique<CPlacementCursor>();
    CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
    in.SetOwnerReleases(true);
    cursor->Load(in);
    // Taken before the counts are settled; this value decides whether the load counts as failed.
    const u32 state = in.GetState();
    in.SettleReadCounts();
    if (state != kStreamGood) {
      EXPECT_EQ(cursor->state, 0);
      EXPECT_TRUE(cursor->entries.IsEmpty());
      EXPECT_FALSE(cursor->ghost);
      // The cursor is destroyed inside this callback, so after a failed load the caller's pointer
      // is null and must be tested before use.
      in.ReleaseFailedRead([&] { cursor.reset(); });
    }
    return state;
  }

  // A cursor placing a record at (40, 40) facing 2, accepted, with a robot's remaining wall
  // cells, one planned building and a unit's queued move.
  static void Populate(CPlacementCursor& cursor) {
    cursor.mode = kCursorModeObjectRecord;
    cursor.state = 1;
    cursor.layerMask = 3;
    cursor.position = CMapPos{40, 40, 0};
    cursor.result = 1;
    cursor.facing = 2;
    cursor.footprintMask = 0x0000000600000006ull;
    cursor.footprintX = 1;
    cursor.footprintY = 1;
    cursor.tickCountdown = 7;
    cursor.ghost.Attach(Made(11));

    auto* robot = new CCursorEntry;
    robot->kind = kEntryRobot;
    robot->object.Attach(Made(22));
    auto* wall = new CCursorMark;
    wall->kind = kMarkWorkLine;
    wall->stage = kStageCurrent;
    wall->markerA = 20;
    wall->markerB = 21;
    wall->cells.Add(CMapPos{50, 50, 1});
    wall->cells.Add(CMapPos{51, 50, 0});
    robot->marks.Add(wall);
    cursor.entries.Add(robot);

    auto* planned = new CCursorEntry;
    planned->kind = kEntryPlanned;
    auto* site = new CCursorMark;
    site->kind = kMarkFootprint;
    site->ghost.Attach(Made(33));
    site->x = site->y = 60;
    site->validity = 1;
    planned->marks.Add(site);
    cursor.entries.Add(planned);
    cursor.plannedCount = 1;

    auto* unit = new CCursorEntry;
    unit->kind = kEntryUnit;
    unit->object.Attach(Made(44));
    // Only the unit entry sets its queue fields. The robot and planned entries keep their
    // defaults, which Expected writes as -1 and -1.
    unit->queueIndex = 0;
    unit->queueCount = 1;
    auto* move = new CCursorMark;
    move->kind = kMarkTargetPoint;
    move->stage = kStageQueued;
    move->point = CMapPos{70, 71, 0};
    move->markerA = 10;
    unit->marks.Add(move);
    cursor.entries.Add(unit);
  }

  static CursorForm Expected() {
    CursorForm form;
    form.tickCountdown = 7;
    // Expected uses plain numbers where Populate uses constants: 8 is kCursorModeObjectRecord, and
    // further down mark kind 1 is kMarkWorkLine and 7 is kMarkTargetPoint. Renumbering a constant
    // therefore shows as a difference in the saved bytes.
    form.mode = 8;
    form.layerMask = 3;
    form.state = 1;
    form.position = {40, 40, 0};
    form.result = 1;
    // Tokens follow the order in which objects are written: the cursor's ghost 1, the robot 2, the
    // planned site's ghost 3, the unit 4. An object added in between shifts the later ones.
    form.ghost = Reference(1, 11);
    form.facing = 2;
    form.footprintMask = 0x0000000600000006ull;
    form.footprintX = form.footprintY = 1;
    CursorMarkForm wall;
    wall.kind = 1;
    wall.stage = 1;
    wall.markerA = 20;
    wall.markerB = 21;
    wall.cells = {{50, 50, 1}, {51, 50, 0}};
    CursorMarkForm site;
    site.ghost = Reference(3, 33);
    site.x = site.y = 60;
    site.validity = 1;
    CursorMarkForm move;
    move.kind = 7;
    move.stage = 2;
    move.point = {70, 71, 0};
    move.markerA = 10;
    form.entries = {{2, 0, Reference(2, 22), -1, -1, 0, {wall}},
                    {0, 0, {}, -1, -1, 0, {site}},
                    {1, 0, Reference(4, 44), 0, 1, 0, {move}}};
    form.plannedCount = 1;
    return form;
  }

  CClassRecord formClass{};
};

TEST_F(CursorFormTest, APlacingCursorWithEntriesSavesItsFieldTableAndLoadsBackAlike) {
  std::vector<u8> saved;
  std::vector<u32> marked;
  {
    CPlacementCursor cursor;
    Populate(cursor);
    cursor.RestoreMarks();
    // Copies the whole map, so the comparison at the end also notices a marker in a cell where
    // none belongs.
    marked.assign(std::begin(cellMaps.cellWords), std::end(cellMaps.cellWords));
    EXPECT_EQ(ReadCellMarker(50, 50, 0), 20u);
    EXPECT_EQ(ReadCellMarker(40, 40, 0), 7u);
    EXPECT_EQ(ReadCellMarker(70, 71, 0), 10u);
    saved = Saved(cursor);
    cursor.MarkAllEntries(false);
  }
  std::vector<u8> expected;
  PutCursorForm(expected, Expected());
  // Comparing with bytes laid out by hand catches a layout change that Save and Load make alike,
  // which a round trip alone would pass.
  EXPECT_EQ(saved, expected);

  // With the map blank again, the markers compared below can come only from the loaded cursor.
  std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
  std::unique_ptr<CPlacementCursor> loaded;
  ASSERT_EQ(Loaded(saved, loaded), kStreamGood);
  ASSERT_TRUE(loaded->ghost);
  EXPECT_EQ(loaded->facing, 2);
  EXPECT_EQ(loaded->result, 1);
  EXPECT_EQ(Saved(*loaded), saved);
  loaded->RestoreMarks();
  EXPECT_TRUE(std::equal(marked.begin(), marked.end(), std::begin(cellMaps.cellWords)))
      << "the marks from before the save";
}

TEST_F(CursorFormTest, ACutOrDamagedFormFailsAndLeavesAHiddenCursorWithoutEntries) {
  std::vector<size_t> boundaries;
  std::vector<u8> bytes;
  PutCursorForm(bytes, Expected(), &boundaries);
  std::unique_ptr<CPlacementCursor> loaded;
  // Each offset lies short of the full length, since the whole form would load and fail the
  // expectation.
  for (size_t cut : boundaries) {
    if (cut == 0) continue;
    const std::vector<u8> shorter(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
    EXPECT_NE(Loaded(shorter, loaded), kStreamGood) << "cut at " << cut;
  }
  // Each row spoils one field of a form that otherwise loads. Some values lie just past ones the
  // good form uses: mode 8 loads and 9 does not, mark kind 7 loads and 8 does not.
  struct {
    const char* what;
    void (*damage)(CursorForm&);
  } damages[] = {
      {"mode 9", [](CursorForm& f) { f.mode = 9; }},
      {"state 12", [](CursorForm& f) { f.state = 12; }},
      {"a cell at x 300", [](CursorForm& f) { f.entries[0].marks[0].cells[1].x = 300; }},
      {"facing 4", [](CursorForm& f) { f.facing = 4; }},
      {"a layer of 2", [](CursorForm& f) { f.secondPoint.z = 2; }},
      {"a mark of kind 8", [](CursorForm& f) { f.entries[2].marks[0].kind = 8; }},
  };
  for (const auto& row : damages) {
    // A fresh form for each row keeps the damages from adding up, so a refusal is due to that
    // row's field.
    CursorForm form = Expected();
    row.damage(form);
    std::vector<u8> damaged;
    PutCursorForm(damaged, form);
    EXPECT_NE(Loaded(damaged, loaded), kStreamGood) << row.what;
  }
}

// A ghost saved with more counts than its holders, in a form damaged further on: the cursor
// gives the ghost back as it clears itself, and the spare counts must not keep it alive.
TEST_F(CursorFormTest, ObjectsSavedWithSpareCountsGoWhetherTheFormLoadsOrNot) {
  // The damaged rows fail at different depths. The bad cell is in the first entry, when the ghost
  // and the robot have been read; the bad mark kind is in the third, when the planned site's ghost
  // and the unit have been read too.
  struct {
    const char* what;
    bool damaged;
    void (*change)(CursorForm&);
  } rows[] = {
      {"intact", false, [](CursorForm&) {}},
      {"a mark of kind 8 after the ghost", true,
       [](CursorForm& f) { f.entries[2].marks[0].kind = 8; }},
      {"a cell at x 300 after the ghost", true,
       [](CursorForm& f) { f.entries[0].marks[0].cells[1].x = 300; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CursorForm form = Expected();
    // The ghost is written with a count of 3 but has one holder, the cursor. Two counts are spare
    // and must be gone once Loaded has settled them, which leaves the 1 checked below.
    form.ghost = Reference(1, 11, 3);
    form.entries[0].object = Reference(2, 22, 0x02000003);
    row.change(form);
    std::vector<u8> bytes;
    PutCursorForm(bytes, form);
    const int liveBefore = TFormObject::live;
    std::unique_ptr<CPlacementCursor> loaded;
    EXPECT_EQ(Loaded(bytes, loaded) == kStreamGood, !row.damaged);
    if (loaded) {
      ASSERT_TRUE(loaded->ghost);
      EXPECT_EQ(loaded->ghost->GetRefCount(), 1u) << "the cursor is its one holder";
      loaded.reset();
    }
    // Holds for both outcomes: after a good load the reset above frees the objects, after a failed
    // one Loaded has already done so.
    EXPECT_EQ(TFormObject::live, liveBefore) << "every object read is freed";
  }
}

}  // namespace
