// What a command button shows for its entry: the caption of a text button, the picture of an
// image button and the tooltip text with the key line. The button builder and the refresh
// that keeps standing buttons in step with their entries share them.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

struct CCommandEntry;

// The option text, or while mixed the title (the default group caption without one).
CWideString CommandCaption(const CCommandEntry& entry);
// The option picture, or while mixed the title picture when the table has it.
i32 CommandSkinNumber(const CCommandEntry& entry);
// The description wrapped to width, with the key line of an available command that has a key.
CWideString CommandTooltipText(const CCommandEntry& entry, i32 width);
