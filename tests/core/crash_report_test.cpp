// The crash report's text from made-up events, its banner per run, and the report a real
// fatal signal appends in a child process.
#include "core/crash_report.h"

#include <dlfcn.h>
#include <gnu/libc-version.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/host_info.h"
#include "platform/stack_walk.h"
#include "support/crash_child.h"
#include "support/temp_folder.h"

namespace {

// Most tests hand a made-up event to the report writer in this process, then read the file back
// and compare its lines. The others start a child that installs the crash handler and faults,
// while the parent reads what the child left in the same temporary folder. The fixture closes the
// report around each test, so every test begins as a new run with its own banner. Lines that
// differ between runs, such as times, addresses and build ids, are matched by the patterns below,
// the rest by exact text.
const std::string kSeparator(66, '-');
const std::string kBannerRule(66, '*');
// The day is padded with a space, so the fifth of a month reads " 5". The whole line must match,
// which also rules out a stray line feed after the year.
const std::regex kAsctime(
    "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}");
const std::regex kModuleLine("Module: .+    Timestamp: [0-9a-f]{8}    Load address: 0x[0-9a-f]+");
// A frame: its address in this run, then its module's file name and the offset into that file.
const std::regex kAddressLine("0x[0-9A-F]{8,16}    [^ /]+\\+0x([0-9a-f]+)");
const std::regex kBuildLine("Version: " ORVANTA_TEST_VERSION "    Build id: [0-9a-f]{8,64}");

u64 AddressOf(const void* p) { return u64(reinterpret_cast<uintptr_t>(p)); }

// It is needed for its address alone. Keeping it out of line with a body the compiler must not
// drop gives a real place in the program's code.
__attribute__((noinline)) void CodeInThisProgram() { asm volatile(""); }

// Small offsets give distinct addresses that still belong to the program's module. They are only
// looked up, never run.
u64 ProgramAddress(u64 offset) {
  return AddressOf(reinterpret_cast<const void*>(&CodeInThisProgram)) + offset;
}

// Splits at each CR LF and keeps empty lines: "a\r\n\r\nb" gives "a", "" and "b". An ending after
// the last line adds no empty one, and a last line without an ending is kept.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

size_t CountOf(const std::vector<std::string>& lines, const std::string& wanted) {
  size_t count = 0;
  for (const std::string& line : lines) count += line == wanted ? 1 : 0;
  return count;
}

// Fields not set here keep the event's own defaults, so a test fills in only what it is about.
platform::CrashEvent EventWithCode(u32 code) {
  platform::CrashEvent event;
  event.code = code;
  event.address = 0x401000;
  return event;
}

class CrashReport : public testing::Test {
 protected:
  void SetUp() override {
    // Closing first ends any run left open by earlier work in this process, so the next write goes
    // to the new folder and starts with a banner.
    CloseCrashReport();
    SetCrashReportFolder(folder.Game().c_str());
    platform::PrepareStackWalk();
  }
  void TearDown() override {
    // This runs before the folder member is destroyed, so the report is closed while its folder
    // still exists.
    CloseCrashReport();
    SetCrashReportFolder(nullptr);
  }
  std::string ReportHost() const { return folder.Host(platform::ComputerName() + ".err"); }
  std::vector<std::string> Lines() const {
    return SplitLines(testing_support::TempFolder::ReadText(ReportHost()));
  }
  // The lines after the first banner.
  std::vector<std::string> Report() const {
    std::vector<std::string> lines = Lines();
    // Without the program's write time the banner has five lines.
    const size_t banner = lines.size() >= 6 && lines[4] != kSeparator ? 6 : 5;
    // The smaller of the two counts keeps the start inside the vector when the file is short or
    // empty.
    return std::vector<std::string>(lines.begin() + std::min(banner, lines.size()), lines.end());
  }

