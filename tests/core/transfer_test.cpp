// A form written once: the writing side puts each field in the width the form gives it and
// never changes a field; the reading side fills the fields back, signed ones from their bits,
// and leaves a field as it was when the stream runs short.
#include "core/transfer.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/memory_stream.h"
#include "core/strings.h"
#include "data_writers/le_bytes.h"
#include "support/stream_buffers.h"

using testing_support::OwnedBuffer;

namespace {

struct Sample {
  i32 wide = 300;  // travels as one byte
  i16 offset = -2;
  u32 values[2] = {7, 8};
  CMapPos at{1, 2, 3};
  CWideString name;
  u64 steps = 0x0102030405060708ull;
};

void TransferSample(CTransfer& t, Sample& s) {
  t.U8(s.wide).U16(s.offset).U32s(s.values).Position(s.at).WideString(s.name).U64(s.steps);
}

std::vector<u8> ExpectedBytes(const Sample& s) {
  using namespace testing_support;
  std::vector<u8> out;
  out.push_back(u8(s.wide));
  PutU16(out, u16(s.offset));
  for (u32 v : s.values) PutU32(out, v);
  PutU16(out, s.at.x);
  PutU16(out, s.at.y);
  PutU16(out, s.at.z);
  PutU32(out, 1);  // the name's length, then its one unit
  PutU16(out, u16(u'A'));
  PutU64(out, s.steps);
  return out;
}

TEST(Transfer, WritesEachFieldInItsWidthAndReadsItBack) {
  Sample sample;
  sample.name = u"A";
  OwnedBuffer buffer;
  {
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    WriteForm(out, sample, TransferSample);
    EXPECT_TRUE(out.IsGood());
  }
  EXPECT_EQ(buffer.Bytes(), ExpectedBytes(sample));
  EXPECT_EQ(sample.wide, 300) << "writing changes no field";

  Sample loaded;
  loaded.offset = 0;
  loaded.values[0] = loaded.values[1] = 0;
  loaded.steps = 0;
  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  ReadForm(in, loaded, TransferSample);
  EXPECT_TRUE(in.IsGood());
  EXPECT_EQ(loaded.wide, 300 & 0xFF);
  EXPECT_EQ(loaded.offset, -2);
  EXPECT_EQ(loaded.values[1], 8u);
  EXPECT_EQ(loaded.at, (CMapPos{1, 2, 3}));
  EXPECT_TRUE(loaded.name == u"A");
  EXPECT_EQ(loaded.steps, sample.steps);
}

TEST(Transfer, AShortStreamLeavesTheFieldsItCannotFill) {
  OwnedBuffer buffer(std::vector<u8>{0x05, 0xFD, 0xFF, 0x09});  // wide, offset, one byte more
  Sample loaded;
  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  ReadForm(in, loaded, TransferSample);
  EXPECT_FALSE(in.IsGood());
  EXPECT_EQ(loaded.wide, 5);
  EXPECT_EQ(loaded.offset, -3);
  EXPECT_EQ(loaded.values[0], 7u) << "a short read leaves the field";
  EXPECT_EQ(loaded.steps, 0x0102030405060708ull);
}

TEST(Transfer, AnArchiveReferenceOnAPlainStreamFailsTheForm) {
  OwnedBuffer buffer;
  CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
  CRefPtr<CObjectBase> none;
  CWritingTransfer transfer(out);
  transfer.Ref(none, 0);
  EXPECT_EQ(out.GetState(), kStreamFailed);
}

}  // namespace
