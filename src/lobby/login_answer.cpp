// Reading the login answer block, and keeping what an accepted one carries: the welcome
// text, the counters, the name lists, the class, the channel and the banners, stored as
// numbered texture files under the output folder.
#include "lobby/login_answer.h"

#include <cstring>

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/stream_header.h"
#include "core/virtual_file.h"
#include "lobby/lobby_blocks.h"
#include "render/texture_cache.h"
#include "render/texture_file.h"

namespace {

// Reads the login answer in two stages: the block is inflated and parsed into a LobbyLoginAnswer,
// and only an answer read without error is copied into the client. ParseBinaryBlock leads this
// path and ends each branch in OnLoginResult, with loginState 0 for an accepted login and 7
// otherwise. The parsing helpers check each field against the bytes left and report the kind of
// failure through LoginAnswerRead. Banners come either as texture bytes, which are stored as a
// file first, or as a guid of a file already known.
bool ReadNameList(CLobbyBlockReader& reader, std::vector<LobbyNameEntry>& list, bool& ended) {
  ended = false;
  for (;;) {
    u8 index = 0;
    if (!reader.U8(index)) return false;
    // 0xFF in place of an index ends the list, so usable indexes run from 0 to 254 and an empty
    // list is this single byte.
    if (index == 0xFF) {
      ended = true;
      return true;
    }
    LobbyNameEntry entry;
    entry.index = index;
    if (!reader.Text(entry.text)) return false;
    list.push_back(entry);
  }
}

LoginAnswerRead ReadBanner(CLobbyBlockReader& reader, LobbyBanner& banner) {
  u32 size = 0;
  if (!reader.U32(size)) return LoginAnswerRead::Cut;
  // Size 0 means that no texture bytes follow, but the 16 bytes of a guid naming the banner.
  if (size == 0) {
    banner.sent = false;
    return reader.Bytes(banner.guid.bytes, 16) ? LoginAnswerRead::Ok : LoginAnswerRead::Cut;
  }
  if (size > kMaxLobbyBanner) return LoginAnswerRead::BannerTooLarge;
  // Checked before the copy, which would otherwise read past the end of the block; the cap above
  // keeps a large size from reserving memory.
  if (reader.Left() < size) return LoginAnswerRead::Cut;
  banner.sent = true;
  banner.bytes.assign(reader.Here(), reader.Here() + size);
  reader.Skip(size);
  return IsBannerTexture(banner.bytes) ? LoginAnswerRead::Ok : LoginAnswerRead::BannerNotTexture;
}

void RemoveCarriageReturns(CWideString& text) {
  CWideString kept;
  for (i32 i = 0; i < text.Length(); ++i) {
    if (text[i] != u'\r') kept.AppendChar(text[i]);
  }
  text = kept;
}

void StoreNameList(CWideStringArray& array, const std::vector<LobbyNameEntry>& list) {
  for (const LobbyNameEntry& entry : list) {
    // Entries may come in any order and with gaps: index 5 in an empty array grows it to 6. A
    // repeated index overwrites the earlier text, and since an index is one byte the array stays
    // small.
    if (array.GetSize() <= entry.index) array.SetSize(entry.index + 1);
    array[entry.index] = entry.text;
  }
}

}  // namespace

const char* LoginAnswerReadText(LoginAnswerRead outcome) {
  switch (outcome) {
    case LoginAnswerRead::Ok: return "ok";
    case LoginAnswerRead::Damaged: return "damaged body";
    case LoginAnswerRead::Cut: return "cut field";
    case LoginAnswerRead::UnendedNameList: return "name list without end";
    case LoginAnswerRead::BannerTooLarge: return "banner too large";
    case LoginAnswerRead::BannerNotTexture: return "banner not a texture";
  }
  return "?";
}

bool IsBannerTexture(const std::vector<u8>& bytes) {
  StreamHeaderInfo header;
  if (!ReadMemoryStreamHeader(bytes.data(), u32(bytes.size()), &header)) return false;
  // A compressed file is checked by the texture reader when it loads; its header passed.
  if (header.present && (header.flags & kHeaderCompressed)) return true;
  const u32 start = header.present ? header.headerLength : 0;
  // Without this test a header length beyond the data would wrap the unsigned subtraction below
  // into a huge size.
  if (start > bytes.size()) return false;
  // The images are decoded only to learn whether the reader accepts the bytes, and are dropped on
  // return.
  CTextureImageArray images;
  TextureBytes view;
  view.data = bytes.data() + start;
  view.size = bytes.size() - start;
  TextureCounts counts;
  return ReadTextureFileBytes(images, view, counts);
}

