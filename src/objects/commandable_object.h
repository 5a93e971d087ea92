// CCommandableObject: the owned object that carries a unit script. It holds the script's
// instance, a small state machine, the unit's own current command with its target, the order
// being executed and a text the script keeps; every unit class derives from it.
#pragma once

#include "core/base_objects.h"
#include "core/strings.h"
#include "gamedata/class_ids.h"
#include "objects/command_ids.h"
#include "objects/owned_object.h"
#include "objects/saved_unit_record.h"
#include "platform/types.h"

class CScriptCode;
class CScriptInstance;
class CTransfer;

inline constexpr i32 kStateIdle = 0;
inline constexpr i32 kStateWaiting = 1;

inline constexpr u32 kFlagScriptArgument = 1u << 7;
inline constexpr u32 kFlagCommandStopped = 1u << 8;
inline constexpr u32 kFlagWaiting = 1u << 21;
inline constexpr u32 kCrewWeaponsManned = 0xF8000;
inline constexpr u16 kStatusOrderBlocking = 0x101;

// The command block: command id, target cell, three words carried along, argument.
struct CCommandBlock {
  u16 command = kCommandNone;
  u16 targetX = 0;
  u16 targetY = 0;
  u16 targetLevel = 0;
  u16 words[3] = {};
  u16 argument = 0;
};

class CCommandableObject : public COwnedObject {
 public:
  CCommandableObject();
  ~CCommandableObject() override;

