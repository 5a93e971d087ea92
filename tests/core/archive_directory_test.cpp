// Reading archive directories from memory, whole and damaged.
#include "core/archive_directory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/memory_stream.h"
#include "core/stream.h"
#include "support/param_names.h"
#include "support/stream_buffers.h"
#include "support/wd_archive_writer.h"

namespace {

using fixture::Bytes;

// Feeds hand-made archive directories to the reader and checks which are taken and which refused.
// SampleEntries gives the fields, the fixture writer turns them into a directory body, Region adds
// the length that closes an archive and Parse reads the result back from memory. The parameterised
// tests run this path for the plain and the deflated form alike. Damage goes in before Region to
// break the content and after it to break the deflated stream. A refused directory must leave no
// entries behind, however far the reading got.
constexpr u64 kStamp = 0x01D9123456789ABCull;
constexpr u32 kDataEnd = 1000;

// One deflated file with header name, tag and guid, one stored plainly with a flag set directly,
// and a link that has a target and no data.
std::vector<fixture::WdEntry> SampleEntries() {
  std::vector<fixture::WdEntry> entries(3);
  entries[0].name = "Levels\\a.mis";
  entries[0].data = fixture::ToBytes("level data");
  entries[0].deflated = true;
  entries[0].headerName = "Level A";
  entries[0].tag = 0x0107444C;
  entries[0].guid = fixture::MakeGuid(1);
  entries[1].name = "Text\\b.txt";
  entries[1].data = fixture::ToBytes("plain");
  entries[1].extraFlags = 0x04;
  entries[2].name = "Levels\\alias.mis";
  entries[2].link = "Levels\\a.mis";
  return entries;
}

// The directory region as it ends an archive: the body (deflated or not) and its length.
Bytes Region(const Bytes& body, bool compressed) {
  Bytes region = compressed ? fixture::Deflate(body) : body;
  // The length counts its own four bytes, which follow low byte first.
  const u32 length = u32(region.size() + 4);
  for (int i = 0; i < 4; ++i) region.push_back(u8(length >> (8 * i)));
  return region;
}

bool Parse(const Bytes& region, bool compressed, CArchiveDirectory& directory,
           u32 dataEnd = kDataEnd) {
  u8* data = const_cast<u8*>(region.data());
  u32 size = u32(region.size());
  CMemoryStream stream(&data, &size, compressed ? (kModeRead | kModeDeflate6) : kModeRead);
  return ReadArchiveDirectory(stream, dataEnd, directory);
}

class ArchiveDirectoryTest : public ::testing::TestWithParam<bool> {};

TEST_P(ArchiveDirectoryTest, ReadsEveryField) {
  const bool compressed = GetParam();
  const Bytes body = fixture::DirectoryBody(kStamp, SampleEntries(), {100, 200, 0});
  CArchiveDirectory directory;
  ASSERT_TRUE(Parse(Region(body, compressed), compressed, directory));
  EXPECT_EQ(directory.stamp, kStamp);
  ASSERT_EQ(directory.entries.GetSize(), 3);
  const CArchiveEntry& level = directory.entries[0];
  EXPECT_TRUE(level.name == "Levels\\a.mis");
  // The sample sets none of these bits itself; they come from the entry being deflated and having
  // a header name, a tag and a guid.
  EXPECT_EQ(level.flags, 0x01 | 0x08 | 0x10 | 0x20);
  EXPECT_EQ(level.offset, 100u);
  // The size of the stored, deflated bytes and not the ten of the text.
  EXPECT_EQ(level.size, u32(fixture::Deflate(fixture::ToBytes("level data")).size()));
  EXPECT_TRUE(level.headerName == "Level A");
  EXPECT_EQ(level.tag, 0x0107444Cu);
  ASSERT_TRUE(level.hasGuid);
  u8 guid[16];
  level.guid.ToBytes(guid);
  EXPECT_EQ(0, std::memcmp(guid, fixture::MakeGuid(1).data(), 16));
  EXPECT_EQ(directory.entries[1].flags, 0x04);
  EXPECT_EQ(directory.entries[1].size, 5u);
  EXPECT_FALSE(directory.entries[1].hasGuid);
  EXPECT_EQ(directory.entries[2].flags, 0x40);
  EXPECT_TRUE(directory.entries[2].link == "Levels\\a.mis");
}

TEST(ArchiveDirectory, EntriesWriteTheBytesOfTheirFieldTable) {
  const Bytes body = fixture::DirectoryBody(kStamp, SampleEntries(), {100, 200, 0});
  CArchiveDirectory directory;
  ASSERT_TRUE(Parse(Region(body, false), false, directory));
  testing_support::OwnedBuffer buffer;
  {
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    for (const CArchiveEntry& entry : directory.entries) EXPECT_TRUE(entry.Save(out));
  }
  const Bytes entries(body.begin() + 10, body.end());  // after the stamp and the count
  EXPECT_EQ(buffer.Bytes(), entries);
}

TEST_P(ArchiveDirectoryTest, EveryTruncationIsRefused) {
  const bool compressed = GetParam();
  const Bytes body = fixture::DirectoryBody(kStamp, SampleEntries(), {100, 200, 0});
  for (size_t length = 0; length < body.size(); ++length) {
    CArchiveDirectory directory;
    // The cut is made before the length is added, so the region is well formed around a short
    // body. In the plain form even a body one byte short is refused, although the four length
    // bytes follow it: they must not be read as entry data.
    const Bytes cut(body.begin(), body.begin() + long(length));
    EXPECT_FALSE(Parse(Region(cut, compressed), compressed, directory)) << "length " << length;
    EXPECT_EQ(directory.entries.GetSize(), 0);
  }
}

TEST(ArchiveDirectory, CutDeflatedStreamIsRefused) {
  const Bytes region = Region(fixture::DirectoryBody(kStamp, SampleEntries(), {100, 200, 0}), true);
  // Inflate hands out the last bytes only near the end of the stream (before its checksum).
  for (size_t length = 0; length + 12 < region.size(); ++length) {
    CArchiveDirectory directory;
    const Bytes cut(region.begin(), region.begin() + long(length));
    EXPECT_FALSE(Parse(cut, true, directory)) << "length " << length;
  }
}

TEST_P(ArchiveDirectoryTest, CountBeyondTheEntriesIsRefused) {
  const bool compressed = GetParam();
  Bytes body = fixture::DirectoryBody(kStamp, SampleEntries(), {100, 200, 0});
  // Bytes 8 and 9 hold the count, after the 8-byte stamp; this makes it 65535 with three entries
  // present.
  body[8] = 0xFF;
  body[9] = 0xFF;
  CArchiveDirectory directory;
  EXPECT_FALSE(Parse(Region(body, compressed), compressed, directory));
  EXPECT_EQ(directory.entries.GetSize(), 0);
  if (!compressed) {
    EXPECT_EQ(directory.entries.GetCapacity(), 0);  // refused before growing
  }
}

TEST_P(ArchiveDirectoryTest, NameLongerThanTheDirectoryIsRefused) {
  const bool compressed = GetParam();
  Bytes body = fixture::DirectoryBody(kStamp, SampleEntries(), {100, 200, 0});
  body.resize(10 + 1 + 12);  // stamp, count, the first name and nothing after it
  // The name has 12 bytes left, and its length byte now claims 250.
  body[10] = 250;
  CArchiveDirectory directory;
  EXPECT_FALSE(Parse(Region(body, compressed), compressed, directory));
}

TEST_P(ArchiveDirectoryTest, EntryDataOutsideTheFileIsRefused) {
  const bool compressed = GetParam();
  const u32 level = u32(fixture::Deflate(fixture::ToBytes("level data")).size());
  // An entry may end exactly at dataEnd and no further: offset 0 fits when the limit is its size,
  // and offset 1 is one byte over. At an offset near the top of the 32-bit range, adding a size
  // can wrap to a small sum, which must not pass.
  struct Case {
    u32 offset;
    u32 dataEnd;
    bool accepted;
  } cases[] = {{0, level, true},           {1, level, false},
               {kDataEnd, kDataEnd, false}, {0xFFFFFFF0u, kDataEnd, false},
               {kDataEnd - level, kDataEnd, true}};
  for (const Case& c : cases) {
    // The link entry's offset is not checked, so it may stay 0.
    const Bytes body = fixture::DirectoryBody(kStamp, SampleEntries(), {c.offset, 0, 0});
    CArchiveDirectory directory;
    EXPECT_EQ(Parse(Region(body, compressed), compressed, directory, c.dataEnd), c.accepted)
        << "offset " << c.offset << " data end " << c.dataEnd;
  }
}

INSTANTIATE_TEST_SUITE_P(PlainAndDeflated, ArchiveDirectoryTest, ::testing::Bool(),
                         testing_support::PrintedParamName());

TEST(ArchiveDirectory, GarbageAfterAPlainDirectoryIsIgnored) {
  Bytes body = fixture::DirectoryBody(kStamp, SampleEntries(), {100, 200, 0});
  body.push_back(0xAB);
  CArchiveDirectory directory;
  EXPECT_TRUE(Parse(Region(body, false), false, directory));
  EXPECT_EQ(directory.entries.GetSize(), 3);
}

TEST(ArchiveDirectory, GarbageInsteadOfADeflatedDirectoryIsRefused) {
  Bytes garbage(64);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = u8(i * 37 + 11);
  CArchiveDirectory directory;
  EXPECT_FALSE(Parse(Region(garbage, false), true, directory));
}

TEST(ArchiveDirectory, LocatesTheDirectoryFromItsLength) {
  // The start is the file size less the length: 100 - 14 = 86. A length of 80 reaches back to
  // exactly the data start at 20, and 81 would cut into the data. 14 is the least that is
  // accepted, the 10 bytes of stamp and count plus the 4 of the length itself, so 13 is refused.
  struct Case {
    u32 fileSize;
    u32 dataStart;
    u32 length;
    bool found;
    u32 start;
  } cases[] = {
      {100, 20, 14, true, 86},       {100, 20, 80, true, 20},  {100, 20, 81, false, 0},
      {100, 20, 13, false, 0},       {100, 20, 0, false, 0},   {100, 20, 0xFFFFFFFF, false, 0},
      {100, 120, 14, false, 0},      {14, 0, 14, true, 0},
  };
  for (const Case& c : cases) {
    u32 start = 12345;
    EXPECT_EQ(LocateArchiveDirectory(c.fileSize, c.dataStart, c.length, &start), c.found)
        << c.fileSize << " " << c.dataStart << " " << c.length;
    if (c.found) {
      EXPECT_EQ(start, c.start);
    }
  }
}

}  // namespace
