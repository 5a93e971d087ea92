// Texts handed out of locked tables on two threads at once: the translation table and the
// in-game message log. Each copy shares the stored body, so the body's count is what the two
// threads change together; a lost update leaves it wrong (and ThreadSanitizer reports it).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/memory_stream.h"
#include "core/strings.h"
#include "core/translation.h"
#include "hud/interface_manager.h"
#include "data_writers/lan_writer.h"
#include "support/stream_buffers.h"

namespace {

constexpr int kCopiesPerThread = 20000;
constexpr int kCopiesHeld = 8;

std::u16string Text(const CWideString& text) { return std::u16string(text.Text(), text.Length()); }

// Copies the text again and again, keeping a few copies alive so that releases on this thread
// interleave with copies on the other; false when a copy ever showed another text.
template <class CopyText>
bool CopyRepeatedly(CopyText copyText, const std::u16string& expected) {
  CWideString held[kCopiesHeld];
  bool same = true;
  for (int i = 0; i < kCopiesPerThread; ++i) {
    CWideString& slot = held[i % kCopiesHeld];
    slot = copyText();
    same = same && Text(slot) == expected;
  }
  return same;
}

template <class CopyText>
void CopyOnTwoThreads(CopyText copyText, const std::u16string& expected) {
  bool firstSame = false;
  bool secondSame = false;
  std::thread first([&] { firstSame = CopyRepeatedly(copyText, expected); });
  std::thread second([&] { secondSame = CopyRepeatedly(copyText, expected); });
  first.join();
  second.join();
  EXPECT_TRUE(firstSame);
  EXPECT_TRUE(secondSame);
  // The store's reference and this copy's.
  EXPECT_EQ(copyText().RefCount(), 2u);
}

TEST(SharedTexts, TwoThreadsCopyTheSameTranslation) {
  ClearTranslationTable();
  testing_support::OwnedBuffer buffer(
      testing_support::LanguageFile({{"translateShared", u"geteilter Text"}}));
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  ASSERT_TRUE(LoadLanguageFile(stream));
  CopyOnTwoThreads([] { return Translate("translateShared"); }, u"geteilter Text");
  // A key without text is stored by the first thread to ask; both get that one text.
  CopyOnTwoThreads([] { return Translate("translateStoredOnDemand"); },
                   u"translateStoredOnDemand");
  ClearTranslationTable();
}

TEST(SharedTexts, TwoThreadsCopyTheSameGameMessage) {
  ClearGameMessages();
  ShowGameMessage(u"a line for everyone");
  CopyOnTwoThreads([] { return GetGameMessage(0); }, u"a line for everyone");
  ClearGameMessages();
}

}  // namespace
