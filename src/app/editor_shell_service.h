// The shell's side of the level editor: the editorShell slot (level and game starts, player
// slots, the time of day, object lines, saving, the end request) and the frame's step that
// carries out what the editor's tick asked of the main thread.
#pragma once

#include "platform/types.h"

void RegisterEditorShellServices();
// Once per frame on the main thread under the frame semaphore: the editor's end request
// leaves for the front end, and an editor interface a failed load left behind is deleted.
void EditorRequestsTick();
// 1 while an end request waits for the next frame.
i32 IsEditorEndRequested();

class CGameInterface;
// The tear-down's question before it deletes the local interface: true when it is the editor
// whose tick runs a level start, which the next frame deletes instead.
bool RetireHeldEditor(CGameInterface* gameInterface);
