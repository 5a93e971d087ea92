// Inside the voice layer: the received voice played through a looping sound buffer of the sound
// layer, which the client's 20 ms frames are written into ahead of its play cursor.
//
// The writer runs on the voice thread's clock, the buffer plays on the sound output's, and the
// two never run at quite the same rate. The lead over the play cursor is brought back to its
// target only in frames of silence, by leaving one out or adding one, so that no talk is cut or
// stretched; a lead lost or grown past half the buffer anyway starts over at the target.
#pragma once

#include <memory>

#include "platform/voice_devices.h"

namespace platform::voice {

inline constexpr u32 kPlaybackLeadMs = 60;

// Null when the sound layer opens no device or buffer.
std::unique_ptr<PlaybackSink> OpenStreamingPlayback();

}  // namespace platform::voice
