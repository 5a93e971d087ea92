// CStream over memory: opening rules, direction misuse, end of data, little-endian fields,
// the deflate layer with its flush points, seeking and the state word.
#include "core/stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/memory_stream.h"
#include "support/stream_buffers.h"
#include "support/wd_archive_writer.h"

namespace {

using testing_support::InflateOne;
using testing_support::OwnedBuffer;
using testing_support::Pattern;
using testing_support::ReadRest;

// Returns the finished bytes of a whole write. They are taken after Close, since the buffer's
// remainder and the end of the deflate data come out there.
std::vector<u8> WriteThrough(u32 mode, const std::vector<u8>& data) {
  OwnedBuffer out;
  CMemoryStream stream(&out.data, &out.size, mode);
  stream.Write(data.data(), u32(data.size()));
  EXPECT_TRUE(stream.Close());
  return out.Bytes();
}

TEST(Stream, OpenRejectsBadModes) {
  struct Case {
    u32 mode;
    u32 base;
  } cases[] = {{3, 0}, {0, 0}, {0x45, 0}, {kModeWrite, 10}, {0xA002, 0}, {0x6045, 0}};
  for (const Case& c : cases) {
    CMemoryStream stream;
    // The qualified call goes straight to the base class, so its mode checks are tested without
    // those of CMemoryStream::Open.
    EXPECT_FALSE(stream.CStream::Open(c.mode, c.base, -1)) << std::hex << c.mode;
    EXPECT_EQ(stream.GetState(), kStreamError);
    EXPECT_FALSE(stream.IsOpen());
    // Closing a stream that failed to open returns false but resets the state to good. Code that
    // needs the error must read it before closing.
    EXPECT_FALSE(stream.Close());
    EXPECT_EQ(stream.GetState(), kStreamGood);
  }
  OwnedBuffer memory(std::string("abc"));
  CMemoryStream stream;
  EXPECT_FALSE(stream.Open(nullptr, &memory.size, kModeRead));
  EXPECT_EQ(stream.GetState(), kStreamError);
}

TEST(Stream, OpeningAnOpenStreamFails) {
  OwnedBuffer memory(std::string("abc"));
  CMemoryStream stream(&memory.data, &memory.size, kModeRead);
  ASSERT_TRUE(stream.IsGood());
  // A second Open doesn't replace the first one silently; it fails and puts the open stream into
  // the error state.
  EXPECT_FALSE(stream.Open(&memory.data, &memory.size, kModeRead));
  EXPECT_EQ(stream.GetState(), kStreamError);
}

TEST(Stream, ReadingAWriteStreamFailsAndLeavesTheDestination) {
  OwnedBuffer memory;
  CMemoryStream stream(&memory.data, &memory.size, kModeWrite);
  u8 destination[4] = {1, 2, 3, 4};
  // The direction is checked before any byte is copied. The failed state then holds: the later
  // write is dropped, Close returns false and the memory stays empty.
  stream.Read(destination, 4);
  EXPECT_EQ(stream.GetState(), kStreamFailed);
  EXPECT_EQ(destination[0], 1);
  EXPECT_EQ(destination[3], 4);
  stream.WriteU32(7);  // ignored in a failed state
  EXPECT_FALSE(stream.Close());
  EXPECT_EQ(memory.size, 0u);
}

TEST(Stream, WritingAReadStreamFails) {
  OwnedBuffer memory(std::string("abc"));
  CMemoryStream stream(&memory.data, &memory.size, kModeRead);
  stream.WriteU8(1);
  EXPECT_EQ(stream.GetState(), kStreamFailed);
  stream.Close();
  // The state of the first stream is spent, so a new one is opened to show that Flush, too, counts
  // as writing.
  CMemoryStream flushing(&memory.data, &memory.size, kModeRead);
  flushing.Flush();
  EXPECT_EQ(flushing.GetState(), kStreamFailed);
}

TEST(Stream, ClosedStreamDoesNothing) {
  CMemoryStream stream;
  u8 destination[2] = {9, 9};
  // On a stream that was never opened these calls do nothing and set no error; Close is the one
  // that reports it by returning false.
  stream.Read(destination, 2).Write(destination, 2).Seek(0, 0);
  EXPECT_EQ(destination[0], 9);
  EXPECT_EQ(stream.GetState(), kStreamGood);
  EXPECT_FALSE(stream.Close());
}

TEST(Stream, ReadingPastTheEndCopiesWhatIsLeft) {
  const std::vector<u8> data = Pattern(700);
  OwnedBuffer memory(data);
  CMemoryStream stream(&memory.data, &memory.size, kModeRead);
  std::vector<u8> got(1000, 0xEE);
  u32 count = 0;
  // 700 of the 1000 bytes exist. They are delivered and counted, the state becomes end, and the
  // destination from index 700 on is left alone. The count is thus the only way to tell how much
  // of a short read is valid.
  stream.ReadCounted(got.data(), 1000, &count);
  EXPECT_EQ(count, 700u);
  EXPECT_EQ(stream.GetState(), kStreamEnd);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), got.begin()));
  EXPECT_EQ(got[700], 0xEE);
  stream.Read(got.data(), 1);  // ignored from now on
  EXPECT_EQ(stream.GetState(), kStreamEnd);
}