  u32 GetClassId() const override { return kClassCommandableObject; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  void FinishCreation() override;
  void AttachScript(CScriptCode* code) override;
  void ReleaseLinks(i32 reason) override;
  void ReleaseLinksToWorld(CLevel* world) override;
  i32 Tick(u32 tickFlags) override;
  i32 BeginOrder(COrder* order) override;
  i32 BeginImmediateOrder(COrder* order) override;
  bool IsExecutingOrder() override { return currentOrder.Get() != nullptr; }
  void ChangePlayer(CObjectOwner* newPlayer, i32 reason) override;
  i32 UpdateCrewFlags() override;
  void CollectCommands(CCommandEntryList* list) override;
  i32 IsCommandAvailable(i32 command) override;
  i32 GetCommandTexts(i32 command, CNarrowString* name, CNarrowString* text,
                      i32* value) override;

  // The script-visible methods.
  void Wait(i32 ticks) override;
  i32 IsWaiting() override { return state == kStateWaiting ? 1 : 0; }
  void EndCommand(i32 result) override;
  i32 IsIdle() override { return block.command == kCommandNone ? 1 : 0; }
  i32 GetPlayerColour() override;
  i32 IsCellVisible(i32 x, i32 y, i32 level) override;
  i32 IsCellKnown(i32 x, i32 y, i32 level) override;
  i32 GetCellMemory(i32 x, i32 y, i32 level) override;
  i32 IsEnemyOf(CGeneric* other) override;
  i32 IsNeutralTo(CGeneric* other) override;
  i32 IsFriendOf(CGeneric* other) override;
  i32 CanSee(CGeneric* other) override;
  i32 GetEntryMinX() override;
  i32 GetEntryMinY() override;
  i32 GetEntryMaxX() override;
  i32 GetEntryMaxY() override;
  i32 GetAreaMinX() override;
  i32 GetAreaMinY() override;
  i32 GetAreaMaxX() override;
  i32 GetAreaMaxY() override;
  i32 CellDistanceToCell(i32 x, i32 y) override;
  i32 CellDistanceToObject(CGeneric* other) override;
  i32 CellDistanceToFootprint(CGeneric* other) override;
  const char16_t* GetScriptText() override { return scriptText.Text(); }
  i32 FineDistanceToCell(i32 x, i32 y) override;
  i32 FineDistance3DToCell(i32 x, i32 y) override;
  i32 FineDistanceToObject(CGeneric* other) override;
  i32 FineDistance3DToObject(CGeneric* other) override;
  i32 FineDistanceToFootprint(CGeneric* other) override;
  i32 FineDistance3DToFootprint(CGeneric* other) override;
  CGeneric* Self() override { return this; }

  // Operations the unit classes replace.
  virtual i32 IsAlive() { return 1; }
  virtual i32 TickWithDriver();
  virtual i32 TickWithoutDriver();
  virtual void ContinueCommand();
  virtual void StopCommand();
  virtual void MarkWaiting(i32 finished);
  virtual void FillSavedUnit(SavedUnitRecord& record);
  virtual void ApplySavedUnit(const SavedUnitRecord& record);
  virtual void ApplySavedAmmo(const SavedUnitRecord& record);
  virtual i32 IsCommandAllowed(i32 command) { (void)command; return 1; }
  virtual void SetScriptText(const char* text);
  // The text a script set on the unit: its own name, shown before its record's.
  const CWideString& GetScriptText() const { return scriptText; }

  // The command setters; each then starts the command.
  void SetCommand(u16 command);
  void SetCommandWithArg(u16 command, u16 argument);
  void SetCommandOnObject(u16 command, CGeneric* target);
  void SetCommandOnObjectWithArg(u16 command, CGeneric* target, u16 argument);
  void SetCommandAtCell(u16 command, u16 x, u16 y, u16 level);
  void SetCommandAtCellWithArg(u16 command, u16 x, u16 y, u16 level, u16 argument);

  void SetState(i32 newState) { state = newState; }
  i32 GetState() const { return state; }
  void SetStateAndSettle(i32 newState);
  bool HasCommand() const { return block.command != kCommandNone; }
  u16 GetCommandId() const { return block.command; }
  // Moves the current command out: the block copied, its id cleared, its target handed over.
  void TakeCommand(CCommandBlock* out, CRefPtr<CGeneric>* target);

  // The script's answer to event n; 0 without an instance.
  u32 CallScriptEvent(u32 n);
  u32 CallScriptEventWithArg(u32 n, u32 argument);
  // 1 when the script now runs (also when it already did); the old one stays on failure.
  i32 ChangeScript(const CInt4& scriptId);
  // The id of the running script; null without one.
  CInt4 GetScriptId() const;

  CScriptInstance* GetScriptInstance() const { return scriptInstance; }
  const CCommandBlock& GetCommandBlock() const { return block; }
  CGeneric* GetCommandTarget() const { return commandTarget.Get(); }
  COrder* GetCurrentOrder() const { return currentOrder.Get(); }
  i32 GetWaitCounter() const { return waitCounter; }

 protected:
  // Hands the order to the script function of its command; immediate orders never become
  // current.
  void RunCommandScript(COrder* order, bool immediate);
  void StartCommand();
  // The script function of the order's command with the arguments of its kind; 0 without
  // an instance or for a kind above 7.
  u32 CallOrderFunction(COrder& order, i32 argumentKind);
  bool HasDriver() const { return (crewFlags & kCrewCanDrive) != 0; }
  // The script instance's function n, as an empty table answers without one.
  u32 CallScript(u32 n);
  // Drops the instance after its clean-up function.
  void EndScript();
  // The script machine's handle of this object, as scripts and instances see it.
  u32 OwnerHandle();

  // The order whose command runs now; kinds that run orders without a script set it too.
  CRefPtr<COrder> currentOrder;

 private:
  void DropCommand();
  // The current option text of the command's function; empty when the script lacks it.
  CWideString CommandName(i32 command);
  CLevel* World();
  // The block visibility word of the cell's block at the level, ANDed with the owner's bit.
  u16 OwnerBlockVisibility(i32 x, i32 y, i32 level);
  // The commandable object's part of its stream form, after its script instance.
  void Transfer(CTransfer& t);

  CScriptInstance* scriptInstance = nullptr;  // owned
  i32 state = kStateIdle;
  CCommandBlock block;
  CRefPtr<CGeneric> commandTarget;
  i32 waitCounter = 0;
  CWideString scriptText;
};
