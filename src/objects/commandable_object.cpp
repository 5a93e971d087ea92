// The commandable object's life cycle, stream form, tick and state machine of its own
// current command.
#include "objects/commandable_object.h"

#include <utility>

#include "core/archive_stream.h"
#include "core/stream.h"
#include "core/strings.h"
#include "core/transfer.h"
#include "objects/order.h"
#include "objects/world_links.h"
#include "script/builtin_natives.h"
#include "script/script_code.h"
#include "script/script_instance.h"

namespace {

// Script texts from a save are cut here, like those a script sets.
constexpr u32 kMaxScriptTextLength = 1024;

}  // namespace

CCommandableObject::CCommandableObject() = default;

// The script ends first, so its clean-up function runs while the order and the target are still
// held.
CCommandableObject::~CCommandableObject() {
  EndScript();
  currentOrder.Release();
  commandTarget.Release();
}

u32 CCommandableObject::OwnerHandle() { return ScriptObjectHandle(ScriptMachine(), this); }

// Answers 0 without a script, which a caller cannot tell from a script function that returned 0.
u32 CCommandableObject::CallScript(u32 n) {
  return scriptInstance ? scriptInstance->CallFunction(n) : 0;
}

// The member is cleared before the delete, so a clean-up function that calls back into this object
// finds no script and CallScript answers 0 instead of entering the instance being destroyed.
void CCommandableObject::EndScript() {
  CScriptInstance* ending = scriptInstance;
  scriptInstance = nullptr;
  delete ending;  // runs the script's clean-up function
}

CInt4 CCommandableObject::GetScriptId() const {
  return scriptInstance && scriptInstance->GetCode() ? scriptInstance->GetCode()->GetFileId()
                                                    : CInt4{};
}

void CCommandableObject::FinishCreation() {
  CallScript(3);
  COwnedObject::FinishCreation();
}

// The new instance is created before the old one ends. With null code or a failed creation the
// object therefore keeps the script it has.
void CCommandableObject::AttachScript(CScriptCode* code) {
  if (!code) return;
  CScriptInstance* created = CScriptInstance::Create(code, OwnerHandle());
  if (!created) return;
  EndScript();
  scriptInstance = created;
}

// The order and the command are dropped before script function 4 runs, so the script finds neither
// of them pending.
void CCommandableObject::ReleaseLinks(i32 reason) {
  currentOrder.Release();
  DropCommand();
  CallScript(4);
  COwnedObject::ReleaseLinks(reason);
}

// Drops only what points into the given world: the order if its target belongs there, and the
// pending command if its own target does. Other links stay, yet script function 4 is called in
// either case.
void CCommandableObject::ReleaseLinksToWorld(CLevel* world) {
  COwnedObject::ReleaseLinksToWorld(world);
  if (currentOrder.Get() && BelongsToWorld(currentOrder->GetTarget(), world)) {
    currentOrder.Release();
  }
  if (BelongsToWorld(commandTarget.Get(), world)) DropCommand();
  CallScript(4);
}

// The block is copied while it still holds the command id; clearing it afterwards marks the
// command as taken, so it is not handed out twice.
void CCommandableObject::TakeCommand(CCommandBlock* out, CRefPtr<CGeneric>* target) {
  *out = block;
  block.command = kCommandNone;
  *target = std::move(commandTarget);
}

// Clears just the id and the target. The argument and the cell words keep their old values and
// mean nothing while the id is kCommandNone.
void CCommandableObject::DropCommand() {
  block.command = kCommandNone;
  commandTarget.Release();
}

// A 0 from the base tick or from the state step ends the tick before the script runs. The script's
// state function needs a driver, or at least manned weapons.
i32 CCommandableObject::Tick(u32 tickFlags) {
  if (!IsAlive()) return 0;
  if (!COwnedObject::Tick(tickFlags)) return 0;
  const i32 ticked = HasDriver() ? TickWithDriver() : TickWithoutDriver();
  if (!ticked) return 0;
  if ((HasDriver() || (crewFlags & kCrewWeaponsManned) != 0) && scriptInstance) {
    scriptInstance->RunState();
  }
  return 1;
}

