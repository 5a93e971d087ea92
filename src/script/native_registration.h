// Start-up registration of the script types and of every native descriptor in the order that
// fixes the native indices, and the teardown that frees them again.
#pragma once

// Builds the types, the 2,878 descriptors (each with its stand-in body) and the prototypes.
// A second call while built changes nothing; after ReleaseNativeTable it builds afresh.
// False when the committed rows disagree with the registration order.
bool BuildNativeTable();
bool IsNativeTableBuilt();

// Unlinks every registered type and empties the registry: every type and descriptor is freed
// except int and string, which their globals hold. NativeTable keeps its entries.
void ReleaseNativeTable();