TEST(Stream, FieldsAreLittleEndian) {
  OwnedBuffer memory;
  {
    CMemoryStream stream(&memory.data, &memory.size, kModeWrite);
    stream.WriteU8(0x01).WriteU16(0x0302).WriteI16(-2).WriteU32(0x07060504).WriteI32(-1);
    stream.WriteU64(0x0F0E0D0C0B0A0908ull).WriteFloat(1.0f);
    ASSERT_TRUE(stream.Close());
  }
  // -2 as 16 bits is FE FF, and 1.0f is 0x3F800000, stored as 00 00 80 3F. The fields follow each
  // other without padding, 25 bytes in all.
  const std::vector<u8> expected = {0x01, 0x02, 0x03, 0xFE, 0xFF, 0x04, 0x05, 0x06, 0x07,
                                    0xFF, 0xFF, 0xFF, 0xFF, 0x08, 0x09, 0x0A, 0x0B, 0x0C,
                                    0x0D, 0x0E, 0x0F, 0x00, 0x00, 0x80, 0x3F};
  EXPECT_EQ(memory.Bytes(), expected);

  CMemoryStream stream(&memory.data, &memory.size, kModeRead);
  u8 a = 0;
  u16 b = 0;
  i16 c = 0;
  u32 d = 0;
  i32 e = 0;
  u64 f = 0;
  float g = 0;
  stream.ReadU8(a).ReadU16(b).ReadI16(c).ReadU32(d).ReadI32(e).ReadU64(f).ReadFloat(g);
  // The seven fields use up the data exactly, which still counts as good. The next read finds
  // nothing, sets the end state and must leave its variable as it was.
  EXPECT_TRUE(stream.IsGood());
  EXPECT_EQ(a, 0x01);
  EXPECT_EQ(b, 0x0302);
  EXPECT_EQ(c, -2);
  EXPECT_EQ(d, 0x07060504u);
  EXPECT_EQ(e, -1);
  EXPECT_EQ(f, 0x0F0E0D0C0B0A0908ull);
  EXPECT_EQ(g, 1.0f);
  u32 untouched = 0xABCD;
  stream.ReadU32(untouched);
  EXPECT_EQ(untouched, 0xABCDu);
  EXPECT_EQ(stream.GetState(), kStreamEnd);
}

// A field meeting the end of the stream's buffer is split over two device blocks; whatever the
// fill, the bytes are the prefix and then the field's little-endian bytes, plain and deflated.
TEST(Stream, FieldsAcrossTheBufferEndKeepTheirBytes) {
  const std::vector<u8> prefix = Pattern(kStreamBufferSize);
  const u64 value = 0x8877665544332211ull;
  for (u32 width : {1u, 2u, 4u, 8u})
    for (u32 fill = kStreamBufferSize - 8; fill <= kStreamBufferSize; ++fill)
      for (u32 mode : {kModeWrite, kModeWrite | kModeDeflate6}) {
        OwnedBuffer memory;
        CMemoryStream stream(&memory.data, &memory.size, mode);
        stream.Write(prefix.data(), fill);
        switch (width) {
          case 1: stream.WriteU8(u8(value)); break;
          case 2: stream.WriteU16(u16(value)); break;
          case 4: stream.WriteU32(u32(value)); break;
          default: stream.WriteU64(value); break;
        }
        // One more byte after the field shows that the write position moved on by exactly the
        // field's width.
        stream.WriteU8(0xEE);
        ASSERT_TRUE(stream.Close());
        std::vector<u8> expected(prefix.begin(), prefix.begin() + fill);
        // The value was chosen so that byte i counted from the low end is 0x11 * (i + 1). A width
        // of 2 expects 11 22, and a width of 8 goes on up to 88.
        for (u32 i = 0; i < width; ++i) expected.push_back(u8(0x11 * (i + 1)));
        expected.push_back(0xEE);
        const std::vector<u8> got = mode == kModeWrite ? memory.Bytes() : InflateOne(memory.Bytes());
        EXPECT_EQ(got, expected) << "width " << width << " fill " << fill << " mode " << mode;
      }
}

