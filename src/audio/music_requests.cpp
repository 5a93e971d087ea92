// A stream that plays nothing, for a process whose start-up installs no music stream.
#include "audio/music_requests.h"

u32 IMusicStream::PlayMusicStream(const char*, i32, i32, i32) { return 0; }
bool IMusicStream::IsMusicPlaying() { return false; }
bool IMusicStream::IsMusicFading() { return false; }
void IMusicStream::FadeOutMusic() {}
void IMusicStream::SetMusicRepeat(i32) {}
i32 IMusicStream::GetMusicRepeat() { return 0; }
void IMusicStream::ReleaseMusicStreamOnStop() {}
void IMusicStream::StopMusicStream() {}

CServiceSlot<IMusicStream> musicStream("music stream");
