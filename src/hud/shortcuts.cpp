// The built-in shortcut and key-name tables and their lookups.
#include "hud/shortcuts.h"

#include <cstdio>

#include "core/translation.h"
#include "objects/command_definitions.h"
#include "platform/keyboard_layout.h"
#include "ui/input_system.h"

// Holds the built-in shortcut rows and key names, and turns command ids into key bindings and key
// codes into names. BuildDefaultCommandTable fills ShortcutIndex and KeyBindings from
// ShortcutTable; LoadKeyNames then fills localeKeys, which GetKeyName prefers to the built-in
// names. The tables work by shared row numbers: a row of KeyBindings belongs to the same row of
// ShortcutTable, and a row of localeKeys to the same row of kKeyNames. FindKeyBinding goes through
// ShortcutIndex, which is all zeros until BuildDefaultCommandTable has run, so an earlier lookup
// would give row 0 for each valid id.
CServiceSlot<IShortcutTable> shortcutTable("shortcut table");

// The flags are sums of the kShortcut bits: 0x35 is 0x01 + 0x04 + 0x10 + 0x20, and 0x7D adds 0x08
// (any modifier) and 0x40 (editor) to that. Rows are not in id order (226 stands between 157 and
// 158), which is why lookups need ShortcutIndex. Two rows may share a default, as ids 23 and 261
// do with 0x1F and 0x38. A command id must stay below kShortcutIndexIds. If kShortcutRows exceeds
// the rows written here, the rest are zero rows that claim command id 0.
const CShortcutRow ShortcutTable[kShortcutRows] = {
    {136, 0x7D, "translateShortcutCameraLeft", 0xCB, 0x00},
    {137, 0x7D, "translateShortcutCameraRight", 0xCD, 0x00},
    {138, 0x7D, "translateShortcutCameraUp", 0xC8, 0x00},
    {139, 0x7D, "translateShortcutCameraDown", 0xD0, 0x00},
    {140, 0x7D, "translateShortcutCameraZoomIn", 0xD1, 0x00},
    {141, 0x7D, "translateShortcutCameraZoomOut", 0xC9, 0x00},
    {142, 0x7D, "translateShortcutCameraAngleUp", 0xC7, 0x00},
    {143, 0x7D, "translateShortcutCameraAngleDown", 0xCF, 0x00},
    {144, 0x7D, "translateShortcutCameraRotateLeft", 0xD3, 0x00},
    {145, 0x7D, "translateShortcutCameraRotateRight", 0xD2, 0x00},
    {146, 0x35, "translateShortcutSave", 0x3C, 0x38},
    {147, 0x35, "translateShortcutLoad", 0x3D, 0x38},
    {148, 0x35, "translateShortcutQuickSave", 0x3B, 0x38},
    {149, 0x25, "translateShortcutAlliances", 0x3F, 0x00},
    {151, 0x25, "translateShortcutGiveMoneyToAlly", 0x40, 0x00},
    {153, 0x35, "translateShortcutCommandSelection", 0x44, 0x00},
    {154, 0x35, "translateShortcutExtendedCommandSelection", 0x57, 0x00},
    {155, 0x35, "translateShortcutShowLastTalkEvent", 0x39, 0x00},
    {156, 0x35, "translateShortcutFollow", 0x2E, 0x00},
    {157, 0x35, "translateShortcutShowSelectedUnit", 0x52, 0x00},
    {226, 0x35, "translateShortcutGoToNextUnit", 0x52, 0x38},
    {158, 0x75, "translateShortcutShowNorth", 0x53, 0x00},
    {159, 0x35, "translateShortcutSetCursorObjectTooltipMode", 0x3B, 0x00},
    {160, 0x35, "translateShortcutPause", 0xC5, 0x00},
    {161, 0x35, "translateShortcutIncreaseSpeed", 0x4E, 0x00},
    {162, 0x35, "translateShortcutDecreaseSpeed", 0x4A, 0x00},
    {163, 0x35, "translateShortcutDefaultSpeed", 0x37, 0x00},
    {169, 0x35, "translateShortcutRecord", 0x13, 0x00},
    {170, 0x37, "translateShortcutQuickRecord", 0x3A, 0x00},
    {171, 0x35, "translateShortcutRepeat", 0x2C, 0x00},
    {172, 0x35, "translateShortcutExecute", 0x2D, 0x00},
    {249, 0x35, "translateShortcutSwitchAdvancedMode", 0x32, 0x1D},
    {173, 0x35, "translateShortcutCreateGroup1", 0x02, 0x1D},
    {174, 0x35, "translateShortcutCreateGroup2", 0x03, 0x1D},
    {175, 0x35, "translateShortcutCreateGroup3", 0x04, 0x1D},
    {176, 0x35, "translateShortcutCreateGroup4", 0x05, 0x1D},
    {177, 0x35, "translateShortcutCreateGroup5", 0x06, 0x1D},
    {178, 0x35, "translateShortcutCreateGroup6", 0x07, 0x1D},
    {179, 0x35, "translateShortcutCreateGroup7", 0x08, 0x1D},
    {180, 0x35, "translateShortcutCreateGroup8", 0x09, 0x1D},
    {181, 0x35, "translateShortcutCreateGroup9", 0x0A, 0x1D},
    {182, 0x35, "translateShortcutCreateGroup10", 0x0B, 0x1D},
    {183, 0x35, "translateShortcutSelectGroup1", 0x02, 0x00},
    {184, 0x35, "translateShortcutSelectGroup2", 0x03, 0x00},
    {185, 0x35, "translateShortcutSelectGroup3", 0x04, 0x00},
    {186, 0x35, "translateShortcutSelectGroup4", 0x05, 0x00},
    {187, 0x35, "translateShortcutSelectGroup5", 0x06, 0x00},
    {188, 0x35, "translateShortcutSelectGroup6", 0x07, 0x00},
    {189, 0x35, "translateShortcutSelectGroup7", 0x08, 0x00},
    {190, 0x35, "translateShortcutSelectGroup8", 0x09, 0x00},
    {191, 0x35, "translateShortcutSelectGroup9", 0x0A, 0x00},
    {192, 0x35, "translateShortcutSelectGroup10", 0x0B, 0x00},
    {193, 0x35, "translateShortcutRemoveSelFromGroup1", 0x02, 0x38},
    {194, 0x35, "translateShortcutRemoveSelFromGroup2", 0x03, 0x38},
    {195, 0x35, "translateShortcutRemoveSelFromGroup3", 0x04, 0x38},
    {196, 0x35, "translateShortcutRemoveSelFromGroup4", 0x05, 0x38},
    {197, 0x35, "translateShortcutRemoveSelFromGroup5", 0x06, 0x38},
    {198, 0x35, "translateShortcutRemoveSelFromGroup6", 0x07, 0x38},
    {199, 0x35, "translateShortcutRemoveSelFromGroup7", 0x08, 0x38},
    {200, 0x35, "translateShortcutRemoveSelFromGroup8", 0x09, 0x38},
    {201, 0x35, "translateShortcutRemoveSelFromGroup9", 0x0A, 0x38},
    {202, 0x35, "translateShortcutRemoveSelFromGroup10", 0x0B, 0x38},
    {203, 0x3D, "translateShortcutSelectVisible", 0x33, 0x00},
    {204, 0x3D, "translateShortcutSelectVisibleVehicles", 0x34, 0x00},
    {205, 0x3D, "translateShortcutSelectVisibleHumans", 0x35, 0x00},
    {206, 0x3D, "translateShortcutSelectMilitaryVisible", 0x27, 0x00},
    {207, 0x3D, "translateShortcutSelectCivilVisible", 0x28, 0x00},
    {208, 0x3D, "translateShortcutSelectSpecialHumanUnit", 0x1B, 0x00},
    {209, 0x75, "translateShortcutToggleMap", 0x32, 0x38},
    {210, 0x75, "translateShortcutTogglePanel", 0x19, 0x38},
    {211, 0x75, "translateShortcutMapZoomIn", 0x00, 0x00},
    {212, 0x75, "translateShortcutMapZoomOut", 0x00, 0x00},
    {213, 0x75, "translateShortcutMapTerrainMode", 0x00, 0x00},
    {214, 0x75, "translateShortcutMapSidesMode", 0x00, 0x00},
    {215, 0x75, "translateShortcutMapTypesMode", 0x00, 0x00},
    {216, 0x35, "translateShortcutSelectBuildTanksTab", 0x2C, 0x38},
    {217, 0x35, "translateShortcutSelectBuildCivilsTab", 0x2D, 0x38},
    {218, 0x35, "translateShortcutSelectBuildBuilderBuildingsTab", 0x2E, 0x38},
    {219, 0x35, "translateShortcutSelectBuildBuilderConstructionsTab", 0x2F, 0x38},
    {220, 0x35, "translateShortcutSelectArtileryTab", 0x30, 0x38},
    {132, 0x75, "translateShortcutNextAngle", 0x9C, 0x00},
    {133, 0x75, "translateShortcutPrevAngle", 0x9C, 0x38},
    {221, 0x35, "translateShortcutScrollHorzPrev", 0x4B, 0x00},
    {222, 0x35, "translateShortcutScrollHorzNext", 0x4D, 0x00},
    {223, 0x35, "translateShortcutScrollVertPrev", 0x48, 0x00},
    {224, 0x35, "translateShortcutScrollVertNext", 0x50, 0x00},
    {225, 0x75, "translateShortcutShowEdgeGrid", 0x22, 0x38},
    {227, 0x35, "translateShortcutCreateMarker1", 0x02, 0x9D},
    {228, 0x35, "translateShortcutCreateMarker2", 0x03, 0x9D},
    {229, 0x35, "translateShortcutCreateMarker3", 0x04, 0x9D},
    {230, 0x35, "translateShortcutCreateMarker4", 0x05, 0x9D},
    {231, 0x35, "translateShortcutCreateMarker5", 0x06, 0x9D},
    {232, 0x35, "translateShortcutCreateMarker6", 0x07, 0x9D},
    {233, 0x35, "translateShortcutCreateMarker7", 0x08, 0x9D},
    {234, 0x35, "translateShortcutCreateMarker8", 0x09, 0x9D},
    {235, 0x35, "translateShortcutCreateMarker9", 0x0A, 0x9D},
    {236, 0x35, "translateShortcutCreateMarker10", 0x0B, 0x9D},
    {237, 0x35, "translateShortcutSelectMarker1", 0x02, 0x2A},
    {238, 0x35, "translateShortcutSelectMarker2", 0x03, 0x2A},
    {239, 0x35, "translateShortcutSelectMarker3", 0x04, 0x2A},
    {240, 0x35, "translateShortcutSelectMarker4", 0x05, 0x2A},
    {241, 0x35, "translateShortcutSelectMarker5", 0x06, 0x2A},
    {242, 0x35, "translateShortcutSelectMarker6", 0x07, 0x2A},
    {243, 0x35, "translateShortcutSelectMarker7", 0x08, 0x2A},
    {244, 0x35, "translateShortcutSelectMarker8", 0x09, 0x2A},
    {245, 0x35, "translateShortcutSelectMarker9", 0x0A, 0x2A},
    {246, 0x35, "translateShortcutSelectMarker10", 0x0B, 0x2A},
    {247, 0x35, "translateShortcutSendMapSignToAllies", 0x1F, 0x1D},
    {135, 0x35, "translateShortcutSetMoveFormationMode", 0x21, 0x00},
    {248, 0x35, "translateShortcutSetPlayerAssemblyPoint", 0x24, 0x00},
    {10, 0x31, "translateShortcutAttack", 0x1E, 0x00},
    {12, 0x31, "translateShortcutEscort", 0x12, 0x00},
    {13, 0x31, "translateShortcutHoldPosition", 0x23, 0x00},
    {5, 0x31, "translateShortcutStop", 0x1F, 0x00},
    {22, 0x31, "translateShortcutSupplyRequest", 0x15, 0x00},
    {54, 0x31, "translateShortcutSetLights", 0x26, 0x00},
    {24, 0x31, "translateShortcutSetSiegeMode", 0x22, 0x00},
    {23, 0x31, "translateShortcutSoldUnit", 0x1F, 0x38},
    {46, 0x31, "translateShortcutDivideSquad", 0x20, 0x00},
    {47, 0x31, "translateShortcutDivideSingleSquad", 0x20, 0x2A},
    {49, 0x31, "translateShortcutCrawl", 0x14, 0x00},
    {35, 0x31, "translateShortcutMineArea", 0x32, 0x00},
    {34, 0x31, "translateShortcutNarrowBridge", 0x30, 0x00},
    {31, 0x31, "translateShortcutWall", 0x11, 0x00},
    {261, 0x31, "translateShortcutSoldBuilding", 0x1F, 0x38},
    {26, 0x31, "translateShortcutExitCrew", 0x10, 0x00},
    {27, 0x31, "translateShortcutExitSingleCrew", 0x10, 0x2A},
    {50, 0x31, "translateShortcutExitPassengers", 0x19, 0x00},
    {51, 0x31, "translateShortcutExitSinglePassengers", 0x19, 0x2A},
    {335, 0x45, "translateShortcutEditorNew", 0x31, 0x38},
    {336, 0x45, "translateShortcutEditorSave", 0x3B, 0x38},
    {337, 0x45, "translateShortcutEditorSaveAs", 0x3C, 0x38},
    {338, 0x45, "translateShortcutEditorOpen", 0x3D, 0x38},
    {339, 0x45, "translateShortcutEditorProperties", 0x19, 0x1D},
    {331, 0x45, "translateShortcutEditorTimeMidday", 0x3F, 0x00},
    {332, 0x45, "translateShortcutEditorTimeEvening", 0x40, 0x00},
    {333, 0x45, "translateShortcutEditorPrevMidnight", 0x41, 0x00},
    {334, 0x45, "translateShortcutEditorPrevMorning", 0x42, 0x00},
    {317, 0x45, "translateShortcutEditorPrevBrush", 0x02, 0x00},
    {316, 0x45, "translateShortcutEditorNextBrush", 0x03, 0x00},
    {304, 0x05, "translateShortcutEditorTrashOnOff", 0x04, 0x00},
    {318, 0x45, "translateShortcutEditorSelectBrushFlatAverage", 0x05, 0x00},
    {319, 0x45, "translateShortcutEditorSelectBrushRandomSin", 0x06, 0x00},
    {320, 0x45, "translateShortcutEditorSelectBrushCone", 0x07, 0x00},
    {321, 0x45, "translateShortcutEditorSelectBrushFlat", 0x08, 0x00},
    {322, 0x45, "translateShortcutEditorSelectBrushMinMax", 0x09, 0x00},
    {323, 0x45, "translateShortcutEditorSelectBrushAverage", 0x0A, 0x00},
    {324, 0x45, "translateShortcutEditorSelectBrushEnlargeDifferences", 0x0B, 0x00},
    {325, 0x45, "translateShortcutEditorSelectModeAltitudes", 0x1E, 0x00},
    {326, 0x45, "translateShortcutEditorSelectModeTerrain", 0x14, 0x00},
    {327, 0x05, "translateShortcutEditorSelectModeResource", 0x13, 0x00},
    {328, 0x45, "translateShortcutEditorNormalize", 0x1F, 0x00},
    {329, 0x45, "translateShortcutEditorUpdateAll", 0x16, 0x00},
    {330, 0x05, "translateShortcutEditorZeroLevel", 0x19, 0x00},
    {340, 0x45, "translateShortcutEditorRangeUp", 0x4E, 0x00},
    {341, 0x45, "translateShortcutEditorRangeDown", 0x4A, 0x00},
};

