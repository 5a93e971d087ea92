// Encodes PNG pictures (8-bit RGB, all of one size) into a ".kvq" video and the same pictures
// as a standard MPEG-1 stream.
// Usage: kvq_encode [--rate N] [--intra N] [--quantiser N] OUT.kvq OUT.mpg PICTURE.png...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "data_writers/png_image.h"
#include "video_encoder/video_encoder.h"

namespace {

bool WriteBytes(const char* path, const std::vector<u8>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // A stream that could not be opened stays in its failed state through the write, so this one
  // test also reports a bad path.
  return bool(file);
}

}  // namespace

int main(int argc, char** argv) {
  VideoEncoderSettings settings;
  int at = 1;
  // Options are read in pairs of name and value up to the first argument without the two dashes,
  // which leaves at on OUT.kvq. All options must therefore stand before the file names.
  for (; at + 1 < argc && std::strncmp(argv[at], "--", 2) == 0; at += 2) {
    // Text that is no number becomes 0, which each option's range turns down, so it ends as a bad
    // option.
    const int value = std::atoi(argv[at + 1]);
    if (std::strcmp(argv[at], "--rate") == 0 && value > 0 && value < 256) {
      // The rate is stored as 16.16 fixed point: 25 pictures a second become 25 << 16 = 1,638,400.
      settings.pictureRate = u32(value) << 16;
    } else if (std::strcmp(argv[at], "--intra") == 0 && value > 0) {
      settings.intraPeriod = u32(value);
    } else if (std::strcmp(argv[at], "--quantiser") == 0 && value >= 1 && value <= 31) {
      settings.quantiser = u32(value);
    } else {
      std::fprintf(stderr, "kvq_encode: bad option %s %s\n", argv[at], argv[at + 1]);
      return 2;
    }
  }
  // Two outputs and at least one picture are required. This also guarantees that the loop below
  // either creates the encoder or returns, so the encoder exists when Finish is called.
  if (argc - at < 3) {
    std::fprintf(stderr, "usage: kvq_encode [--rate N] [--intra N] [--quantiser N] OUT.kvq OUT.mpg PICTURE.png...\n");
    return 2;
  }
  const char* kvqPath = argv[at];
  const char* mpegPath = argv[at + 1];
  std::unique_ptr<CVideoEncoder> encoder;
  for (int i = at + 2; i < argc; ++i) {
    testing_support::RgbImage image;
    if (!testing_support::ReadPngFile(argv[i], &image) || image.width == 0 || image.width > 4095 ||
        image.height == 0 || image.height > 2800) {
      std::fprintf(stderr, "kvq_encode: %s is no 8-bit RGB PNG of a size a video can hold\n", argv[i]);
      return 1;
    }
    // The first picture sets the size of the whole video, so the encoder can be made only after
    // that picture is read. AddPicture answers 0 for a later one of another size.
    if (!encoder) {
      settings.width = image.width;
      settings.height = image.height;
      encoder = std::make_unique<CVideoEncoder>(settings);
    }
    if (encoder->AddPicture(VideoPictureFromRgb(image.rgb.data(), image.width, image.height)) == 0) {
      std::fprintf(stderr, "kvq_encode: %s is not %u x %u like the first picture\n", argv[i],
                   settings.width, settings.height);
      return 1;
    }
  }
  const EncodedVideo video = encoder->Finish();
  // The output files are opened only now, after all pictures were read and coded, so a bad picture
  // leaves existing outputs as they were.
  if (!WriteBytes(kvqPath, video.kvq) || !WriteBytes(mpegPath, video.mpeg)) {
    std::fprintf(stderr, "kvq_encode: cannot write the outputs\n");
    return 1;
  }
  // Arguments from at on are the two outputs and the pictures: for "--rate 25 a.kvq a.mpg 1.png
  // 2.png" argc is 7 and at is 3, which gives 2 pictures.
  std::printf("%d pictures, %u x %u: %zu bytes .kvq, %zu bytes MPEG-1\n", argc - at - 2, settings.width,
              settings.height, video.kvq.size(), video.mpeg.size());
  return 0;
}
