/*
 * Lets scripts steer the camera, lock player input, work the interface bar, show message boxes and
 * end the game. Each body takes its arguments as 32-bit words, charges the call through
 * ChargeNativeCall, checks ranges where it must, and then forwards to scriptInterface or CCamera.
 * One table ties the bodies to their numbers and names and serves listing, installing and
 * uninstalling alike. The end picture takes a longer path: EndGame stores its name here, and a
 * later call hands it to the mission statistics.
 */
#include "app/interface_natives.h"

#include "app/script_name_args.h"
#include "core/archive_directory.h"
#include "core/file_system.h"
#include "core/translation.h"
#include "frontend/statistics.h"
#include "gamedata/worlds.h"
#include "hud/status_text.h"
#include "mesh/camera.h"
#include "natives/native_calls.h"
#include "natives/script_interface.h"
#include "script/native_arguments.h"

// Written by EndGameBody once a name has passed its checks, and read by
// HandEndPictureToStatistics. Empty means no picture was accepted.
CNarrowString EndPictureName;

// Ticks the end picture stands alone before the figures come over it, unless the script set
// its own delay.
constexpr i32 kEndPictureTicks = 100;

// Does nothing unless the flag is set and a name is stored, so statistics keeps its own picture
// otherwise. The name is copied, not cleared.
void HandEndPictureToStatistics() {
  if (!ScriptEndPictureSet || EndPictureName.IsEmpty()) return;
  CMissionEndStatistics& statistics = MissionEndStatistics();
  statistics.picture = EndPictureName;
  // A delay of 250 stays 250; 0 or a negative one becomes 100.
  if (statistics.showDelay <= 0) statistics.showDelay = kEndPictureTicks;
}

namespace {

using Args = std::span<const u32>;

constexpr i32 kLastView = 2;

// Accepts -1 to 2. The value -1 is also what StoreCamera and RestoreCamera pass for the camera
// without a view number.
bool IsView(i32 view) { return view >= -1 && view <= kLastView; }
// The range test must come first, since world comes from the script and indexes the array; a null
// entry is a world not loaded.
bool IsLoadedWorld(i32 world) { return world >= 0 && world < kWorldCount && worlds[world]; }

// The seven words x, y, z, heading, angle, display, world from first on.
struct CCameraArgs {
  i32 x = 0, y = 0, z = 0, heading = 0, angle = 0, display = 0, world = 0;
};
CCameraArgs CameraArgs(Args args) {
  return {IntArg(args, 0), IntArg(args, 1), IntArg(args, 2), IntArg(args, 3),
          IntArg(args, 4), IntArg(args, 5), IntArg(args, 6)};
}

// A flight of no steps divides by nothing: it takes one step.
i32 FlightTicks(i32 ticks) { return ticks > 0 ? ticks : 1; }

// The charge stands first in the condition, so a call naming a bad world is still charged. The
// script gets 0 either way and can't tell that the camera stayed put.
u32 SetCameraBody(sandbox::Machine& machine, Args args) {
  const CCameraArgs c = CameraArgs(args);
  if (ChargeNativeCall(machine) && IsLoadedWorld(c.world))
    scriptInterface->SetCamera(c.x, c.y, c.z, c.heading, c.angle, c.display, c.world);
  return 0;
}

u32 SetViewCameraBody(sandbox::Machine& machine, Args args) {
  const CCameraArgs c = CameraArgs(args);
  const i32 view = IntArg(args, 7);
  if (ChargeNativeCall(machine) && IsLoadedWorld(c.world) && IsView(view))
    scriptInterface->SetViewCamera(view, c.x, c.y, c.z, c.heading, c.angle, c.display, c.world);
  return 0;
}

// Word 7 is the flight time, raised to 1 when zero or negative; word 8 is passed on unchecked.
u32 MoveCameraBody(sandbox::Machine& machine, Args args) {
  const CCameraArgs c = CameraArgs(args);
  if (ChargeNativeCall(machine) && IsLoadedWorld(c.world))
    scriptInterface->MoveCamera(c.x, c.y, c.z, c.heading, c.angle, c.display, c.world,
                                FlightTicks(IntArg(args, 7)), IntArg(args, 8));
  return 0;
}

// The view comes last, in word 9, after the same nine words MoveCamera takes, though the interface
// wants it first.
u32 MoveViewCameraBody(sandbox::Machine& machine, Args args) {
  const CCameraArgs c = CameraArgs(args);
  const i32 view = IntArg(args, 9);
  if (ChargeNativeCall(machine) && IsLoadedWorld(c.world) && IsView(view))
    scriptInterface->MoveViewCamera(view, c.x, c.y, c.z, c.heading, c.angle, c.display, c.world,
                                    FlightTicks(IntArg(args, 7)), IntArg(args, 8));
  return 0;
}

u32 StoreViewCameraBody(sandbox::Machine& machine, Args args) {
  const i32 view = IntArg(args, 0);
  if (ChargeNativeCall(machine) && IsView(view)) CCamera::StoreViewCamera(view);
  return 0;
}

u32 RestoreViewCameraBody(sandbox::Machine& machine, Args args) {
  const i32 view = IntArg(args, 0);
  if (ChargeNativeCall(machine) && IsView(view)) CCamera::RestoreViewCamera(view);
  return 0;
}

u32 StoreCameraBody(sandbox::Machine& machine, Args) {
  if (ChargeNativeCall(machine)) CCamera::StoreViewCamera(-1);
  return 0;
}

u32 RestoreCameraBody(sandbox::Machine& machine, Args) {
  if (ChargeNativeCall(machine)) CCamera::RestoreViewCamera(-1);
  return 0;
}

// The bit is set when on is 0: the player's input (keys) is then locked.
u32 EnableUserInputBody(sandbox::Machine& machine, Args args) {
  // The sense flips here: the script passes "enable", the bit means "locked". An argument of 0
  // sets the bit, any other value clears it.
  if (ChargeNativeCall(machine)) scriptInterface->SetInterfaceStateBits(kScriptInputLockBit, Arg(args, 0) == 0);
  return 0;
}

u32 EnableKeyboardInputBody(sandbox::Machine& machine, Args args) {
  if (ChargeNativeCall(machine)) scriptInterface->SetInterfaceStateBits(kScriptKeysLockBit, Arg(args, 0) == 0);
  return 0;
}

u32 SetInterfaceBarModeBody(sandbox::Machine& machine, Args args) {
  if (ChargeNativeCall(machine)) scriptInterface->SetInterfaceBarMode(IntArg(args, 0));
  return 0;
}

u32 SelectInterfaceTabBody(sandbox::Machine& machine, Args args) {
  if (ChargeNativeCall(machine)) scriptInterface->SelectInterfaceTab(IntArg(args, 0));
  return 0;
}

// Saves and downloaded maps carry scripts: only a confined name of a loose file on disk is
// taken, never one inside an archive.
bool IsLoosePicture(const char* name) {
  CFileEntry entry;
  // The entry is looked at only after the lookup has succeeded.
  return FileSystem().Lookup(name, &entry) != nullptr && entry.size == kWholeFile;
}

// The picture is optional: with a zero argument, or a name that is refused, the mission result is
// still shown, and the stored name and the bit stay as they were.
u32 EndGameBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CScriptName picture;
  if (Arg(args, 0) != 0 && ReadConfinedName(machine, Arg(args, 0), picture) &&
      IsLoosePicture(picture)) {
    EndPictureName = CNarrowString(picture);
    scriptInterface->SetInterfaceStateBits(kScriptEndPictureBit, true);
  }
  scriptInterface->ShowMissionResultMessage(CWideString());
  return 0;
}

