// CFileStream: opening rules, carriage-return translation in text mode (also across the
// 512-byte blocks), the UTF-16 byte-order mark, base offsets and folder creation.
#include "core/file_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/stream_buffers.h"
#include "support/temp_folder.h"
#include "support/wd_archive_writer.h"

namespace {

using testing_support::InflateOne;
using testing_support::ReadRest;
using testing_support::TempFolder;

// Writes small files into a temporary folder, opens them through CFileStream and compares the
// bytes read with expected text, or compares the raw file after a write. Text mode, base offsets,
// size limits, folder creation and compression are covered, each with its own files. The later
// tests build data around kFileReadBlock, so they follow that constant if it changes. AsText turns
// a byte vector into a string so that mismatches print legibly.
std::string AsText(const std::vector<u8>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(FileStream, TextModeRemovesCarriageReturnsBeforeLineFeeds) {
  TempFolder folder;
  // The pair at 511/512 straddles the first block; a lone CR stays; a CR at the very end too.
  std::string raw(511, 'x');
  raw += "\r\nab\rc\r\n\r\nend\r";
  std::string expected(511, 'x');
  expected += "\nab\rc\n\nend\r";
  ASSERT_TRUE(TempFolder::WriteText(folder.Host("t.txt"), raw));
  CFileStream text(folder.Game("t.txt").c_str(), kModeRead | kModeText);
  ASSERT_TRUE(text.IsGood());
  EXPECT_EQ(text.GetTextEncoding(), kTextNarrow);
  EXPECT_EQ(AsText(ReadRest(text)), expected);
  EXPECT_EQ(text.GetState(), kStreamEnd);

  // Without the text flag the same file must come back byte for byte, which shows that the
  // translation belongs to the mode and not to the file.
  CFileStream binary(folder.Game("t.txt").c_str(), kModeRead);
  EXPECT_EQ(AsText(ReadRest(binary)), raw);
}

TEST(FileStream, SplitPairAtEveryBlockEdge) {
  TempFolder folder;
  std::string raw;
  std::string expected;
  for (int line = 0; line < 40; ++line) {
    const std::string body(size_t(line * 7 % 50), char('a' + line % 26));
    raw += body + "\r\n";
    expected += body + "\n";
  }
  ASSERT_TRUE(TempFolder::WriteText(folder.Host("lines.txt"), raw));
  CFileStream text(folder.Game("lines.txt").c_str(), kModeRead | kModeText);
  EXPECT_EQ(AsText(ReadRest(text)), expected);
}

TEST(FileStream, TextModeWritesLineFeedsAsPairs) {
  TempFolder folder;
  {
    // The inner scope ends the stream before the file is read back, and the checked Close reports
    // a failed write here instead of as a puzzling mismatch below.
    CFileStream out(folder.Game("w.txt").c_str(), kModeWrite | kModeText);
    out.Write("a\nb", 3);
    ASSERT_TRUE(out.Close());
  }
  EXPECT_EQ(TempFolder::ReadText(folder.Host("w.txt")), "a\r\nb");
}

TEST(FileStream, Utf16MarkIsConsumed) {
  TempFolder folder;
  // The literal is split because a hex escape takes as many hex digits as follow, and the letter a
  // is one. The explicit length of 6 keeps the embedded zeros.
  ASSERT_TRUE(TempFolder::WriteText(folder.Host("u.txt"), std::string("\xFF\xFE" "a\0b\0", 6)));
  CFileStream text(folder.Game("u.txt").c_str(), kModeRead | kModeText);
  EXPECT_EQ(text.GetTextEncoding(), kTextWide);
  EXPECT_EQ(AsText(ReadRest(text)), std::string("a\0b\0", 4));

  // One byte is too short for a two-byte mark, so the probe must neither fail the open nor swallow
  // the byte.
  ASSERT_TRUE(TempFolder::WriteText(folder.Host("one.txt"), "Z"));
  CFileStream narrow(folder.Game("one.txt").c_str(), kModeRead | kModeText);
  EXPECT_TRUE(narrow.IsGood());
  EXPECT_EQ(narrow.GetTextEncoding(), kTextNarrow);
  EXPECT_EQ(AsText(ReadRest(narrow)), "Z");
}

TEST(FileStream, OpenFailures) {
  TempFolder folder;
  ASSERT_TRUE(TempFolder::WriteText(folder.Host("f.bin"), "12345"));
  // With five bytes in f.bin, a read base of 6 lies past the end. A write base of 10 and text
  // combined with seeking are refused as well.
  struct Case {
    std::string name;
    u32 mode;
    u32 base;
  } cases[] = {{"missing.bin", kModeRead, 0},  {"f.bin", kModeRead, 6},
               {"f.bin", kModeWrite, 10},      {"f.bin", 3, 0},
               {"f.bin", kModeRead | kModeText | kModeSeekable, 0}};
  for (const Case& c : cases) {
    CFileStream stream;
    EXPECT_FALSE(stream.Open(folder.Game(c.name).c_str(), c.mode, c.base)) << c.name;
    EXPECT_EQ(stream.GetState(), kStreamError);
  }
  // The refused write must not have truncated the file, so its old content is checked last.
  EXPECT_EQ(TempFolder::ReadText(folder.Host("f.bin")), "12345");
}

TEST(FileStream, BaseOffsetAndSizeLimit) {
  TempFolder folder;
  ASSERT_TRUE(TempFolder::WriteText(folder.Host("f.bin"), "0123456789"));
  // A limit of -1 means none. A limit beyond the end is cut to what is left: base 3 of ten bytes
  // leaves 7, even when 100 are allowed. A base equal to the file size opens well and reads
  // nothing.
  struct Case {
    u32 mode;
    u32 base;
    i32 limit;
    std::string expected;
  } cases[] = {{kModeRead, 3, -1, "3456789"},
               {kModeRead, 3, 4, "3456"},
               {kModeRead, 3, 100, "3456789"},
               {kModeRead | kModeSeekable, 2, 5, "23456"},
               {kModeRead, 10, -1, ""}};
  for (const Case& c : cases) {
    CFileStream stream(folder.Game("f.bin").c_str(), c.mode, c.base, c.limit);
    ASSERT_TRUE(stream.IsGood());
    // The size is that of the whole file, whatever the base and limit.
    EXPECT_EQ(stream.GetSize(), 10u);
    EXPECT_EQ(AsText(ReadRest(stream)), c.expected) << c.base << "/" << c.limit;
    stream.Seek(0, 0);
  }
  CFileStream rewound(folder.Game("f.bin").c_str(), kModeRead, 4);
  std::vector<u8> skip(3);
  rewound.Read(skip.data(), 3);
  EXPECT_EQ(AsText(ReadRest(rewound)), "789");
  rewound.Close();
  // The object is opened again after Close, so position and state from the first pass must not
  // carry over.
  rewound.Open(folder.Game("f.bin").c_str(), kModeRead, 4);
  // Position 0 means the base, not the start of the file: after reading 456 the seek returns to
  // byte 4, though the stream was not opened as seekable.
  rewound.Read(skip.data(), 3).Seek(0, 0);
  EXPECT_EQ(AsText(ReadRest(rewound)), "456789");
}

TEST(FileStream, WritingCreatesFoldersAndKeepOverwritesInPlace) {
  TempFolder folder;
  const std::string name = folder.Game("a\\b\\c.bin");
  {
    CFileStream out(name.c_str(), kModeWrite);
    out.Write("0123456789", 10);
    ASSERT_TRUE(out.Close());
  }
  EXPECT_EQ(TempFolder::ReadText(folder.Host("a/b/c.bin")), "0123456789");
  {
    // Keeping the old content replaces just the bytes written, so two bytes leave the other eight
    // in place. The plain write further down cuts the file to its own two bytes.
    CFileStream out(name.c_str(), kModeWrite | kModeKeep);
    out.Write("ab", 2);
    ASSERT_TRUE(out.Close());
  }
  EXPECT_EQ(TempFolder::ReadText(folder.Host("a/b/c.bin")), "ab23456789");
  {
    CFileStream out(name.c_str(), kModeWrite);
    out.Write("xy", 2);
    ASSERT_TRUE(out.Close());
  }
  EXPECT_EQ(TempFolder::ReadText(folder.Host("a/b/c.bin")), "xy");
}

TEST(FileStream, CompressedTextIsNotTranslated) {
  TempFolder folder;
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i * 37 % 101) + "\n";
  {
    CFileStream out(folder.Game("z.txt").c_str(), kModeWrite | kModeText | kModeDeflate6);
    out.Write(text.data(), u32(text.size()));
    ASSERT_TRUE(out.Close());
  }
  const std::string stored = TempFolder::ReadText(folder.Host("z.txt"));
  // Inflating the stored bytes directly shows that no carriage returns went in before compression.
  // Reading back through the stream alone could hide a pair added on writing and removed on
  // reading.
  EXPECT_EQ(AsText(InflateOne(std::vector<u8>(stored.begin(), stored.end()))), text);
  CFileStream in(folder.Game("z.txt").c_str(), kModeRead | kModeText | kModeDeflate6);
  EXPECT_EQ(AsText(ReadRest(in)), text);
}

// The file is read in large blocks: a CR LF pair on a block edge, reads of every size around
// it and reads larger than a block must give the same text.
TEST(FileStream, TextAcrossLargeFileBlocks) {
  TempFolder folder;
  // One byte less than a block puts the carriage return last in the first block and the line feed
  // first in the second.
  std::string raw(kFileReadBlock - 1, 'x');
  raw += "\r\n";
  std::string expected(kFileReadBlock - 1, 'x');
  expected += "\n";
  for (int line = 0; raw.size() < 3 * kFileReadBlock; ++line) {
    const std::string body(size_t(line * 37 % 3000), char('a' + line % 26));
    raw += body + "\r\n";
    expected += body + "\n";
  }
  raw += "tail\r";
  expected += "tail\r";
  ASSERT_TRUE(TempFolder::WriteText(folder.Host("big.txt"), raw));
  // The sizes run from below the 512-byte step to more than three file blocks, so small and large
  // requests both meet the same edges.
  for (u32 piece : {300u, 4096u, kFileReadBlock, 3 * kFileReadBlock + 7}) {
    CFileStream text(folder.Game("big.txt").c_str(), kModeRead | kModeText);
    std::string got;
    std::vector<u8> chunk(piece);
    u32 count = 0;
    // A full count may mean that more follows, so the loop goes on until a short read. The bytes
    // of that last read are appended before the test.
    do {
      text.ReadCounted(chunk.data(), piece, &count);
      got.append(chunk.begin(), chunk.begin() + count);
    } while (count == piece && text.IsGood());
    EXPECT_EQ(got, expected) << piece;
    EXPECT_EQ(text.GetState(), kStreamEnd) << piece;
  }
}

// Within a base and a size limit: a read larger than a file block, then seeks back into what
// it covered and past it.
TEST(FileStream, LargeReadsAndSeeksWithinBaseAndLimit) {
  TempFolder folder;
  const std::vector<u8> data = testing_support::Pattern(4 * kFileReadBlock);
  std::string bytes(data.begin(), data.end());
  ASSERT_TRUE(TempFolder::WriteText(folder.Host("data.bin"), bytes));
  const u32 base = 1000;
  // The window ends well before the data does, so a read that ignored the limit would return real
  // bytes and be noticed by the count.
  const i32 limit = i32(2 * kFileReadBlock + 333);
  CFileStream stream(folder.Game("data.bin").c_str(), kModeRead | kModeSeekable, base, limit);
  std::vector<u8> got(3 * kFileReadBlock, 0xEE);
  u32 count = 0;
  stream.ReadCounted(got.data(), 100, &count);
  stream.ReadCounted(got.data() + 100, kFileReadBlock + 50, &count);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 100 + kFileReadBlock + 50, data.begin() + base));
  // By now the first block plus 150 bytes have been read. The third seek starts 10 bytes before
  // that point and runs past it, and the last one ends exactly on the limit.
  struct Seek {
    i32 to;
    u32 read;
  } seeks[] = {{7, 600}, {i32(kFileReadBlock) - 3, 10}, {i32(kFileReadBlock) + 140, 700}, {limit - 20, 20}};
  for (const Seek& seek : seeks) {
    std::vector<u8> part(seek.read);
    stream.Seek(seek.to, 0).ReadCounted(part.data(), seek.read, &count);
    ASSERT_EQ(count, seek.read) << seek.to;
    EXPECT_TRUE(std::equal(part.begin(), part.end(), data.begin() + base + seek.to)) << seek.to;
  }
  // Reading up to the limit without asking for more leaves the stream good. The end state appears
  // below, where three blocks are requested and the limit cuts them short.
  EXPECT_TRUE(stream.IsGood());
  stream.Seek(0, 0).ReadCounted(got.data(), u32(got.size()), &count);
  EXPECT_EQ(count, u32(limit));
  EXPECT_EQ(stream.GetState(), kStreamEnd);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + limit, data.begin() + base));
}

}  // namespace
