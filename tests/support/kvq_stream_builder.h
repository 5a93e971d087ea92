// Writes ".kvq" streams field by field from the file's field table: the 20-byte header, the
// shortened picture and slice headers, and macroblock bits the test gives as text.
#pragma once

#include <vector>

#include "platform/types.h"
#include "video_encoder/bit_writer.h"

namespace testing_support {

class CKvqStreamBuilder {
 public:
  // The header: two words the decoder does not read (0), width, height, rate (16.16).
  CKvqStreamBuilder(u32 width, u32 height, u32 pictureRate);

  // picture_start_code, picture_coding_type (3 bits) and, for type 2, full_pel_forward_vector
  // and forward_f_code; then zero bits to the byte boundary.
  CKvqStreamBuilder& Picture(u32 type, u32 forwardFCode = 1, bool fullPel = false);
  // The slice start code 0x101 + row and the 5-bit quantiser_scale.
  CKvqStreamBuilder& Slice(u32 row, u32 quantiser);
  // Bits given as text of 0s and 1s (other characters are ignored, for spacing).
  CKvqStreamBuilder& Bits(const char* text);
  // Zero bits to the byte boundary.
  CKvqStreamBuilder& Align();

  // The bytes so far, with or without the sequence end code.
  std::vector<u8> Bytes(bool endCode = true) const;

 private:
  CBitWriter bits;
};

}  // namespace testing_support
