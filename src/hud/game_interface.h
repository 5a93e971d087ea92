// CGameInterface: the in-game interface of one local player. It knows which player and world
// it shows, keeps one selection per world, the numbered unit groups, the command waiting for a
// target, the placement cursor, the music player, the scripts' bar texts and console lines,
// and it is saved with the game (class 0x104). Every order the user gives passes IssueOrder.
//
// Ownership: the shell owns the local interface (the session's slot) and deletes it before
// the worlds and players go, at the end of a game and on a refused load alike. The interface
// holds its player uncounted and the player names its interface uncounted: the interface
// detaches from a player that still names it when it goes, and a player that goes first
// clears the pointers of every live interface to it (OnPlayerDestroyed), so neither side ever
// reaches the other freed.
#pragma once

#include "audio/music_player.h"
#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/object_ref_array.h"
#include "core/strings.h"
#include "gamedata/class_ids.h"
#include "gamedata/cell_maps.h"
#include "hud/interface_containers.h"
#include "hud/order_packets.h"
#include "hud/tabs/strike_entries.h"
#include "hud/cursor/interface_placement_host.h"
#include "hud/cursor/placement_cursor.h"
#include "objects/command_entries.h"
#include "objects/command_ids.h"
#include "objects/target_command_table.h"
#include "players/player_interface.h"
#include "platform/types.h"

class CGeneric;
class CGlobalPlayer;
class CLevel;
class COrder;
class CPlayer;
class CDialog;
class CPopupMenu;
class CCursorTooltip;

inline constexpr i32 kInterfaceWorlds = 4;
inline constexpr i32 kInterfaceSlots = 16;
inline constexpr i32 kProductionTabs = 5;
// RememberedBuilders slots: commands 31 (wall) and 34 (narrow bridge).
inline constexpr i32 kRememberedCommands[2] = {kCommandWall, kCommandNarrowBridge};

// The player info exchange of one slot in a network game.
struct CBannerExchange {
  u32 expected = 0;
  u32 received = 0;
  CGrowArray<CInt4> scriptGuids;  // the slot's unit-script files
  u8 bannerGuid[16] = {};
  u8 statisticsGuid[16] = {};
  // Everything cleared; expected as given.
  void Reset(u32 isExpected);
};

class CGameInterface : public CPlayerInterface {
 public:
  CGameInterface();
  CGameInterface(const CGameInterface&) = delete;
  CGameInterface& operator=(const CGameInterface&) = delete;
  ~CGameInterface() override;

  u32 GetClassId() const override { return kClassGameInterface; }
  // The record of the fields the interface saves (game_interface_form.cpp). Load answers false
  // only when the flag word cannot be read; a damaged item fails the stream (state 2).
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  // Once after construction and the first AttachPlayerWorld; leaves flag bit 0 alone.
  void Initialize() override;
  // After every object of a save was read.
  virtual void AfterLoad();
  // The in-game menu of the game's kind from the menu resources, unless there is one.
  void BuildGameMenu();
  // Once per game tick on the logic thread.
  virtual void Tick(u32 tickFlags);
  // A world became active: attaches the slot's player in it when none is attached.
  virtual u32 OnWorldCreated(CLevel* level);
  // Before level goes; quick skips what only a full removal needs.
  virtual void OnWorldRemoved(CLevel* level, u32 quick);
  // world -1: all four.
  virtual void ResetWorldState(i32 world, u32 full);
  // Shows player (null detaches; then playerNumber >= 0 is kept as the slot).
  virtual void AttachPlayerWorld(CPlayer* shown, i32 number);
  // The in-game menu the interface bar shows as its strip; null while there is none.
  virtual CPopupMenu* GetGameMenu() const { return gameMenu; }
  // The object panel's messages, offered first to an interface that fills the panel itself
  // (the editor's tool panel); 1 when it took the message.
  virtual i32 OnObjectPanelMessage(u32, u32, u32) { return 0; }
  // The same for the main panel beside the view (the editor's history bar).
  virtual i32 OnMainPanelMessage(CDialog*, u32, u32, u32) { return 0; }
  // The bar showed (show 1) or hid the object panel.
  virtual void OnPanelVisibility(i32 show) { (void)show; }
  // The bar's menu strip's items (message 0x111); 1 for every message.
  virtual i32 OnMenuStripCommand(CDialog* window, u32 message, u32 id, u32 data) {
    return HandleGameMenuCommand(window, message, id, data);
  }
  // Re-applies the local player's banners after a load.
  void ApplyBanners();
  i32 GetClickFeedbackAge() const;

