// SBB, AND and SUB fused with the Jcc after them.
#include "script/sandbox/ops_alu_branch.h"

namespace sandbox {

constinit const AluBranchPart kAluBranchSbbAndSub = AluBranchTable<kSbb>();

}  // namespace sandbox
