// The rigid batch module's console entries.
#include "mesh/rigid_batch_console.h"

#include "core/console_entry.h"
#include "render/shader_effects.h"
#include "render/transparency_queue.h"

u32 rigidBatchWord = 1;
u32 rigidBatchSecondWord = 0;
float rigidBatchValues[3] = {};

namespace {

constexpr CScrambledConsoleName kRigidBatchWordName("RigidBatchWord");
constexpr CScrambledConsoleName kTransparencySwitchName("TransparencySwitch");
constexpr CScrambledConsoleName kRigidBatchValue1Name("RigidBatchValue1");
constexpr CScrambledConsoleName kRigidBatchValue2Name("RigidBatchValue2");
constexpr CScrambledConsoleName kRigidBatchValue3Name("RigidBatchValue3");
constexpr CScrambledConsoleName kNextTechnique1Name("SelectNextTechnique1");
constexpr CScrambledConsoleName kNextTechnique3Name("SelectNextTechnique3");
constexpr CScrambledConsoleName kRigidBatchSecondWordName("RigidBatchSecondWord");

i32 SelectNextTechniqueOf(u32 slot) {
  SelectShaderEffect(slot);
  CurrentEffect().NextTechnique();
  return 1;
}

}  // namespace

i32 SelectNextTechnique1() { return SelectNextTechniqueOf(kEffectHierDiffusePerPixel); }
i32 SelectNextTechnique3() { return SelectNextTechniqueOf(kEffectHierSpecularPerPixel); }

i32 RegisterRigidBatchConsoleEntries() {
  CConsoleEntry entries[7];
  entries[0].InitDwordVariable(kRigidBatchWordName.text, rigidBatchWord)
      .SetDescription("kept for settings files and scripts; read by nothing");
  entries[1].InitIntVariable(kTransparencySwitchName.text, TransparencySwitch).SetRange(0, 1)
      .SetDescription("1 queues alpha-blended surfaces to be drawn after the rest");
  entries[2].InitFloatVariable(kRigidBatchValue1Name.text, rigidBatchValues[0])
      .SetDescription("kept for settings files and scripts; read by nothing");
  entries[3].InitFloatVariable(kRigidBatchValue2Name.text, rigidBatchValues[1])
      .SetDescription("kept for settings files and scripts; read by nothing");
  entries[4].InitFloatVariable(kRigidBatchValue3Name.text, rigidBatchValues[2])
      .SetDescription("kept for settings files and scripts; read by nothing");
  entries[5].InitFunction(kNextTechnique1Name.text, SelectNextTechnique1)
      .SetDescription("switches the per-pixel diffuse mesh effect to its next technique");
  entries[6].InitFunction(kNextTechnique3Name.text, SelectNextTechnique3)
      .SetDescription("switches the per-pixel specular mesh effect to its next technique");
  const i32 count = RegisterConsoleEntries(entries, 7);
  CConsoleEntry second;
  second.InitDwordVariable(kRigidBatchSecondWordName.text, rigidBatchSecondWord)
      .SetDescription("kept for settings files and scripts; read by nothing");
  return count + RegisterConsoleEntries(&second, 1);
}
