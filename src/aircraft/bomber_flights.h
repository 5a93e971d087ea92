// Serves the players' bomber strikes and air deliveries: a made bomber starts its straight run,
// or flies a bought or called squad in and drops it.
#pragma once

void RegisterBomberFlights();
