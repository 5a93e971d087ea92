// Every service slot of the engine with its kind, in one fixed order, and the start-up step
// that installs the implementations, each library from its own registration function.
#pragma once

#include <span>

#include "core/service.h"

// Why a slot exists, which says what its default is.
enum class ServiceKind {
  // A lower library asks a higher one; the default is what the caller does while no one serves.
  kBoundary,
  // The default is the real code; only tests put something else there.
  kSeam,
};

struct CServiceEntry {
  const CServiceSlotBase* slot = nullptr;
  ServiceKind kind = ServiceKind::kBoundary;
};

// Called once from the start-up order, before the logic thread runs.
void RegisterServices();

std::span<const CServiceEntry> ServiceSlots();
const char* ServiceKindName(ServiceKind kind);
// Boundaries still answered by their defaults: a boundary that nothing in the game serves on
// purpose.
bool IsAwaitingServer(const CServiceEntry& entry);
