// The step record's file and lines. Each step's lines go out in one write, so a peer that is
// killed leaves whole steps behind.
#include "net/step_record.h"

#include <zlib.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "net/net_players.h"
#include "net/net_session.h"
#include "platform/files.h"

namespace {

// The figures are written with every this many steps.
constexpr u32 kFiguresPeriodSteps = 100;
// Enough of a command to read its kind and, for an order, its command and first point.
constexpr u32 kHeadBytes = 16;

std::mutex recordLock;
platform::File record;

void WriteText(const std::string& text) {
  std::lock_guard hold(recordLock);
  if (!record.IsOpen()) return;
  u32 moved = 0;
  record.Write(text.data(), u32(text.size()), &moved);
}

bool IsRecording() {
  std::lock_guard hold(recordLock);
  return record.IsOpen();
}

std::string Format(const char* format, auto... values) {
  char line[160];
  const int length = std::snprintf(line, sizeof line, format, values...);
  return std::string(line, length > 0 ? size_t(length) : 0);
}

std::string FiguresLine(u32 step, const CLockStepFigures& figures) {
  return Format("figures %u waited %u resends %u requests %u\n", step, figures.stepsWaited.load(),
                figures.resends.load(), figures.resendRequests.load());
}

}  // namespace

bool OpenStepRecord(const char* gamePath) {
  std::lock_guard hold(recordLock);
  record.Close();
  return record.Open(gamePath, platform::FileAccess::WriteCreate);
}

void CloseStepRecord() {
  std::lock_guard hold(recordLock);
  record.Close();
}

void RecordDeliveredStep(CNetSession& net, u32 step, const CCommandPacketArray& commands) {
  if (!IsRecording()) return;
  std::string text = Format("step %u clock %u length %u commands %d\n", step, net.StepClock().LogicClock(),
                            net.lockStep.stepLength.load(), commands.GetSize());
  for (i32 i = 0; i < commands.GetSize(); ++i) {
    const CCommandPacket& command = *commands[i];
    const u32 crc = u32(crc32(crc32(0, nullptr, 0), command.Data(), command.Size()));
    text += Format("step %u player %d size %u crc %08x head ", step, GamePlayerOfPlayer(command.sender, net),
                   command.Size(), crc);
    for (u32 b = 0; b < command.Size() && b < kHeadBytes; ++b) text += Format("%02x", command.Data()[b]);
    text += '\n';
  }
  if (step % kFiguresPeriodSteps == 0) text += FiguresLine(step, net.figures);
  WriteText(text);
}

void RecordStatusText(CNetSession& net, const CWideString& text) {
  if (!IsRecording()) return;
  const u32 step = net.lockStep.deliveredSteps;
  WriteText(Format("status %u \"", step) + text.ToNarrow().Text() + "\"\n" + FiguresLine(step, net.figures));
}