// A wait of 3 counts down to 0 over three ticks and turns idle on the fourth, when a command given
// meanwhile is taken up. In states other than idle and waiting the answer is 0, which keeps the
// script from running.
i32 CCommandableObject::TickWithDriver() {
  if (state == kStateIdle) return 1;
  if (state != kStateWaiting) return 0;
  if (waitCounter > 0) {
    --waitCounter;
    return 1;
  }
  MarkWaiting(1);
  SetStateAndSettle(kStateIdle);
  return 1;
}

// The wait counter stands still here; UpdateCrewFlags ends a wait when the driver is lost.
i32 CCommandableObject::TickWithoutDriver() {
  return state == kStateIdle || state == kStateWaiting ? 1 : 0;
}

void CCommandableObject::StartCommand() {
  // Only an idle object needs its driver to take a command; a busy one continues it.
  if (state == kStateIdle && !HasDriver() && block.command != kCommandLetCrewOut &&
      block.command != kCommandExitSingleCrew) {
    DropCommand();
    return;
  }
  ContinueCommand();
}

// The state is set first because ContinueCommand tests it. Unlike in StartCommand, a missing
// driver drops the command whatever the new state is, except for the two commands that let crew
// out.
void CCommandableObject::SetStateAndSettle(i32 newState) {
  state = newState;
  if (block.command == kCommandNone) return;
  if (!HasDriver() && block.command != kCommandLetCrewOut &&
      block.command != kCommandExitSingleCrew) {
    DropCommand();
  } else {
    ContinueCommand();
  }
}

// Handles the wait command only; others stay in the block until TakeCommand fetches them or they
// are dropped or replaced. A wait that arrives during a wait restarts the counter with its own
// length, and one that arrives in a busy state stays pending.
void CCommandableObject::ContinueCommand() {
  if (block.command != kCommandWait || (state != kStateIdle && state != kStateWaiting)) return;
  // The wait command is taken out at once; what it carried is not needed beyond its length.
  const u16 ticks = block.argument;
  DropCommand();
  waitCounter = ticks;
  MarkWaiting(0);
  // Assigned directly, since the block was just emptied and there is no command left to settle.
  state = kStateWaiting;
}

void CCommandableObject::MarkWaiting(i32 finished) {
  if (finished == 0) {
    flags |= kFlagWaiting;
  } else {
    flags &= ~kFlagWaiting;
  }
}

// Calls the base class's ReleaseLinks rather than this class's own, so script function 4 does not
// run: the object stops but is not being taken away.
void CCommandableObject::StopCommand() {
  COwnedObject::ReleaseLinks(3);
  currentOrder.Release();
  DropCommand();
  flags |= kFlagCommandStopped;
}

i32 CCommandableObject::UpdateCrewFlags() {
  // Remembered before the base class updates the flags, so that only the loss of a driver cuts a
  // wait short and not other crew changes.
  const bool hadDriver = HasDriver();
  const i32 answer = COwnedObject::UpdateCrewFlags();
  if (hadDriver && !HasDriver() && state == kStateWaiting) {
    waitCounter = 0;
    MarkWaiting(1);
    // With the driver gone, this also drops a pending command unless it is one of the two that let
    // crew out.
    SetStateAndSettle(kStateIdle);
  }
  return answer;
}

// Replaces a command still pending. The argument and cell words are left from earlier commands, so
// this form suits commands that read neither.
void CCommandableObject::SetCommand(u16 command) {
  block.command = command;
  commandTarget.Release();
  StartCommand();
}

void CCommandableObject::SetCommandWithArg(u16 command, u16 argument) {
  block.command = command;
  block.argument = argument;
  commandTarget.Release();
  StartCommand();
}

void CCommandableObject::SetCommandOnObject(u16 command, CGeneric* target) {
  block.command = command;
  commandTarget.Reset(target);
  StartCommand();
}

