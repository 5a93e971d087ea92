// The sound section of saves: the same bytes whatever voices play, a load of a section with
// entries that makes no voice and gives the objects' counts back, and damaged sections.
#include "audio/sound_state.h"

#include <gtest/gtest.h>

#include "core/archive_stream.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "support/object_form_writer.h"
#include "support/sound_state_bytes.h"
#include "voice_fixture.h"

namespace {

using namespace sound_test;
using namespace testing_support;

constexpr u32 kHeardClass = 0x7E000000;
constexpr u32 kSilentClass = 0x7D000000;
constexpr u32 kInitialisedActive = 1 | kFlagActive;

// A game object whose stream form is its counted base's: flags and count.
class CHeardObject final : public CGeneric {
 public:
  u32 GetClassId() const override { return kHeardClass; }
  bool Load(CStream& stream) override { return CObjectBase::Load(stream); }
  bool Save(CStream& stream) override { return CObjectBase::Save(stream); }
};

// A persistent object that is no game object.
class CSilentObject final : public CObjectBase {
 public:
  u32 GetClassId() const override { return kSilentClass; }
};

class SoundStateTest : public VoiceTest {
 protected:
  SoundStateTest() {
    RegisterClassOf<CHeardObject>(heard, kHeardClass);
    RegisterClassOf<CSilentObject>(silent, kSilentClass);
  }
  ~SoundStateTest() override {
    UnregisterClass(heard);
    UnregisterClass(silent);
  }
  // The object as the save's earlier sections write it, then the sound section.
  static std::vector<u8> Save(CGeneric* object) {
    u8* buffer = nullptr;
    u32 size = 0;
    {
      CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeWrite));
      archive.WriteObjectRef(object);
      EXPECT_TRUE(SaveSoundState(archive));
      archive.Close();
    }
    std::vector<u8> bytes(buffer, buffer + size);
    delete[] buffer;
    return bytes;
  }
  // The object read as a holder of one of its counts, then the section; the object or null.
  static CGeneric* Load(std::vector<u8> bytes, u32* state, bool* sectionRead = nullptr) {
    u8* buffer = bytes.data();
    u32 size = u32(bytes.size());
    CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
    CGeneric* object = ReadCountedObjectAs<CGeneric>(archive, kClassGeneric);
    const bool read = LoadSoundState(archive);
    if (sectionRead) *sectionRead = read;
    archive.SettleReadCounts();
    *state = archive.GetState();
    return object;
  }
  static std::vector<u8> HeardBytes(u32 count) {
    return BuildObjectBaseData(ObjectBaseForm{kInitialisedActive, count});
  }
  CHeardObject* Heard() {
    auto* object = new CHeardObject;
    object->flags |= kInitialisedActive;
    object->position = CMapPos{512, 512, 0};
    return object;
  }

  CClassRecord heard;
  CClassRecord silent;
};

TEST_F(SoundStateTest, WithoutVoicesTheSectionIsTwoZeros) {
  const std::vector<u8> bytes = Save(nullptr);
  EXPECT_EQ(bytes, U32Bytes({0, 0, 0}));  // the null object, then the section's two counts
  ShutdownSoundSystem();
  EXPECT_EQ(Save(nullptr), bytes) << "the same without an engine";
}

// Whether a shot still sounds is the sound card's timing: a save holds no voice, so a game
// saved while sounds play writes the bytes of the same game saved in silence.
TEST_F(SoundStateTest, PlayingVoicesLeaveTheSavedBytesAsInSilence) {
  CHeardObject* tank = Heard();
  const std::vector<u8> silence = Save(tank);
  std::vector<u8> quiet = FirstReference(1, kHeardClass, HeardBytes(1));
  PutBytes(quiet, SoundSectionBytes({}));
  EXPECT_EQ(silence, quiet);
  tank->SetFlagByteStamped(0x10);
  ASSERT_EQ(PlayVoice(nullptr, Sound("Interface\\Click.wav"), Params(nullptr), 255, 255, 255, 0, -1, 0), 1u);
  ASSERT_EQ(PlayVoice(tank, Sound("shot.wav"), Params(&shotPack), 255, 255, 255, 0, -1, 0), 1u);
  ASSERT_EQ(PlayLoopVoice(tank, tank, Sound("engine.wav"), Params(&enginePack), 0, 0, 255, 100), 1u);
  CHeardObject* shell = Heard();
  ASSERT_EQ(PlayVoice(shell, Sound("shot.wav"), Params(&shotPack), 255, 255, 255, 0, -1, 0), 1u);
  shell->Release();
  ASSERT_GE(OneShotVoices().GetSize(), 2);
  ASSERT_EQ(LoopVoices().GetSize(), 1);
  EXPECT_EQ(Save(tank), silence);
  StopAllVoices();
  tank->Release();
}

// A section with entries, as saves made while voices played hold them: the entries' objects
// are the save's objects, read without the voices' holds, and no voice starts.
TEST_F(SoundStateTest, ASectionWithEntriesLoadsAndMakesNoVoice) {
  std::vector<u8> saved = FirstReference(1, kHeardClass, HeardBytes(1));
  SoundSectionFields section;
  section.oneShots.emplace_back(NullReference(), NullReference());
  section.oneShots.emplace_back(LaterReference(1), NullReference());
  section.loops.emplace_back(LaterReference(1), LaterReference(1));
  PutBytes(saved, SoundSectionBytes(section));
  u32 state = 99;
  CGeneric* loaded = Load(saved, &state);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(state, kStreamGood);
  EXPECT_EQ(OneShotVoices().GetSize(), 0);
  EXPECT_EQ(LoopVoices().GetSize(), 0);
  EXPECT_EQ(loaded->GetRefCount(), 1u) << "the count as saved, the voices' holds left out";
  std::vector<u8> quiet = FirstReference(1, kHeardClass, HeardBytes(1));
  PutBytes(quiet, SoundSectionBytes({}));
  EXPECT_EQ(Save(loaded), quiet);
  loaded->Release();
}

TEST_F(SoundStateTest, DamagedSectionsAreRefused) {
  const std::vector<u8> silentObject = FirstReference(2, kSilentClass, U32Bytes({1, 1}));
  struct Case {
    const char* what;
    std::vector<u8> section;
  };
  const Case cases[] = {
      {"a cut count", {0, 0}},
      {"a cut entry", U32Bytes({1, 0})},
      {"a cut loop count", {0, 0, 0, 0, 0, 0}},
      {"a count of 0x7FFFFFFF", U32Bytes({0x7FFFFFFF})},
      {"more loops than bytes", U32Bytes({0, 3, 0, 0})},
      {"a reference that is no game object", [&] {
         std::vector<u8> bytes = U32Bytes({1});
         PutBytes(bytes, silentObject);
         PutU32(bytes, 0);
         PutU32(bytes, 0);
         return bytes;
       }()},
      {"a token never written", U32Bytes({1, 7, 0, 0})},
  };
  for (const Case& c : cases) {
    std::vector<u8> bytes = U32Bytes({0});  // no object before the section
    PutBytes(bytes, c.section);
    u32 state = 99;
    bool read = true;
    EXPECT_EQ(Load(bytes, &state, &read), nullptr) << c.what;
    EXPECT_FALSE(read) << c.what;
    EXPECT_NE(state, kStreamGood) << c.what;
    EXPECT_EQ(OneShotVoices().GetSize() + LoopVoices().GetSize(), 0) << c.what;
  }
}

}  // namespace
