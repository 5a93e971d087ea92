// The diplomacy messages' rules, apart from the interface that shows them: which text a change
// of relation gives the local player, and how the other player's name goes into it.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

// The key of the message for a change of kind (0 allied, 1 neutral, 2 enemy, 3 alliance
// requested, 4 rejected) seen by the local player as player A (the one whose stance changed)
// or B; null for none. An alliance the local player made while his alliance dialog is open
// says nothing: the dialog shows it.
const char* DiplomacyNoticeKey(i32 kind, bool localIsA, bool allianceDialogOpen);
// format's first "%s" replaced by name.
CWideString FormatWithName(const CWideString& format, const CWideString& name);
// The mission screen's question before it ends a mission, translated once.
void GetEndMissionQuestion(CWideString& out);
