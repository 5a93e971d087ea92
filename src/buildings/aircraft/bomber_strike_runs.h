// Serves the players' bomber strikes: a made bomber starts its straight run.
#pragma once

void RegisterBomberRuns();