  // The selection of the shown world; null is empty.
  CObjectRefArray*& GetCurrentSelection() { return selections[currentWorldIndex]; }

  // Selection (game_interface_selection.cpp). Every walk drops the dead entries it meets; a selection that
  // runs empty is deleted. Refusals of an add are silent and answer 1 like a success.
  // mark is the second value of the selected mark (1 lets the object answer with its voice).
  i32 AddToSelection(CGeneric* object, i32 world, u32 mark = 1);
  // The selection of the current world: object alone, or empty for null.
  i32 SelectSingle(CGeneric* object);
  i32 SelectAdd(CGeneric* object);
  // As SelectSingle without ending the interaction or telling of the change (the editor).
  i32 SelectSingleQuiet(CGeneric* object, u32 mark);
  // Takes object (every object for null) out of the current selection.
  i32 Deselect(CGeneric* object);
  CGeneric* GetSingleSelected();
  i32 CountSelected();
  i32 IsOwnUnitSelected();
  // The first live object of the current selection, or null.
  CGeneric* FirstSelected();
  // Owner set and of the interface's player slot.
  bool IsOwn(CGeneric* object) const;
  // Modes: 0 replace, 1 add, 2 remove. Corners are cells, inclusive, in any order.
  i32 SelectInFrame(i32 x1, i32 y1, i32 x2, i32 y2, i32 layer, i32 mode);
  i32 SelectInViewFrame(i32 x1, i32 y1, i32 x2, i32 y2, i32 layer, u32 angle, i32 mode);
  // Visible own units of a kind (0 all ... 7 the reference's type); 1 when any matched.
  i32 SelectByKind(i32 kind, i32 mode, CGeneric* reference);
  // The terrain view's visible cell rectangle clamped to the level: min x, min y, max x, max y.
  void ClampCellToLevel(i32 out[4]);
  void GetVisibleBlockRect(i32 out[4]);
  i32 IsBlockVisible(i32 bx, i32 by);
  void ValidateSelections();
  void MaintainGroups();
  void NoteOwnerChange(CGeneric* object);
  void ApplyOwnerChanges();

  // Cursor kinds and the hover tooltip (game_interface_cursor_kinds.cpp).
  void RefreshCursorKinds();
  void UpdateCursor() { RefreshCursorKinds(); }
  u32 GetCellCursor(i32 x, i32 y);
  u32 GetObjectCursor(CGeneric* object);
  // Shape in bits 0-7, overlays in 8-15 and 16-23, the click feedback in 24-31.
  u32 CursorValueAtCell(i32 x, i32 y);
  u32 CursorValueForObject(CGeneric* object);
  void HideCursorTooltip();
  // The object's tooltip at the cursor in place of the one shown before.
  void ShowCursorTooltip();
  // Its name, or in the tooltip mode its description, into tooltipText.
  void FindCursorTooltipText();

  // The game view's mouse (game_interface_view_mouse.cpp); positions are CMapPos, z 0xFFFF over no cell.
  i32 OnMouseHover(u32 buttons);
  // The held-button step, the press and the two clicks are the slots the level editor takes.
  virtual i32 OnMouseMoveHeld(const CMapPos& position, u32 buttons);
  i32 OnMouseDrag(const CMapPos& pressed, const CMapPos& current, u32 buttons);
  virtual i32 OnLButtonDown(const CMapPos& position, u32 flags);
  i32 OnLButtonUp(const CMapPos& position, u32 flags);
  i32 OnRButtonDown(const CMapPos& position, u32 flags);
  i32 OnRButtonUp(const CMapPos& position, u32 flags);
  i32 OnRButtonClick(const CMapPos& position, u32 flags);
  i32 OnLButtonDblClk(const CMapPos& position, u32 flags);
  // The move of the selection to the position's cell; also the mini-map's click. 1 when issued.
  i32 IssueMoveOrder(const CMapPos& position, u32 flags);
  virtual void ClickObject(CGeneric* object);
  virtual void ClickCell(i32 x, i32 y);
  // A key down over the game view before the bound commands see it; 1 when taken. The game
  // takes none; the level editor has its own shortcuts.
  virtual i32 OnKeyDown(u32 key, u32 modifiers) {
    (void)key, (void)modifiers;
    return 0;
  }
  void HandleViewClick();
  void CancelAction();
  // Back to idle: no pending command, parameter, record or command object; the cursor anew.
  void ResetCommand();
  // 1 on the underground layer of the current view.
  i32 ViewLayer() const;

