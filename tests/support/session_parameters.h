// Parameter files for the session fixture, written under Parameters\ through the virtual file
// system: "Fixture.par" with one map-object record "Crate" whose mesh is "Crate", and any
// other file a test builds.
#pragma once

#include "support/par_records.h"
#include "platform/types.h"

namespace testing_support {

// The file's id, or false when it could not be written.
bool WriteSessionParameters(u8 guid[16]);

// Parameters\<name>.par holding file, under a new id put in guid; false when it could not be
// written.
bool WriteParameterFile(const char* name, const ParFile& file, u8 guid[16]);

}  // namespace testing_support
