// The pictures of a ".kvq" video as RGB images, through the decoder's own colour converter,
// for kvq_view and the tests that compare them.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "data_writers/png_image.h"

class CMpegVideoDecoder;

// The decoder's newest picture at the header's size, converted by format code 5 (red in the
// low byte), as the texture layer would show it.
testing_support::RgbImage PictureImage(const CMpegVideoDecoder& decoder);

// Every picture of the video; empty when the decoder refuses it. *error names why.
std::vector<testing_support::RgbImage> DecodeKvqPictures(const std::vector<u8>& video, std::string* error);
