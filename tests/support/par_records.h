// The parameter-file writer of the data tools, seen from the tests' namespace, and the
// "VLT.par" fixture built with it.
#pragma once

#include "data_writers/par_writer.h"

namespace testing_support {

using namespace data_writers;

// The "VLT.par" fixture: object groups, a kind-8 group, kind-10 races 1 and 3, the
// special-updates group and a research list.
ParFile VltFixture();

}  // namespace testing_support
