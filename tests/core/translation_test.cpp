// The translation table: language files read from streams and through the file system,
// overriding, damaged files, keys without text and the strings' translation hook.
#include "core/translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/archive_stream.h"
#include "core/file_system.h"
#include "core/memory_stream.h"
#include "data_writers/lan_writer.h"
#include "support/stream_buffers.h"
#include "support/wd_archive_writer.h"

namespace {

using testing_support::LanEntry;
using testing_support::LanFileParts;
using testing_support::LanguageFile;
using testing_support::OwnedBuffer;

// Takes the length from the string, so a zero unit inside the text would show up in a comparison.
std::u16string Text(const CWideString& text) { return std::u16string(text.Text(), text.Length()); }

// The marker keeps a key that is not found apart from one whose text is empty.
std::u16string TranslationOf(const char* key) {
  CWideString out;
  return GetTranslation(out, key) ? Text(out) : u"<none>";
}

bool LoadFromBytes(const std::vector<u8>& bytes) {
  // Declared before the stream that reads from it, so it is destroyed after it.
  OwnedBuffer buffer(bytes);
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  return LoadLanguageFile(stream);
}

// The table and the hook are global. The table is cleared before each test too, as code outside
// this fixture may have filled it; the hook goes back to the default because some tests leave
// TranslateHook installed.
class TranslationTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearTranslationTable(); }
  void TearDown() override {
    ClearTranslationTable();
    SetTranslationHook(nullptr);
  }
};

TEST_F(TranslationTest, EntriesAreFoundIgnoringCaseAndLaterOnesWin) {
  EXPECT_TRUE(LoadFromBytes(LanguageFile(
      {{"translateHello", u"Hallo"}, {"translateBye", u"Tschüss"}, {"TRANSLATEHELLO", u"Servus"}})));
  EXPECT_TRUE(LoadFromBytes(LanguageFile({{"translatebye", u"Ciao"}})));
  EXPECT_EQ(TranslationOf("translatehello"), u"Servus");
  EXPECT_EQ(TranslationOf("translateHELLO"), u"Servus");
  EXPECT_EQ(TranslationOf("translateBye"), u"Ciao");
  // Four entries were read, but they hold only two keys when case is ignored: a later entry
  // replaces the earlier one instead of standing beside it.
  EXPECT_EQ(GetTranslationTableShape().count, 2);
  EXPECT_EQ(GetTranslationTableShape().bucketCount, 17u);
}

// Both files carry the same valid entry, so only the header can be the reason for refusing them.
// The table must not even be created.
TEST_F(TranslationTest, WrongMagicOrVersionAddsNothing) {
  LanFileParts wrongVersion;
  wrongVersion.entries = {{"translateA", u"a"}};
  wrongVersion.version = 1;
  LanFileParts wrongMagic;
  wrongMagic.entries = wrongVersion.entries;
  wrongMagic.magic = 0x004E414D;
  for (const LanFileParts& layout : {wrongVersion, wrongMagic}) {
    EXPECT_FALSE(LoadFromBytes(LanguageFile(layout)));
    EXPECT_FALSE(GetTranslationTableShape().exists);
  }
  EXPECT_FALSE(LoadFromBytes({0x4C, 0x41, 0x4E}));
}

TEST_F(TranslationTest, CutFilesKeepTheEntriesReadCompletely) {
  LanFileParts layout;
  layout.entries = {{"translateOne", u"1"}, {"translateTwo", u"zwei"}, {"translateThree", u"drei!"}};
  const std::vector<u8> whole = LanguageFile(layout);
  const std::vector<size_t> ends = testing_support::LanguageFileEntryEnds(layout);
  // From 12 bytes on a load succeeds, even when no entry is complete yet. Each longer cut adds one
  // byte, so every entry is tried with its last byte missing and with it present.
  for (size_t cut = 12; cut <= whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    // Without this the entries of the previous cut would still be found and hide a lost one.
    ClearTranslationTable();
    EXPECT_TRUE(LoadFromBytes(std::vector<u8>(whole.begin(), whole.begin() + cut)));
    for (size_t i = 0; i < layout.entries.size(); ++i)
      EXPECT_EQ(HasTranslation(layout.entries[i].key.c_str()), ends[i] <= cut);
  }
}