// Read back, a field that the buffer holds only in part comes in through the device whole.
TEST(Stream, FieldsReadAcrossTheBufferEndKeepTheirValues) {
  const std::vector<u8> prefix = Pattern(kStreamBufferSize);
  const u64 value = 0x8877665544332211ull;
  for (u32 width : {2u, 4u, 8u})
    for (u32 fill = kStreamBufferSize - 8; fill <= kStreamBufferSize; ++fill)
      for (u32 mode : {0u, kModeDeflate6}) {
        OwnedBuffer memory;
        {
          CMemoryStream out(&memory.data, &memory.size, kModeWrite | mode);
          out.Write(prefix.data(), fill);
          // Eight bytes are stored whatever the width read later, so a narrow field has data after
          // it, while the 8-byte one ends exactly at the end of the data and must still leave the
          // state good.
          out.WriteU64(value);
          ASSERT_TRUE(out.Close());
        }
        CMemoryStream in(&memory.data, &memory.size, kModeRead | mode);
        std::vector<u8> skipped(fill);
        in.Read(skipped.data(), fill);
        u64 got = 0;
        if (width == 2) {
          u16 field = 0;
          in.ReadU16(field);
          got = field;
        } else if (width == 4) {
          u32 field = 0;
          in.ReadU32(field);
          got = field;
        } else {
          in.ReadU64(got);
        }
        EXPECT_TRUE(in.IsGood());
        // Little-endian storage makes a narrow read return the low bytes: width 2 gives value &
        // 0xFFFF, or 0x2211. Width 8 is handled apart because shifting a 64-bit number by 64 is
        // undefined.
        EXPECT_EQ(got, value & (width == 8 ? ~0ull : (1ull << (8 * width)) - 1))
            << "width " << width << " fill " << fill << " mode " << mode;
      }
}

TEST(Stream, ShortFieldLeavesTheValue) {
  OwnedBuffer memory(std::vector<u8>{1, 2});
  CMemoryStream stream(&memory.data, &memory.size, kModeRead);
  u32 value = 77;
  // Two bytes are there and four are needed. The variable must not be filled in part, so it keeps
  // 77 and the state becomes end.
  stream.ReadU32(value);
  EXPECT_EQ(value, 77u);
  EXPECT_EQ(stream.GetState(), kStreamEnd);
}

TEST(Stream, DeflateLevelComesFromTheModeWord) {
  const std::vector<u8> data = Pattern(5000);
  for (u32 level : {1u, 6u, 9u}) {
    // The level sits in the bits from 12 up, so level 6 gives 0x6000 plus the write bit.
    const std::vector<u8> packed = WriteThrough((level << 12) | kModeWrite, data);
    // The same bytes as one-shot deflate at that level: no flush point on normal writes.
    EXPECT_EQ(packed, fixture::Deflate(data, int(level))) << "level " << level;
    OwnedBuffer memory(packed);
    // The reader is opened with level 6 for data of every level. Inflate needs no level; the bits
    // just tell the stream that the data is compressed.
    CMemoryStream reader(&memory.data, &memory.size, kModeRead | kModeDeflate6);
    EXPECT_EQ(ReadRest(reader), data);
    EXPECT_EQ(reader.GetState(), kStreamEnd);
  }
  // Levels 1 and 9 must give different bytes, or the checks above could pass with the level
  // ignored.
  EXPECT_NE(WriteThrough(0x1002, data), WriteThrough(0x9002, data));
}