  // Command start and targeting (game_interface_command_start.cpp).
  void BeginCommand(const CCommandEntry& entry, i32 index, CGeneric* target, u32 noVariant);
  void CancelInteraction(u32 force);
  void OnSelectionChanged(u32 keepRecording, u32 force, u32 keepFrame);
  void IssuePlacementOrder();
  void BeginRecordPlacement(i32 record);
  void CancelBuildingPurchase(i32 record);
  void BeginStrike(i32 strikeId);
  void StartBuildingAction(i32 record);
  void BuyUnit(i32 record, u32 buy);

  // The tick's money text (game_interface_tick.cpp), made and shown when money or capacity changed.
  void UpdateMoneyDisplay();

  // The selection's command list (game_interface_command_list.cpp).
  void BuildCommandList(CCommandEntryList& list, CObjectRefArray** selection, u32 clearFlags);
  void RefreshCommandList();
  CCommandEntryList* GetSortedObjectList() { return &commands; }

  // Groups (game_interface_groups.cpp).
  bool AddObjectToGroup(CGeneric* object, i32 groupNumber);
  void AddProducedUnitToGroup(CGeneric* object, u32 unused);
  void RemoveFromGroup(CGeneric* object, i32 group);
  void RemoveListFromGroup(CObjectRefArray& list, i32 group);
  // Binds the object type under the cursor in the tab bar to a group, or unbinds it; false
  // without a units item under the cursor.
  bool AssignTypeToGroup(i32 group);
  // The binding step of AssignTypeToGroup for a type in a world: binds, or unbinds when the
  // type is bound to group already.
  bool BindTypeToGroup(i32 recordId, i32 world, i32 group);
  i32 FindWorldBinding(const CPlayer* shown) const;
  i32 FindTypeBinding(i32 recordId, i32 entry) const;

  // Tab values and small accessors.
  u32 GetTabValue(i32 world, i32 tab) const;
  void SetTabValue(i32 world, i32 tab, u32 value);
  u32 GetCurrentTab() const { return currentTab; }
  void SetCurrentTab(u32 value) { currentTab = value; }
  CGeneric* GetRememberedBuilder(i32 i) const;
  // The inclusive cell rectangle in which the shown world may be used.
  CCellRect GetPlayableRect() const;
  // The clock and wind are drawn anew at the next tick.
  void RequestClockRedraw();

  // Status displays (game_interface_status_displays.cpp): the clock when its ten minutes changed and the wind
  // when it turned, the money field made anew, the pause line, and all of them at once.
  void UpdateClockAndWind();
  void RefreshMoneyField();
  void ShowMoney();
  void ShowPauseState(bool paused);
  void RefreshStatusDisplays();

  // The scripts' console text displays and toolbar texts (game_interface_console_texts.cpp), by world index
  // 0..3; another world, an index out of range or a removed display does nothing.
  i32 AddConsoleTextDisplay(i32 world, i32 row, i32 left, i32 width, u32 format);
  void RemoveConsoleTextDisplay(i32 world, i32 index);
  // Every display of the world (all worlds for -1) gone with its control, as when its mission
  // ends: the next mission's status line must not keep the last one's goal.
  void ClearConsoleLines(i32 world);
  void SetConsoleText(i32 world, i32 index, const CWideString& text);
  // In the side colour of player slot player when it exists, else of colour index player.
  void SetConsoleTextColor(i32 world, i32 index, i32 player, const CWideString& text);
  // Every display's control made anew in the status window, ids from 8485.
  void RebuildConsoleLines();
  void ShowConsoleLines(i32 world);
  // The status line's text changed; row 0 shows only while it is empty.
  void OnStatusTextChanged(i32 empty);
  // The status window was made anew.
  void ResendStatusTexts();
  // The highest row in use over all worlds plus one; 0 without displays.
  i32 GetConsoleRowCount() const;
  // Slot 0 is the bar's world label, slot 1 its money field, while the mission hands them over.
  void SetToolbarText(i32 world, i32 slot, const CWideString& text);
  void SetToolbarTextColored(i32 world, i32 slot, i32 colour, const CWideString& text);
  void SetToolbarTooltip(i32 world, i32 slot, const CWideString& text);

