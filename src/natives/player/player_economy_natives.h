// The player natives of money and bank, and of the four unit and building limits.
#pragma once

bool InstallPlayerEconomyNatives();
void UninstallPlayerEconomyNatives();
