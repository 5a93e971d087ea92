// Copy-on-write strings: sharing, substrings, trimming, joins, conversions, key hashing and
// the stream form with hostile counts.
#include "core/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "data_writers/le_bytes.h"
#include "support/stream_buffers.h"
#include "support/string_text.h"

using testing_support::OwnedBuffer;
using testing_support::PutU32;

namespace {

using testing_support::Narrow;
using testing_support::Wide;

// A copy takes another reference to the same body. Appending to a shared body first moves the
// writer to a body of its own, so the original keeps "abc" and its count falls back to 1.
TEST(Strings, CopiesShareTheBodyUntilOneIsChanged) {
  CNarrowString original("abc");
  CNarrowString copy = original;
  EXPECT_TRUE(copy.SharesBodyWith(original));
  EXPECT_EQ(original.RefCount(), 2u);

  copy += "de";
  EXPECT_EQ(Narrow(original), "abc");
  EXPECT_EQ(Narrow(copy), "abcde");
  EXPECT_EQ(copy.Capacity(), 5);  // old length + appended, no reserve
  EXPECT_EQ(original.RefCount(), 1u);

  // An unshared body with room is appended to in place.
  CNarrowString roomy;
  roomy.Reserve(10);
  roomy += "xy";
  // The body is unshared and has room for ten, so the next append must leave the text pointer
  // unchanged; a new address would mean a needless reallocation.
  const char* before = roomy.Text();
  roomy += "z";
  EXPECT_EQ(roomy.Text(), before);
  EXPECT_EQ(roomy.Capacity(), 10);
}

// Empty strings of one width all refer to a single common body. A write into it would change every
// empty string at once, so the first appended character must go to a new body, here with capacity
// 1.
TEST(Strings, EmptyStringsShareOneBodyPerWidthAndNeverWriteIntoIt) {
  CNarrowString a, b;
  CWideString w;
  EXPECT_TRUE(a.SharesBodyWith(b));
  EXPECT_TRUE(a.HasSharedEmptyBody());
  EXPECT_TRUE(w.HasSharedEmptyBody());
  EXPECT_TRUE(CNarrowString("").HasSharedEmptyBody());

  a.AppendChar('q');
  EXPECT_FALSE(a.HasSharedEmptyBody());
  EXPECT_EQ(a.Capacity(), 1);
  EXPECT_EQ(Narrow(b), "");
  EXPECT_STREQ(CNarrowString().Text(), "");

  // These calls may all touch the body of an empty string. Afterwards a newly made empty string
  // must still read as "", which shows that the common body was left alone.
  CNarrowString trimmed;
  trimmed.TrimEnd();
  trimmed.WritableBuffer(-1, true);
  trimmed.CommitLength(0);
  EXPECT_STREQ(CNarrowString().Text(), "");
}

TEST(Strings, NullBodiesBehaveAsEmpty) {
  // A null body is a state of its own: reads behave as on an empty string and a copy stays null.
  // Reserving or appending gives the string a real body.
  CNarrowString null(kNullBody);
  EXPECT_TRUE(null.HasNullBody());
  EXPECT_EQ(null.Length(), 0);
  EXPECT_STREQ(null.Text(), "");
  EXPECT_EQ(null.FindChar('a'), -1);
  CNarrowString copy = null;
  EXPECT_TRUE(copy.HasNullBody());
  null.Reserve(4);
  EXPECT_EQ(null.Capacity(), 4);
  null += "ab";
  EXPECT_EQ(Narrow(null), "ab");
}

TEST(Strings, SubstringHeadAndTailClampTheirArguments) {
  const CNarrowString text("hello");
  struct Case {
    i32 start, count;
    const char* expected;
  };
  // A negative start becomes 0 without shortening the count, so (-3, 2) gives "he". A start at or
  // past the end gives nothing, a count past the end is cut, and a negative count gives an empty
  // string.
  const Case cases[] = {
      {-3, 2, "he"}, {6, 1, ""}, {5, 3, ""}, {1, 100, "ello"},
      {2, -1, ""},   {0, 5, "hello"}, {4, 1, "o"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Narrow(text.Substring(c.start, c.count)), c.expected)
        << c.start << "," << c.count;
  EXPECT_EQ(Narrow(text.SubstringFrom(3)), "lo");
  EXPECT_EQ(Narrow(text.Head(2)), "he");
  EXPECT_EQ(Narrow(text.Head(-1)), "");
  EXPECT_EQ(Narrow(text.Tail(2)), "lo");
  EXPECT_EQ(Narrow(text.Tail(text.Length() + 7)), "hello");
  EXPECT_EQ(text.Substring(-3, 2), text.Head(2));
  CNarrowString part = text.Head(3);
  // Even a prefix gets a body of its own, with capacity for exactly its three characters, so it
  // does not keep the longer text alive.
  EXPECT_FALSE(part.SharesBodyWith(text));
  EXPECT_EQ(part.Capacity(), 3);
}

TEST(Strings, FindCharSearchesAfterTheGivenIndex) {
  const CNarrowString text("abca");
  struct Case {
    char c;
    i32 after;
    i32 first, last;
  };
  // The search begins one past the given index, so -1 covers the whole text. In "abca", 'a' after
  // 0 is found at 3, and after 3 it is not found. FindLastChar returns the last match under the
  // same lower limit.
  const Case cases[] = {
      {'a', -1, 0, 3}, {'a', 0, 3, 3}, {'a', 3, -1, -1}, {'b', 1, -1, -1}, {'z', -1, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text.FindChar(c.c, c.after), c.first) << c.c << " after " << c.after;
    EXPECT_EQ(text.FindLastChar(c.c, c.after), c.last) << c.c << " after " << c.after;
  }
}

// The narrow trims treat carriage return and vertical tab as blanks, and the wide ones do not. So
// the wide TrimEnd stops at "x\r" and the wide TrimStart leaves "\v\t x" whole. Form feed, line
// feed, tab and space are removed at the start in both widths.
TEST(Strings, TrimmingDiffersBetweenTheWidths) {
  struct Case {
    const char* text;
    const char* narrowStart;
    const char* narrowEnd;
    const char16_t* wideStart;
    const char16_t* wideEnd;
  };
  const Case cases[] = {
      {"x\r\n", "x\r\n", "x", u"x\r\n", u"x\r"},
      {"\v\t x", "x", "\v\t x", u"\v\t x", u"\v\t x"},
      {" \f\nx\t ", "x\t ", " \f\nx", u"x\t ", u" \f\nx"},
      {" \t ", "", "", u"", u""},
      {"", "", "", u"", u""},
  };
  for (const Case& c : cases) {
    CNarrowString start(c.text), end(c.text);
    start.TrimStart();
    end.TrimEnd();
    EXPECT_EQ(Narrow(start), c.narrowStart);
    EXPECT_EQ(Narrow(end), c.narrowEnd);
    CWideString wide = CNarrowString(c.text).ToWide();
    // Both copies share the body of wide, so each trim has to detach before it shortens the text.
    CWideString wideStart = wide, wideEnd = wide;
    wideStart.TrimStart();
    wideEnd.TrimEnd();
    EXPECT_EQ(Wide(wideStart), c.wideStart);
    EXPECT_EQ(Wide(wideEnd), c.wideEnd);
    EXPECT_EQ(Wide(wide), Wide(CNarrowString(c.text).ToWide()));  // the shared copy kept
  }
}

TEST(Strings, HeadUntilAnyTakesOneFieldOffTheLine) {
  CNarrowString line("ab,cd;ef");
  // Holds a second reference to the line, to show that taking a field off the front does not
  // change other holders of the same body.
  CNarrowString shared = line;
  EXPECT_EQ(Narrow(line.HeadUntilAny(",;")), "ab");
  EXPECT_EQ(Narrow(line), ",cd;ef");
  EXPECT_EQ(Narrow(shared), "ab,cd;ef");
  EXPECT_EQ(Narrow(line.HeadUntilAny(",;")), "");  // the delimiter stays in front
  // The caller must step over the delimiter itself. Without this line each further call would
  // return an empty field and never advance.
  line = line.SubstringFrom(1);
  EXPECT_EQ(Narrow(line.HeadUntilAny(",;")), "cd");
  CNarrowString last("tail");
  // With no delimiter left the whole rest is taken and the line becomes empty.
  EXPECT_EQ(Narrow(last.HeadUntilAny(",")), "tail");
  EXPECT_EQ(Narrow(last), "");
}

TEST(Strings, JoinsHaveExactlyTheSumOfTheLengthsAsCapacity) {
  CNarrowString a("ab"), b("cde");
  CNarrowString joined = JoinNarrow(a, b);
  EXPECT_EQ(Narrow(joined), "abcde");
  EXPECT_EQ(joined.Capacity(), 5);
  EXPECT_EQ(Narrow(JoinNarrowText(a, "x")), "abx");
  EXPECT_EQ(Narrow(JoinTextNarrow("x", a)), "xab");
  CWideString w(u"w");
  EXPECT_EQ(Wide(w.Concat(CWideString(u"yz"))), u"wyz");
  EXPECT_EQ(w.Concat(CWideString(u"yz")).Capacity(), 3);
  EXPECT_EQ(Wide(JoinWideText(w, u"1")), u"w1");
  EXPECT_EQ(Wide(JoinTextWide(u"1", w)), u"1w");
  // Joining two empty strings returns the common empty body instead of a new one of capacity 0.
  EXPECT_TRUE(JoinNarrow(CNarrowString(), CNarrowString()).HasSharedEmptyBody());
}

TEST(Strings, DirectWritingThroughWritableBuffer) {
  CNarrowString s("abc");
  CNarrowString shared = s;
  // Asking for a buffer detaches the string from its copy and enlarges it, while the old
  // characters stay in place: only index 3 is written below and the result is "abcd".
  char* chars = s.WritableBuffer(8, false);
  EXPECT_FALSE(s.SharesBodyWith(shared));
  EXPECT_EQ(s.Capacity(), 8);
  chars[3] = 'd';
  // The terminator is needed because CommitLength(-1) finds the new length by looking for it; here
  // it gives 4.
  chars[4] = 0;
  s.CommitLength(-1);
  EXPECT_EQ(Narrow(s), "abcd");
  EXPECT_EQ(Narrow(shared), "abc");
  // With -1 as the size, an unshared string hands out its present body, so no characters move.
  const char* same = s.WritableBuffer(-1, true);
  EXPECT_EQ(same, s.Text());
  s.CommitLength(0);
  EXPECT_EQ(s.Length(), 0);

  s.AllocEmpty(6);
  EXPECT_EQ(s.Capacity(), 6);
  EXPECT_EQ(s.Length(), 0);
  CNarrowString reserved = shared;
  // Reserve also gives a shared string its own body, even when the request is smaller than the
  // text.
  reserved.Reserve(1);
  EXPECT_EQ(reserved.Capacity(), 3);  // never below the length
  EXPECT_FALSE(reserved.SharesBodyWith(shared));
}

TEST(Strings, ConversionsUseTheSystemCodePage) {
  // In the narrow code page byte 80 is the euro sign. A character without a narrow counterpart,
  // such as U+4E00 below, turns into '-'.
  CWideString wide = CNarrowString("a\x80z").ToWide();
  EXPECT_EQ(Wide(wide), std::u16string(u"a\u20ACz"));
  EXPECT_EQ(Narrow(CWideString(u"x\u4E00y").ToNarrow()), "x-y");
  EXPECT_TRUE(CNarrowString().ToWide().HasSharedEmptyBody());
  EXPECT_TRUE(CWideString().ToNarrow().HasSharedEmptyBody());

  char narrow[4];
  // The size includes the terminator: three of the four characters fit, the '!' is dropped, and
  // the returned 3 leaves the terminator out.
  EXPECT_EQ(WideToNarrow(u"\u00E9t\u00E9!", narrow, 4), 3);
  EXPECT_STREQ(narrow, "\xE9t\xE9");
  char16_t units[8];
  EXPECT_EQ(NarrowToWide("\x9Cu", units, 8), 2);
  EXPECT_EQ(units[0], u'\u0153');
  EXPECT_EQ(units[2], 0);
}

TEST(Strings, KeyHashIgnoresAsciiCaseAndTakesCharactersAsSigned) {
  // Each step multiplies by 33 and adds the lower-cased character: 97 * 33 + 98 = 3299 for "AB",
  // "ab" and the wide "aB".
  EXPECT_EQ(HashNarrowKey("AB"), 3299u);
  EXPECT_EQ(HashNarrowKey("ab"), 3299u);
  EXPECT_EQ(HashWideKey(u"aB"), 3299u);
  EXPECT_EQ(HashNarrowKey(""), 0u);
  // The narrow character is sign-extended before it is added, so E9 counts as -23. The wide
  // character counts as 0xE9, so keys beyond ASCII hash differently in the two widths.
  EXPECT_EQ(HashNarrowKey("\xE9"), 0xFFFFFFE9u);
  EXPECT_EQ(HashWideKey(u"\u00E9"), 0xE9u);
  EXPECT_EQ(HashNarrowKey("a\xC9"), 97u * 33 + 0xFFFFFFC9u);  // no folding above ASCII

  // Returns true for equal keys, unlike strcmp. It folds only ASCII letters, as the hash does, so
  // keys that compare equal also hash equally. Null counts as the empty key.
  EXPECT_TRUE(CompareNarrowKey("Tank.Heavy", "tANK.hEAVY"));
  EXPECT_FALSE(CompareNarrowKey("ab", "abc"));
  EXPECT_FALSE(CompareNarrowKey("\xC9", "\xE9"));
  EXPECT_TRUE(CompareWideKey(u"Abc", u"aBC"));
  EXPECT_FALSE(CompareWideKey(u"abd", u"abc"));
  EXPECT_TRUE(CompareNarrowKey(nullptr, ""));
}

TEST(StringStream, RoundTripsBothWidthsInTheirByteForm) {
  OwnedBuffer buffer;
  {
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    WriteNarrowString(out, CNarrowString("hi"));
    WriteWideString(out, CWideString(u"\u20ACa"));
    WriteNarrowString(out, CNarrowString());
  }
  // Each string is a 32-bit count, low byte first, then its characters without a terminator. The
  // wide count is in units: 2 stands for four bytes. An empty string is just the four zero bytes
  // of its count.
  std::vector<u8> expected = {2, 0, 0, 0, 'h', 'i', 2, 0, 0, 0, 0xAC, 0x20, 'a', 0, 0, 0, 0, 0};
  EXPECT_EQ(buffer.Bytes(), expected);

  // Two of the targets hold old text, which the reader has to replace, also when the string it
  // reads is empty.
  CNarrowString narrow("old"), empty("x");
  CWideString wide;
  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  ReadNarrowString(in, narrow);
  ReadWideString(in, wide);
  ReadNarrowString(in, empty);
  EXPECT_TRUE(in.IsGood());
  EXPECT_EQ(Narrow(narrow), "hi");
  EXPECT_EQ(narrow.Capacity(), 2);
  EXPECT_EQ(Wide(wide), u"\u20ACa");
  EXPECT_EQ(empty.Length(), 0);
}

TEST(StringStream, HostileCountsFailWithoutAllocating) {
  struct Case {
    const char* name;
    u32 count;
    size_t bytesAfter;
    bool wide;
  };
  // The bytes left decide in these plain streams. Three wide units need 6 bytes and 5 are there,
  // so the count is refused although it would be fine as a number of bytes.
  const Case cases[] = {
      {"all bits set, narrow", 0xFFFFFFFF, 8, false},
      {"all bits set, wide", 0xFFFFFFFF, 8, true},
      {"more than the stream holds", 10, 3, false},
      {"wide units past the end", 3, 5, true},
  };
  for (const Case& c : cases) {
    std::vector<u8> bytes;
    PutU32(bytes, c.count);
    bytes.resize(bytes.size() + c.bytesAfter, 'z');
    OwnedBuffer buffer(bytes);
    CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
    // Both targets start filled, so a length of 0 afterwards shows that the refused read cleared
    // the one it was given.
    CNarrowString narrow("keep?");
    CWideString wide(u"keep?");
    if (c.wide)
      ReadWideString(in, wide);
    else
      ReadNarrowString(in, narrow);
    EXPECT_EQ(in.GetState(), kStreamFailed) << c.name;
    EXPECT_EQ(c.wide ? wide.Length() : narrow.Length(), 0) << c.name;
  }
}

TEST(StringStream, CountsInCompressedStreamsAreCappedAndNotTrusted) {
  // Compressed streams give no bound of the bytes left: the cap and the data decide.
  enum Outcome { kReads, kRefused, kRunsDry };
  // The count is what the stream claims and present is how many characters really follow; the rows
  // vary the two independently.
  struct Case {
    u32 count;
    u32 present;
    Outcome outcome;
  };
  // The first two counts are above the cap and must be refused outright. 1 << 20 passes the cap
  // but only 100 characters follow, so it fails while reading. 70000 is complete and must be read
  // whole, although it does not fit 16 bits.
  const Case cases[] = {
      {0xFFFFFFFF, 16, kRefused},
      {kMaxStreamStringLength + 1, 16, kRefused},
      {1u << 20, 100, kRunsDry},
      {70000, 70000, kReads},
  };
  for (const Case& c : cases) {
    OwnedBuffer buffer;
    {
      CMemoryStream out(&buffer.data, &buffer.size, kModeWrite | kModeDeflate6);
      out.WriteU32(c.count);
      std::vector<u8> chars(c.present, 'q');
      out.Write(chars.data(), u32(chars.size()));
    }
    CMemoryStream in(&buffer.data, &buffer.size, kModeRead | kModeDeflate6);
    // Confirms that this stream knows no bound. Otherwise the refusals below could come from the
    // check of the bytes left and would say nothing about the cap.
    ASSERT_EQ(in.BytesLeftBound(), UINT64_MAX);
    CNarrowString text("before");
    ReadNarrowString(in, text);
    if (c.outcome == kReads) {
      EXPECT_TRUE(in.IsGood());
      EXPECT_EQ(text.Length(), i32(c.count));
      // A long string read from a stream without a bound still ends up with a capacity equal to
      // its length.
      EXPECT_EQ(text.Capacity(), i32(c.count));
      EXPECT_EQ(text[i32(c.count) - 1], 'q');
    } else {
      // Only a refusal has its exact state checked. A stream that runs dry just has to be no
      // longer good, and in both cases no partly read text may remain.
      if (c.outcome == kRefused) {
        EXPECT_EQ(in.GetState(), kStreamFailed) << c.count;
      }
      EXPECT_FALSE(in.IsGood()) << c.count;
      EXPECT_EQ(text.Length(), 0) << c.count;
    }
  }
}

}  // namespace
