#include "render/engine_console.h"

#include "core/console_entry.h"
#include "render/engine_settings.h"
#include "render/frame_capture.h"

CFrameCaptureSettings frameCaptureSettings;
i32 engineSetupSwitch = 1;
float deviceCreationValues[2] = {};

namespace {

i32 unreadSwitchesOff[3] = {};
i32 unreadSwitchesOn[3] = {1, 1, 1};
float unreadLevel = 65.0f;
float unreadBlend = 0.5f;
float unreadFactor = 0.4f;

}  // namespace

i32 RegisterEngineConsoleEntries() {
  CConsoleEntry e[kEngineConsoleEntryCount];
  e[0].InitIntVariable("ProcessorExtensions", processorExtensionSwitch);
  e[1].InitFloatVariable("TexAdjustXYLeft", textureAdjust.xyLeft[0]);
  e[2].InitFloatVariable("TexAdjustXYRight", textureAdjust.xyRight[0]);
  e[3].InitFloatVariable("TexAdjustUVLeft", textureAdjust.uvLeft[0]);
  e[4].InitFloatVariable("TexAdjustUVRight", textureAdjust.uvRight[0]);
  e[5].InitFloatVariable("TexAdjustBluredXYLeft", textureAdjust.xyLeft[1]);
  e[6].InitFloatVariable("TexAdjustBluredXYRight", textureAdjust.xyRight[1]);
  e[7].InitFloatVariable("TexAdjustBluredUVLeft", textureAdjust.uvLeft[1]);
  e[8].InitFloatVariable("TexAdjustBluredUVRight", textureAdjust.uvRight[1]);
  e[9].InitIntVariable("EngineSwitchA", unreadSwitchesOff[0]).SetRange(0, 1);
  e[10].InitIntVariable("EngineSwitchB", unreadSwitchesOff[1]).SetRange(0, 1);
  e[11].InitIntVariable("EngineSwitchC", unreadSwitchesOff[2]).SetRange(0, 1);
  e[12].InitFloatVariable("EngineLevel", unreadLevel).SetRange(0.0f, 255.0f);
  e[13].InitIntVariable("EngineSwitchD", unreadSwitchesOn[0]).SetRange(0, 1);
  e[14].InitIntVariable("EngineSwitchE", unreadSwitchesOn[1]).SetRange(0, 1);
  e[15].InitIntVariable("EngineSwitchF", unreadSwitchesOn[2]).SetRange(0, 1);
  e[16].InitFunction("Screenshot", SaveScreenshot);
  e[17].InitStringFunction("DiffuseColor", ConsoleSetDiffuseColor);
  e[18].InitStringFunction("AmbientColor", ConsoleSetAmbientColor);
  e[19].InitFloatVariable("EngineBlend", unreadBlend).SetRange(0.0f, 1.0f);
  e[20].InitIntVariable("EngineSetupSwitch", engineSetupSwitch).SetRange(0, 1);
  e[21].InitStringCommand("Gamma", ConsoleSetGamma);
  e[22].InitIntCommand("CaptureFrames", StartFrameCapture);
  e[23].InitIntVariable("CaptureContinue", frameCaptureSettings.continueSequence);
  e[24].InitIntVariable("CaptureWidth", frameCaptureSettings.width);
  e[25].InitIntVariable("CaptureHeight", frameCaptureSettings.height);
  e[26].InitIntVariable("CaptureSequence", frameCaptureSettings.sequence);
  e[27].InitIntVariable("CaptureFirstFrame", frameCaptureSettings.firstFrame);
  e[28].InitFloatVariable("DeviceValueA", deviceCreationValues[0]);
  e[29].InitFloatVariable("DeviceValueB", deviceCreationValues[1]);
  e[30].InitFloatVariable("EngineFactor", unreadFactor);
  return RegisterConsoleEntries(e, kEngineConsoleEntryCount);
}