TEST(Stream, FlushWritesAFullFlushPoint) {
  OwnedBuffer memory;
  CMemoryStream stream(&memory.data, &memory.size, kModeWrite | kModeDeflate6);
  stream.Write("hello", 5).Flush();
  ASSERT_TRUE(stream.IsGood());
  const std::vector<u8> flushed = memory.Bytes();
  ASSERT_GE(flushed.size(), 4u);
  // zlib ends a full flush with an empty stored block, whose last bytes are 00 00 FF FF. They must
  // be in the memory before Close, which shows that Flush empties both the compressor and the
  // stream's buffer.
  EXPECT_EQ(std::vector<u8>(flushed.end() - 4, flushed.end()), (std::vector<u8>{0, 0, 0xFF, 0xFF}));
  EXPECT_EQ(InflateOne(flushed), (std::vector<u8>{'h', 'e', 'l', 'l', 'o'}));
  stream.Flush();  // nothing new to flush is no failure
  EXPECT_TRUE(stream.IsGood());
  stream.Write("!", 1);
  EXPECT_TRUE(stream.Close());
  size_t used = 0;
  EXPECT_EQ(InflateOne(memory.Bytes(), &used), (std::vector<u8>{'h', 'e', 'l', 'l', 'o', '!'}));
  // The decoder used up all bytes, so the two flushes did not split the output: it remains a
  // single zlib stream.
  EXPECT_EQ(used, memory.size);
}

TEST(Stream, RestartCompressionStartsAnIndependentStream) {
  OwnedBuffer memory;
  {
    CMemoryStream stream(&memory.data, &memory.size, kModeWrite | kModeDeflate6);
    stream.Write("abc", 3).RestartCompression().Write("defg", 4);
    ASSERT_TRUE(stream.Close());
  }
  const std::vector<u8> written = memory.Bytes();
  size_t first = 0;
  // The count of bytes used by the first stream is where the second begins. Decoding the rest
  // separately proves that it needs nothing from before the restart.
  EXPECT_EQ(InflateOne(written, &first), (std::vector<u8>{'a', 'b', 'c'}));
  ASSERT_GT(first, 0u);
  const std::vector<u8> rest(written.begin() + long(first), written.end());
  size_t second = 0;
  EXPECT_EQ(InflateOne(rest, &second), (std::vector<u8>{'d', 'e', 'f', 'g'}));
  EXPECT_EQ(first + second, memory.size);

  CMemoryStream reader(&memory.data, &memory.size, kModeRead | kModeDeflate6);
  char text[8] = {};
  // Just 2 of the 3 bytes are read before the restart. The reader must still run to the end of the
  // first zlib stream, dropping the 'c', or it would take the remaining bytes for the start of the
  // second one.
  reader.Read(text, 2).RestartCompression();
  EXPECT_EQ(reader.CompressedBytesConsumed(), first);
  reader.Read(text, 4);
  EXPECT_TRUE(reader.IsGood());
  EXPECT_EQ(std::string(text, 4), "defg");
}

TEST(Stream, DamagedCompressedDataFailsSafely) {
  std::vector<u8> packed = fixture::Deflate(Pattern(4000), 6);
  struct Case {
    std::vector<u8> bytes;
    // A mask, since the states are separate bits. Data that merely stops early gives the end
    // state, and bytes that are no zlib stream give an error.
    u32 allowedStates;
  } cases[] = {
      {std::vector<u8>(packed.begin(), packed.begin() + long(packed.size() / 2)), kStreamEnd},
      {std::vector<u8>{0x78, 0x9C}, kStreamEnd},
      {std::vector<u8>{}, kStreamEnd},
      {std::vector<u8>{0xFF, 0xA1, 0xD0, 0x01, 0x00}, kStreamError},
      {[&] {
         std::vector<u8> broken = packed;
         // Starting at 10 spares the zlib header, so the damage lies in the deflate data. Whether
         // the decoder notices it or runs out of input first is left open, so both states are
         // accepted.
         for (size_t i = 10; i < broken.size(); i += 7) broken[i] ^= 0x5A;
         return broken;
       }(),
       kStreamError | kStreamEnd},
  };
  for (const Case& c : cases) {
    OwnedBuffer memory(c.bytes);
    CMemoryStream reader(&memory.data, &memory.size, kModeRead | kModeDeflate6);
    ReadRest(reader);
    EXPECT_NE(reader.GetState(), kStreamGood);
    EXPECT_NE(reader.GetState() & c.allowedStates, 0u) << reader.GetState();
  }
}

