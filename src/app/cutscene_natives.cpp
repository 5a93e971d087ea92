#include "app/cutscene_natives.h"

#include "app/game_session.h"
#include "app/game_start.h"
#include "app/script_name_args.h"
#include "frontend/front_end_state.h"
#include "gamedata/session_state.h"
#include "hud/screen_video_items.h"
#include "natives/native_calls.h"
#include "script/native_arguments.h"
#include "ui/dialog.h"

namespace {

using Args = std::span<const u32>;

// The screen is the switcher's to keep; the native holds no reference to it.
void PlayScriptCutscene(const char* video, const char* background, i32 keepBackground) {
  if (CDialog* screen = frontEndScreens->PlayCutscene(video, background, keepBackground, 1, -1, -1))
    screen->Release();
}

// The second value names the background picture and the third keeps it on screen after the
// video; the subtitles follow the video's own name. Names come from saves and downloaded maps,
// so only names confined to their folder are taken.
u32 ShowCutsceneBody(sandbox::Machine& machine, Args args) {
  CScriptName video, background;
  if (!ChargeNativeCall(machine, kNativeFileWork) ||
      !ReadOptionalConfinedName(machine, Arg(args, 0), video) ||
      !ReadOptionalConfinedName(machine, Arg(args, 1), background))
    return 0;
  const i32 keepBackground = IntArg(args, 2);
  if (sessionState->GameMode() < kGameModeFrontEnd) {
    PlayScriptCutscene(video, background, keepBackground);
    return 0;
  }
  char16_t wide[kScriptNameBytes];
  NarrowToWide(background, wide, i32(kScriptNameBytes));
  CWideString backgroundText;
  backgroundText.Assign(wide);
  RequestCutscene(video, backgroundText, keepBackground);
  return 0;
}

u32 PlayVideoBody(sandbox::Machine& machine, Args args) {
  CScriptName video;
  if (ChargeNativeCall(machine, kNativeFileWork) && GameSession().localGameInterface != nullptr &&
      ReadConfinedName(machine, Arg(args, 0), video) && ScreenVideoExists(video))
    PlayScriptCutscene(video, nullptr, 0);
  return 0;
}

const CNamedNative kCutsceneNatives[] = {
    {513, "ShowCutscene", &ShowCutsceneBody},
    {532, "PlayVideo", &PlayVideoBody},
};

}  // namespace

std::span<const CNamedNative> CutsceneNatives() { return kCutsceneNatives; }

bool InstallCutsceneNatives() { return InstallNamedNatives(kCutsceneNatives); }

void UninstallCutsceneNatives() { RestoreNamedStandIns(kCutsceneNatives); }
