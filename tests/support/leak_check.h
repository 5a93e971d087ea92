// Leaves one heap object, and what only it reaches, out of the sanitizer's leak check. For a
// part saved alone with its owner: the owner then comes inline, and the part's plain owner link
// never holds the count that the new owner is born with. In a game the carrier saves its parts,
// so the owner is always read first.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ORVANTA_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANTA_LEAK_CHECK 1
#endif
#endif

#ifdef ORVANTA_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace testing_support {

inline void LeaveOutOfLeakCheck(const void* object) {
#ifdef ORVANTA_LEAK_CHECK
  if (object) __lsan_ignore_object(object);
#else
  (void)object;
#endif
}

}  // namespace testing_support
