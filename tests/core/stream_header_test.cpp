// The stream header: byte-exact writing, reading back through inflate or plainly, the
// files the reader must ignore, and the GUID text form.
#include "core/stream_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/file_stream.h"
#include "core/memory_stream.h"
#include "core/strings.h"
#include "support/stream_buffers.h"
#include "support/temp_folder.h"
#include "support/wd_archive_writer.h"

namespace {

using testing_support::InflateOne;
using testing_support::OwnedBuffer;
using testing_support::ReadRest;
using testing_support::TempFolder;

using Bytes = std::vector<u8>;

constexpr u32 kSaveTag = 0x01285347;
const u8 kGuid[16] = {0x10, 0x0A, 0x32, 0x43, 0x54, 0x65, 0x0D, 0x87,
                      0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};

// Writes header and body through one stream. With restart set, a compressed body begins a zlib
// stream of its own after the header; in plain mode it adds no bytes. The memory may be read only
// after Close, which brings out what is still buffered and ends the deflate data.
Bytes WriteHeader(u32 mode, const u8* guid, const char* name, u32 tag, bool restart,
                  const std::string& body = "") {
  OwnedBuffer memory;
  CMemoryStream stream(&memory.data, &memory.size, mode);
  stream.WriteStreamHeader(guid, name, tag, restart);
  stream.Write(body.data(), u32(body.size()));
  EXPECT_TRUE(stream.Close());
  return memory.Bytes();
}

StreamHeaderInfo ReadHeader(const Bytes& bytes, bool expectedResult = true) {
  StreamHeaderInfo info;
  EXPECT_EQ(ReadMemoryStreamHeader(bytes.data(), u32(bytes.size()), &info), expectedResult);
  return info;
}

TEST(StreamHeader, CompressedSaveHeaderIsItsOwnZlibStream) {
  const Bytes file = WriteHeader(kModeWrite | kModeDeflate6, kGuid, nullptr, kSaveTag, true, "body");
  size_t headerLength = 0;
  // The flag byte 0x31 is 0x01 for compressed, 0x10 for a content tag and 0x20 for a GUID. The tag
  // 0x01285347 follows as the little-endian bytes 47 53 28 01.
  Bytes expected = {0xFF, 0xA1, 0xD0, 0x31, 0x47, 0x53, 0x28, 0x01};
  expected.insert(expected.end(), kGuid, kGuid + 16);
  // InflateOne decodes a single zlib stream and reports how many bytes it took. Getting the header
  // alone, without "body", proves that the restart separated the two.
  EXPECT_EQ(InflateOne(file, &headerLength), expected);
  ASSERT_GT(headerLength, 0u);
  EXPECT_EQ(InflateOne(Bytes(file.begin() + long(headerLength), file.end())), fixture::ToBytes("body"));

  const StreamHeaderInfo info = ReadHeader(file);
  EXPECT_TRUE(info.present);
  EXPECT_EQ(info.flags, 0x31);
  EXPECT_EQ(info.contentTag, kSaveTag);
  EXPECT_TRUE(info.HasGuid());
  EXPECT_EQ(0, std::memcmp(info.guid, kGuid, 16));
  EXPECT_EQ(info.headerLength, headerLength);
  // The same count as re-encoding the parsed header at level 6.
  EXPECT_EQ(info.headerLength,
            WriteHeader(kModeWrite | kModeDeflate6, kGuid, nullptr, kSaveTag, false).size());

  OwnedBuffer memory(file);
  CMemoryStream atBody;
  // headerLength counts compressed bytes as they lie in the file, so it can be used directly as an
  // offset. A reader can start inflating there because the body has its own zlib header.
  u8* bodyStart = memory.data + info.headerLength;
  u32 bodySize = memory.size - info.headerLength;
  ASSERT_TRUE(atBody.Open(&bodyStart, &bodySize, kModeRead | kModeDeflate6));
  EXPECT_EQ(ReadRest(atBody), fixture::ToBytes("body"));
}

TEST(StreamHeader, PlainHeadersAreByteExact) {
  struct Case {
    const u8* guid;
    const char* name;
    u32 tag;
    // A part is written only if it has content: a null or empty name and a tag of 0 are left out
    // along with their flags. In the last case 0x18 is 0x08 for the name plus 0x10 for the tag,
    // and the name with its length byte comes before the tag.
    Bytes expected;
  } cases[] = {
      {nullptr, "abc", 0, {0xFF, 0xA1, 0xD0, 0x08, 0x03, 'a', 'b', 'c'}},
      {nullptr, nullptr, 0x02004457, {0xFF, 0xA1, 0xD0, 0x10, 0x57, 0x44, 0x00, 0x02}},
      {nullptr, "", 7, {0xFF, 0xA1, 0xD0, 0x10, 7, 0, 0, 0}},
      {nullptr, "n", 0x01020304, {0xFF, 0xA1, 0xD0, 0x18, 1, 'n', 4, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    const Bytes file = WriteHeader(kModeWrite, c.guid, c.name, c.tag, true);
    EXPECT_EQ(file, c.expected);
    const StreamHeaderInfo info = ReadHeader(file);
    EXPECT_TRUE(info.present);
    EXPECT_EQ(info.headerLength, c.expected.size());
    EXPECT_EQ(std::string(info.name), c.name != nullptr ? c.name : "");
    EXPECT_EQ(info.contentTag, c.tag);
  }
  Bytes withGuid = WriteHeader(kModeWrite, kGuid, "abc", kSaveTag, false);
  // 28 is 4 bytes of magic and flags, 1 length byte, 3 of name, 4 of tag and 16 of GUID. The GUID
  // comes last, so it starts at offset 12.
  EXPECT_EQ(withGuid.size(), 28u);
  EXPECT_EQ(ReadHeader(withGuid).headerLength, 28u);
  EXPECT_EQ(0, std::memcmp(withGuid.data() + 12, kGuid, 16));
}

TEST(StreamHeader, NameLengthIsTakenModulo256) {
  const std::string name(300, 'n');
  const Bytes file = WriteHeader(kModeWrite, nullptr, name.c_str(), 0, false);
  // The length field is one byte and 300 modulo 256 is 44. Just 44 characters may follow it, since
  // a reader would take any others for the next part of the header.
  ASSERT_EQ(file.size(), 4u + 1 + 44);
  EXPECT_EQ(file[4], 44);
  EXPECT_EQ(ReadHeader(file).nameLength, 44);
}

TEST(StreamHeader, NothingAnnouncedWritesNothing) {
  for (u32 mode : {kModeWrite, kModeWrite | kModeDeflate6}) {
    OwnedBuffer memory;
    CMemoryStream stream(&memory.data, &memory.size, mode);
    // No GUID, an empty name and a zero tag leave nothing to announce, so not even the magic is
    // written. That is no error, and the requested restart has no effect on the position either.
    stream.WriteStreamHeader(nullptr, "", 0, true);
    EXPECT_TRUE(stream.IsGood());
    EXPECT_EQ(stream.GetPosition(), 0);
    stream.Flush();
    // Flushing a deflate stream may write bytes of its own, so there the check is that they decode
    // to nothing. A plain stream must leave the memory empty.
    EXPECT_EQ(InflateOne(memory.Bytes()), Bytes{}) << mode;
    if (mode == kModeWrite) {
      EXPECT_EQ(memory.size, 0u);
    }
  }
}

TEST(StreamHeader, OnlyAtTheVeryBeginning) {
  OwnedBuffer memory;
  CMemoryStream stream(&memory.data, &memory.size, kModeWrite);
  // One byte already written is enough to refuse the header. The error state also makes Close
  // fail, and the buffered byte doesn't reach the memory.
  stream.WriteU8(1).WriteStreamHeader(nullptr, "abc", 0, false);
  EXPECT_EQ(stream.GetState(), kStreamError);
  EXPECT_FALSE(stream.Close());
  EXPECT_EQ(memory.size, 0u);
  CMemoryStream closed;
  // A stream that was never opened reports an error here, whereas Read, Write and Seek on one
  // leave its state good.
  closed.WriteStreamHeader(nullptr, "abc", 0, false);
  EXPECT_EQ(closed.GetState(), kStreamError);
}

// The result and present are separate answers. True without present means an ordinary file that
// has no header; false with present means the magic was found but the rest can't be used. A caller
// that looks at only one of them would confuse the two.
TEST(StreamHeader, FilesTheReaderIgnoresOrTakesAsHeaderless) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool result;
    bool present;
  } cases[] = {
      {"plain with the compressed flag", {0xFF, 0xA1, 0xD0, 0x01, 'x', 'y'}, false, true},
      {"compressed without the flag", fixture::Deflate({0xFF, 0xA1, 0xD0, 0x10, 1, 0, 0, 0}), false, true},
      {"no header", fixture::ToBytes("hello world"), true, false},
      {"empty", {}, true, false},
      {"three bytes", {0xFF, 0xA1, 0xD0}, true, false},
      {"wrong magic", {0xFF, 0xA1, 0xD1, 0x08, 0x01, 'a'}, true, false},
      {"name cut short", {0xFF, 0xA1, 0xD0, 0x08, 0x05, 'a'}, false, true},
      {"name length missing", {0xFF, 0xA1, 0xD0, 0x08}, false, true},
      {"guid cut short", {0xFF, 0xA1, 0xD0, 0x20, 1, 2, 3}, false, true},
      {"link cut short", {0xFF, 0xA1, 0xD0, 0x40, 0x09, 'a'}, false, true},
      {"compressed header cut short",
       [] {
         Bytes packed = fixture::Deflate({0xFF, 0xA1, 0xD0, 0x31, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                          11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
         // Four of the five bytes dropped are the check sum that ends a zlib stream and the fifth
         // belongs to the deflate data, so the stream can't be read to its end.
         packed.resize(packed.size() - 5);
         return packed;
       }(),
       false, true},
  };
  for (const Case& c : cases) {
    StreamHeaderInfo info;
    EXPECT_EQ(ReadMemoryStreamHeader(c.bytes.data(), u32(c.bytes.size()), &info), c.result)
        << c.what;
    EXPECT_EQ(info.present, c.present) << c.what;
    // A headerless file must give length 0, so a caller can use headerLength as the start of the
    // data without a special case. For broken headers the fields are not checked.
    if (c.result && !c.present) {
      EXPECT_EQ(info.flags, 0) << c.what;
      EXPECT_EQ(info.headerLength, 0u) << c.what;
    }
  }
}

TEST(StreamHeader, LinkFollowsTheHeaderParts) {
  const Bytes plain = {0xFF, 0xA1, 0xD0, 0x48, 0x03, 'a', 'b', 'c', 0x04, 'l', 'i', 'n', 'k'};
  StreamHeaderInfo info = ReadHeader(plain);
  EXPECT_TRUE(info.IsLink());
  EXPECT_EQ(std::string(info.name), "abc");
  EXPECT_EQ(std::string(info.link), "link");
  EXPECT_EQ(info.linkLength, 4);
  // 8 is 4 bytes of magic and flags, the length byte and "abc". The link part, a length byte and 4
  // characters, is read but not counted.
  EXPECT_EQ(info.headerLength, 8u);

  fixture::HeaderParts parts;
  parts.compressed = true;
  parts.guid = fixture::MakeGuid(3);
  parts.link = ">" + fixture::GuidText(fixture::MakeGuid(4));
  const Bytes packed = fixture::LooseFile(parts, fixture::ToBytes("ignored"));
  info = ReadHeader(packed);
  // 0x61 is 0x01 for compressed, 0x20 for the GUID and 0x40 for the link.
  EXPECT_EQ(info.flags, 0x61);
  EXPECT_EQ(std::string(info.link), *parts.link);
  EXPECT_EQ(info.headerLength, fixture::StreamHeader(parts).size());
}

TEST(StreamHeader, TextStreamKeepsTheHeaderBinary) {
  TempFolder folder;
  const std::string name = folder.Game("t.txt");
  {
    CFileStream out(name.c_str(), kModeWrite | kModeText);
    // The tag is made of carriage return and line feed bytes on purpose: line-end conversion
    // applied to the header would change them. In the body the "\n" does become "\r\n".
    out.WriteStreamHeader(kGuid, nullptr, 0x0A0D0A0D, false).Write("a\nb", 3);
    ASSERT_TRUE(out.Close());
  }
  Bytes expected = {0xFF, 0xA1, 0xD0, 0x34, 0x0D, 0x0A, 0x0D, 0x0A};
  expected.insert(expected.end(), kGuid, kGuid + 16);
  const std::string tail = "a\r\nb";
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(fixture::ToBytes(TempFolder::ReadText(folder.Host("t.txt"))), expected);

  StreamHeaderInfo info;
  ASSERT_TRUE(ReadFileStreamHeader(name.c_str(), &info));
  // 0x34 is the tag and GUID flags, 0x10 and 0x20, plus 0x04 for a text stream. The length 24 is 4
  // + 4 + 16.
  EXPECT_EQ(info.flags, 0x34);
  EXPECT_EQ(info.contentTag, 0x0A0D0A0Du);
  EXPECT_EQ(info.headerLength, 24u);
  EXPECT_EQ(0, std::memcmp(info.guid, kGuid, 16));
  // For a missing file either a false result or a true one without present will do; it must just
  // not claim a header.
  EXPECT_FALSE(ReadFileStreamHeader(folder.Game("missing").c_str(), &info) && info.present);
}

TEST(StreamHeader, CompressedFileOpensAtItsBody) {
  TempFolder folder;
  const std::string name = folder.Game("s.sav");
  const std::string body(3000, 'q');
  {
    CFileStream out(name.c_str(), kModeWrite | kModeDeflate6);
    out.WriteStreamHeader(kGuid, "save", kSaveTag, true).Write(body.data(), u32(body.size()));
    ASSERT_TRUE(out.Close());
  }
  StreamHeaderInfo info;
  ASSERT_TRUE(ReadFileStreamHeader(name.c_str(), &info));
  EXPECT_EQ(info.flags, 0x39);
  // The third argument is the file offset where the stream begins. Inflating from there works
  // because the header was written with restart, so the body is a separate zlib stream.
  CFileStream in(name.c_str(), kModeRead | kModeDeflate6, info.headerLength);
  const Bytes got = ReadRest(in);
  EXPECT_EQ(std::string(got.begin(), got.end()), body);
}

TEST(Guid, TextForm) {
  char text[kGuidTextLength + 1];
  FormatGuid(text, kGuid);
  // The first three groups are little-endian numbers, so their bytes appear reversed: 10 0A 32 43
  // gives 43320a10 and 54 65 gives 6554. The last 8 bytes are printed in stored order.
  EXPECT_STREQ(text, "43320a10-6554-870d-98a9-bacbdcedfe0f");
  CNarrowString asString;
  FormatGuid(asString, kGuid);
  EXPECT_EQ(std::string(asString.Text()), text);
  u8 parsed[16];
  EXPECT_TRUE(ParseGuid(parsed, text));
  EXPECT_EQ(0, std::memcmp(parsed, kGuid, 16));
  EXPECT_TRUE(ParseGuid(parsed, "43320A10-6554-870D-98A9-BACBDCEDFE0F"));
  EXPECT_EQ(0, std::memcmp(parsed, kGuid, 16));
}

TEST(Guid, IncompleteTextGivesZeros) {
  const char* texts[] = {"43320a10-6554-870d-98a9-bacbdcedfe", "43320a10-6554-870d-98a9",
                         "", "not a guid", "43320a10/6554-870d-98a9-bacbdcedfe0f"};
  for (const char* text : texts) {
    u8 parsed[16];
    // The fill makes leftovers visible. Most of these texts have valid leading groups, and digits
    // parsed before the fault must be cleared too, so a caller never sees half a GUID.
    std::memset(parsed, 0xEE, 16);
    EXPECT_FALSE(ParseGuid(parsed, text)) << text;
    for (u8 b : parsed) EXPECT_EQ(b, 0) << text;
  }
  u8 parsed[16];
  EXPECT_FALSE(ParseGuid(parsed, nullptr));
}

}  // namespace
