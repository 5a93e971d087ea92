// Sound packs are shared per record through their cache: one pack per record, as many slots
// as the record has fields, and the cache emptied with the last pack.
#include "audio/sound_pack.h"

#include <gtest/gtest.h>

#include "gamedata/parameter_fixture.h"

namespace {

using namespace testing_support;

class SoundPackTest : public ParameterTest {
 protected:
  SoundPackTest() {
    ParRecord engine = DataRecord("EngineSounds", 8);
    for (u32 k = 0; k < 8; ++k)
      if (k != 3) engine.fields[k] = Str("Wave" + std::to_string(k));
    ParFile file;
    file.groups.push_back(ParGroup{0, 8, {engine, DataRecord("Silent", 0)}});
    AddFile(1, file);
    EXPECT_EQ(Load({1}), 1);
  }
};

TEST_F(SoundPackTest, OnePackPerRecordWithASlotPerField) {
  i32 id = GetRecordIdByName("EngineSounds");
  CSoundPack* first = CSoundPack::Get(id);
  CSoundPack* second = CSoundPack::Get(id);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->GetRefCount(), 2u);
  EXPECT_EQ(first->GetRecordId(), id);
  EXPECT_EQ(first->GetSlotCount(), 8);
  EXPECT_EQ(first->GetSlot(3), nullptr);  // the empty field
  EXPECT_EQ(SoundPackCacheSize(), 1u);
  second->Release();
  EXPECT_EQ(SoundPackCacheSize(), 1u);

  CSoundPack* silent = CSoundPack::Get(GetRecordIdByName("Silent"));
  CSoundPack* unknown = CSoundPack::Get(-1);  // no record: a pack without slots
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(silent->GetSlotCount(), 0);
  EXPECT_EQ(unknown->GetSlotCount(), 0);
  EXPECT_EQ(SoundPackCacheSize(), 3u);
  silent->Release();
  unknown->Release();
  first->Release();
  EXPECT_EQ(SoundPackCacheSize(), 0u);
  EXPECT_FALSE(SoundPackCacheHasBuckets());

  CSoundPack* again = CSoundPack::Get(id);
  EXPECT_TRUE(SoundPackCacheHasBuckets());
  EXPECT_EQ(again->GetRefCount(), 1u);
  again->Release();
}

}  // namespace
