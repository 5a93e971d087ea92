// The login exchange's blocks, field by field.
#include "support/lobby_block_bytes.h"

#include <zlib.h>

#include "data_writers/le_bytes.h"
#include "data_writers/tex_file_writer.h"

namespace testing_support {

namespace {

// Appends fields in wire order to a byte vector, so the order of the calls is the layout. Texts
// and GUID lists carry a u32 count in front, and the three client blocks share the account prefix
// and the banner suffix, differing in what stands between. Client blocks and the accepted answer
// come back uncompressed; the short code-and-text answers are already deflated, so packing them
// again would wrap them twice. Framing is left to the caller, over a finished body.
void PutBanners(std::vector<u8>& out, const std::vector<LobbyGuidBytes>& banners) {
  PutU32(out, u32(banners.size()));
  for (const LobbyGuidBytes& guid : banners) out.insert(out.end(), guid.begin(), guid.end());
}

void PutAccount(std::vector<u8>& out, const std::string& user, const std::string& password) {
  PutLobbyText(out, user);
  PutLobbyText(out, password);
}

}  // namespace

std::vector<u8> LobbyFrame(const std::vector<u8>& body) {
  std::vector<u8> frame;
  // The length counts its own four bytes: a body of 10 bytes gets 14 in front, and an empty body
  // gives a frame holding just the number 4.
  PutU32(frame, u32(body.size() + 4));
  frame.insert(frame.end(), body.begin(), body.end());
  return frame;
}

std::vector<u8> LobbyDeflate(const std::vector<u8>& plain) {
  // compressBound gives the worst-case size, so there is room even when the data does not shrink;
  // compress2 then sets size to the bytes really written and the resize drops the rest.
  uLongf size = compressBound(uLong(plain.size()));
  std::vector<u8> packed(size);
  compress2(packed.data(), &size, plain.data(), uLong(plain.size()), 6);
  packed.resize(size);
  return packed;
}

std::vector<u8> LobbyInflate(const std::vector<u8>& packed) {
  std::vector<u8> plain;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return plain;
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = uInt(packed.size());
  u8 chunk[4096];
  int result = Z_OK;
  // Each turn unpacks at most 4096 bytes, so 10000 arrive as 4096, 4096 and 1808. Input cut short
  // ends the loop too, because inflate can make no progress and stops answering Z_OK.
  while (result == Z_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    result = inflate(&stream, Z_NO_FLUSH);
    plain.insert(plain.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
  }
  inflateEnd(&stream);
  // Drops what was unpacked before an error or a cut. A complete stream of no data also answers
  // empty, so the two look alike to the caller.
  if (result != Z_STREAM_END) plain.clear();
  return plain;
}

void PutLobbyText(std::vector<u8>& out, const std::string& text) {
  PutU32(out, u32(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

std::vector<u8> HandshakeLoginBytes(const std::string& user, const std::string& password,
                                    const std::vector<LobbyGuidBytes>& banners) {
  std::vector<u8> out;
  PutAccount(out, user, password);
  // Two zero words here against one in LoginCommandBytes: with equal arguments this block is four
  // bytes longer.
  PutU32(out, 0);
  PutU32(out, 0);
  PutBanners(out, banners);
  return out;
}

std::vector<u8> LoginCommandBytes(const std::string& user, const std::string& password,
                                  const std::vector<LobbyGuidBytes>& banners) {
  std::vector<u8> out;
  PutAccount(out, user, password);
  PutU32(out, 0);
  PutBanners(out, banners);
  return out;
}

std::vector<u8> CreateAccountBytes(const std::string& user, const std::string& password,
                                   const LobbyAccountDetails& details,
                                   const std::vector<LobbyGuidBytes>& banners) {
  std::vector<u8> out;
  PutAccount(out, user, password);
  PutU32(out, 1);
  PutLobbyText(out, details.email);
  PutU32(out, details.number);
  PutLobbyText(out, details.location);
  // Age goes before gender, the reverse of their order in LobbyAccountDetails; both are single
  // bytes, so a swap would not change the length.
  out.push_back(details.age);
  out.push_back(details.gender);
  PutLobbyText(out, details.description);
  PutBanners(out, banners);
  return out;
}

std::vector<u8> ClientInfoAnswerBytes(u32 code, const std::string& text) {
  std::vector<u8> plain;
  PutU32(plain, code);
  PutLobbyText(plain, text);
  return LobbyDeflate(plain);
}

std::vector<u8> AcceptedLoginAnswerPlain(const LobbyLoginAnswerFields& fields) {
  std::vector<u8> out;
  PutU32(out, 0);
  PutU32(out, fields.number);
  PutLobbyText(out, fields.firstText);
  PutLobbyText(out, fields.welcome);
  out.insert(out.end(), fields.value, fields.value + 8);
  for (u32 counter : fields.counters) PutU32(out, counter);
  for (const auto& list : fields.lists) {
    for (const auto& [index, text] : list) {
      out.push_back(index);
      PutLobbyText(out, text);
    }
    if (!fields.endLists) return out;
    // 0xFF stands where the next entry's index would, so an entry with index 255 reads as the end
    // of its list. Three empty lists come out as three 0xFF bytes.
    out.push_back(0xFF);
  }
  out.push_back(fields.userClass);
  PutLobbyText(out, fields.channel);
  for (const LobbyBannerField& banner : fields.banners) {
    if (!banner.sent) {
      PutU32(out, 0);
      out.insert(out.end(), banner.guid.begin(), banner.guid.end());
      continue;
    }
    // claimedSize changes the number alone: 3 bytes with a claim of 100 are written as 100 and
    // then those 3 bytes.
    PutU32(out, banner.claimedSize != 0 ? banner.claimedSize : u32(banner.bytes.size()));
    out.insert(out.end(), banner.bytes.begin(), banner.bytes.end());
  }
  return out;
}

// A refusal has the same two fields as the answer to the client information.
std::vector<u8> RefusedLoginAnswerBytes(u32 code, const std::string& message) {
  return ClientInfoAnswerBytes(code, message);
}

std::vector<u8> BannerFileBytes(const LobbyGuidBytes& guid) {
  std::vector<u8> out;
  // The flag fills the top byte, giving 0x20D0A1FF; the GUID comes straight after it, ahead of the
  // texture.
  PutU32(out, 0xD0A1FFu | (0x20u << 24));  // stream header magic with the GUID flag
  out.insert(out.end(), guid.begin(), guid.end());
  const std::vector<u8> texture = SmallTexFile();
  out.insert(out.end(), texture.begin(), texture.end());
  return out;
}

}  // namespace testing_support
