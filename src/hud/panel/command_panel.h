// CCommandPanel: the content of the panels that show the local player's selection and what it
// can do. It is not a window: the dialog deriving from it is its owner, in which it creates its
// children: the info area (name, description, six state lines, the hit-point bar and the
// selection list), the grid of command buttons with its two scroll arrows, and the lower area of
// a building's economy lines. It follows the selection through Update (five views: nothing, one
// object, several, a building, a train) and keeps its values current through Refresh. The main
// thread and the logic thread (the interface's tick) use it, both under the frame semaphore.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/object_ref_array.h"
#include "core/strings.h"
#include "hud/panel/portrait_meshes.h"
#include "hud/panel/rich_tooltips.h"
#include "platform/types.h"
#include "ui/anim_button.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/list_box.h"
#include "ui/progress_bar.h"
#include "ui/text_element.h"
#include "ui/ui_element.h"

class CCommandEntryList;
class CDialog;
class CGeneric;
class CSkin;

// Control ids of the panel's children.
enum CommandPanelControl : i32 {
  kPanelPortrait = 0x6000,
  kPanelName = 0x6001,
  kPanelDescription = 0x6002,
  kPanelHitPoints = 0x6003,
  kPanelSelectionList = 0x6006,
  kPanelArrowBack = 0x600c,
  kPanelArrowForward = 0x600d,
  kPanelEconomy = 0x600f,
  kPanelSeparator = 0x6010,
  kPanelStateLine = 0x6100,      // + 0..5
  kPanelCommandButton = 0x6180,  // + slot
};
inline constexpr i32 kPanelStateLines = 6;
// The interface skins the panel's files share: text buttons, name and state lines, the
// separators after the fixed block (across a tall panel, down a wide one), picture buttons.
inline constexpr i32 kPanelTextButtonSkin = 3, kPanelLabelSkin = 52;
inline constexpr i32 kPanelSeparatorTallSkin = 84, kPanelSeparatorWideSkin = 85, kPanelImageButtonSkin = 100;

// The views.
enum CommandPanelView : u8 {
  kViewNothing = 0,
  kViewSingle = 1,
  kViewSeveral = 2,
  kViewBuilding = 3,
  kViewTrain = 4,
};

// 1 shows the description page (name, hit-point bar, description), 0 the state lines; shared
// by every panel, flipped by a click on the portrait.
extern i32 PanelPageSwitch;

// Where the layout puts the areas of a panel, from its rectangle and the interface skins.
struct CPanelAreas {
  UIRect panel{}, info{}, areaA{}, areaB{}, lower{};
  UIRect arrowBack{}, arrowForward{};
  i32 wide = 0;
  i32 arrowOffsetX = 0, arrowOffsetY = 0;  // from the end of area A to the end of area B
  i32 buttonWidth = 0;
  i32 titleWrapWidth = 0;
};
CPanelAreas ComputePanelAreas(const UIRect& panel, bool infoArea, bool lowerArea);

// The values the state lines show, -1 for each that is absent.
struct CObjectStateValues {
  i32 hitPoints = -1, armour = -1, damageA = -1, damageB = -1, range = -1, ammo = -1, mines = -1;
  bool operator==(const CObjectStateValues&) const = default;
};
CObjectStateValues GetObjectStateValues(CGeneric* object);

// A command slot: its button, the skin it was made with (-1 a text button), its tooltip, and the
// list index of the entry it shows.
struct CCommandSlot {
  CRefPtr<CButton> button;
  i32 skin = -1;
  CRefPtr<CTextElement> tooltip;
  i32 hasTooltip = 0;
  CWideString tooltipText;
  u16 entry = 0;
};

class CCommandPanel {
 public:
  CCommandPanel() = default;
  virtual ~CCommandPanel();
  CCommandPanel(const CCommandPanel&) = delete;
  CCommandPanel& operator=(const CCommandPanel&) = delete;

  // The periodic refresh and the selection update (answers 1).
  virtual void Refresh();
  virtual i32 Update(i32 force);
  virtual i32 HasInfoArea() { return 1; }
  virtual i32 HasLowerArea() { return 1; }
  virtual i32 KeepsArrowsVisible() { return 1; }
  // The counted reference, owned by the derived class, that holds the shown object.
  virtual CObjectRef<>& ShownObjectSlot() = 0;

  // Builds every child in the owner for its rectangle, then follows the selection.
  void Layout();