LoginAnswerRead ReadLoginAnswer(const u8* data, u32 size, LobbyLoginAnswer& answer) {
  CLobbyBlockReader reader(data, size);
  if (!reader.U32(answer.result)) return LoginAnswerRead::Cut;
  // A refusal carries a message and nothing else, so the fields below are read for result 0 alone.
  if (answer.result != 0) {
    return reader.Text(answer.message) ? LoginAnswerRead::Ok : LoginAnswerRead::Cut;
  }
  u32 number = 0;
  // The fields are read in the order they have in the block, and the chain stops at the first one
  // cut. The number and the 8 skipped bytes are passed over to reach what follows.
  if (!reader.U32(number) || !reader.Text(answer.firstText) || !reader.Text(answer.welcomeText) ||
      !reader.Skip(8)) {
    return LoginAnswerRead::Cut;
  }
  for (u32& counter : answer.counters) {
    if (!reader.U32(counter)) return LoginAnswerRead::Cut;
  }
  for (std::vector<LobbyNameEntry>& list : answer.nameLists) {
    bool ended = false;
    if (!ReadNameList(reader, list, ended)) {
      return ended ? LoginAnswerRead::Cut : LoginAnswerRead::UnendedNameList;
    }
  }
  if (!reader.U8(answer.userClass) || !reader.Text(answer.channel)) return LoginAnswerRead::Cut;
  for (LobbyBanner& banner : answer.banners) {
    const LoginAnswerRead read = ReadBanner(reader, banner);
    // One bad banner refuses the whole answer, even though all the login fields before it were
    // read.
    if (read != LoginAnswerRead::Ok) return read;
  }
  return LoginAnswerRead::Ok;
}

LoginAnswerRead ReadLoginAnswerBody(const u8* body, u32 size, LobbyLoginAnswer& answer) {
  std::vector<u8> plain;
  const bool whole = InflateLobbyBlock(body, size, plain);
  // Whatever could be inflated is parsed even if the body is not whole, so that a refusal's
  // message can still be shown. An accepted login from such a body becomes Damaged below.
  const LoginAnswerRead read = ReadLoginAnswer(plain.data(), u32(plain.size()), answer);
  // A refusal's few fields may stand before a cut; anything else needs the whole body.
  if (!whole && read == LoginAnswerRead::Ok && answer.result == 0) return LoginAnswerRead::Damaged;
  if (!whole && read != LoginAnswerRead::Ok) return LoginAnswerRead::Damaged;
  return read;
}

i32 PVClient::ParseBinaryBlock(const u8* body, u32 size) {
  LobbyLoginAnswer answer;
  const LoginAnswerRead read = ReadLoginAnswerBody(body, size, answer);
  // Nothing has been stored at this point: the client keeps its earlier welcome text, channel and
  // banners.
  if (read != LoginAnswerRead::Ok) {
    PVClientTrace("PVClient : login answer refused: %s\n", LoginAnswerReadText(read));
    loginState = 7;
    return OnLoginResult(kLobbyUnreadableAnswer, u"");
  }
  if (answer.result != 0) {
    loginState = 7;
    return OnLoginResult(i32(answer.result), answer.message.Text());
  }
  // Stored before the event, because OnLoginResult lists the own user with userClass.
  StoreAnswer(answer);
  loginState = 0;
  RemoveCarriageReturns(welcomeText);
  OnLoginResult(0, welcomeText.Text());
  return 1;
}

void PVClient::StoreAnswer(LobbyLoginAnswer& answer) {
  welcomeText = answer.welcomeText;
  // Of the counters, those at 1, 2, 3, 4 and 7 are kept, and of the name lists 0 and 2; the others
  // are read to get past them.
  statusPlayers2 = answer.counters[1];
  statusPlayers1 = answer.counters[2];
  statusChannels = answer.counters[3];
  statusGames2 = answer.counters[4];
  statusGames1 = answer.counters[7];
  StoreNameList(nameListA, answer.nameLists[0]);
  StoreNameList(ladderNames, answer.nameLists[2]);
  userClass = answer.userClass;
  channelName = answer.channel;
  for (int slot = 0; slot < 2; ++slot) {
    StoreBanner(slot, answer.banners[slot].bytes, answer.banners[slot].guid,
                answer.banners[slot].sent);
  }
}

void PVClient::StoreBanner(int slot, const std::vector<u8>& bytes, const LobbyGuid& guid,
                           bool sent) {
  CTexture* texture = nullptr;
  CFileSystem& files = FileSystem();
  if (!sent) {
    // A null guid, or one without a known file name, leaves the texture null, which empties the
    // slot below.
    const CNarrowString name = guid.IsNull() ? CNarrowString() : files.GetNameByGuid(guid.bytes);
    if (!name.IsEmpty()) texture = CTexture::GetByName(name.Text(), 1);
  } else {
    CNarrowString pattern;
    MakeResourcePath(pattern, kResourceBannerPattern, nullptr);
    CNarrowString name;
    files.MakeNumberedName(name, pattern.Text());
    CVirtualFile out;
    bool written = out.Open(name.Text(), kModeWrite);
    if (written) {
      out.Write(bytes.data(), u32(bytes.size()));
      // The file counts as written only when it also closes successfully; otherwise no texture is
      // loaded from it.
      written = out.Close();
    }
    if (written) {
      PVClientTrace("PVClient : banner stored as %s\n", name.Text());
      texture = CTexture::GetByName(name.Text(), 1);
      files.AddFile(files.GetOutputFolder().Text(), name.Text());
    }
  }
  // The old texture is released after the new one has been fetched, so a banner that stays the
  // same is not dropped and loaded again. The slot then owns the new reference, or is null when no
  // banner could be had.
  if (bannerTextures[slot] != nullptr) bannerTextures[slot]->Release();
  bannerTextures[slot] = texture;
}
