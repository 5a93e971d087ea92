/*
 * Packs a list of file ids into a hello and unpacks it again, with the list itself passing through
 * a deflating archive over a memory buffer. WriteHello puts a plain 16-byte header before the
 * packed bytes; ReadHello checks that header first, then inflates into a local array and hands it
 * over at the end.
 */
#include "net_setup/hello_message.h"

#include <cstring>

#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "net/net_game_messages.h"
#include "net_setup/room_bytes.h"

bool WriteHello(CFileIdArray& ids, std::vector<u8>& out) {
  u8* list = nullptr;
  u32 length = 0;
  bool written = false;
  {
    CArchiveStream archive(new CMemoryStream(&list, &length, kHelloWriteMode));
    written = ids.Save(archive);
    // Close stands left of the && so that it runs after a failed save too, and its own failure
    // also fails the hello.
    written = archive.Close() && written;
  }
  if (written) {
    // The zero fill supplies bytes 8 to 15 of the header. A list of 40 bytes makes a message of
    // 56.
    out.assign(kHelloHeaderSize + length, 0);
    PutRoomU32(out.data(), RoomHeaderWord(kRoomHello));
    PutRoomU32(out.data() + 4, length);
    if (length) std::memcpy(out.data() + kHelloHeaderSize, list, length);
  }
  delete[] list;
  return written;
}

CNetResult ReadHello(const u8* data, u32 size, CFileIdArray& out) {
  if (!data || size < kHelloHeaderSize || RoomU32At(data) != RoomHeaderWord(kRoomHello)) return CNetResult::kBadSize;
  const u32 length = RoomU32At(data + 4);
  // The size is at least 16 by now, so the subtraction cannot wrap.
  if (length != size - kHelloHeaderSize) return CNetResult::kBadSize;
  // The stream reads its own copy, which it may not write into.
  u8* list = new u8[length ? length : 1];
  if (length) std::memcpy(list, data + kHelloHeaderSize, length);
  u32 listSize = length;
  CFileIdArray ids;
  CNetResult result = CNetResult::kOk;
  {
    CArchiveStream archive(new CMemoryStream(&list, &listSize, kHelloReadMode));
    u32 count = 0;
    // Read only to step past it: the ids follow this word in the stream.
    u32 growBy = 0;
    LoadElement(archive, count);
    LoadElement(archive, growBy);
    if (!archive.IsGood()) {
      result = CNetResult::kBadStream;
    } else if (count > kMaxHelloFileIds) {
      result = CNetResult::kBadCount;
    } else {
      // Only the ids announced are inflated: a list that inflates further is never expanded.
      for (u32 i = 0; i < count && archive.IsGood(); ++i) {
        CFileId id;
        archive.Read(id.bytes, sizeof id.bytes);
        if (archive.IsGood()) ids.Add(id);
      }
      if (ids.GetSize() != i32(count)) {
        result = CNetResult::kBadStream;
      } else {
        // Anything the list inflates to past its ids is refused unread.
        u8 extra = 0;
        u32 got = 0;
        archive.ReadCounted(&extra, 1, &got);
        if (got != 0) result = CNetResult::kStreamTooLong;
      }
    }
  }
  delete[] list;
  if (result != CNetResult::kOk) return result;
  out.SetSize(0);
  for (const CFileId& id : ids) out.Add(id);
  return result;
}
