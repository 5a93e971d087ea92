// The recording fakes of the placeholder subsystems the shell drives, installed for a test's
// lifetime: each records its calls in the test call log, then does what the placeholder does.
#pragma once

namespace testing_support {

struct RecordedSubsystems {
};

}  // namespace testing_support