TEST(Stream, SeekRules) {
  const std::vector<u8> data = Pattern(2000);
  OwnedBuffer memory(data);
  {
    CMemoryStream sequential(&memory.data, &memory.size, kModeRead);
    u8 byte = 0;
    std::vector<u8> skip(1300);
    // Without kModeSeekable a stream may still return to its start, even though the first bytes
    // have long left its 512-byte buffer. Another target, such as 5 below, fails.
    sequential.Read(skip.data(), 1300).Seek(0, 0).ReadU8(byte);
    EXPECT_TRUE(sequential.IsGood());
    EXPECT_EQ(byte, data[0]);
    sequential.Seek(5, 0);
    EXPECT_EQ(sequential.GetState(), kStreamFailed);
  }
  struct Case {
    i32 offset;
    // Origin 0 is the start, 1 the current position and 2 the end. After 100 bytes, -5 from the
    // current position gives 95, and -10 from the end of 2000 gives 1990. The end itself is a
    // valid target; one past it, one before the start and origin 3 are not.
    i32 origin;
    i32 expected;  // -1: state 2
  } cases[] = {{1000, 0, 1000}, {-5, 1, 95},   {-10, 2, 1990}, {0, 2, 2000},
               {2001, 0, -1},   {-101, 1, -1}, {1, 2, -1},     {0, 3, -1}};
  for (const Case& c : cases) {
    CMemoryStream seekable(&memory.data, &memory.size, kModeRead | kModeSeekable);
    std::vector<u8> skip(100);
    seekable.Read(skip.data(), 100).Seek(c.offset, c.origin);
    if (c.expected < 0) {
      EXPECT_EQ(seekable.GetState(), kStreamFailed) << c.offset << "/" << c.origin;
      continue;
    }
    EXPECT_EQ(seekable.GetPosition(), c.expected);
    u8 byte = 0;
    seekable.ReadU8(byte);
    // Seeking to 2000 succeeds, but no byte is there to compare.
    if (c.expected < 2000) {
      EXPECT_EQ(byte, data[size_t(c.expected)]);
    }
  }
  OwnedBuffer out;
  CMemoryStream writer(&out.data, &out.size, kModeWrite | kModeSeekable);
  // A writing stream refuses to seek even when opened as seekable and asked for the position it is
  // already at.
  writer.Seek(0, 0);
  EXPECT_EQ(writer.GetState(), kStreamFailed);
}

TEST(Stream, SeekInACompressedStreamDecodesFromItsStart) {
  const std::vector<u8> data = Pattern(3000);
  OwnedBuffer memory(fixture::Deflate(data, 6));
  CMemoryStream sequential(&memory.data, &memory.size, kModeRead | kModeDeflate6);
  std::vector<u8> skip(2100);
  // 2100 bytes take the reader well past one buffer, so returning means starting inflate afresh as
  // well as going back in the memory.
  sequential.Read(skip.data(), 2100).Seek(0, 0);
  EXPECT_EQ(ReadRest(sequential), data);

  CMemoryStream seekable(&memory.data, &memory.size, kModeRead | kModeSeekable | kModeDeflate6);
  u8 byte = 0;
  seekable.Seek(2500, 0).ReadU8(byte);
  EXPECT_EQ(byte, data[2500]);
  // Going from 2501 back to 10 can't be done within the deflate data; it has to be decoded from
  // the start again. A backward seek in a compressed stream therefore costs as much as reading up
  // to the target.
  seekable.Seek(10, 0).ReadU8(byte);
  EXPECT_EQ(byte, data[10]);
  EXPECT_TRUE(seekable.IsGood());
}

TEST(Stream, SizeLimitBoundsReading) {
  OwnedBuffer memory(Pattern(100));
  // The last argument limits the stream to 40 of the 100 bytes. After reading 30, 10 are left, and
  // the end is reported there although the memory goes on.
  CMemoryStream stream(&memory.data, &memory.size, kModeRead, 40);
  EXPECT_EQ(stream.BytesLeftBound(), 40u);
  u8 chunk[30];
  stream.Read(chunk, 30);
  EXPECT_EQ(stream.BytesLeftBound(), 10u);
  EXPECT_EQ(ReadRest(stream).size(), 10u);
  EXPECT_EQ(stream.GetState(), kStreamEnd);
  EXPECT_EQ(stream.BytesLeftBound(), 0u);

  CMemoryStream packed(&memory.data, &memory.size, kModeRead | kModeDeflate6);
  // The compressed size says nothing certain about the unpacked size, so the bound is the largest
  // number. Code that checks a count against it gets no protection for compressed data.
  EXPECT_EQ(packed.BytesLeftBound(), UINT64_MAX);
}

