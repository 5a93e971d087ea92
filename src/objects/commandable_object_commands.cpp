// What the command panel learns of a unit's commands: the script functions it defines, with
// the names, texts and flags their option lists carry.
#include "objects/commandable_object.h"

#include "objects/command_entries.h"
#include "objects/unit_commands.h"
#include "script/option_lists.h"
#include "script/script_code.h"
#include "script/script_instance.h"

namespace {

// The option list's flags: what the command panel makes of the command.
constexpr u32 kCommandFlagAvailable = 1;
constexpr u32 kCommandFlagHidden = 2;
constexpr u32 kCommandFlagAdvancedOnly = 4;

// Function n's options in the instance's class; a function the class does not define answers
// empty texts, 0 and -1.
CFunctionOptions OptionsOf(CScriptInstance& script, i32 n) {
  return FunctionOptionsOf(*script.GetCode(), u32(n));
}

bool Defines(CScriptInstance* script, i32 n) {
  return script && script->GetCode() && script->GetCode()->GetFunction(u32(n)) != 0;
}

}  // namespace

CWideString CCommandableObject::CommandName(i32 command) {
  if (!IsUnitCommandId(command) || !Defines(scriptInstance, command)) return CWideString();
  return OptionsOf(*scriptInstance, command).GetCurrentOptionText(scriptInstance->DataAddress());
}

void CCommandableObject::CollectCommands(CCommandEntryList* list) {
  if (!list || !scriptInstance) return;
  const u32 data = scriptInstance->DataAddress();
  for (i32 n = kFirstUnitCommand; n <= kLastUnitCommand; ++n) {
    if (!Defines(scriptInstance, n)) continue;
    const CFunctionOptions options = OptionsOf(*scriptInstance, n);
    CCommandEntry entry;
    entry.optionText = options.GetCurrentOptionText(data);
    if (entry.optionText.IsEmpty() || IsCommandAllowed(n) != 1) continue;
    CWideString second;
    const u32 flags = options.GetFlags();
    entry.command = u32(n);
    entry.hasOptions = options.GetOptionText(1, second) ? 1 : 0;
    entry.advancedOnly = (flags & kCommandFlagAdvancedOnly) ? 1 : 0;
    entry.hidden = (flags & kCommandFlagHidden) ? 1 : 0;
    entry.available = (flags & kCommandFlagAvailable) ? 1 : 0;
    entry.parameter = 0;
    entry.title = options.GetTitle();
    entry.sortKey = options.GetValue();
    entry.optionDescription = options.GetCurrentOptionDescription(data);
    entry.titleDescription = options.GetDescription();
    entry.optionSkin = options.GetCurrentOptionValue(data);
    entry.titleSkin = i32(options.GetExtra());
    list->Update(entry);
  }
}

i32 CCommandableObject::IsCommandAvailable(i32 command) {
  return IsUnitCommandId(command) && !CommandName(command).IsEmpty() &&
                 IsCommandAllowed(command) == 1
             ? 1
             : 0;
}

i32 CCommandableObject::GetCommandTexts(i32 command, CNarrowString* name, CNarrowString* text,
                                        i32* value) {
  const CWideString commandName = CommandName(command);
  if (commandName.IsEmpty()) return 0;
  const CFunctionOptions options = OptionsOf(*scriptInstance, command);
  if (name) *name = commandName.ToNarrow();
  // The current option's texts and picture, as the command list's entry carries them.
  const u32 data = scriptInstance->DataAddress();
  if (text) *text = options.GetCurrentOptionDescription(data).ToNarrow();
  if (value) *value = options.GetCurrentOptionValue(data);
  return 1;
}