  testing_support::TempFolder folder;
};

TEST_F(CrashReport, AccessViolationText) {
  platform::CrashEvent event = EventWithCode(0xC0000005);
  // Each register gets its own number, 1 to 16, so a swapped or repeated register shows up in the
  // text.
  u64 value = 1;
  for (u64* r : {&event.registers.eax, &event.registers.ebx, &event.registers.ecx,
                 &event.registers.edx, &event.registers.esi, &event.registers.edi,
                 &event.registers.ebp, &event.registers.esp, &event.registers.eip,
                 &event.registers.cs, &event.registers.ss, &event.registers.flags,
                 &event.registers.ds, &event.registers.es, &event.registers.fs,
                 &event.registers.gs}) {
    *r = value++;
  }
  // A value of twelve hex digits shows that eight is the least width and that longer addresses are
  // not cut.
  event.registers.esp = 0x7FFE12345678;
  WriteCrashReport(event);
  // The exception address comes from the event's address field, not from EIP, which holds 9 here.
  const std::vector<std::string> expected = {
      "Unhandled Exception",
      "  Code: c0000005",
      "  Description: EXCEPTION_ACCESS_VIOLATION",
      "Exception address: 0x00401000",
      "Registers: EAX = 0x00000001 EBX = 0x00000002 ECX = 0x00000003 EDX = 0x00000004",
      "Registers: ESI = 0x00000005 EDI = 0x00000006 EBP = 0x00000007 ESP = 0x7ffe12345678",
      "Registers: EIP = 0x00000009 CS  = 0x0000000a SS  = 0x0000000b Flg = 0x0000000c",
      "Registers: DS =  0x0000000d ES  = 0x0000000e FS  = 0x0000000f GS  = 0x00000010",
      "",
      "Call stack:",
      kSeparator,
      kSeparator,  // frame pointer 0: no frame at all
  };
  EXPECT_EQ(Report(), expected);
}

TEST_F(CrashReport, DescriptionsComeFromTheTable) {
  struct Case {
    u32 code;
    const char* line;
  } cases[] = {
      {0xC0000005, "  Description: EXCEPTION_ACCESS_VIOLATION"},
      {0xC00000FD, "  Description: EXCEPTION_STACK_OVERFLOW"},
      {0x80000003, "  Description: EXCEPTION_BREAKPOINT"},
      {0xC0000094, "  Description: EXCEPTION_INT_DIVIDE_BY_ZERO"},
      {0x40000015, "  Description unavailable"},
      {0x12345678, "  Description unavailable"},
  };
  for (const Case& c : cases) {
    // Each case needs a file with one report in it. Report() skips a single banner, so with older
    // reports still there index 2 would be the first case's description each time.
    CloseCrashReport();
    std::remove(ReportHost().c_str());
    WriteCrashReport(EventWithCode(c.code));
    const std::vector<std::string> report = Report();
    ASSERT_GE(report.size(), 3u);
    EXPECT_EQ(report[2], c.line) << std::hex << c.code;
  }
}

TEST_F(CrashReport, MisalignedFramePointerSkipsTheWalk) {
  // The words would form a valid last frame if read from their true start; only the odd address
  // must prevent the walk.
  std::vector<u64> frames = {0, ProgramAddress(1)};
  platform::CrashEvent event = EventWithCode(0xC0000005);
  event.address = ProgramAddress(0);
  event.framePointer = AddressOf(frames.data()) + 1;
  WriteCrashReport(event);
  const std::vector<std::string> report = Report();
  ASSERT_GE(report.size(), 2u);
  // The event's address lies in the program, yet not even that frame or its module line is printed
  // between the separators.
  EXPECT_EQ(report[report.size() - 3], "Call stack:");
  EXPECT_EQ(report[report.size() - 2], kSeparator);
  EXPECT_EQ(report.back(), kSeparator);
}

TEST_F(CrashReport, ModuleLineWhenTheModuleChanges) {
  // A function of the C library gives an address outside the program, so the stack crosses from
  // one module to another.
  const u64 library = AddressOf(dlsym(RTLD_DEFAULT, "gnu_get_libc_version"));
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(library), &info), 0);
  // Frame i: the next frame pointer, then the return address into the caller.
  std::vector<u64> words(8, 0);
  const u64 returns[] = {ProgramAddress(1), ProgramAddress(2), library};
  for (size_t i = 0; i < 3; ++i) {
    words[2 * i] = AddressOf(&words[2 * i + 2]);
    words[2 * i + 1] = returns[i];
  }
  platform::CrashEvent event = EventWithCode(0xC0000005);
  event.address = ProgramAddress(0);
  event.framePointer = AddressOf(words.data());
  event.stackLow = AddressOf(words.data());
  // The upper bound is one past the last word, so the closing pair of zeros still lies within the
  // stack.
  event.stackHigh = AddressOf(words.data() + words.size());
  WriteCrashReport(event);

  std::vector<std::string> report = Report();
  ASSERT_GE(report.size(), 7u);
  // The last seven lines are two module lines, four frames and the closing separator, which is
  // left out here and checked on its own below.
  const std::vector<std::string> stack(report.end() - 7, report.end() - 1);
  platform::StackModule program, system;
  ASSERT_TRUE(platform::FindStackModule(ProgramAddress(0), &program));
  ASSERT_TRUE(platform::FindStackModule(library, &system));
  // The offset is the address less the module's bias: with a bias of 0x400000, 0x401234 ends in
  // +0x1234. A name without a slash is kept whole, because npos + 1 wraps to 0.
  auto frame = [](u64 value, const platform::StackModule& module) {
    const std::string path = module.name;
    char text[600];
    std::snprintf(text, sizeof text, "0x%08llX    %s+0x%llx", static_cast<unsigned long long>(value),
                  path.substr(path.rfind('/') + 1).c_str(), static_cast<unsigned long long>(value - module.bias));
    return std::string(text);
  };
  auto moduleLine = [](const platform::StackModule& module) {
    char text[512];
    std::snprintf(text, sizeof text, "Module: %s    Timestamp: %08x    Load address: 0x%llx", module.name,
                  module.stamp, static_cast<unsigned long long>(module.bias));
    return std::string(text);
  };
  // The event's own address comes first, then the return addresses. Three frames in a row share
  // the program's module line, and a new one appears only when the library's frame follows.
  EXPECT_EQ(stack, (std::vector<std::string>{
                       moduleLine(program), frame(ProgramAddress(0), program), frame(ProgramAddress(1), program),
                       frame(ProgramAddress(2), program), moduleLine(system), frame(library, system)}));
  // The expected lines were built from FindStackModule, so its names are checked here against two
  // other sources, the executable's path and the dynamic loader.
  EXPECT_EQ(std::string(program.name), platform::ExecutableHostPath());
  EXPECT_EQ(std::string(system.name), info.dli_fname);
  EXPECT_EQ(report.back(), kSeparator);
}

