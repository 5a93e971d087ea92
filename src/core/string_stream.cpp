// Stream form of strings: u32 character count, then the characters without terminator
// (UTF-16 units little-endian). The count is outside input and is checked before any
// allocation.
#include "core/stream.h"
#include "core/strings.h"

namespace {

// With no known bound (compressed streams) the body grows with the data read, in pieces of
// this many characters, instead of trusting the declared count up front.
constexpr u32 kUnboundedPiece = 1u << 16;

// Builds each wide unit from its bytes with a shift, so the result does not depend on the
// machine's byte order: the bytes 34 12 give 0x1234.
template <class C>
void DecodeUnits(const u8* bytes, C* out, u32 count) {
  if constexpr (sizeof(C) == 1) {
    for (u32 i = 0; i < count; ++i) out[i] = C(bytes[i]);
  } else {
    for (u32 i = 0; i < count; ++i) out[i] = C(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
}

// Reads count units into out[0..count); false on a short read.
template <class C>
bool ReadUnits(CStream& stream, C* out, u32 count) {
  u8 bytes[1024];
  const u32 perChunk = sizeof(bytes) / sizeof(C);
  while (count > 0) {
    u32 n = count < perChunk ? count : perChunk;
    u32 got = 0;
    stream.ReadCounted(bytes, n * u32(sizeof(C)), &got);
    // Nothing of a short chunk is decoded; chunks already decoded stay in out, and the caller
    // drops the whole string.
    if (got != n * sizeof(C)) return false;
    DecodeUnits(bytes, out, n);
    out += n;
    count -= n;
  }
  return true;
}

// Builds the string in text and moves it to out only when complete, so out ends up either whole or
// empty, never holding a part.
template <class S>
CStream& ReadCountedString(CStream& stream, S& out, u32 cap) {
  using C = typename S::Char;
  u32 count = 0;
  stream.ReadU32(count);
  if (!stream.IsGood()) {
    out.Clear();
    return stream;
  }
  u64 bound = stream.BytesLeftBound();
  // The product is taken in 64 bits: a wide count of 0x80000000 would wrap to 0 in 32 bits and
  // pass the test.
  if (count > cap || u64(count) * sizeof(C) > bound) {
    stream.SetState(kStreamFailed);
    out.Clear();
    return stream;
  }
  if (count == 0) {
    out.Clear();
    return stream;
  }
  S text(kNullBody);
  bool complete = true;
  // UINT64_MAX stands for an unknown bound. With a known one count has just been checked against
  // it, so the whole body can be allocated at once.
  if (bound != UINT64_MAX || count <= kUnboundedPiece) {
    text.AllocBuffer(i32(count));
    complete = ReadUnits(stream, text.WritableBuffer(-1, false), count);
  } else {
    text.AllocEmpty(0);
    // For a count of 100000 the first round makes room for 65536 characters and the second for
    // 100000, as double the capacity is cut to count. CommitLength must follow each piece: growing
    // copies only the committed length, so uncommitted characters would be lost.
    for (u32 done = 0; complete && done < count;) {
      u32 n = count - done < kUnboundedPiece ? count - done : kUnboundedPiece;
      u64 room = u64(text.Capacity()) * 2;
      if (room < done + n) room = done + n;
      if (room > count) room = count;
      C* chars = text.WritableBuffer(i32(room), false);
      complete = ReadUnits(stream, chars + done, n);
      done += n;
      text.CommitLength(i32(done));
    }
    if (complete && text.Capacity() != i32(count)) text = S(text.Text(), text.Length());
  }
  if (!complete) {
    // A state the short read has already set is kept.
    if (stream.IsGood()) stream.SetState(kStreamFailed);
    out.Clear();
    return stream;
  }
  out = static_cast<S&&>(text);
  return stream;
}

}  // namespace

CStream& CStream::ReadString(CNarrowString& out, u32 cap) {
  return ReadCountedString(*this, out, cap);
}

CStream& CStream::ReadString(CWideString& out, u32 cap) {
  return ReadCountedString(*this, out, cap);
}

CStream& ReadNarrowString(CStream& stream, CNarrowString& out) {
  return stream.ReadString(out, kMaxStreamStringLength);
}

CStream& ReadWideString(CStream& stream, CWideString& out) {
  return stream.ReadString(out, kMaxStreamStringLength);
}

CStream& WriteNarrowString(CStream& stream, const CNarrowString& text) {
  stream.WriteU32(u32(text.Length()));
  return stream.Write(text.Text(), u32(text.Length()));
}

CStream& WriteWideString(CStream& stream, const CWideString& text) {
  stream.WriteU32(u32(text.Length()));
  const char16_t* chars = text.Text();
  u8 bytes[1024];
  for (i32 done = 0; done < text.Length();) {
    i32 n = text.Length() - done < 512 ? text.Length() - done : 512;
    for (i32 i = 0; i < n; ++i) {
      // Low byte first, the order DecodeUnits expects.
      bytes[2 * i] = u8(chars[done + i]);
      bytes[2 * i + 1] = u8(chars[done + i] >> 8);
    }
    stream.Write(bytes, u32(2 * n));
    done += n;
  }
  return stream;
}
