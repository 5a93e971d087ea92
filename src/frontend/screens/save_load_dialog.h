// The save and load dialogs of a running game: the save category's saves in a list, a new
// numbered save or an overwrite after a question, the checked load of a chosen save (a changed
// level asks first, a save that cannot load says why and the dialog stays), and a delete
// after a question that holds only while the selection stays on its row. The game stays
// paused while the dialog is open, and only a pause the dialog made is lifted again.
#pragma once

#include "core/strings.h"
#include "frontend/screens/save_list.h"
#include "platform/types.h"
#include "ui/dialog.h"

inline constexpr i32 kSaveLoadDialogKind = 13;

enum SaveLoadItem : i32 {
  kSaveLoadCancel = 2,
  kSaveLoadDescription = 1177,
  kSaveLoadList = 1369,
  kSaveLoadLoad = 1370,
  kSaveLoadSave = 40324,
  kSaveLoadDelete = 40341,
};

enum ESaveLoadMode : u32 { kSaveMode = 0, kLoadMode = 1 };

enum ESaveLoadQuestion : u32 {
  kNoSaveLoadQuestion = 0,
  kOverwriteQuestion = 1,
  kDeleteQuestion = 2,
  kLandChangedQuestion = 3,
};

class CSaveLoadDialog : public CDialog {
 public:
  i32 GetWindowKind() override { return kSaveLoadDialogKind; }

  u32 pausedByDialog = 0;
  u32 mode = kSaveMode;
  i32 returnCode = -1;
  u32 pendingQuestion = kNoSaveLoadQuestion;
  u32 cancelled = 1;  // until a save or a load is confirmed
  CWideString defaultDescription;
  CNarrowString chosenFile;
  u32 chosenCategory = 0;
  i32 category = 0;
  CSaveList page;
  i32 questionRow = -1;
};

// The answer of the dialog's open question: -1 while none is given.
extern i32 SaveLoadQuestionAnswer;

// mode 0 saves, 1 loads; in a game returnCode is -1. The dialog runs with the reference the
// window stack holds; null when it cannot be made.
CSaveLoadDialog* OpenSaveLoadDialog(u32 mode, i32 returnCode);
i32 SaveLoadDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
