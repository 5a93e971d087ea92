// The save and load dialogs: the save category's saves in a list, a new
// numbered save or an overwrite after a question, the checked load of a chosen save (a changed
// level asks first, a save that cannot load says why and the dialog stays), and a delete
// after a question that holds only while the selection stays on its row. The game stays
// paused while the dialog is open, and only a pause the dialog made is lifted again. In the
// front end the same dialog is the load screen of a setup screen (one list, Back to that
// screen) and the main menu's load screen (a tab per race with campaign saves and one for
// skirmish, opened on the tab with the newest save); it runs over its background window and
// ends it when it is left.
#pragma once

#include <memory>
#include <vector>

#include "core/base_objects.h"
#include "core/strings.h"
#include "frontend_screens/save_list.h"
#include "platform/types.h"
#include "ui/dialog.h"

inline constexpr i32 kSaveLoadDialogKind = 13;

enum SaveLoadItem : i32 {
  kSaveLoadCancel = 2,
  kSaveLoadExit = 21,
  kSaveLoadTabs = 1049,
  kSaveLoadDescription = 1177,
  kSaveLoadList = 1369,
  kSaveLoadLoad = 1370,
  kSaveLoadSave = 40324,
  kSaveLoadDelete = 40341,
};

enum ESaveLoadMode : u32 { kSaveMode = 0, kLoadMode = 1, kLoadTabsMode = 2 };

enum ESaveLoadQuestion : u32 {
  kNoSaveLoadQuestion = 0,
  kOverwriteQuestion = 1,
  kDeleteQuestion = 2,
  kLandChangedQuestion = 3,
};

class CSaveLoadDialog : public CDialog {
 public:
  i32 GetWindowKind() override { return kSaveLoadDialogKind; }

  CRefPtr<CDialog> owner;  // the background window of a load screen; null in a game
  u32 pausedByDialog = 0;
  u32 mode = kSaveMode;
  i32 returnCode = -1;
  u32 pendingQuestion = kNoSaveLoadQuestion;
  u32 cancelled = 1;  // until a save or a load is confirmed
  CWideString defaultDescription;
  CNarrowString chosenFile;
  u32 chosenCategory = 0;
  // One page without tabs, one per tab with them, in the tabs' order.
  std::vector<std::unique_ptr<CSaveList>> pages;
  i32 questionRow = -1;
};

// The answer of the dialog's open question: -1 while none is given.
extern i32 SaveLoadQuestionAnswer;

// mode 0 saves, 1 loads; in a game returnCode is -1 and there is no owner. A load whose
// returnCode has the low byte 1 (the main menu) gets the tabs. The dialog runs with the
// reference the window stack holds; null when it cannot be made.
CSaveLoadDialog* OpenSaveLoadDialog(u32 mode, i32 returnCode, CDialog* owner = nullptr);
// A front-end load screen: a background window of the current screen code's picture and the
// load dialog over it, which ends the background when it is left; null when it cannot be made.
CSaveLoadDialog* OpenLoadScreen(i32 returnCode);
i32 SaveLoadDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
