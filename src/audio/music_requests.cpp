// A stream that plays nothing, for as long as no music stream serves the slot.
#include "audio/music_requests.h"

u32 IMusicStream::PlayMusicStream(const char*, i32, i32, i32) { return 0; }
bool IMusicStream::IsMusicPlaying() { return false; }
bool IMusicStream::IsMusicFading() { return false; }
void IMusicStream::FadeOutMusic() {}
void IMusicStream::SetMusicRepeat(i32) {}
i32 IMusicStream::GetMusicRepeat() { return 0; }
void IMusicStream::ReleaseMusicStreamOnStop() {}

CServiceSlot<IMusicStream> musicStream("music stream");