  // Notices from the player (game_interface_player_notices.cpp).
  void OnUnitAdded(CGeneric* unit, i32 origin, i32 value) override;
  void OnUnitRemoved(CGeneric* unit) override;
  void OnBuildingsChanged(CGeneric* building) override;
  // A finished research shows its video, unless quiet or its file is missing.
  void OnResearchAdded(i32 researchIndex, i32 quiet) override;
  void PlayVideoIfPresent(const char* name);
  void OnAttackAlert(u32 tick) override;
  void MarkPanelsDirty() override {
    panelsDirty = 1;
    tabBarRefreshPending = 1;
  }
  void ShowPlayerMessage(const CWideString& text) override;
  void DropFromSelection(CGeneric* object) override;
  // The player is being destroyed: nothing of the interface points to it afterwards.
  void OnPlayerDestroyed(const CPlayer* gone);
  // OnPlayerDestroyed on every live interface.
  static void ForgetPlayer(const CPlayer* gone);
  // The interfaces constructed and not yet destroyed; the newest of them (null for none).
  static i32 LiveCount();
  static CGameInterface* NewestLive();
  // Destroys every live interface constructed after newestBefore (all for null), newest first.
  static void DestroyBornAfter(CGameInterface* newestBefore);
  // A player names this interface as the one that shows it (a load or SetInterface).
  void OnNamedBy(CPlayer* naming) override;

  // The interface's immediate commands 132..249 (game_interface_command_dispatcher.cpp): keys and buttons
  // that act on the interface, the camera, the selection, groups, the speed and recording.
  // down is the key's edge (1 down, 0 up); ids outside the range do nothing.
  void ExecuteCommand(u32 command, u32 down, u32 unused);
  // The simple (0) or advanced command set; the selection's commands are rebuilt for it.
  void SetAdvancedMode(u32 value);
  // Whether the hover tooltip names the object under the cursor; a shown one is rebuilt.
  void SetCursorTooltipMode(u32 value);
  // Commands 150 and 151 open their give dialog only when these hold. Both need the mission's leave, the player's permission, an ally's computer player in this world
  // and no open OpenDialog; the units also an own unit first in the selection.
  i32 CanOpenGiveUnitsDialog();
  i32 CanOpenGiveMoneyDialog();

  // Front-end windows over the game (game_interface_dialog_commands.cpp). Each opens nothing while OpenDialog
  // is open, hides the hover tooltip and makes the new window OpenDialog (none when it cannot
  // be made). Save (mode 0) and load (1) are refused under session control; the change of
  // script needs an own unit first and, in a session, every peer's player info.
  void OpenSaveLoadDialog(i32 mode);
  void OpenChangeScriptDialog();
  // The campaign flow's statistics screen at a mission's end: it takes the place of the local
  // interface's OpenDialog (ended first); without an interface it opens all the same.
  static void ShowStatisticsDuringGame();
  bool IsDialogOpen() const;

  // The production tab bar's keys (game_interface_production_tab_commands.cpp), while it is the main panel:
  // tab index made current when its page lists items (the pages told of the switch first), the
  // next tab that lists items for a step of 1, the previous one for -1, and the current page scrolled a line.
  void SelectProductionTab(i32 index);
  void StepProductionTab(i32 step);
  void ScrollProductionTab(i32 step);
  // Hold position (13) or lights (54) over a units item: order 295 turns that standing option of
  // the item's type over; false (nothing done) without such an item under the mouse.
  bool ToggleTypeCommandFlag(u32 command);

  // Formation (game_interface_formation.cpp): 1 -> 2 -> 3 -> 1, and the selection's entry of command 135.
  void CycleFormation();