TEST_F(CrashReport, BannerOncePerRun) {
  WriteCrashReport(EventWithCode(0xC0000005));
  WriteCrashReport(EventWithCode(0xC0000094));
  std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], kBannerRule);
  EXPECT_EQ(lines[1], platform::ExecutableHostPath());
  EXPECT_TRUE(std::regex_match(lines[2], kBuildLine)) << lines[2];
  EXPECT_TRUE(std::regex_match(lines[3], kAsctime)) << lines[3];  // the program's write time
  EXPECT_TRUE(std::regex_match(lines[4], kAsctime)) << lines[4];  // now
  EXPECT_EQ(lines[5], kSeparator);
  EXPECT_EQ(CountOf(lines, kBannerRule), 1u);
  EXPECT_EQ(CountOf(lines, "Unhandled Exception"), 2u);

  // Closing forgets that the banner was written, which is how a second run can be played in one
  // process.
  CloseCrashReport();  // as a new run
  WriteCrashReport(EventWithCode(0xC0000005));
  const std::vector<std::string> again = Lines();
  EXPECT_EQ(CountOf(again, kBannerRule), 2u);
  EXPECT_EQ(CountOf(again, "Unhandled Exception"), 3u);
  ASSERT_GT(again.size(), lines.size());
  // The earlier lines must come back unchanged: a new run appends to the file and does not replace
  // it.
  EXPECT_EQ(std::vector<std::string>(again.begin(), again.begin() + long(lines.size())), lines);
  EXPECT_EQ(again[lines.size()], kBannerRule);
}

