// Memory probing, module lookup and the frame-pointer walk over frames built in an array.
#include "platform/stack_walk.h"

#include <dlfcn.h>
#include <gnu/libc-version.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <string>
#include <vector>

#include "platform/host_info.h"

namespace {

u64 AddressOf(const void* p) { return u64(reinterpret_cast<uintptr_t>(p)); }

__attribute__((noinline)) void CodeInThisProgram() { asm volatile(""); }

u64 ProgramAddress(u64 offset = 0) {
  return AddressOf(reinterpret_cast<const void*>(&CodeInThisProgram)) + offset;
}

u64 LibraryAddress() { return AddressOf(dlsym(RTLD_DEFAULT, "gnu_get_libc_version")); }

class StackWalk : public testing::Test {
 protected:
  void SetUp() override { platform::PrepareStackWalk(); }

  // Frame i at words[2 i]: the next frame pointer, then the return address into the caller.
  void Chain(const std::vector<u64>& returnAddresses) {
    words.assign(2 * returnAddresses.size() + 2, 0);
    for (size_t i = 0; i < returnAddresses.size(); ++i) {
      words[2 * i] = AddressOf(&words[2 * i + 2]);
      words[2 * i + 1] = returnAddresses[i];
    }
  }
  u64 Low() const { return AddressOf(words.data()); }
  u64 High() const { return AddressOf(words.data() + words.size()); }

  std::vector<u64> Walk(u64 ip, u64 fp, u64 low, u64 high, u64 sp = 0) {
    std::vector<u64> seen;
    platform::WalkStack(
        ip, fp, sp, low, high,
        [](u64 address, const platform::StackModule&, void* context) {
          static_cast<std::vector<u64>*>(context)->push_back(address);
        },
        &seen);
    return seen;
  }

  std::vector<u64> words;
};

TEST_F(StackWalk, ProbesMemoryWithoutFaulting) {
  int local = 7;
  EXPECT_TRUE(platform::IsReadableMemory(AddressOf(&local), sizeof local));
  EXPECT_FALSE(platform::IsReadableMemory(0, 8));
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  EXPECT_FALSE(platform::IsReadableMemory(AddressOf(page), 16));
  munmap(page, 4096);
}

TEST_F(StackWalk, FindsTheModulesOfCode) {
  platform::StackModule module;
  ASSERT_TRUE(platform::FindStackModule(ProgramAddress(), &module));
  EXPECT_EQ(std::string(module.name), platform::ExecutableHostPath());
  EXPECT_LE(module.base, ProgramAddress());

  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(LibraryAddress()), &info), 0);
  ASSERT_TRUE(platform::FindStackModule(LibraryAddress(), &module));
  EXPECT_EQ(std::string(module.name), info.dli_fname);
  EXPECT_EQ(module.base, AddressOf(info.dli_fbase));

  int local = 0;
  EXPECT_FALSE(platform::FindStackModule(AddressOf(&local), &module));
}

TEST_F(StackWalk, FollowsTheChainToItsEnd) {
  Chain({ProgramAddress(1), ProgramAddress(2), LibraryAddress()});
  const std::vector<u64> seen = Walk(ProgramAddress(), Low(), Low(), High());
  EXPECT_EQ(seen, (std::vector<u64>{ProgramAddress(), ProgramAddress(1), ProgramAddress(2),
                                    LibraryAddress()}));
}

TEST_F(StackWalk, StopsAtBadFrames) {
  std::vector<u64> heap(4, 0);
  struct Case {
    const char* what;
    void (*spoil)(std::vector<u64>& words, std::vector<u64>& heap);
    size_t frames;
  } cases[] = {
      {"intact", [](std::vector<u64>&, std::vector<u64>&) {}, 4},
      {"next frame outside the stack",
       [](std::vector<u64>& w, std::vector<u64>& h) { w[2] = AddressOf(h.data()); }, 2},
      {"misaligned next frame", [](std::vector<u64>& w, std::vector<u64>&) { w[2] += 1; }, 2},
      {"chain that does not climb",
       [](std::vector<u64>& w, std::vector<u64>&) { w[2] = AddressOf(&w[0]); }, 2},
      {"address in no module",
       [](std::vector<u64>& w, std::vector<u64>& h) { w[3] = AddressOf(h.data()); }, 2},
  };
  for (const Case& c : cases) {
    Chain({ProgramAddress(1), ProgramAddress(2), ProgramAddress(3)});
    c.spoil(words, heap);
    EXPECT_EQ(Walk(ProgramAddress(), Low(), Low(), High()).size(), c.frames) << c.what;
  }
}

TEST_F(StackWalk, FirstFrameNeedsReadableAlignedMemory) {
  Chain({ProgramAddress(1)});
  EXPECT_TRUE(Walk(ProgramAddress(), 0, 0, 0).empty());
  EXPECT_TRUE(Walk(ProgramAddress(), Low() + 1, 0, 0).empty());
  // A fault at an address in no module (a call through a freed object) still shows its callers.
  EXPECT_EQ(Walk(0, Low(), Low(), High()), (std::vector<u64>{ProgramAddress(1)}));
  EXPECT_EQ(Walk(0x10, Low(), Low(), High()), (std::vector<u64>{ProgramAddress(1)}));
  EXPECT_EQ(Walk(ProgramAddress(), Low(), 0, 0).size(), 2u);  // range unknown: probing only
}

// The call through a damaged pointer pushed the return address into the function that made
// it; that function has not been entered by the frame chain yet.
TEST_F(StackWalk, AFaultInNoModuleShowsTheCallerFromTheStackPointer) {
#if defined(__x86_64__) || defined(__i386__)
  Chain({ProgramAddress(2), ProgramAddress(3), 0});
  words.back() = ProgramAddress(1);  // the word the call pushed, where the stack pointer is
  const u64 sp = AddressOf(&words.back());
  EXPECT_EQ(Walk(0x10, Low(), 0, 0, sp),
            (std::vector<u64>{ProgramAddress(1), ProgramAddress(2), ProgramAddress(3)}));
  // An instruction pointer in a module has its own frame: the stack pointer adds nothing.
  EXPECT_EQ(Walk(ProgramAddress(), Low(), 0, 0, sp).size(), 3u);
  struct Case {
    const char* what;
    u64 sp;
    u64 pushed;
  } cases[] = {
      {"no stack pointer", 0, ProgramAddress(1)},
      {"misaligned stack pointer", sp + 1, ProgramAddress(1)},
      {"pushed word in no module", sp, 0x10},
  };
  for (const Case& c : cases) {
    words.back() = c.pushed;
    EXPECT_EQ(Walk(0x10, Low(), 0, 0, c.sp), (std::vector<u64>{ProgramAddress(2), ProgramAddress(3)}))
        << c.what;
  }
  words.back() = ProgramAddress(1);
  // Outside a known stack range the pushed word is not read.
  EXPECT_EQ(Walk(0x10, Low(), Low(), AddressOf(&words.back()), sp).size(), 2u);
#else
  GTEST_SKIP() << "the return address of a call is in a link register on this host";
#endif
}

TEST_F(StackWalk, DepthIsBounded) {
  Chain(std::vector<u64>(platform::kMaxStackFrames + 20, ProgramAddress(1)));
  EXPECT_EQ(Walk(ProgramAddress(), Low(), Low(), High()).size(),
            size_t(platform::kMaxStackFrames));
}

}  // namespace