// The box is queued for the frame: the logic thread never waits on the user.
u32 ShowMessageBody(sandbox::Machine& machine, Args args) {
  CScriptName key;
  if (ChargeNativeCall(machine) && Arg(args, 0) != 0 && ReadScriptName(machine, Arg(args, 0), key) &&
      key[0] != '\0')
    scriptInterface->ShowMessageBox(Translate(key));
  return 0;
}

// The numbers and names are what binds a script's call to its body, so a changed row redirects or
// breaks that call.
const CNamedNative kInterfaceNatives[] = {
    {514, "SetInterfaceBarMode", &SetInterfaceBarModeBody},
    {515, "SelectInterfaceTab", &SelectInterfaceTabBody},
    {528, "EndGame", &EndGameBody},
    {531, "ShowMessage", &ShowMessageBody},
    {533, "EnableUserInput", &EnableUserInputBody},
    {534, "EnableKeyboardInput", &EnableKeyboardInputBody},
    {535, "MoveViewCamera", &MoveViewCameraBody},
    {536, "MoveCamera", &MoveCameraBody},
    {537, "SetViewCamera", &SetViewCameraBody},
    {538, "SetCamera", &SetCameraBody},
    {539, "RestoreViewCamera", &RestoreViewCameraBody},
    {540, "StoreViewCamera", &StoreViewCameraBody},
    {541, "RestoreCamera", &RestoreCameraBody},
    {542, "StoreCamera", &StoreCameraBody},
};

}  // namespace

// The span points into the static table, so it stays valid for the whole run.
std::span<const CNamedNative> InterfaceNatives() { return kInterfaceNatives; }

bool InstallInterfaceNatives() { return InstallNamedNatives(kInterfaceNatives); }

// Takes the same table as the install, so a row added there is covered by both.
void UninstallInterfaceNatives() { RestoreNamedStandIns(kInterfaceNatives); }