  // Speed (game_interface_speed_commands.cpp): locally within 5..50 with a message, in a session by order
  // for the host only.
  void IncreaseSpeedCommand();
  void DecreaseSpeedCommand();
  void DefaultSpeedCommand();
  // The in-game menu's restart: a Yes/No box, none under session control (null then, or when
  // the box cannot be made).
  CDialog* ConfirmRestart();

  // Groups and selection commands (game_interface_group_commands.cpp). n is 0..9.
  void CreateGroup(i32 n);
  void SelectGroup(i32 n, u32 add, u32 force);
  void RemoveSelectionFromGroup(i32 n);
  // The group bar's operations.
  void DeselectGroup(i32 n);
  void LookAtGroup(i32 n);
  void ClearGroup(i32 n);
  void SelectVisibleOfKind(i32 kind);
  void SelectSpecialHuman();

  // Panel helpers (game_interface_panel_helpers.cpp): the command panel's recording toggles (a start needs an
  // own unit first), its listed objects, the target of a queued order and panel clicks.
  void ToggleRecording(u32 on);
  void ToggleQuickRecording(u32 on);
  void RepeatRecording();
  void ExecuteRecording();
  // The index-th live selected object alone; nothing past the live objects.
  void SelectListedObject(i32 index);
  void LookAtListedObject(i32 index);
  // The target of the first selected own unit's queued order index, when still visible.
  void LookAtQueuedOrder(i32 index);
  // A foreign object only with allowForeign and not for remove, after its world is shown.
  void SelectObjectFromPanel(CGeneric* object, u32 ignored, u32 add, u32 remove, u32 allowForeign);
  // Order 287 with the script's GUID over its parameter bytes 0-15; the panels are rebuilt.
  void IssueChangeScript(const u8 guid[16]);

  // Camera commands (game_interface_camera_commands.cpp).
  void ShowLastTalkEvent();
  void ToggleFollow();
  void GoToNextUnit();
  void CreateMarker(i32 n);
  void SelectMarker(i32 n);
  void SendMapSignToAllies();
  void ShowNorth();
  // Command 248: the first press arms the placing of the assembly point, a second shows the
  // point and ends the placing.
  void StartAssemblyPointCommand();
  // Command 152: the view looks at the order point of the one selected own building that
  // orders units.
  void LookAtOrderPoint();
  // The current view moves smoothly to the cell (x, y) of the interface's world.
  void LookAtCell(i32 x, i32 y);
  // The current view moves to the object's cell, switching to the object's world first.
  void LookAtObject(CGeneric* object);
  void LookAtFirstSelected() { LookAtObject(FirstSelected()); }

  // Diplomacy (game_interface_diplomacy_orders.cpp): the player orders 280 to 286 for the selection, slot the
  // interface's player. An answer holds back the next offer's dialog for AllianceOfferDelay.
  void DeclareEnemy(i32 other);
  void DeclareNeutral(i32 other);
  void OfferAlliance(i32 other);
  void AnswerAllianceOffer(i32 offerer, i32 accept);
  void GiveUnits(i32 receiver);
  void GiveMoney(i32 receiver, i32 amount);
  // The alliance and give dialogs as commands 149, 150 and 151 open them.
  void OpenAllianceDialog();
  void OpenGiveDialog(i32 giveMoney);
  // The in-game menu's items 0x2001 to 0x2007 (message 0x111); 1 for every message.
  i32 HandleGameMenuCommand(CDialog* window, u32 message, u32 id, u32 data);
  // The tick's share of diplomacy: the next offer's dialog, the end of one whose offer went,
  // and the open dialog's periodic update.
  void TickDiplomacyDialogs();
  // The diplomacy message the players' code asks for (game_interface_diplomacy_notices.cpp).
  void AnnounceDiplomacyChange(i32 slotA, i32 slotB, i32 kind);

  // The player info exchange of a network game (player_info.cpp).
  bool SendPlayerInfo();
  void ReceivePlayerInfo(const u8* packet, u32 length, i32 senderSlot);