// Row r is the live binding of ShortcutTable[r]. FindKeyBinding hands out pointers into this
// array, so a binding changed later shows through a pointer taken earlier.
CKeyBinding KeyBindings[kShortcutRows];
// Indexed by command id, not by row: after the build id 136 holds 0 and id 226 holds 20, its place
// in ShortcutTable.
i32 ShortcutIndex[kShortcutIndexIds];

namespace {

// One key code with the translation key used for it when the keyboard language has no name of its
// own.
struct CKeyNameRow {
  u32 key;
  const char* defaultKey;
};

// The rows must stay in ascending key order, because FindKeyNameRow searches by halving; gaps such
// as the one from 0x53 to 0x56 are fine. A new key goes in at its sorted place and kKeyNameRows
// grows with it: a count too high would leave zero rows at the end and break the order.
constexpr CKeyNameRow kKeyNames[kKeyNameRows] = {
    {0x01, "translateKeyESCAPE"},
    {0x02, "translateKey1"},
    {0x03, "translateKey2"},
    {0x04, "translateKey3"},
    {0x05, "translateKey4"},
    {0x06, "translateKey5"},
    {0x07, "translateKey6"},
    {0x08, "translateKey7"},
    {0x09, "translateKey8"},
    {0x0A, "translateKey9"},
    {0x0B, "translateKey0"},
    {0x0C, "translateKeyMINUS"},
    {0x0D, "translateKeyEQUALS"},
    {0x0E, "translateKeyBACK"},
    {0x0F, "translateKeyTAB"},
    {0x10, "translateKeyQ"},
    {0x11, "translateKeyW"},
    {0x12, "translateKeyE"},
    {0x13, "translateKeyR"},
    {0x14, "translateKeyT"},
    {0x15, "translateKeyY"},
    {0x16, "translateKeyU"},
    {0x17, "translateKeyI"},
    {0x18, "translateKeyO"},
    {0x19, "translateKeyP"},
    {0x1A, "translateKeyLBRACKET"},
    {0x1B, "translateKeyRBRACKET"},
    {0x1C, "translateKeyRETURN"},
    {0x1D, "translateKeyLCONTROL"},
    {0x1E, "translateKeyA"},
    {0x1F, "translateKeyS"},
    {0x20, "translateKeyD"},
    {0x21, "translateKeyF"},
    {0x22, "translateKeyG"},
    {0x23, "translateKeyH"},
    {0x24, "translateKeyJ"},
    {0x25, "translateKeyK"},
    {0x26, "translateKeyL"},
    {0x27, "translateKeySEMICOLON"},
    {0x28, "translateKeyAPOSTROPHE"},
    {0x29, "translateKeyGRAVE"},
    {0x2A, "translateKeyLSHIFT"},
    {0x2B, "translateKeyBACKSLASH"},
    {0x2C, "translateKeyZ"},
    {0x2D, "translateKeyX"},
    {0x2E, "translateKeyC"},
    {0x2F, "translateKeyV"},
    {0x30, "translateKeyB"},
    {0x31, "translateKeyN"},
    {0x32, "translateKeyM"},
    {0x33, "translateKeyCOMMA"},
    {0x34, "translateKeyPERIOD"},
    {0x35, "translateKeySLASH"},
    {0x36, "translateKeyRSHIFT"},
    {0x37, "translateKeyMULTIPLY"},
    {0x38, "translateKeyLMENU"},
    {0x39, "translateKeySPACE"},
    {0x3A, "translateKeyCAPITAL"},
    {0x3B, "translateKeyF1"},
    {0x3C, "translateKeyF2"},
    {0x3D, "translateKeyF3"},
    {0x3E, "translateKeyF4"},
    {0x3F, "translateKeyF5"},
    {0x40, "translateKeyF6"},
    {0x41, "translateKeyF7"},
    {0x42, "translateKeyF8"},
    {0x43, "translateKeyF9"},
    {0x44, "translateKeyF10"},
    {0x45, "translateKeyNUMLOCK"},
    {0x46, "translateKeySCROLL"},
    {0x47, "translateKeyNUMPAD7"},
    {0x48, "translateKeyNUMPAD8"},
    {0x49, "translateKeyNUMPAD9"},
    {0x4A, "translateKeySUBTRACT"},
    {0x4B, "translateKeyNUMPAD4"},
    {0x4C, "translateKeyNUMPAD5"},
    {0x4D, "translateKeyNUMPAD6"},
    {0x4E, "translateKeyADD"},
    {0x4F, "translateKeyNUMPAD1"},
    {0x50, "translateKeyNUMPAD2"},
    {0x51, "translateKeyNUMPAD3"},
    {0x52, "translateKeyNUMPAD0"},
    {0x53, "translateKeyDECIMAL"},
    {0x56, "translateKeyOEM_102"},
    {0x57, "translateKeyF11"},
    {0x58, "translateKeyF12"},
    {0x64, "translateKeyF13"},
    {0x65, "translateKeyF14"},
    {0x66, "translateKeyF15"},
    {0x70, "translateKeyKANA"},
    {0x73, "translateKeyABNT_C1"},
    {0x79, "translateKeyCONVERT"},
    {0x7B, "translateKeyNOCONVERT"},
    {0x7D, "translateKeyYEN"},
    {0x7E, "translateKeyABNT_C2"},
    {0x8D, "translateKeyNUMPADEQUALS"},
    {0x90, "translateKeyCIRCUMFLEX"},
    {0x91, "translateKeyAT"},
    {0x92, "translateKeyCOLON"},
    {0x93, "translateKeyUNDERLINE"},
    {0x94, "translateKeyKANJI"},
    {0x95, "translateKeySTOP"},
    {0x96, "translateKeyAX"},
    {0x97, "translateKeyUNLABELED"},
    {0x99, "translateKeyNEXTTRACK"},
    {0x9C, "translateKeyNUMPADENTER"},
    {0x9D, "translateKeyRCONTROL"},
    {0xA0, "translateKeyMUTE"},
    {0xA1, "translateKeyCALCULATOR"},
    {0xA2, "translateKeyPLAYPAUSE"},
    {0xA4, "translateKeyMEDIASTOP"},
    {0xAE, "translateKeyVOLUMEDOWN"},
    {0xB0, "translateKeyVOLUMEUP"},
    {0xB2, "translateKeyWEBHOME"},
    {0xB3, "translateKeyNUMPADCOMMA"},
    {0xB5, "translateKeyDIVIDE"},
    {0xB7, "translateKeySYSRQ"},
    {0xB8, "translateKeyRMENU"},
    {0xC5, "translateKeyPAUSE"},
    {0xC7, "translateKeyHOME"},
    {0xC8, "translateKeyUP"},
    {0xC9, "translateKeyPRIOR"},
    {0xCB, "translateKeyLEFT"},
    {0xCD, "translateKeyRIGHT"},
    {0xCF, "translateKeyEND"},
    {0xD0, "translateKeyDOWN"},
    {0xD1, "translateKeyNEXT"},
    {0xD2, "translateKeyINSERT"},
    {0xD3, "translateKeyDELETE"},
    {0xDB, "translateKeyLWIN"},
    {0xDC, "translateKeyRWIN"},
    {0xDD, "translateKeyAPPS"},
    {0xDE, "translateKeyPOWER"},
    {0xDF, "translateKeySLEEP"},
    {0xE3, "translateKeyWAKE"},
    {0xE5, "translateKeyWEBSEARCH"},
    {0xE6, "translateKeyWEBFAVORITES"},
    {0xE7, "translateKeyWEBREFRESH"},
    {0xE8, "translateKeyWEBSTOP"},
    {0xE9, "translateKeyWEBFORWARD"},
    {0xEA, "translateKeyWEBBACK"},
    {0xEB, "translateKeyMYCOMPUTER"},
    {0xEC, "translateKeyMAIL"},
    {0xED, "translateKeyMEDIASELECT"},
};

// "translateKeyboardLocale%04XKey%04X" with its terminator.
constexpr i32 kLocaleKeyBytes = 40;
// Row r belongs to kKeyNames[r]. A first character of '\0' means the keyboard language has no name
// for that key, which is also the state before LoadKeyNames runs.
char localeKeys[kKeyNameRows][kLocaleKeyBytes] = {};

// Only membership counts here, so neither order nor repeats matter. The six keys of kModifierKeys
// are all in the list too, so a modifier is reported as reserved when it is asked about as a key.
constexpr u32 kReservedKeys[] = {0x0E, 0x01, 0xB7, 0x1C, 0x38, 0xB8, 0x1D,
                                 0x9D, 0x2A, 0x36, 0x38, 0xB8, 0xDB, 0xDC};
// The order is the priority GetHeldModifierKey gives when several modifiers are down.
constexpr u32 kModifierKeys[] = {0x38, 0xB8, 0x1D, 0x9D, 0x2A, 0x36};

// Finds the first row whose key is not below the wanted one, then checks that it is an exact
// match; -1 means the code has no row.
i32 FindKeyNameRow(u32 key) {
  i32 lo = 0;
  i32 hi = kKeyNameRows;
  // Rows before lo have smaller keys, and rows from hi on have equal or larger ones. The range
  // shrinks on each pass, since mid is always below hi, and the loop ends with lo equal to hi.
  while (lo < hi) {
    const i32 mid = (lo + hi) / 2;
    // A row with an equal key moves hi down to it rather than past it, so the match stays
    // reachable as the final lo.
    if (kKeyNames[mid].key < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  // The bound is tested before the read because a key above the last one, 0xED, leaves lo at
  // kKeyNameRows. For 0x54 the search stops at the row of 0x56, the keys differ, and the result is
  // -1.
  return lo < kKeyNameRows && kKeyNames[lo].key == key ? lo : -1;
}

}  // namespace

// Discards whatever the bindings held, so a profile's bindings have to be applied after this call.
void BuildDefaultCommandTable() {
  BuildDefaultCommandDefinitions();
  // Zero is a valid row, so ids without a shortcut need -1 written before the rows are entered.
  for (i32& row : ShortcutIndex) row = -1;
  for (i32 r = 0; r < kShortcutRows; ++r) {
    // The id is used as an index without a check, so it must lie in 0..370. Were an id listed
    // twice, the later row would win.
    ShortcutIndex[ShortcutTable[r].commandId] = r;
    // Without a profile every key would be unbound and none would act.
    KeyBindings[r].key = ShortcutTable[r].defaultKey;
    // Key and modifier are set together; a modifier left from an earlier binding would otherwise
    // combine with the default key.
    KeyBindings[r].modifier = ShortcutTable[r].defaultModifier;
  }
}

// Builds the language's own translation key for each named key and keeps it only if a translation
// exists. It rewrites each row, so calling it again for another keyboard language leaves nothing
// of the previous one behind. The strings are changed in place, under pointers that GetKeyName has
// already returned.
void LoadKeyNames() {
  const u16 language = platform::GetKeyboardLanguageId();
  for (i32 r = 0; r < kKeyNameRows; ++r) {
    char* key = localeKeys[r];
    // Language 0x0407 and key 0x15 give "translateKeyboardLocale0407Key0015". That is 34
    // characters, 35 bytes with the terminator, so it fits the 40 of a row; a 16-bit language and
    // the table's key codes never need more than four digits each.
    std::snprintf(key, kLocaleKeyBytes, "translateKeyboardLocale%04XKey%04X", language,
                  kKeyNames[r].key);
    // Cutting the string to nothing is the mark GetKeyName tests to fall back on the default name.
    if (!HasTranslation(key)) key[0] = '\0';
  }
}

// The result is a key to be translated, not text to show. It points into the static tables, so the
// caller must not free it. Key 0, the unbound key, has no row and gives null.
const char* GetKeyName(u32 key) {
  const i32 row = FindKeyNameRow(key);
  if (row < 0) return nullptr;
  // The language's own key wins over the built-in one, so a layout that labels a key differently
  // shows its own label.
  return localeKeys[row][0] ? localeKeys[row] : kKeyNames[row].defaultKey;
}

// Polls KeyStateTable rather than following key events, so the answer is the state at the moment
// of the call.
u32 GetHeldModifierKey() {
  // Bit 7 of a key's state is its held bit. With left Ctrl and left Shift both down the result is
  // 0x1D, because it comes before 0x2A in the list; a second held modifier goes unreported.
  for (u32 key : kModifierKeys)
    if (KeyStateTable[key] & 0x80) return key;
  return 0;
}

// Compares the key with each entry of the list. Key 0 is not in it, so an unbound key gives 0.
i32 IsReservedKey(u32 key) {
  for (u32 reserved : kReservedKeys)
    if (reserved == key) return 1;
  return 0;
}

// A result that is not null does not mean the command has a key: id 211 has a row, but its default
// key is 0. Callers that act on the binding must check its key as well.
const CKeyBinding* FindKeyBinding(i32 commandId) {
  // The range check has to come first, since the id indexes ShortcutIndex directly.
  if (commandId < 0 || commandId >= kShortcutIndexIds) return nullptr;
  const i32 row = ShortcutIndex[commandId];
  // The pointer is to the live row, not to a copy, and belongs to KeyBindings.
  return row >= 0 ? &KeyBindings[row] : nullptr;
}
