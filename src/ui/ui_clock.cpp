// Interface time and the spinning phase.
#include "ui/ui_clock.h"

#include "ui/interface_meshes.h"

std::atomic<u32> UITickCount{0};
u8 InterfacePhase = 0;

void AdvanceInterfacePhase() {
  InterfacePhase = u8(InterfacePhase + kInterfacePhaseStep);
  interfaceMeshes->SetMeshRotationPhase(InterfacePhase);
}