  // Orders (order_packets.cpp).
  // For object alone, or for the current world's selection when it is null.
  void IssueOrder(COrder* order, CGeneric* object);
  // In a session: order 168 for the selection, telling every peer at one step that the game
  // player (its number in the first position's x byte) has left.
  void AnnouncePlayerLeft(i32 gamePlayer);
  // In a session: order 167 for the selection, telling every peer at one step that the local
  // player's net voice switch (the second position's x byte) changed.
  void AnnounceVoiceSwitch(i32 value);
  // The packet built in messageBuffer; its length, 0 without order or player.
  i32 SerializeOrder(const u8*& packet, COrder* order, CGeneric* object);
  u8 ComputeSelectionDelta(CObjectIdArray& sent, CObjectIdArray& outgoing);
  // The session's delivery of one interface packet of a step, the sender's own included.
  void ReceiveGameMessage(const u8* data, u32 length, i32 senderSlot);
  // What the last received packet came to (tests and the fuzz target read it).
  COrderPacketResult lastReceiveResult = COrderPacketResult::kOk;

  CPlayer* player = nullptr;  // not counted
  i32 playerNumber = 0;
  CObjectRefArray* selections[kInterfaceWorlds] = {};
  i32 currentWorldIndex = 0;
  CObjectRef<> rememberedBuilders[kInterfaceWorlds][2];
  u32 firstTickPending = 1;
  CUnitGroupList groups;
  i32 lastRecalledGroup = -1;
  // The marker names group g in its low 16 bits.
  bool IsLastRecalledGroup(i32 g) const { return lastRecalledGroup != -1 && (lastRecalledGroup & 0xFFFF) == g; }
  CPlacementCursor placementCursor;
  CInterfacePlacementHost placementHost{*this};
  CNewUnitGroups newUnitGroups;
  CTargetCommandTable cursorKinds;
  u32 clickFeedbackTime = 0;
  u32 clickFeedbackKind = 0;
  u8 interactionState = 0;
  u8 frameSelectMode = 0;
  u32 commandCursor = 0;
  u32 placementEvaluation = 0;
  u8 placementKind = 0;
  u32 pendingCommand = kCommandDefault;
  u32 pendingParameter = 0;
  i32 pendingRecord = -1;
  CObjectRef<> commandObject;
  u8 formationSetting = 2;
  i32 frameStartCell[2] = {-1, -1};
  CMapPos frameCornerA{};
  CMapPos frameCornerB{};
  u32 frameViewAngle = 0;
  u32 rightClickArmed = 0;
  CCommandEntryList commands;
  CViewMarkList viewMarks;
  i32 nextUnitIndex[kInterfaceWorlds] = {-1, -1, -1, -1};
  i32 panelRefreshCountdown = 0;
  i32 allianceOfferDelay = 0;
  i32 commandTextCountdown = 15;
  u32 panelsDirty = 0;
  u32 tabBarRefreshPending = 0;  // the tab bar rebuilds its pages at the next tick (not saved)
  u8 recordingState = 0;
  CMapPos lastEventJumpCell{0, 0, 0xFFFF};
  i32 lastEventJumpIndex = -1;
  CConsoleLineList consoleLines[kInterfaceWorlds];
  u32 consoleLinesVisible = 1;
  CWideString toolbarTexts[kInterfaceWorlds][2];
  CWideString toolbarTooltips[kInterfaceWorlds][2];
  CMusicPlayer musicPlayer;
  u32 cursorTooltipMode = 0;
  CObjectRef<> tooltipObject;
  u32 ownerChangePending = 0;
  u32 ownerChangeWorlds = 0;
  u32 missionEndShown = 0;
  u32 advancedMode = 0;
  u32 tabValues[kInterfaceWorlds][kProductionTabs] = {};
  u32 currentTab = 0;
  u32 sharedLevelFlags = 0;
  CObjectRef<> cursorObject;
  // The hover tooltip: the mouse where the count began, the count, the text and the window
  // showing it at the cursor (closed and released before the next one is made).
  i32 tooltipMouse[2] = {0, 0};
  i32 tooltipHoverCount = 0;
  CWideString tooltipText;
  CRefPtr<CCursorTooltip> cursorTooltip;
  i32 repauseCountdown = -1;
  CDialog* openDialog = nullptr;  // counted window
  CPopupMenu* gameMenu = nullptr;  // counted: the interface holds it from Initialize or AfterLoad on
  i32 shownMoney[2] = {-1, -1};
  i32 shownWind[2] = {i32(0x80000000), i32(0x80000000)};
  u8 shownClock[2] = {0xFF, 0xFF};
  // The three references of the command panel, saved and released with the interface.
  CObjectRef<> commandPanelObjects[3];
  // Per player slot, the ids last announced in order packets; the packet buffers.
  COrderChannel orderChannel;
  CBannerExchange bannerExchange[kInterfaceSlots];
  u32 bannerExchangeComplete = 0;

