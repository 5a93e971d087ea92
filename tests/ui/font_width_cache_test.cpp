// The font width cache: a miss writes the key's file, which the next font of that key reads
// instead of asking for widths; numbering, keys that differ, the switch, damaged files.
#include "ui/font_width_cache.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/file_system.h"
#include "core/registry_settings.h"
#include "support/font_cache_bytes.h"
#include "support/interface_fonts.h"
#include "support/wd_archive_writer.h"
#include "ui/skin_set.h"
#include "ui/ui_font.h"

namespace {

// The registry key under which the fixture names its temporary output folder.
constexpr const char* kKey = "Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem";

// Glyph sources are made inside the font code, where the tests hold no pointer to them, so all
// instances share this count.
i32 advanceCalls = 0;

class CCountingGlyphs : public testing_support::FixedGlyphSource {
 public:
  CCountingGlyphs() : FixedGlyphSource(6, 10, 3) {}
  i32 Advance(char16_t c) override {
    ++advanceCalls;
    return FixedGlyphSource::Advance(c);
  }
};

// Runs font creation over a temporary folder: out supplies the path, config names it in the
// registry, and the file system starts after that. Create returns how many widths were asked for,
// so 0 means the cache answered and 0xFFFF means a full measurement.
class FontWidthCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    UIScaleY = 1.0f;
    advanceCalls = 0;
    platform::SetGlyphSourceFactory([](const platform::FontRequest&) -> std::unique_ptr<platform::IGlyphSource> {
      return std::make_unique<CCountingGlyphs>();
    });
    config.emplace(std::vector<fixture::RegValue>{{kKey, "OutputDir", out.Game()}}, std::vector<fixture::RegValue>{});
    ResetVirtualFileSystem();
    StartVirtualFileSystem("orvanta.exe", "Orvanta", "00000000-0000-0000-0000-000000000009", 0x01004F52);
    mkdir(out.HostOf("FontsCache").c_str(), 0700);
  }
  void TearDown() override {
    // The file system goes down while the registry settings it was started under still stand.
    ResetVirtualFileSystem();
    config.reset();
    platform::SetGlyphSourceFactory(nullptr);
  }

  // Advance calls a font of that face and character set made.
  i32 Create(const char* face, u32 charSet = 0) {
    advanceCalls = 0;
    // A new font for each call, so widths held by an earlier object cannot lower the count. Height
    // 13 and weight 400 belong to the key and must match the FontCacheKey in the first test.
    CUIFont font;
    font.charSet = charSet;
    EXPECT_EQ(font.CreateFromFields(face, 13, 400, false, 0, 0, 0xFFFFFFFFu, 0xFF000000u), 1);
    return advanceCalls;
  }
  std::string Cached(const char* digits) const { return out.HostOf(std::string("FontsCache/") + digits + ".tmp"); }
  bool Exists(const char* digits) const {
    struct stat info;
    return stat(Cached(digits).c_str(), &info) == 0;
  }
  void Put(const char* digits, const std::vector<u8>& bytes) const {
    fixture::WriteHostFile(Cached(digits), bytes, fixture::FileTimeFromUnix(1600000000));
  }

  fixture::TempFolder out;
  std::optional<fixture::TempConfig> config;
};

// The 65535 calls cover the codes 0 to 0xFFFE; 0xFFFF is not asked for and has width 0 in the
// file.
u32 SixWide(u32 c) { return c == 0xFFFF ? 0u : 6u; }