TEST(Stream, StateOnlyLeavesGood) {
  OwnedBuffer memory(Pattern(10));
  CMemoryStream stream(&memory.data, &memory.size, kModeRead);
  stream.SetState(kStreamGood);
  EXPECT_TRUE(stream.IsGood());
  stream.SetState(kStreamFailed);
  EXPECT_EQ(stream.GetState(), kStreamFailed);
  // Setting good is ignored once a state has been set. A failure thus lasts through later calls,
  // and a whole chain of reads or writes can be checked once at its end.
  stream.SetState(kStreamGood);
  EXPECT_EQ(stream.GetState(), kStreamFailed);
  EXPECT_FALSE(stream.IsReadable());
  EXPECT_FALSE(stream.Close());
}

TEST(Stream, ReadableAndWritable) {
  OwnedBuffer memory(Pattern(3));
  CMemoryStream reader(&memory.data, &memory.size, kModeRead);
  EXPECT_TRUE(reader.IsReadable());
  EXPECT_FALSE(reader.IsWritable());
  u8 bytes[3];
  reader.Read(bytes, 3);
  // Reading exactly 3 bytes leaves the state good. IsReadable then has to look for a further byte,
  // and finding none sets the end state, so the query itself can change the stream.
  EXPECT_FALSE(reader.IsReadable());
  EXPECT_EQ(reader.GetState(), kStreamEnd);

  u8 fixedBuffer[600] = {};
  u8* fixed = fixedBuffer;
  u32 size = 0;
  // The writer gets a caller's array with a capacity of 600. Of the 1200 bytes the first 512-byte
  // block fits, and the second would end at 1024.
  CMemoryStream writer(&fixed, &size, kModeWrite, 600, 0);
  EXPECT_TRUE(writer.IsWritable());
  std::vector<u8> data = Pattern(1200);
  writer.Write(data.data(), 1200);
  EXPECT_EQ(writer.GetState(), kStreamError);
  EXPECT_FALSE(writer.IsWritable());
  EXPECT_FALSE(writer.Close());
  EXPECT_EQ(size, 512u);  // the block that would pass the capacity is refused whole
  // The pointer is unchanged, so the caller's array was neither moved nor replaced.
  EXPECT_EQ(fixed, fixedBuffer);
}

TEST(Stream, OnlyTheSingleByteWriterRaisesTheSizeLimit) {
  // When writing, only the single-byte writer raises it to the highest position.
  OwnedBuffer memory;
  CMemoryStream writer(&memory.data, &memory.size, kModeWrite);
  EXPECT_EQ(writer.GetSizeLimit(), -1);
  writer.Write("abcd", 4);
  writer.WriteU32(7).WriteU16(1);
  // The position is 4 + 4 + 2 = 10 by now and the limit is still unset at -1. The single byte
  // raises it to 11 and WriteU8 to 12, but the two bytes after that don't move it. The limit is
  // therefore no measure of how much was written.
  EXPECT_EQ(writer.GetSizeLimit(), -1);
  writer.WriteByte(9);
  EXPECT_EQ(writer.GetSizeLimit(), 11);
  writer.WriteU8(1);
  EXPECT_EQ(writer.GetSizeLimit(), 12);
  writer.Write("ef", 2);
  EXPECT_EQ(writer.GetSizeLimit(), 12);
  // Also when the byte meets a full buffer and goes out through the block writer.
  const std::vector<u8> data = Pattern(498);
  // The position was 14, and 498 more bytes fill the 512-byte buffer exactly. The next byte has to
  // take the other path and brings the limit to 513.
  writer.Write(data.data(), 498);
  writer.WriteByte(1);
  EXPECT_EQ(writer.GetSizeLimit(), 513);
  EXPECT_TRUE(writer.Close());
}