TEST_F(CrashReport, NothingWrittenUntilTheFileCanBeMade) {
  SetCrashReportFolder(folder.Game("later").c_str());
  // The folder does not exist yet, so this line has nowhere to go. It is dropped, not held back
  // for later, and the failure must not stop the next call from trying again.
  AppendCrashReportLine("lost\r\n");
  ASSERT_TRUE(platform::CreateFolder(folder.Game("later").c_str()));
  AppendCrashReportLine("kept %d\r\n", 1);
  const std::vector<std::string> lines = SplitLines(testing_support::TempFolder::ReadText(
      folder.Host("later/" + platform::ComputerName() + ".err")));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], kBannerRule);
  EXPECT_EQ(lines.back(), "kept 1");
  EXPECT_EQ(CountOf(lines, "lost"), 0u);
}

// The child's entry point is a plain function without arguments, so the folder reaches it through
// this global, which must be set before the child starts.
std::string gChildFolder;

void CrashInChild() {
  // The folder and the handler must both be in place before the fault, since nothing after the
  // store runs.
  SetCrashReportFolder(gChildFolder.c_str());
  InstallCrashHandler();
  testing_support::StoreToForbiddenPage();
}

// Checks one banner and report from line *at on, then moves *at past the closing separator, so
// calls can be chained over a file with several runs. A failed ASSERT returns early and leaves *at
// where it was.
void ExpectCrashReport(const std::vector<std::string>& lines, size_t* at) {
  size_t i = *at;
  ASSERT_LT(i + 5, lines.size());
  EXPECT_EQ(lines[i], kBannerRule);
  EXPECT_EQ(lines[i + 1], platform::ExecutableHostPath());
  EXPECT_TRUE(std::regex_match(lines[i + 2], kBuildLine)) << lines[i + 2];
  i += lines[i + 4] == kSeparator ? 5 : 6;
  // Twelve lines have a fixed place from here: four on the exception, four of registers, a blank,
  // the heading, the separator and the first module line. One more must follow.
  ASSERT_LT(i + 12, lines.size());
  EXPECT_EQ(lines[i], "Unhandled Exception");
  EXPECT_EQ(lines[i + 1], "  Code: c0000005");
  EXPECT_EQ(lines[i + 2], "  Description: EXCEPTION_ACCESS_VIOLATION");
  EXPECT_TRUE(std::regex_match(lines[i + 3], std::regex("Exception address: 0x[0-9a-f]{8,16}")));
  // The values of a real crash cannot be known, so only the labels and their order are checked.
  const char* registerLines[] = {
      "Registers: EAX = 0x\\w+ EBX = 0x\\w+ ECX = 0x\\w+ EDX = 0x\\w+",
      "Registers: ESI = 0x\\w+ EDI = 0x\\w+ EBP = 0x\\w+ ESP = 0x\\w+",
      "Registers: EIP = 0x\\w+ CS  = 0x\\w+ SS  = 0x\\w+ Flg = 0x\\w+",
      "Registers: DS =  0x\\w+ ES  = 0x\\w+ FS  = 0x\\w+ GS  = 0x\\w+",
  };
  for (int r = 0; r < 4; ++r) {
    EXPECT_TRUE(std::regex_match(lines[i + 4 + r], std::regex(registerLines[r])))
        << lines[i + 4 + r];
  }
  EXPECT_EQ(lines[i + 8], "");
  EXPECT_EQ(lines[i + 9], "Call stack:");
  EXPECT_EQ(lines[i + 10], kSeparator);
  EXPECT_TRUE(std::regex_match(lines[i + 11], kModuleLine)) << lines[i + 11];
  // Searching backwards from position 0 can only match at the start, so this asks whether the line
  // begins with the program's path.
  EXPECT_EQ(lines[i + 11].rfind("Module: " + platform::ExecutableHostPath() + "    Timestamp: ", 0), 0u)
      << lines[i + 11];
  i += 12;
  size_t addresses = 0;
  // Each line up to the closing separator must be a frame or another module line; anything else
  // fails.
  for (; i < lines.size() && lines[i] != kSeparator; ++i) {
    if (std::regex_match(lines[i], kAddressLine)) {
      ++addresses;
    } else {
      EXPECT_TRUE(std::regex_match(lines[i], kModuleLine)) << lines[i];
    }
  }
  EXPECT_GE(addresses, 2u);  // the faulting function and its caller
  ASSERT_LT(i, lines.size());
  *at = i + 1;
}

