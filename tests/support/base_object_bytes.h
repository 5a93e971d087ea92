// The stream forms of the base classes of persistent objects, built field by field from their
// field table, for tests of classes whose stream form is their base's.
#pragma once

#include <vector>

#include "platform/types.h"
#include "data_writers/le_bytes.h"

namespace testing_support {

// CSerializable and CRefSerializable: no fields (the reference count is not saved).
inline std::vector<u8> RefSerializableBytes() { return {}; }

// CFlagObject: the flags word.
inline std::vector<u8> FlagObjectBytes(u32 flags) { return U32Bytes({flags}); }

}  // namespace testing_support