  void ShowNothing();
  void ShowSingle(i32 own, CGeneric* object);
  void ShowSeveral(i32 own);
  void ShowBuilding(i32 own);
  void ShowTrain(i32 own);
  // Null stands for the first live object of the selection.
  void FillSingle(CGeneric* object);
  void FillBuilding(CGeneric* object);
  void FillTrain(CGeneric* object);
  void FillSeveral();
  void ShowGroupDescription(i32 count);
  // The info area for the object on the page PanelPageSwitch names (object_info.cpp).
  void ShowObjectInfo(CGeneric* object);
  void ShowObjectModel(CGeneric* object);
  // The portrait takes the model; the panel keeps what it handed over.
  virtual void HandPortraitModel(const CPortraitModel& model);
  // The state lines and the building text below the commands (state_lines.cpp).
  void ShowStateLines(const CObjectStateValues& values);
  void UpdateStateLines(CGeneric* object);
  void UpdateBuildingText();
  void TogglePanelPage();
  void ClearShownObject();
  void RecreateTooltips(i32 rebuildButtons);

  // The command buttons (command_buttons.cpp).
  void BuildCommandButtons();
  void CreateCommandButtons(i32 first);
  void RemoveCommandButtons();
  void UpdateScrollArrows();
  void ScrollCommandsForward();
  void ScrollCommandsBack();
  void ExecuteEntryAt(i32 index);
  // The standing buttons brought in line with their entries (button_captions.cpp).
  void RefreshCommandButtons();
  void RefreshCommandButton(i32 entryIndex);
  // A click on button slot i; true when i is a slot.
  bool ClickCommandButton(i32 slot);

  // The messages of the panel's controls; 1 when handled.
  i32 HandleControlMessage(u32 message, u32 id, u32 point);

  CDialog* owner = nullptr;       // the dialog that holds the panel
  CDialog* areaWindow = nullptr;  // its inner rectangle is used instead of the owner's
  CRefPtr<CAnimButton> portrait;
  CRefPtr<CStatic> nameText;
  i32 descriptionsAsTooltips = 1;
  CWideString titleString, bodyString;
  CRefPtr<CStatic> descriptionText;
  CRefPtr<CStatic> stateLines[kPanelStateLines];
  i32 nameWidth = 0;
  i32 titleWrapWidth = 0;
  CRefPtr<CProgressBar> hitPointBar;
  i32 hpProgress = 1;
  CRefPtr<CExtendedTooltip> infoTooltip;
  CPortraitModel portraitModel;
  i32 buttonWidth = 0;
  CRefPtr<CListBox> selectionList;
  CRefPtr<CButton> arrows[2];  // back (0x600c), forward (0x600d)
  CGrowArray<CCommandSlot, CUnsavedRecordTraits<CCommandSlot>> slots;
  i32 commandTooltips = 1;
  i32 wide = 0;
  UIRect areaA{}, areaB{};
  i32 areaOffsetX = 0, areaOffsetY = 0;
  u8 arrowsMoved = 0;
  i32 arrowOffsetX = 0, arrowOffsetY = 0;
  i32 onlyRequiredTooltips = 0;
  u8 viewMode = kViewNothing;
  u8 noStateLines = 0;
  i32 own = 0;
  i32 orderArea = 1;
  CCommandEntryList* commandList = nullptr;
  // Paging state of the command buttons.
  i32 shownCount = 0, imageCount = 0, fixedCount = 0, singleBlock = 1;
  i32 firstPosition = 0, lastPosition = -1;
  i32 textButtonsPerColumn = 0, imagesPerColumn = -1, imagesPerRow = -1, imageGap = 0;
  UIRect lowerArea{};
  i32 lowerOffsetX = 0, lowerOffsetY = 0;
  i32 shownHitPoints[4] = {-1, -1, 0, 0};
  CObjectStateValues shownState;
  i32 shownBuildingNumber = -1;
  u32 lastPickTime = 0;

 private:
  void ReleaseChildren();
  void ReleaseControls();
  void ShowObjectView(u8 mode, i32 ownObject, bool atAreaB);
  void PlaceArrows(bool atAreaB);
  void ShowInfoPage(bool shown);
  void CloseEconomyItem();
  void ReleaseInfoTooltip();
  bool InfoTooltipVisible();
  void MakeInfoTooltip(bool visible);
  void ShowBaseNumberText(CGeneric* object);
  // A picture button made again on another skin, keeping its place and id; false when the
  // skin is the one it has.
  bool RecreateImageButton(CCommandSlot& slot, i32 skinNumber);
  void TakeShownObject(CGeneric* object);
  CGeneric* FirstLiveSelected();
  void FillObject(CGeneric* object, u8 kind);
};

// The skin the panels read: entry n of the interface scheme's skin table, or null.
CSkin* PanelSkin(i32 number);
// A skin's fixed size (its absolute value: a negative size is its frame's).
i32 PanelSkinWidth(const CSkin* skin);
i32 PanelSkinHeight(const CSkin* skin);
