// Serves the players' strike projectiles from the projectile pool.
#pragma once

void RegisterStrikeProjectiles();
