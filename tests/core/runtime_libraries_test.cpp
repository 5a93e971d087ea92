// Binding the JPEG and socket libraries through fake in-process modules.
#include "core/runtime_libraries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// These functions are never called. Their addresses are compared to see which pointer was bound.
void FakeFunction() {}
void OtherFakeFunction() {}

// A module table offering the given names, all bound to FakeFunction.
struct FakeModule {
  explicit FakeModule(const std::vector<const char*>& names) {
    for (const char* name : names) table.push_back({name, &FakeFunction});
    // The null entry ends the table, because registration gets a bare pointer without a count. The
    // entries keep the name pointers rather than copies, so the strings must outlive the module;
    // the literals and macro-made names used here do.
    table.push_back({nullptr, nullptr});
  }
  std::vector<platform::BuiltinFunction> table;
};

std::vector<const char*> SocketNames() {
  std::vector<const char*> names;
// SocketNames and SocketPointers expand the same macro list, so index i means the same function in
// both results.
#define ORVANTA_NAME(name) names.push_back(#name);
  ORVANTA_SOCKET_FUNCTIONS(ORVANTA_NAME)
#undef ORVANTA_NAME
  return names;
}

// This takes a snapshot of the global socketLibrary, so it has to be called after the load whose
// result is checked.
std::vector<platform::ModuleFunction> SocketPointers() {
  std::vector<platform::ModuleFunction> pointers;
#define ORVANTA_POINTER(name) pointers.push_back(socketLibrary.name);
  ORVANTA_SOCKET_FUNCTIONS(ORVANTA_POINTER)
#undef ORVANTA_POINTER
  return pointers;
}

class RuntimeLibraries : public ::testing::Test {
 protected:
  // jpegLibrary and socketLibrary are globals shared by the tests. Unloading here also covers a
  // test that an ASSERT left early, so its pointers and fake modules don't reach the next one.
  void TearDown() override {
    UnloadJpegLibrary();
    UnloadSocketLibrary();
    platform::UnregisterBuiltinModule("fake_jpeg.dll");
    platform::UnregisterBuiltinModule("fake_ws2.dll");
  }
};

TEST_F(RuntimeLibraries, SocketTableHasTheFortyEightNamesInOrder) {
  const std::vector<const char*> names = SocketNames();
  ASSERT_EQ(names.size(), 48u);
  EXPECT_STREQ(names.front(), "accept");
  // Indexes 29 and 30 pin the place where the plain names give way to the WSA names. The order
  // matters because binding stops at the first missing name, and a later test patches table entry
  // 30 directly.
  EXPECT_STREQ(names[29], "getprotobyname");
  EXPECT_STREQ(names[30], "WSAStartup");
  EXPECT_STREQ(names.back(), "WSASend");
}

TEST_F(RuntimeLibraries, MissingLibrariesLeaveEverythingUnset) {
  EXPECT_FALSE(LoadJpegLibrary(kJpegLibraryName));
  EXPECT_FALSE(IsJpegLibraryLoaded());
  EXPECT_EQ(jpegLibrary.ijlInit, nullptr);
  EXPECT_FALSE(LoadSocketLibrary(kSocketLibraryName));
  EXPECT_FALSE(IsSocketLibraryLoaded());
  EXPECT_EQ(socketLibrary.accept, nullptr);
}

