// The ubxpack tool: an object file made by the assembler, packed through files, gives the same
// bytes as the tests' own packing; failures exit non-zero with a message and write nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "script_pack/script_assembly.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"

namespace {

using testing_support::TempFolder;

// Holds both kinds of native call: native_12 is in no list the tests hand over and still becomes a
// call site, while Beep needs a list to give its index.
const char* const kScript = R"(
  .text
  int3
function_1:
  movl $greeting, %eax
  call native_12
  call Beep
  ret $4
state_0:
  ret $4
  .section .rodata
greeting:
  .asciz "hi"
)";

// Runs the tool through the shell and keeps only its error output, in the log. The quotes let
// paths contain spaces. The result is the exit code, or -1, which no test expects, when the run
// did not end normally.
int RunTool(const std::string& arguments, const std::string& log) {
  const std::string command =
      "'" + testing_support::BuildTreePath(ORVANTA_UBXPACK) + "' " + arguments + " 2>'" + log + "'";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that does not exist reads as the text "<missing>", so it gives those bytes and not an
// empty vector.
std::vector<u8> ReadBytes(const std::string& path) {
  const std::string text = TempFolder::ReadText(path);
  return std::vector<u8>(text.begin(), text.end());
}

class UbxPackTool : public ::testing::Test {
 protected:
  void WriteObject(const std::string& text) {
    const AssembledObject object = AssembleObject(text);
    ASSERT_TRUE(object.error.empty()) << object.error;
    ASSERT_TRUE(TempFolder::WriteText(folder.Host("script.o"),
                                      std::string(object.bytes.begin(), object.bytes.end())));
  }

  TempFolder folder;
};

TEST_F(UbxPackTool, PacksAnObjectFileLikeTheTestPacker) {
  WriteObject(kScript);
  // The list mixes a comment, an empty line, leading blanks, a tab and a Windows line end, all of
  // which the tool must accept. Other is never called by the script.
  ASSERT_TRUE(TempFolder::WriteText(folder.Host("natives.txt"),
                                    "# name index\n\n  Beep\t300\r\nOther 2\n"));
  const int status =
      RunTool("'" + folder.Host("script.o") + "' '" + folder.Host("out.ubx") +
                  "' --instance-size 20 --natives '" + folder.Host("natives.txt") + "'",
              folder.Host("log"));
  ASSERT_EQ(status, 0) << TempFolder::ReadText(folder.Host("log"));

  ScriptPackOptions options;
  // Repeats by hand what the command line and the list say. If the two drift apart, the byte
  // comparison fails.
  options.instanceSize = 20;
  options.natives = {{"Beep", 300}, {"Other", 2}};
  const ScriptAssembly expected = AssembleScript(kScript, options);
  ASSERT_TRUE(expected.Ok()) << expected.error;
  // The call sites are native_12 and Beep. A listed but uncalled native such as Other adds none.
  EXPECT_EQ(expected.callSites.size(), 2u);
  EXPECT_EQ(ReadBytes(folder.Host("out.ubx")), expected.ToUbxBytes());
}

TEST_F(UbxPackTool, AnUnknownNameFailsAndWritesNothing) {
  WriteObject(kScript);
  // The same object as before but without --natives, so nothing gives Beep an index.
  const int status = RunTool("'" + folder.Host("script.o") + "' '" + folder.Host("out.ubx") + "'",
                             folder.Host("log"));
  EXPECT_EQ(status, 1);
  EXPECT_NE(TempFolder::ReadText(folder.Host("log")).find("undefined symbol 'Beep'"),
            std::string::npos);
  EXPECT_EQ(TempFolder::ReadText(folder.Host("out.ubx")), "<missing>");
}

TEST_F(UbxPackTool, RefusesBadCommandLinesAndBadNativeLists) {
  WriteObject(kScript);
  const std::string object = "'" + folder.Host("script.o") + "' '" + folder.Host("out.ubx") + "'";
  ASSERT_TRUE(TempFolder::WriteText(folder.Host("bad.txt"), "Beep\n"));
  struct Case {
    std::string arguments;
    int status;
    const char* message;
  };
  // Status 2 goes with a command line of the wrong shape and prints the usage. Status 1 goes with
  // a well-formed one whose value or file is no good.
  const Case cases[] = {
      {"", 2, "usage: ubxpack"},
      {"'" + folder.Host("script.o") + "'", 2, "usage: ubxpack"},
      {object + " --verbose", 2, "usage: ubxpack"},
      {object + " --instance-size lots", 1, "bad instance size: lots"},
      {object + " --natives '" + folder.Host("bad.txt") + "'", 1,
       "bad.txt:1: expected a name and an index"},
      {object + " --natives '" + folder.Host("none.txt") + "'", 1, "cannot read"},
      {"'" + folder.Host("none.o") + "' '" + folder.Host("out.ubx") + "'", 1, "cannot read"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunTool(c.arguments, folder.Host("log")), c.status) << c.arguments;
    EXPECT_NE(TempFolder::ReadText(folder.Host("log")).find(c.message), std::string::npos)
        << c.arguments << ": " << TempFolder::ReadText(folder.Host("log"));
  }
  // One check after all the runs is enough: every case that names an output names this one, so a
  // single run writing it would show here.
  EXPECT_EQ(TempFolder::ReadText(folder.Host("out.ubx")), "<missing>");
}

}  // namespace