TEST_F(FontWidthCacheTest, AMissWritesTheKeysFileAndTheNextFontReadsIt) {
  EXPECT_EQ(Create("Arial"), 0xFFFF);
  ASSERT_TRUE(Exists("00000000"));
  testing_support::FontCacheFields fields;
  fields.width = &SixWide;
  const std::vector<u8> expected = testing_support::FontCacheBytes(fields);
  // 65536 widths of 4 bytes make 262144, the fixed fields add 20, and the face name Arial adds 5.
  EXPECT_EQ(expected.size(), 262164u + 5u);
  EXPECT_EQ(fixture::ReadHostFile(Cached("00000000")), expected);
  EXPECT_EQ(Create("Arial"), 0) << "no width asked";
  EXPECT_FALSE(Exists("00000001"));

  // A second start finds the file on disk.
  ResetVirtualFileSystem();
  StartVirtualFileSystem("orvanta.exe", "Orvanta", "00000000-0000-0000-0000-000000000009", 0x01004F52);
  EXPECT_EQ(Create("Arial"), 0);
  u32 widths[kFontCacheWidthCount] = {};
  FontCacheKey key;
  key.height = 13, key.weight = 400, key.faceName = "Arial";
  ASSERT_EQ(LoadFontCache(widths, key), 1);
  EXPECT_EQ(widths[65], 6u);
  EXPECT_EQ(widths[0xFFFF], 0u);
}

TEST_F(FontWidthCacheTest, EveryKeyHasItsFileUnderTheNextNumber) {
  testing_support::FontCacheFields other;
  other.faceName = "Other";
  // The next number is one past the highest: with 7 and 19 present it is 20, not the gap at 0 or
  // 8. Both files carry another face name, so Arial still misses.
  Put("00000007", testing_support::FontCacheBytes(other));
  Put("00000019", testing_support::FontCacheBytes(other));
  EXPECT_GT(Create("Arial"), 0);
  EXPECT_TRUE(Exists("00000020"));
  EXPECT_GT(Create("Arial", 1), 0) << "another character set";
  EXPECT_TRUE(Exists("00000021"));
  EXPECT_GT(Create("arial"), 0) << "another letter case";
  EXPECT_TRUE(Exists("00000022"));
  EXPECT_EQ(Create("Arial", 1), 0);

  // The highest number eight digits can hold. The font must still measure its widths, but without
  // a file to store them in.
  Put("99999999", testing_support::FontCacheBytes(other));
  EXPECT_GT(Create("Liberation"), 0);
  EXPECT_FALSE(Exists("00000000")) << "the numbers are used up: nothing is written over";
}

TEST_F(FontWidthCacheTest, DamagedFilesAreMisses) {
  testing_support::FontCacheFields fields;
  fields.width = &SixWide;
  std::vector<u8> shortFile = testing_support::FontCacheBytes(fields);
  // Four bytes less is one width missing, and the long file has a single byte too many: the size
  // has to fit exactly.
  shortFile.resize(shortFile.size() - 4);
  std::vector<u8> longFile = testing_support::FontCacheBytes(fields);
  longFile.push_back(0);
  testing_support::FontCacheFields tagged = fields;
  tagged.tag = 0x02004346;
  std::vector<u8> longName = testing_support::FontCacheBytes(fields);
  // Low byte first: 0x2C + 0x01 * 256 = 44 + 256 = 300, a name length far beyond the five bytes
  // present.
  longName[16] = 0x2C, longName[17] = 0x01;  // 300
  const std::vector<u8> damaged[] = {shortFile, longFile, testing_support::FontCacheBytes(tagged), longName,
                                     std::vector<u8>(12, 0)};
  for (const std::vector<u8>& bytes : damaged) {
    Put("00000000", bytes);
    ResetVirtualFileSystem();
    StartVirtualFileSystem("orvanta.exe", "Orvanta", "00000000-0000-0000-0000-000000000009", 0x01004F52);
    EXPECT_EQ(Create("Arial"), 0xFFFF) << bytes.size();
    EXPECT_TRUE(Exists("00000001")) << bytes.size();
    // The miss wrote a good file beside the damaged one. Left in place, it would answer the next
    // round and hide whether the next damaged file is refused.
    std::remove(Cached("00000001").c_str());
  }
}

TEST_F(FontWidthCacheTest, TheSwitchOffTouchesNoFile) {
  OpenRegistryRoots();
  EXPECT_TRUE(CRegistryKeyPair("Interface").WriteDword("UseFontsCache", 0));
  EXPECT_GT(Create("Arial"), 0);
  EXPECT_GT(Create("Arial"), 0);
  EXPECT_FALSE(Exists("00000000"));
  CloseRegistryRoots();
}

}  // namespace
