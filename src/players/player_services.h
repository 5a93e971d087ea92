// The services the players install for the subsystems below them.
#pragma once

// Called once from the start-up order.
void RegisterPlayerServices();