// Reads of at least a buffer go past the buffer into the caller's memory. Whatever mix of
// small reads, large reads, seeks and line reads comes after, the bytes and states must be
// those of the data itself, plain, seekable and through inflate.
TEST(Stream, LargeReadsMixWithBufferedReadsSeeksAndLines) {
  std::vector<u8> data = Pattern(9000);
  for (u8& byte : data) {
    // ReadLine's result is compared as a C string, so a zero in the data would cut the comparison
    // short. Stray line ends would make the line lengths depend on the pattern.
    if (byte == 0 || byte == '\n') byte = '.';  // lines end only where placed below
  }
  for (size_t i = 700; i < data.size(); i += 97) data[i] = '\n';
  struct Step {
    char op;  // 'r' read n, 's' seek to n from the start, 'l' line of at most n bytes
    u32 n;
  };
  // The sizes lie on both sides of the 512-byte buffer, such as 511 and 512, so that small reads,
  // which use it, alternate with large ones, which go past it. Position and buffer must agree
  // after each change between the two.
  const std::vector<Step> steps = {{'r', 10},  {'r', 2000}, {'r', 3},    {'s', 5},   {'r', 600},
                                   {'s', 1500}, {'r', 512},  {'l', 200},  {'r', 511}, {'s', 2012},
                                   {'r', 4000}, {'l', 300},  {'r', 5000}};
  struct Mode {
    u32 bits;
    bool seekable;
  } modes[] = {{kModeRead, false}, {kModeRead | kModeSeekable, true},
               {kModeRead | kModeDeflate6, false}, {kModeRead | kModeSeekable | kModeDeflate6, true}};
  for (const Mode& m : modes) {
    const bool packed = ModeDeflateLevel(m.bits) != 0;
    OwnedBuffer memory(packed ? fixture::Deflate(data, 6) : data);
    CMemoryStream stream(&memory.data, &memory.size, m.bits);
    u32 at = 0;
    for (const Step& step : steps) {
      SCOPED_TRACE(testing::Message() << "mode " << m.bits << " " << step.op << step.n);
      if (step.op == 's') {
        // A sequential stream may only go back to its start.
        at = m.seekable ? step.n : 0;
        stream.Seek(i32(at), 0);
        ASSERT_TRUE(stream.IsGood());
        // Positions count unpacked bytes in the compressed modes too, so one expectation serves
        // all four.
        ASSERT_EQ(stream.GetPosition(), i32(at));
        continue;
      }
      if (step.op == 'l') {
        std::vector<char> line(step.n);
        stream.ReadLine(line.data(), i32(step.n));
        u32 length = 0;
        // This models ReadLine: at most n - 1 characters, leaving room for the terminator. The
        // line end is consumed but not stored, hence the extra 1 added to the position below.
        while (length + 1 < step.n && at + length < data.size() && data[at + length] != '\n')
          ++length;
        ASSERT_EQ(std::string(line.data()), std::string(data.begin() + at, data.begin() + at + length));
        at += length + (at + length < data.size() && data[at + length] == '\n' ? 1 : 0);
        ASSERT_EQ(stream.GetPosition(), i32(at));
        continue;
      }
      std::vector<u8> got(step.n, 0xEE);
      u32 count = 0;
      stream.ReadCounted(got.data(), step.n, &count);
      // The position never passes the end of the data, so the subtraction can't wrap around. Only
      // the last step asks for more than is left.
      const u32 expected = std::min<u32>(step.n, u32(data.size()) - at);
      ASSERT_EQ(count, expected);
      ASSERT_TRUE(std::equal(got.begin(), got.begin() + count, data.begin() + at));
      if (count < step.n) {
        EXPECT_EQ(got[count], 0xEE);
      }
      at += count;
      // Ending exactly at the data's end is not yet the end; passing it is.
      EXPECT_EQ(stream.GetState(), count < step.n ? kStreamEnd : kStreamGood);
    }
    // The final request of 5000 exceeds what remains in each mode, so all of them must arrive at
    // 9000, although the sequential ones took a different route through the seeks.
    EXPECT_EQ(at, data.size());
  }
}

TEST(Stream, LargeReadStopsAtTheSizeLimit) {
  const std::vector<u8> data = Pattern(5000);
  OwnedBuffer memory(data);
  CMemoryStream stream(&memory.data, &memory.size, kModeRead, 3000);
  std::vector<u8> got(4000);
  u32 count = 0;
  // The first read leaves part of a block in the buffer, and the second has to take that, then
  // read directly, and stop at the limit. Each call sets the count anew, so it ends as 2900, not
  // as the total of 3000.
  stream.ReadCounted(got.data(), 100, &count).ReadCounted(got.data() + 100, 3900, &count);
  EXPECT_EQ(count, 2900u);
  EXPECT_EQ(stream.GetState(), kStreamEnd);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 3000, data.begin()));
}

}  // namespace
