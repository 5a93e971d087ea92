// The player natives of diplomacy: the three orders run at once, and the three tests, which
// answer the other player's bit.
#pragma once

bool InstallPlayerDiplomacyNatives();
void UninstallPlayerDiplomacyNatives();
