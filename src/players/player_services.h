// The players serving the object model: an owner's IFF number.
#pragma once

// Called once from the start-up order.
void RegisterPlayerServices();
