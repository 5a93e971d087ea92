// The demo parameter database from its text description (data/demo/records.txt): races and
// records by class, their values named after what the engine reads.
#pragma once

#include <string>

#include "data_writers/par_writer.h"

namespace demo_data {

// The parameter file the text describes; false with "line N: why" in error for a line it
// cannot take (an unknown class or value name, a value past the record's end, a number
// that is none).
bool BuildParameterFile(const std::string& text, data_writers::ParFile& file, std::string& error);

}  // namespace demo_data
