// What the text natives hand the local interface: console text displays and the toolbar slots.
// A world outside 0..3 or a toolbar slot other than 0 and 1 does nothing; a colour or player
// outside 0..15 is taken modulo 16. Each refusal writes a script error line to the trace log.
#pragma once

#include <functional>

#include "core/strings.h"
#include "platform/types.h"

void ScriptSetConsoleText(i32 world, i32 line, const CWideString& text);
void ScriptSetConsoleTextColor(i32 world, i32 line, i32 player, const CWideString& text);
void ScriptSetToolbarText(i32 world, i32 slot, const CWideString& text);
void ScriptSetToolbarTextColored(i32 world, i32 slot, i32 colour, const CWideString& text);
void ScriptSetToolbarTooltip(i32 world, i32 slot, const CWideString& text);
// The display's index, -1 without a local interface or for a bad world.
i32 ScriptAddConsoleTextDisplay(i32 world, i32 row, i32 left, i32 width, u32 format);
void ScriptRemoveConsoleTextDisplay(i32 world, i32 index);
// Runs a change of the interface's controls now on the main thread, else at the next frame
// (the logic thread's scripts and tick); a text it carries is copied whole with CopiedText, so
// no string body is shared between the threads.
void ApplyOnMainThread(std::function<void()> change);
CWideString CopiedText(const CWideString& text);
// What the scripts and the tick changed off the main thread (their texts, tooltips and removed rows), applied
// by the frame in the order given.
void RunQueuedScriptTexts();
