// The projectiles' answers to what weapons ask of them.
#pragma once

// Installs them; called from the projectiles' registration.
void RegisterWeaponShotService();
