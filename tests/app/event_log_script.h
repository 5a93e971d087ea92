// Scripts that log their calls: each listed entry appends its code and then its arguments to
// the instance data from word 3 on, word 2 counting the words; a full log takes no more.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"
#include "script/builtin_natives.h"
#include "script/script_class_fixture.h"
#include "script/script_instance.h"
#include "script/script_stream.h"

namespace app_testing {

struct LoggedEntry {
  std::string label;  // function_<n>, event_<n> or state_<n>
  u32 code = 0;
  u32 arguments = 0;
};

inline constexpr u32 kLogCapacity = 200;

inline std::string EventLogScript(const std::vector<LoggedEntry>& entries) {
  std::string text = "  .set instance_size, " + std::to_string(12 + 4 * kLogCapacity) +
                     "\n  .text\n  nop\n";
  for (const LoggedEntry& e : entries) {
    text += e.label + ":\n  movl 4(%esp), %ecx\n  movl 8(%ecx), %eax\n";
    text += "  cmpl $" + std::to_string(kLogCapacity - 1 - e.arguments) + ", %eax\n  jae 1f\n";
    text += "  movl $" + std::to_string(e.code) + ", 12(%ecx,%eax,4)\n  incl %eax\n";
    for (u32 k = 0; k < e.arguments; ++k) {
      text += "  movl " + std::to_string(8 + 4 * k) + "(%esp), %edx\n";
      text += "  movl %edx, 12(%ecx,%eax,4)\n  incl %eax\n";
    }
    text += "  movl %eax, 8(%ecx)\n1:\n  xorl %eax, %eax\n";
    text += "  ret $" + std::to_string(4 * (e.arguments + 1)) + "\n";
  }
  return text;
}

// The logged words, oldest first.
inline std::vector<u32> LoggedWords(const CScriptInstance& script) {
  std::vector<u32> words;
  const u32 count = script.ReadDataWord(2);
  for (u32 i = 0; i < count && i < kLogCapacity; ++i) words.push_back(script.ReadDataWord(3 + i));
  return words;
}

// The script runtime with its natives bound, and the logging script mounted under name.
inline std::unique_ptr<script_testing::ScriptArchive> MountLoggingScript(
    const std::string& name, const std::vector<LoggedEntry>& entries, u32 tag, u8 guidSeed) {
  script_testing::EnsureScriptRuntime();
  EXPECT_TRUE(InstallBuiltinNatives(&CurrentScriptStream));
  EXPECT_TRUE(BindScriptNatives());
  return std::make_unique<script_testing::ScriptArchive>(std::vector<script_testing::ScriptFile>{
      {name, script_testing::Assemble(EventLogScript(entries)), tag, guidSeed, ""}});
}

inline void ClearLog(CScriptInstance& script) { script.WriteDataWord(2, 0); }

}  // namespace app_testing