TEST_F(TranslationTest, HostileCountsAndLengthsStopTheFile) {
  LanFileParts layout;
  layout.entries = {{"translateA", u"a"}};
  // The header promises two entries while one follows. The bytes appended below are the start of
  // the second.
  layout.count = 2;
  std::vector<u8> hugeKey = LanguageFile(layout);
  // Read as a little-endian length this is 0xFFFFFFF0, far more than the stream holds.
  hugeKey.insert(hugeKey.end(), {0xF0, 0xFF, 0xFF, 0xFF});
  std::vector<u8> hugeText = LanguageFile(layout);
  // Here the one-byte key "k" is complete and the length of its text, 0x7FFFFFFF, cannot be met.
  // The count of 1 below shows that the key is not added without its text.
  hugeText.insert(hugeText.end(), {1, 0, 0, 0, 'k', 0xFF, 0xFF, 0xFF, 0x7F});
  // Set only now, so the two files built above keep their count of 2. This one has a single entry
  // behind the huge count, and reading has to end with the data.
  layout.count = 0xFFFFFFFF;
  const std::vector<u8> hugeCount = LanguageFile(layout);
  for (const std::vector<u8>& bytes : {hugeKey, hugeText, hugeCount}) {
    ClearTranslationTable();
    EXPECT_TRUE(LoadFromBytes(bytes));
    EXPECT_EQ(GetTranslationTableShape().count, 1);
    EXPECT_EQ(TranslationOf("translateA"), u"a");
  }
}

TEST_F(TranslationTest, ReadsCompressedFilesThroughTheArchiveStream) {
  const std::vector<u8> file = LanguageFile({{"translateZ", u"zet"}});
  OwnedBuffer packed;
  {
    CArchiveStream writer(new CMemoryStream(&packed.data, &packed.size, kModeWrite | kModeDeflate6));
    writer.Write(file.data(), u32(file.size()));
    // Deflate holds data back until it is finished, so the packed bytes are complete only after a
    // successful close.
    ASSERT_TRUE(writer.Close());
  }
  CArchiveStream reader(new CMemoryStream(&packed.data, &packed.size, kModeRead | kModeDeflate6));
  EXPECT_TRUE(LoadLanguageFile(reader));
  EXPECT_EQ(TranslationOf("translatez"), u"zet");
}

// Translate and TranslateHook add a missing key to the table with itself as text, while
// GetTranslation and HasTranslation leave the table alone. The order of the checks matters, since
// a key once shown counts as translated from then on.
TEST_F(TranslationTest, KeysWithoutTextShowThemselves) {
  LoadFromBytes(LanguageFile({{"translateKnown", u"bekannt"}}));
  EXPECT_EQ(Text(Translate("translateKNOWN")), u"bekannt");

  EXPECT_FALSE(HasTranslation("translateMissing"));
  const CWideString shown = Translate("translateMissing");
  EXPECT_EQ(Text(shown), u"translateMissing");
  EXPECT_TRUE(HasTranslation("translateMissing"));
  // The stored text is handed out again, not made a second time.
  EXPECT_TRUE(Translate("TRANSLATEMISSING").SharesBodyWith(shown));

  CWideString out(u"old");
  // A failed lookup empties the output, so "old" cannot be mistaken for a translation.
  EXPECT_FALSE(GetTranslation(out, "translateOther"));
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_FALSE(HasTranslation("translateOther"));

  EXPECT_TRUE(TranslateHook(out, "translateKnown"));
  EXPECT_EQ(Text(out), u"bekannt");
  // False tells that the key had no text, yet the output is filled and the key is stored.
  EXPECT_FALSE(TranslateHook(out, "translateHooked"));
  EXPECT_EQ(Text(out), u"translateHooked");
  EXPECT_TRUE(HasTranslation("translateHooked"));
}

