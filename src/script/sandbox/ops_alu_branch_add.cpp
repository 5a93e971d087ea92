// ADD, OR and ADC fused with the Jcc after them.
#include "script/sandbox/ops_alu_branch.h"

namespace sandbox {

constinit const AluBranchPart kAluBranchAddOrAdc = AluBranchTable<kAdd>();

}  // namespace sandbox
