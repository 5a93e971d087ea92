// Files between the players of a session: a named file becomes a payload {u32 1, u32 size S,
// u32 flag, u32 name length N, N name bytes, S file bytes} pushed through the player's file
// channel (0xF0F0); the receiver writes it to a temporary file under InternetTemp\, moves it
// under Download\ in the output folder, registers it and tells the file-arrival callback.
//
// Outside input, so the receiver checks it all:
// - the name is mapped into Download\ and then confined: relative, at most 259 bytes and three
//   parts, each a plain name that Linux and Windows both accept (no "." or "..", no drive, no
//   control characters, none of <>:"/|?*, no trailing dot or space, no device name such as CON
//   or LPT1); nothing is written outside Download\ and InternetTemp\, and an existing file is
//   never replaced (a numbered name is taken);
// - S is at most kMaxTransferFileSize; a name longer than the header holds, a type other than 1
//   or a size past the cap leave the payload unreadable, so the rest of that channel's stream
//   is dropped until the player leaves; a refused name skips its S bytes and reading goes on;
// - a file is kept only when its stream header carries a GUID that this session asked for or
//   was offered, and never when the file system already holds a file under it: a file without
//   a GUID is one nobody can have asked for;
// - a player whose files are refused kMaxRefusedFilesPerPeer times, or whose refused files come
//   to kMaxRefusedBytesPerPeer bytes, is not read any further until it leaves.
// Each refusal is counted by reason.
//
// Sends run under the session lock; a name queued behind a send is started by the next frame
// step (StartQueuedFileSends), never from a send completion on the worker thread.
#pragma once

#include <memory>
#include <string>

#include "platform/types.h"

class CNetSession;
CNetSession& NetSession();
class CFileSystem;
class ITransferPayloadReader;

inline constexpr u32 kTransferPayloadType = 1;
inline constexpr u32 kTransferPayloadHeader = 16;
inline constexpr u32 kMaxTransferFileSize = 256u << 20;
inline constexpr u32 kMaxTransferNameBytes = 259;
inline constexpr u32 kMaxPendingFileNames = 1024;
inline constexpr u32 kMaxExpectedFiles = 4096;
inline constexpr u32 kMaxReceivedNameParts = 3;
inline constexpr u32 kMaxPlainNameBytes = 255;
inline constexpr u32 kMaxRefusedFilesPerPeer = 32;
inline constexpr u64 kMaxRefusedBytesPerPeer = 32ull << 20;

enum class CFileRefusal : u8 {
  kBadType,         // a payload type other than 1
  kNameTooLong,     // a name length past kMaxTransferNameBytes
  kTooLarge,        // S past kMaxTransferFileSize
  kNameNotConfined, // the mapped name leaves Download\ or holds what a name may not
  kNotExpected,     // a GUID no request or offer of this session named
  kAlreadyHeld,     // a GUID the file system holds a file under already
  kNoTemporaryFile, // the temporary file could not be written
  kNotStored,       // the move under Download\ failed
  kPeerQuotaSpent,  // the player's refused files passed their count or bytes
};
inline constexpr u32 kFileRefusalCount = 9;

// The final name of a received name, relative to the output folder; false (with the reason)
// when it may not be written.
bool MapReceivedFileName(const char* name, u32 length, std::string* mapped);
// One part of a received name: a name both systems' file systems take as it stands.
bool IsPlainFileName(const std::string& part);

// Starts sending the file to the player, or queues it behind the file on its way: 1 when the
// send started; 0 when the file has no disk path, cannot be read whole, is too large, or was
// queued (or the queue is full).
u32 SendFileToPeer(CNetSession& net, u32 peerId, const char* name);
// The slot's player; takes the session lock.
u32 SendFileToPlayer(i32 slot, const char* name, CNetSession& net = NetSession());
// The name waits behind another file to the player.
bool IsFileSendQueued(CNetSession& net, u32 peerId, const char* name);
// The frame step's part: each channel that finished its file starts the next queued name.
void StartQueuedFileSends(CNetSession& net);
// A GUID this session asked for or was offered; a received file under it may be kept.
void ExpectFile(CNetSession& net, const u8 guid[16]);
// The payload reader of a newly opened channel.
std::unique_ptr<ITransferPayloadReader> MakeFileReceiver(CNetSession& net, u32 peerId);
// The file system the session's transfers read and register in.
CFileSystem& TransferFileSystem(CNetSession& net);
