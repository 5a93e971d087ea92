// The interface's own entries of the selection's command list.
#pragma once

#include "objects/command_entries.h"
#include "objects/command_ids.h"
#include "platform/types.h"


// The formation entry (135) of a formation setting: its name, description and picture
// (120 none or keep formation, 122 square, 121 line).
CCommandEntry FormationEntry(u32 setting);
