// XOR, CMP and TEST fused with the Jcc after them.
#include "script/sandbox/ops_alu_branch.h"

namespace sandbox {

constinit const AluBranchPart kAluBranchXorCmpTest = AluBranchTable<kXor>();

}  // namespace sandbox
