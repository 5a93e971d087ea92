// The stream reads one frame ahead: a block is answered only for a frame that was read whole,
// and the last frame of a track is heard like every other.
#include "audio/mpeg_audio_stream.h"

#include <new>

#include "core/virtual_file.h"

// Presents a Layer II track as a sound that is read block by block. The factories only note where
// the bytes come from; Load opens the source, reads the first frame and decodes it through
// NextBlock. Each NextBlock decodes the waiting frame and then fetches the following one, so the
// decoder's HasFrame tells whether another block exists.
CMpegAudioStream* CMpegAudioStream::CreateFromFile(const char* fileName) {
  auto* stream = new (std::nothrow) CMpegAudioStream;
  if (!stream) return nullptr;
  stream->name = fileName ? fileName : "";
  stream->stereo = 1;
  return stream;
}

CMpegAudioStream* CMpegAudioStream::CreateFromStream(std::unique_ptr<CStream> source) {
  auto* stream = new (std::nothrow) CMpegAudioStream;
  if (!stream) return nullptr;
  stream->source = std::move(source);
  stream->stereo = 1;
  return stream;
}

CMpegAudioStream::~CMpegAudioStream() {
  loaded = 0;
  // The decoder holds a plain pointer to the source, so it goes first.
  decoder.reset();
  source.reset();
}

i32 CMpegAudioStream::Load(i32, i32) {
  if (loaded) return 0;
  if (!source) {
    if (name.IsEmpty()) return 0;
    auto file = std::make_unique<CVirtualFile>();
    if (!file->Open(name.Text(), kModeRead)) return 0;
    source = std::move(file);
  }
  if (!decoder) decoder.reset(new (std::nothrow) CLayer2Decoder);
  if (!decoder) return 0;
  decoder->Attach(source.get());
  if (!decoder->Init()) return 0;
  sampleRate = decoder->SamplingRate();
  bitsPerSample = 16;
  u32 start = 0;
  loaded = u32(NextBlock(start));
  return i32(loaded);
}

i32 CMpegAudioStream::NextBlock(u32& startPosition) {
  startPosition = 0;
  dataSize = 0;
  sampleCount = 0;
  if (!decoder || !decoder->HasFrame()) return 0;
  // The result is ignored on purpose: a bad frame yields an empty block and still answers 1, so
  // the track carries on.
  decoder->DecodeFrame();
  dataSize = decoder->BlockPairs() * 4;
  sampleCount = decoder->BlockPairs();
  decoder->ReadHeader();
  return 1;
}

const u8* CMpegAudioStream::GetSamples(u32 offset) {
  if (!decoder || offset >= decoder->BlockPairs()) return nullptr;
  return reinterpret_cast<const u8*>(decoder->Block() + size_t(offset) * 2);
}
