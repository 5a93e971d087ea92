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
  e[0].InitIntVariable("ProcessorExtensions", processorExtensionSwitch)
      .SetDescription("the processor-extension switch the set-up reads");
  e[1].InitFloatVariable("TexAdjustXYLeft", textureAdjust.xyLeft[0])
      .SetDescription("the point-filtered texture offset of the screen's left and top edges");
  e[2].InitFloatVariable("TexAdjustXYRight", textureAdjust.xyRight[0])
      .SetDescription("the point-filtered texture offset of the screen's right and bottom edges");
  e[3].InitFloatVariable("TexAdjustUVLeft", textureAdjust.uvLeft[0])
      .SetDescription("the point-filtered offset of the textures' left and top coordinates");
  e[4].InitFloatVariable("TexAdjustUVRight", textureAdjust.uvRight[0])
      .SetDescription("the point-filtered offset of the textures' right and bottom coordinates");
  e[5].InitFloatVariable("TexAdjustBluredXYLeft", textureAdjust.xyLeft[1])
      .SetDescription("the linear-filtered texture offset of the screen's left and top edges");
  e[6].InitFloatVariable("TexAdjustBluredXYRight", textureAdjust.xyRight[1])
      .SetDescription("the linear-filtered texture offset of the screen's right and bottom edges");
  e[7].InitFloatVariable("TexAdjustBluredUVLeft", textureAdjust.uvLeft[1])
      .SetDescription("the linear-filtered offset of the textures' left and top coordinates");
  e[8].InitFloatVariable("TexAdjustBluredUVRight", textureAdjust.uvRight[1])
      .SetDescription("the linear-filtered offset of the textures' right and bottom coordinates");
  e[9].InitIntVariable("EngineSwitchA", unreadSwitchesOff[0]).SetRange(0, 1)
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[10].InitIntVariable("EngineSwitchB", unreadSwitchesOff[1]).SetRange(0, 1)
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[11].InitIntVariable("EngineSwitchC", unreadSwitchesOff[2]).SetRange(0, 1)
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[12].InitFloatVariable("EngineLevel", unreadLevel).SetRange(0.0f, 255.0f)
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[13].InitIntVariable("EngineSwitchD", unreadSwitchesOn[0]).SetRange(0, 1)
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[14].InitIntVariable("EngineSwitchE", unreadSwitchesOn[1]).SetRange(0, 1)
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[15].InitIntVariable("EngineSwitchF", unreadSwitchesOn[2]).SetRange(0, 1)
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[16].InitFunction("Screenshot", SaveScreenshot)
      .SetDescription("saves the frame as a numbered screenshot");
  e[17].InitStringFunction("DiffuseColor", ConsoleSetDiffuseColor)
      .SetDescription("sets the scene light's diffuse colour");
  e[18].InitStringFunction("AmbientColor", ConsoleSetAmbientColor)
      .SetDescription("sets the scene light's ambient colour");
  e[19].InitFloatVariable("EngineBlend", unreadBlend).SetRange(0.0f, 1.0f)
      .SetDescription("kept for settings files and scripts; read by nothing");
  e[20].InitIntVariable("EngineSetupSwitch", engineSetupSwitch).SetRange(0, 1)
      .SetDescription("set to 1 by every engine set-up");
  e[21].InitStringCommand("Gamma", ConsoleSetGamma)
      .SetDescription("sets the gamma of the three colours");
  e[22].InitIntCommand("CaptureFrames", StartFrameCapture)
      .SetDescription("captures that many frames as pictures");
  e[23].InitIntVariable("CaptureContinue", frameCaptureSettings.continueSequence)
      .SetDescription("1 continues the last capture's numbering");
  e[24].InitIntVariable("CaptureWidth", frameCaptureSettings.width)
      .SetDescription("the captured pictures' width; -1 the screen's");
  e[25].InitIntVariable("CaptureHeight", frameCaptureSettings.height)
      .SetDescription("the captured pictures' height; -1 the screen's");
  e[26].InitIntVariable("CaptureSequence", frameCaptureSettings.sequence)
      .SetDescription("the capture's sequence number; -1 automatic");
  e[27].InitIntVariable("CaptureFirstFrame", frameCaptureSettings.firstFrame)
      .SetDescription("the first captured frame's number; -1 automatic");
  e[28].InitFloatVariable("DeviceValueA", deviceCreationValues[0])
      .SetDescription("set to 0.8 by every device creation");
  e[29].InitFloatVariable("DeviceValueB", deviceCreationValues[1])
      .SetDescription("set to 0.8 by every device creation");
  e[30].InitFloatVariable("EngineFactor", unreadFactor)
      .SetDescription("kept for settings files and scripts; read by nothing");
  return RegisterConsoleEntries(e, kEngineConsoleEntryCount);
}
