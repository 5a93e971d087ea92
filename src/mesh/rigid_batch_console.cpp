// The rigid batch module's console entries.
#include "mesh/rigid_batch_console.h"

#include "core/console_variables.h"
#include "render/shader_effects.h"
#include "render/transparency_queue.h"

namespace {

constexpr const char* kUnread = "kept for settings files and scripts; read by nothing";

// The effect must be selected first, because CurrentEffect follows the selection. The slot stays
// selected afterwards, so drawing code has to select its own effect before use.
i32 SelectNextTechniqueOf(u32 slot) {
  SelectShaderEffect(slot);
  CurrentEffect().NextTechnique();
  return 1;
}

}  // namespace

i32 SelectNextTechnique1() { return SelectNextTechniqueOf(kEffectHierDiffusePerPixel); }
i32 SelectNextTechnique3() { return SelectNextTechniqueOf(kEffectHierSpecularPerPixel); }

namespace {

// The batch's entries in their registration order; the second word is registered after them
// even when one of them is refused.
#define RIGID_BATCH_ENTRIES(VARIABLE, ENTRY)                                                \
  VARIABLE(u32, RigidBatchWord, 1, kUnread)                                                 \
  ENTRY("TransparencySwitch", TransparencySwitch,                                          \
        "1 queues alpha-blended surfaces to be drawn after the rest", 0, 1)                \
  VARIABLE(float, RigidBatchValue1, 0.0f, kUnread)                                          \
  VARIABLE(float, RigidBatchValue2, 0.0f, kUnread)                                          \
  VARIABLE(float, RigidBatchValue3, 0.0f, kUnread)                                          \
  ENTRY("SelectNextTechnique1", SelectNextTechnique1,                                      \
        "switches the per-pixel diffuse mesh effect to its next technique")                \
  ENTRY("SelectNextTechnique3", SelectNextTechnique3,                                      \
        "switches the per-pixel specular mesh effect to its next technique")
// Takes no ENTRY parameter because its single row is a variable with storage of its own.
#define RIGID_BATCH_LAST(VARIABLE) VARIABLE(u32, RigidBatchSecondWord, 0, kUnread)

// The lists are expanded twice, here for the variables' storage and below for the table rows, so
// the two cannot drift apart. An ENTRY names a switch or function that exists already and gets no
// storage here.
RIGID_BATCH_ENTRIES(ORVANTA_CONSOLE_STORAGE, ORVANTA_CONSOLE_NO_STORAGE)
RIGID_BATCH_LAST(ORVANTA_CONSOLE_STORAGE)

constexpr CConsoleVariableRow kRigidBatchEntries[] = {
    RIGID_BATCH_ENTRIES(ORVANTA_CONSOLE_ROW, ORVANTA_CONSOLE_ENTRY_ROW)};
// A table of its own, so that a refusal in the first table, which ends that table's registration,
// leaves this row unaffected.
constexpr CConsoleVariableRow kRigidBatchLast[] = {RIGID_BATCH_LAST(ORVANTA_CONSOLE_ROW)};

#undef RIGID_BATCH_ENTRIES
#undef RIGID_BATCH_LAST

}  // namespace

// Gives 8 when every entry is accepted. If the third entry of the first table is refused, the
// result is 2 + 1 = 3.
i32 RegisterRigidBatchConsoleEntries() {
  const i32 count = RegisterConsoleVariables(kRigidBatchEntries);
  return count + RegisterConsoleVariables(kRigidBatchLast);
}
