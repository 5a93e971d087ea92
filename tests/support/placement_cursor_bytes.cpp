// The placement cursor's form, field by field in table order.
#include "support/placement_cursor_bytes.h"

#include "data_writers/le_bytes.h"
#include "support/object_form_writer.h"

namespace testing_support {

namespace {

// Serialises a cursor form into a byte vector and can note where each field begins. PutCursorForm
// drives it in stream order; entries write their marks, and marks write their cells. The primitive
// writers call Field before appending, so an offset is that of the field's first byte, counted
// from the start of the vector, including bytes already in it. Comma expressions run left to
// right, so their order is the stream order.
struct Writer {
  std::vector<u8>& out;
  std::vector<size_t>* boundaries;
  void Field() {
    if (boundaries) boundaries->push_back(out.size());
  }
  void U8(u8 v) { Field(), out.push_back(v); }
  void U16(u16 v) { Field(), PutU16(out, v); }
  void U32(u32 v) { Field(), PutU32(out, v); }
  void Object(const std::vector<u8>& reference) {
    Field();
    // A null reference still takes four zero bytes, so the fields after it keep their place.
    if (reference.empty()) PutU32(out, 0);
    else out.insert(out.end(), reference.begin(), reference.end());
  }
  void Cell(const CursorCell& c) { U16(c.x), U16(c.y), U16(c.z); }
  void Cells(const std::vector<CursorCell>& cells, u32 growBy) {
    U32(u32(cells.size())), U32(growBy);
    for (const CursorCell& c : cells) Cell(c);
  }
  void Mark(const CursorMarkForm& m) {
    U32(m.kind), U32(m.stage);
    Object(m.order), Object(m.ghost);
    for (i32 v : {m.x, m.y, m.layer, m.facing, m.validity, m.markerA, m.markerB}) U32(u32(v));
    Cells(m.cells, m.cellsGrowBy);
    U32(m.ruleKind), U8(m.ruleFlags);
    Cell(m.cornerA), Cell(m.cornerB), Cell(m.progressCell);
    U32(u32(m.progressIndex));
    Cell(m.point);
    Object(m.target);
  }
  void Entry(const CursorEntryForm& e) {
    U32(e.kind), U32(e.flags);
    Object(e.object);
    U32(u32(e.queueIndex)), U32(u32(e.queueCount)), U32(e.repeat);
    U32(u32(e.marks.size())), U32(e.marksGrowBy);
    for (const CursorMarkForm& m : e.marks) Mark(m);
  }
};

}  // namespace

void PutCursorForm(std::vector<u8>& out, const CursorForm& f, std::vector<size_t>* boundaries) {
  Writer w{out, boundaries};
  w.U32(u32(f.tickCountdown)), w.U8(f.mode), w.U8(f.layerMask), w.U32(f.objectMarker), w.U32(f.ruleKind);
  w.U8(f.ruleFlags), w.U32(f.validMarker), w.U32(f.invalidMarker);
  w.Object(f.player);
  w.U8(f.state);
  w.Cells(f.cells, f.cellsGrowBy);
  w.Cell(f.position), w.Cell(f.secondPoint);
  w.U8(f.result);
  // The record reference goes straight to the vector, so its boundary has to be noted by hand
  // first.
  w.Field(), PutRecordReference(out, f.record);
  w.U32(f.spareWord);
  w.Object(f.ghost);
  w.U32(u32(f.facing));
  // Each mask becomes two fields, low half first: 0x0000000100000002 is written as 2, then 1, with
  // boundaries four bytes apart.
  for (u64 mask : {f.footprintMask, f.footprintSecondMask}) w.U32(u32(mask)), w.U32(u32(mask >> 32));
  w.U32(u32(f.footprintX)), w.U32(u32(f.footprintY));
  w.Object(f.secondReference);
  for (i32 v : f.visibleRect) w.U32(u32(v));
  w.U32(f.overlaysOn), w.U32(f.orderOverlaysOn);
  w.U32(u32(f.entries.size())), w.U32(f.entriesGrowBy);
  for (const CursorEntryForm& e : f.entries) w.Entry(e);
  w.U32(u32(f.plannedCount));
}

}  // namespace testing_support