TEST_F(TranslationTest, TranslateWithArgsGoesThroughTheHook) {
  LoadFromBytes(LanguageFile({{"translateSwap", u"A<%1>B<%0>"}}));
  SetTranslationHook(&TranslateHook);
  CWideString out;
  TranslateWithArgs(out, "translateSwap", u"x", u"y", nullptr);
  EXPECT_EQ(Text(out), u"AyBx");
  TranslateWithArgs(out, "translateSwap", u"x", nullptr);
  EXPECT_EQ(Text(out), u"A<null>Bx");
  // The missing key becomes its own text first, and its reference is replaced after that:
  // "translateNone<%0>" with "q" gives "translateNoneq". The table keeps the key with the
  // reference still in it, as the last check shows.
  TranslateWithArgs(out, "translateNone<%0>", u"q", nullptr);
  EXPECT_EQ(Text(out), u"translateNoneq");
  EXPECT_TRUE(HasTranslation("translateNone<%0>"));
}

// Built from the range and not from a C string, which would end at the first zero byte of the
// file.
std::string BytesAsText(const std::vector<u8>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The order is Archived, english, Patch, and each file overrides the ones before it. The shared
// key goes from "archived" over "english" to "patch", the base key stops at "english", and the
// archive's own key is never replaced.
TEST_F(TranslationTest, LanguageFilesLoadInNameOrderIgnoringCase) {
  fixture::TempFolder folder;
  // All files get the same time, so a file's age cannot decide which text wins.
  const u64 stamp = fixture::FileTimeFromUnix(1600000000);
  // Byte order would load english.lan after Patch.lan; ignoring case it comes before.
  fixture::WriteHostFile(folder.HostOf("Language/english.lan"),
                         LanguageFile({{"translateShared", u"english"},
                                       {"translateBase", u"english"}}),
                         stamp);
  fixture::WriteHostFile(folder.HostOf("Language/Patch.lan"),
                         LanguageFile({{"TRANSLATESHARED", u"patch"}}), stamp);
  // Sorts first; stored deflated in an archive.
  fixture::WdArchiveWriter archive;
  archive.Stamp(stamp).Deflated("Language\\Archived.lan",
                                BytesAsText(LanguageFile({{"translateShared", u"archived"},
                                                     {"translateBase", u"archived"},
                                                     {"translateOwn", u"archived"}})));
  fixture::WriteHostFile(folder.HostOf("Data.wd"), archive.Build(), stamp);
  CFileSystem& fileSystem = FileSystem();
  // This path brings in the archive with Archived.lan, the next one the loose language files.
  fileSystem.AddPath(folder.Game().c_str(), "*.wd");
  fileSystem.AddPath(folder.Game().c_str(), "Language\\*.lan");

  EXPECT_TRUE(LoadLanguageFiles());
  EXPECT_EQ(GetTranslationHook(), &TranslateHook);
  EXPECT_EQ(TranslationOf("translateShared"), u"patch");
  EXPECT_EQ(TranslationOf("translateBase"), u"english");
  EXPECT_EQ(TranslationOf("translateOwn"), u"archived");
  // The search for the files must give its slot back when it is done.
  EXPECT_EQ(fileSystem.SearchSlotsInUse(), 0);

  // The result is the last file's: a wrong version sorting last makes it false.
  LanFileParts old;
  old.entries = {{"translateLate", u"late"}};
  old.version = 1;
  fixture::WriteHostFile(folder.HostOf("Language/zzz.lan"), LanguageFile(old), stamp);
  fileSystem.AddPath(folder.Game().c_str(), "Language\\*.lan");
  EXPECT_FALSE(LoadLanguageFiles());
  EXPECT_FALSE(HasTranslation("translateLate"));
  // The fixture resets only the table and the hook, so the paths added here have to be removed by
  // the test itself.
  ResetVirtualFileSystem();
}

TEST_F(TranslationTest, NoLanguageFilesLoadsNothing) {
  // Paths left by an earlier test could otherwise supply language files.
  ResetVirtualFileSystem();
  EXPECT_FALSE(LoadLanguageFiles());
  EXPECT_FALSE(GetTranslationTableShape().exists);
  // The hook is installed even when nothing was loaded, so keys still go through the translation
  // table.
  EXPECT_EQ(GetTranslationHook(), &TranslateHook);
}

}  // namespace