void CCommandableObject::SetCommandOnObjectWithArg(u16 command, CGeneric* target, u16 argument) {
  block.command = command;
  block.argument = argument;
  commandTarget.Reset(target);
  StartCommand();
}

void CCommandableObject::SetCommandAtCell(u16 command, u16 x, u16 y, u16 level) {
  block.command = command;
  block.targetX = x;
  block.targetY = y;
  block.targetLevel = level;
  commandTarget.Release();
  StartCommand();
}

void CCommandableObject::SetCommandAtCellWithArg(u16 command, u16 x, u16 y, u16 level,
                                                 u16 argument) {
  // The argument has to be in the block before the call, because SetCommandAtCell starts the
  // command at once.
  block.argument = argument;
  SetCommandAtCell(command, x, y, level);
}

// The length is kept in 16 bits, so only 0 to 65535 ticks pass unchanged.
void CCommandableObject::Wait(i32 ticks) { SetCommandWithArg(kCommandWait, u16(ticks)); }

void CCommandableObject::EndCommand(i32 result) {
  CRefPtr<COrder> finished;
  // The extra reference keeps the finished order alive after the member lets go of it. The member
  // must be empty before the queue advances, so that releasing it cannot discard an order set by
  // that call. Without a current order the queue is given null.
  finished.Attach(currentOrder.Get() ? (currentOrder->AddRef(), currentOrder.Get()) : nullptr);
  currentOrder.Release();
  AdvanceOrderQueue(finished.Get(), result);
}

u32 CCommandableObject::CallScriptEvent(u32 n) {
  return scriptInstance ? scriptInstance->QueryEvent(n) : 0;
}

u32 CCommandableObject::CallScriptEventWithArg(u32 n, u32 argument) {
  return scriptInstance ? scriptInstance->CallEvent1(n, argument) : 0;
}

void CCommandableObject::SetScriptText(const char* text) {
  // Null is taken as an empty text, which clears the earlier one.
  scriptText = CNarrowString(text ? text : "").ToWide();
}

// Writes the base class, then the script, then this class's fields; Load reads them in the same
// order. A stream that is not an archive stream is marked as failed, although the first two parts
// have been written by then.
bool CCommandableObject::Save(CStream& stream) {
  if (!COwnedObject::Save(stream)) return false;
  CScriptInstance::Save(stream, scriptInstance);
  if (!stream.IsGood()) return false;
  if (!AsArchiveStream(stream)) {
    stream.SetState(kStreamFailed);
    return false;
  }
  CWritingTransfer transfer(stream);
  Transfer(transfer);
  return true;
}

bool CCommandableObject::Load(CStream& stream) {
  if (!COwnedObject::Load(stream)) return false;
  // Loaded into a local first, so a failed read leaves the present script running. The old
  // script's clean-up runs only once its replacement is ready.
  CScriptInstance* loaded = nullptr;
  if (!CScriptInstance::LoadWhole(stream, loaded, OwnerHandle())) return false;
  EndScript();
  scriptInstance = loaded;
  if (!AsArchiveStream(stream)) {
    stream.SetState(kStreamFailed);
    return false;
  }
  CReadingTransfer transfer(stream);
  Transfer(transfer);
  if (scriptText.Length() > i32(kMaxScriptTextLength))
    scriptText = CWideString(scriptText.Text(), i32(kMaxScriptTextLength));
  return true;
}

// Serves saving and loading alike, so the order and width of these calls are the stream layout,
// and changing them makes earlier saves unreadable. The wait counter is stored with the state,
// which lets a loaded wait continue where it stood.
void CCommandableObject::Transfer(CTransfer& t) {
  t.U32(state).Ref(currentOrder, kClassOrder);
  t.U16(block.command).U16(block.targetX).U16(block.targetY).U16(block.targetLevel);
  for (u16& word : block.words) t.U16(word);
  t.U16(block.argument).Ref(commandTarget, kClassGeneric).U32(waitCounter);
  t.WideString(scriptText);
}
