// Every service slot of the engine in one fixed order, and the start-up step that installs
// the implementations built so far, each library from its own registration function.
#pragma once

#include <span>

#include "core/service.h"

// Called once from the start-up order, before the logic thread runs.
void RegisterServices();

std::span<const CServiceSlotBase* const> ServiceSlots();
