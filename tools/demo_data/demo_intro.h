// The demo's start-up intro, Video\intro0.kvq: a gradient sky over ground, the demo's tank
// driving across and "ORVANTA" in the debug font, drawn picture by picture from
// data/demo/intro.txt and encoded by our own video encoder; the video of the dialogs,
// Video\Demo.kvq, and the main menu's small looping one, Video\MenuLoop.kvq, are drawn the same
// way from data/demo/video.txt and menu_video.txt.
#pragma once

#include <string>
#include <vector>

#include "demo_data/demo_file.h"
#include "platform/types.h"
#include "video_encoder/video_encoder.h"

namespace demo_data {

inline constexpr const char* kDemoIntroVideo = "Video\\intro0.kvq";
// The video the interface viewer's video dialog plays (video.txt), with "Video\Demo.ksq".
inline constexpr const char* kDemoDialogVideo = "Video\\Demo.kvq";
inline constexpr const char* kDemoDialogVideoName = "Demo";
// The looping video that "MainMenuDef.dat" places on the main menu; it has no sound.
inline constexpr const char* kDemoMenuVideo = "Video\\MenuLoop.kvq";
// The cut-scene of the demo (cutscene_video.txt), with its subtitles and no sound.
inline constexpr const char* kDemoCutsceneVideo = "Video\\cutscene01.kvq";
inline constexpr const char* kDemoCutsceneName = "cutscene01";
// The end credits' looping video (credits_video.txt); the credits keep the music that plays.
inline constexpr const char* kDemoCreditsVideo = "Video\\credits.kvq";

struct IntroDescription {
  u32 width = 640;
  u32 height = 256;
  u32 rate = 25;
  u32 pictures = 100;
  u32 intraPeriod = 12;
  u32 quantiser = 8;
  std::string text = "ORVANTA";
  u32 tankColour = 0x556B2F;
};

// false with the reason in error.
bool ReadIntroDescription(const std::string& text, IntroDescription& intro, std::string& error);
// source/intro.txt read into intro.
bool ReadDemoIntro(const std::string& source, IntroDescription& intro, std::string& error);
// Picture index of the intro as 8-bit RGB, rows packed.
std::vector<u8> DrawIntroPicture(const IntroDescription& intro, u32 index);
// Both forms of the whole intro: the ".kvq" file and the standard stream of the same pictures.
EncodedVideo EncodeIntro(const IntroDescription& intro);
// The intro from source/intro.txt, as the demo folder's file.
bool BuildIntroVideo(const std::string& source, std::vector<DemoFile>& files, std::string& error);
// The dialogs' video from source/video.txt, drawn as the intro is.
bool BuildDialogVideo(const std::string& source, std::vector<DemoFile>& files, std::string& error);
// The cut-scene from source/cutscene_video.txt.
bool BuildCutsceneVideo(const std::string& source, std::vector<DemoFile>& files, std::string& error);
// The end credits' video from source/credits_video.txt.
bool BuildCreditsVideo(const std::string& source, std::vector<DemoFile>& files, std::string& error);
// The main menu's looping video from source/menu_video.txt.
bool BuildMenuVideo(const std::string& source, std::vector<DemoFile>& files, std::string& error);

}  // namespace demo_data
