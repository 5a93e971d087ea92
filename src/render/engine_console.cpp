/*
 * Builds the engine's table of console entries and hands it to the console in one call.
 * ENGINE_ENTRIES lists every entry once and is expanded twice, first for the storage of the
 * variables that live only here and then for the table rows, so the storage and the table can't
 * drift apart. The other rows refer to values such as textureAdjust and frameCaptureSettings, or
 * to command functions. The order of the list is the order of registration.
 */
#include "render/engine_console.h"

#include "core/console_variables.h"
#include "render/engine_settings.h"
#include "render/frame_capture.h"

// The console changes these five fields directly through the rows from CaptureContinue to
// CaptureFirstFrame; CaptureFrames is a command and has no field here.
CFrameCaptureSettings frameCaptureSettings;
// Already 1 before the first set-up. The console can set it to 0, which lasts until the next
// set-up.
i32 engineSetupSwitch = 1;
// Both read 0 in the console until a device has been created. A value typed there is lost with the
// next creation.
float deviceCreationValues[2] = {};

namespace {

// The one description shared by all the VARIABLE entries. An entry that starts to be read by code
// needs a description of its own in place of this one.
constexpr const char* kUnread = "kept for settings files and scripts; read by nothing";

// The engine's entries in their registration order: the variables only the console holds are
// declared here (type, name, default, what it does); the rest are rows over storage kept
// elsewhere, and commands.
#define ENGINE_ENTRIES(VARIABLE, ENTRY)                                                        \
  ENTRY("ProcessorExtensions", processorExtensionSwitch,                                      \
        "the processor-extension switch the set-up reads")                                    \
  ENTRY("TexAdjustXYLeft", textureAdjust.xyLeft[0],                                           \
        "the point-filtered texture offset of the screen's left and top edges")               \
  ENTRY("TexAdjustXYRight", textureAdjust.xyRight[0],                                         \
        "the point-filtered texture offset of the screen's right and bottom edges")           \
  ENTRY("TexAdjustUVLeft", textureAdjust.uvLeft[0],                                           \
        "the point-filtered offset of the textures' left and top coordinates")                \
  ENTRY("TexAdjustUVRight", textureAdjust.uvRight[0],                                         \
        "the point-filtered offset of the textures' right and bottom coordinates")            \
  ENTRY("TexAdjustBluredXYLeft", textureAdjust.xyLeft[1],                                     \
        "the linear-filtered texture offset of the screen's left and top edges")              \
  ENTRY("TexAdjustBluredXYRight", textureAdjust.xyRight[1],                                   \
        "the linear-filtered texture offset of the screen's right and bottom edges")          \
  ENTRY("TexAdjustBluredUVLeft", textureAdjust.uvLeft[1],                                     \
        "the linear-filtered offset of the textures' left and top coordinates")               \
  ENTRY("TexAdjustBluredUVRight", textureAdjust.uvRight[1],                                   \
        "the linear-filtered offset of the textures' right and bottom coordinates")           \
  VARIABLE(i32, EngineSwitchA, 0, kUnread, 0, 1)                                               \
  VARIABLE(i32, EngineSwitchB, 0, kUnread, 0, 1)                                               \
  VARIABLE(i32, EngineSwitchC, 0, kUnread, 0, 1)                                               \
  VARIABLE(float, EngineLevel, 65.0f, kUnread, 0.0f, 255.0f)                                   \
  VARIABLE(i32, EngineSwitchD, 1, kUnread, 0, 1)                                               \
  VARIABLE(i32, EngineSwitchE, 1, kUnread, 0, 1)                                               \
  VARIABLE(i32, EngineSwitchF, 1, kUnread, 0, 1)                                               \
  ENTRY("Screenshot", SaveScreenshot, "saves the frame as a numbered screenshot")             \
  ENTRY("DiffuseColor", ConsoleSetDiffuseColor, "sets the scene light's diffuse colour")      \
  ENTRY("AmbientColor", ConsoleSetAmbientColor, "sets the scene light's ambient colour")      \
  VARIABLE(float, EngineBlend, 0.5f, kUnread, 0.0f, 1.0f)                                      \
  ENTRY("EngineSetupSwitch", engineSetupSwitch, "set to 1 by every engine set-up", 0, 1)      \
  ENTRY("Gamma", ConsoleSetGamma, "sets the gamma of the three colours")                      \
  ENTRY("CaptureFrames", StartFrameCapture, "captures that many frames as pictures")          \
  ENTRY("CaptureContinue", frameCaptureSettings.continueSequence,                             \
        "1 continues the last capture's numbering")                                           \
  ENTRY("CaptureWidth", frameCaptureSettings.width,                                           \
        "the captured pictures' width; -1 the screen's")                                      \
  ENTRY("CaptureHeight", frameCaptureSettings.height,                                         \
        "the captured pictures' height; -1 the screen's")                                     \
  ENTRY("CaptureSequence", frameCaptureSettings.sequence,                                     \
        "the capture's sequence number; -1 automatic")                                        \
  ENTRY("CaptureFirstFrame", frameCaptureSettings.firstFrame,                                 \
        "the first captured frame's number; -1 automatic")                                    \
  ENTRY("DeviceValueA", deviceCreationValues[0], "set to 0.8 by every device creation")       \
  ENTRY("DeviceValueB", deviceCreationValues[1], "set to 0.8 by every device creation")       \
  VARIABLE(float, EngineFactor, 0.4f, kUnread)

// The first expansion defines the variables of the VARIABLE entries and nothing for the ENTRY
// ones, whose storage or function exists elsewhere. It must stand before the table, whose rows
// name these variables. Being in the unnamed namespace, they can't be reached by name from other
// source files. For the texture offsets, the plain names go to index 0 of each array, point
// filtering, and the names with Blured to index 1, linear filtering.
ENGINE_ENTRIES(ORVANTA_CONSOLE_STORAGE, ORVANTA_CONSOLE_NO_STORAGE)

constexpr CConsoleVariableRow kEngineEntries[] = {
    ENGINE_ENTRIES(ORVANTA_CONSOLE_ROW, ORVANTA_CONSOLE_ENTRY_ROW)};
// The list has 22 ENTRY and 9 VARIABLE rows, 31 together. Adding or removing one stops the build
// until the constant in the header is changed to match, so code that compares the registered count
// with it stays right.
static_assert(std::size(kEngineEntries) == kEngineConsoleEntryCount);

#undef ENGINE_ENTRIES

}  // namespace

// A result below 31 means a name was already held; that entry and all after it in the list are
// then missing from the console, so a clash near the top costs the most entries.
i32 RegisterEngineConsoleEntries() { return RegisterConsoleVariables(kEngineEntries); }
