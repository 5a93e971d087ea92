// Decoding a whole ".kvq" video into images.
#include "kvq_view/kvq_pictures.h"

#include "video/mpeg_video_decoder.h"
#include "support/video_fixtures.h"

testing_support::RgbImage PictureImage(const CMpegVideoDecoder& decoder) {
  testing_support::RgbImage image;
  image.width = decoder.width;
  image.height = decoder.height;
  image.rgb.resize(std::size_t(image.width) * image.height * 3);
  // The row buffer has the coded width, which can be larger than the width in the header. Each row
  // is converted at that full width, and the inner loop copies only the visible columns.
  std::vector<u32> row(decoder.codedWidth);
  for (u32 y = 0; y < decoder.height; ++y) {
    decoder.ConvertToXbgr8888(row.data(), 0, i32(y), i32(decoder.codedWidth), 1, i32(decoder.codedWidth));
    for (u32 x = 0; x < decoder.width; ++x) {
      u8* p = image.At(x, y);
      // Red is the low byte here, so the pixel 0x00E08020 gives the bytes 20, 80, E0 in
      // hexadecimal.
      p[0] = u8(row[x]);
      p[1] = u8(row[x] >> 8);
      p[2] = u8(row[x] >> 16);
    }
  }
  return image;
}

std::vector<testing_support::RgbImage> DecodeKvqPictures(const std::vector<u8>& video, std::string* error) {
  std::vector<testing_support::RgbImage> pictures;
  CMpegVideoDecoder decoder;
  if (decoder.Open(new testing_support::COwnedBytesStream(video)) != 1) {
    if (error)
      *error = decoder.LastOpenResult() == VideoOpenResult::kBadSize ? "picture size refused" : "no stream";
    decoder.Close();
    return pictures;
  }
  while (decoder.DecodePicture() == 1) pictures.push_back(PictureImage(decoder));
  // Damage does not discard anything: the pictures are returned together with an error text, so a
  // caller has to look at both.
  if (error && decoder.DamagedSlices() != 0)
    *error = std::to_string(decoder.DamagedSlices()) + " damaged slices";
  decoder.Close();
  return pictures;
}
