// The DDS header's fields in file order.
#include "data_writers/dds_writer.h"

#include "data_writers/le_bytes.h"

namespace testing_support {

// Serialises a cube layout as the magic, the header fields in order and then the stored bytes of
// the six faces in array order. The header comes from the layout alone and is not compared with
// the face data, so a caller can describe a file whose contents disagree with it.
std::vector<u8> WriteDdsCube(const DdsCubeLayout& layout) {
  std::vector<u8> out = {'D', 'D', 'S', ' '};
  const bool fourCc = layout.kind != DdsKind::kArgb && layout.kind != DdsKind::kXrgb;
  PutU32(out, 124);                                        // header size
  // A level count of 0 also sets the mip flag, with a stored count of 0; just 1 leaves it out.
  PutU32(out, 0x1 | 0x2 | 0x4 | 0x1000 | (layout.levels != 1 ? 0x20000u : 0u));  // caps, height, width, format, mips
  PutU32(out, layout.height != 0 ? layout.height : layout.edge);
  PutU32(out, layout.edge);
  PutU32(out, fourCc ? 0 : layout.edge * 4);                  // pitch
  PutU32(out, 0);                                          // depth
  PutU32(out, layout.levels != 1 ? layout.levels : 0);         // mip count
  for (int i = 0; i < 11; ++i) PutU32(out, 0);             // reserved
  PutU32(out, 32);                                         // pixel format size
  const u32 flags = fourCc ? 0x4u : layout.kind == DdsKind::kArgb ? 0x41u : 0x40u;
  PutU32(out, flags);
  u32 code = 0;
  switch (layout.kind) {
    // Stored low byte first, so 0x44 'D' leads and 0x31 '1' ends the code.
    case DdsKind::kDxt1: code = 0x31545844; break;  // "DXT1"
    case DdsKind::kDxt3: code = 0x33545844; break;
    case DdsKind::kDxt5: code = 0x35545844; break;
    case DdsKind::kUnknownFourCc: code = 0x30313233; break;
    default: break;
  }
  PutU32(out, code);
  PutU32(out, fourCc ? 0 : 32);
  PutU32(out, fourCc ? 0 : 0x00FF0000);
  PutU32(out, fourCc ? 0 : 0x0000FF00);
  PutU32(out, fourCc ? 0 : 0x000000FF);
  PutU32(out, layout.kind == DdsKind::kArgb ? 0xFF000000 : 0);
  PutU32(out, 0x1000 | 0x8 | (layout.levels != 1 ? 0x400000u : 0u));  // caps: texture, complex, mipmap
  // The default layout gives 0x200 | 0xFC00 = 0xFE00; clearing faceBits changes this field but not
  // which faces are written.
  PutU32(out, (layout.cube ? 0x200u : 0u) | layout.faceBits);
  PutU32(out, 0);
  PutU32(out, 0);
  PutU32(out, 0);
  for (const std::vector<u8>& face : layout.faces) PutBytes(out, face);
  return out;
}

}  // namespace testing_support