// What addr2line makes of an offset into the program's file: "function at file:line".
std::string Resolved(const std::string& offset) {
  std::string answer;
  // The options ask for function names, readable C++ names and inlined callers. The command goes
  // through a shell, so the path is quoted. If the tool gives no output, the answer is empty and
  // the caller's checks fail.
  FILE* tool = popen(("addr2line -f -C -i -e '" + platform::ExecutableHostPath() + "' 0x" + offset).c_str(), "r");
  if (tool == nullptr) return answer;
  char line[1024];
  while (std::fgets(line, sizeof line, tool)) answer += line;
  pclose(tool);
  return answer;
}

// A user sends the report; the developer's addr2line on the same build names the crashing
// function's source line from the frame's offset alone.
TEST_F(CrashReport, TheFaultingFramesOffsetResolvesToItsSourceLine) {
  gChildFolder = folder.Game();
  const testing_support::ChildEnd end = testing_support::RunCrashingChild(&CrashInChild);
  ASSERT_TRUE(end.signalled);
  const std::string program = platform::ExecutableHostPath();
  const std::string programFile = program.substr(program.rfind('/') + 1);
  std::string offset;
  for (const std::string& line : Lines()) {
    std::smatch frame;
    // The pattern accepts a frame of any module, so the file name is checked too. The first match
    // is the innermost frame in the program, hence the break.
    if (std::regex_match(line, frame, kAddressLine) && line.find("    " + programFile + "+0x") != std::string::npos) {
      offset = frame[1];
      break;
    }
  }
  ASSERT_FALSE(offset.empty()) << testing_support::TempFolder::ReadText(ReportHost());
  const std::string resolved = Resolved(offset);
  EXPECT_NE(resolved.find("StoreToForbiddenPage"), std::string::npos) << resolved;
  // The line number must not start with 0, because addr2line prints 0 or a question mark when it
  // knows no line.
  EXPECT_TRUE(std::regex_search(resolved, std::regex("crash_child\\.(cpp|h):[1-9][0-9]*"))) << resolved;
}

TEST_F(CrashReport, FatalSignalAppendsAReport) {
  gChildFolder = folder.Game();
  // Two children write to the same file one after the other, each as a run of its own.
  for (int run = 0; run < 2; ++run) {
    const testing_support::ChildEnd end = testing_support::RunCrashingChild(&CrashInChild);
    EXPECT_TRUE(end.signalled);
    EXPECT_EQ(end.signal, SIGSEGV);
  }
  const std::vector<std::string> lines = Lines();
  size_t at = 0;
  ExpectCrashReport(lines, &at);
  ExpectCrashReport(lines, &at);  // the second run appended its own banner and report
  // Ending exactly at the last line shows that nothing follows the second report.
  EXPECT_EQ(at, lines.size());
}

// A call through a damaged pointer faults at an address in no module: the report still shows
// the function that made the call (from the return address the call pushed) and its callers.
void CallThroughDamagedPointerInChild() {
  SetCrashReportFolder(gChildFolder.c_str());
  InstallCrashHandler();
  // The volatile pointer forces a real load and call; otherwise the compiler could reason about
  // the constant target.
  void (*volatile damaged)() = reinterpret_cast<void (*)()>(uintptr_t(0x10));
  damaged();
}

TEST_F(CrashReport, AJumpToNoModuleStillReportsItsCallers) {
  gChildFolder = folder.Game();
  const testing_support::ChildEnd end = testing_support::RunCrashingChild(&CallThroughDamagedPointerInChild);
  EXPECT_TRUE(end.signalled);
  const std::vector<std::string> lines = Lines();
  size_t addresses = 0;
  // The pattern demands a module name and offset, so a frame in no module is not counted and the
  // three must be callers.
  for (const std::string& line : lines) addresses += std::regex_match(line, kAddressLine) ? 1 : 0;
  EXPECT_GE(addresses, 3u) << testing_support::TempFolder::ReadText(ReportHost());
}

}  // namespace