 private:
  // The frame selections' walk: block rows top / 4 .. bottom / 4, each over the block columns
  // columns(block row) answers; an object qualifies where inFrame(object, cell x, cell y) holds.
  template <class InFrame, class Columns>
  void SelectInBlocks(i32 top, i32 bottom, InFrame inFrame, i32 layer, i32 mode, Columns columns);
  void FrameSelectObject(CGeneric* object, i32 mode, bool& first);
  // AddToSelection's rules; knownAbsent skips the search for the object among the members
  // (a frame that emptied the selection meets each object once).
  i32 AdmitToSelection(CGeneric* object, i32 world, u32 mark, bool knownAbsent);
  // Ends the selection frame (when endFrame) or the armed command, which a command that stays
  // armed survives unless forced.
  void EndInteractionState(bool endFrame, u32 force);
  // The cursor's parts (game_interface_cursor_kinds.cpp).
  CGeneric* RangeReference();
  i32 IsTargetInRange(CGeneric* building, i32 fineX, i32 fineY, i32 layer, i32 reach);
  i32 CommandReach(CGeneric* building);
  i32 CellCategory(i32 x, i32 y, i32 layer);
  i32 ObjectCategory(CGeneric* object);
  u32 PackCursorValue(u32 kind);
  bool AcceptsAsCursorObject(CGeneric* object);
  // The mouse's parts (game_interface_view_mouse.cpp).
  void EndSelectionFrame();
  // A trace line of what a click selected, and of each order a click gives, for whoever
  // reads the log of a game played by hand.
  void TraceSelection();
  void IssueClickOrder(u32 command, i32 x, i32 y, i32 layer, CGeneric* target, CGeneric* alone);
  bool SelectionOwnedForOrders();
  // Command start's parts (game_interface_command_start.cpp): an order for the selection with a record id,
  // a command waiting in state for its target.
  void IssuePlayerOrder(u32 command, i32 record = -1);
  void ArmCommand(u8 state, u32 command, CGeneric* target, u32 cursor);
  // The group's members lose their group byte and both lists go; LastRecalledGroup forgets
  // it.
  void EmptyGroup(i32 group);
  // An order without target or parameters for the selection; a full order pool gives none.
  void IssuePlainOrder(u16 command);
  // A recording toggle: on needs an own unit first and gives startOrder; off gives endOrder.
  void SwitchRecording(u32 on, u16 startOrder, u16 endOrder, u8 state);
  void ResetBannerExchange();
  // The hover tooltip hidden and OpenDialog released, before a new window takes its place.
  void ReleaseOpenDialog();
  // The players that named the interface; each is told to forget it when it goes.
  CGrowArray<CPlayer*, CUnsavedRecordTraits<CPlayer*>> namedBy_{};
  // The live interfaces, linked from construction to destruction.
  CGameInterface* nextLive_ = nullptr;
  CGameInterface* previousLive_ = nullptr;
};

// The strike page's entries as a save holds them: written empty while no strike page exists;
// a load reads into it (the page makes its entries again from the buildings) and AfterLoad
// empties it.
CStrikeBuildingArray& StoredItemList();

// The local interface as the shell's session holds it; hud reads it through this.
void SetLocalInterfaceSlot(CGameInterface* const* slot);
CGameInterface* LocalInterface();

// Creates the interface of player's part in world worldIndex (0..3) and builds its menus and
// panels; the mini-map then shows player. It becomes localInterface when that is null; the
// caller owns it otherwise. Null for a null player or a world index outside the table.
CGameInterface* CreateGameInterface(CGlobalPlayer* player, i32 worldIndex,
                                    CGameInterface*& localInterface);

// The interface's answers to the players and the scripts (serving playerInterfaces'
// OnPlayerDestroyed, scriptInterface's groups and the session's game messages).
void RegisterGameInterfaceServices(CGameInterface* const& localInterface);