TEST_F(RuntimeLibraries, JpegLibraryBindsWhatItFindsByAnyCaseOfItsName) {
  FakeModule module({"ijlInit", "ijlRead", "ijlErrorStr"});
  platform::RegisterBuiltinModule("fake_jpeg.dll", module.table.data());

  // The module was registered in lower case and is asked for in upper case, so the lookup must
  // ignore case.
  ASSERT_TRUE(LoadJpegLibrary("FAKE_JPEG.DLL"));
  EXPECT_TRUE(IsJpegLibraryLoaded());
  EXPECT_EQ(jpegLibrary.ijlInit, &FakeFunction);
  EXPECT_EQ(jpegLibrary.ijlRead, &FakeFunction);
  EXPECT_EQ(jpegLibrary.ijlErrorStr, &FakeFunction);
  // A missing JPEG function doesn't fail the load; its pointer stays null, so a caller must check
  // a pointer before using it. The socket library is stricter and reports failure.
  EXPECT_EQ(jpegLibrary.ijlFree, nullptr);
  EXPECT_EQ(jpegLibrary.ijlWrite, nullptr);

  UnloadJpegLibrary();
  EXPECT_FALSE(IsJpegLibraryLoaded());
  EXPECT_EQ(jpegLibrary.ijlInit, nullptr);
}

TEST_F(RuntimeLibraries, SocketLibraryWithoutWsaSendStopsAfterTheOtherFortySeven) {
  std::vector<const char*> names = SocketNames();
  names.pop_back();
  FakeModule module(names);
  platform::RegisterBuiltinModule("fake_ws2.dll", module.table.data());

  // A false result does not mean that nothing was loaded. The module stays loaded with the
  // functions bound so far, and UnloadSocketLibrary is still needed to clear them.
  EXPECT_FALSE(LoadSocketLibrary("fake_ws2.dll"));
  EXPECT_TRUE(IsSocketLibraryLoaded());
  const std::vector<platform::ModuleFunction> pointers = SocketPointers();
  // The bound i + 1 < size leaves out the last pointer, WSASend. It also keeps names[i] in range,
  // since names lost that entry and has 47 left.
  for (size_t i = 0; i + 1 < pointers.size(); ++i) EXPECT_EQ(pointers[i], &FakeFunction) << names[i];
  EXPECT_EQ(socketLibrary.WSASend, nullptr);

  UnloadSocketLibrary();
  EXPECT_FALSE(IsSocketLibraryLoaded());
  EXPECT_EQ(socketLibrary.accept, nullptr);
}

TEST_F(RuntimeLibraries, SocketLibraryStopsAtTheFirstMissingName) {
  std::vector<const char*> names = SocketNames();
  names.erase(names.begin() + 2);  // closesocket
  FakeModule module(names);
  platform::RegisterBuiltinModule("fake_ws2.dll", module.table.data());

  EXPECT_FALSE(LoadSocketLibrary("fake_ws2.dll"));
  // The order is accept, bind, closesocket, connect. With closesocket gone, bind is already set,
  // while connect stays null although the module offers it.
  EXPECT_EQ(socketLibrary.bind, &FakeFunction);
  EXPECT_EQ(socketLibrary.closesocket, nullptr);
  EXPECT_EQ(socketLibrary.connect, nullptr);
}

TEST_F(RuntimeLibraries, CompleteSocketLibraryBindsEveryFunction) {
  FakeModule module(SocketNames());
  // Giving one entry another address shows that each pointer gets the address listed under its own
  // name. Entry 30 is WSAStartup because the fake table follows the order of the macro list.
  module.table[30].address = &OtherFakeFunction;  // WSAStartup
  platform::RegisterBuiltinModule("fake_ws2.dll", module.table.data());

  EXPECT_TRUE(LoadSocketLibrary("fake_ws2.dll"));
  for (platform::ModuleFunction pointer : SocketPointers()) EXPECT_NE(pointer, nullptr);
  EXPECT_EQ(socketLibrary.WSAStartup, &OtherFakeFunction);
}

TEST_F(RuntimeLibraries, UnregisteredModuleNoLongerLoads) {
  FakeModule module({"ijlInit"});
  platform::RegisterBuiltinModule("fake_jpeg.dll", module.table.data());
  platform::UnregisterBuiltinModule("fake_jpeg.dll");
  EXPECT_FALSE(LoadJpegLibrary("fake_jpeg.dll"));
}

}  // namespace
