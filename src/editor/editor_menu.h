// The editor menu's way to the user: its questions and messages and the dialogs its commands
// open. The defaults show a message box and open the dialog that belongs to the menu id; a
// test installs a recorder. The menu handler itself is CEditorInterface::OnMenuCommand
// (editor_menu.cpp), with the save checks and the write.
#pragma once

#include "core/service.h"
#include "core/strings.h"
#include "platform/types.h"

class COrder;

// The editor menu's ids (menu 126).
enum : u32 {
  kMenuEditorNew = 40352,
  kMenuEditorOpen = 40353,
  kMenuEditorSave = 40324,
  kMenuEditorSaveAs = 40359,
  kMenuEditorProperties = 40355,
  kMenuEditorOptions = 8201,
  kMenuEditorEnd = 8202,
  kEditorPlayersDialog = 1327,
};

class IEditorDialogs {
 public:
  virtual ~IEditorDialogs() = default;
  // A message box: buttons 0 OK, 1 OK and Cancel, 3 Yes, No and Cancel; the pressed button's
  // id reaches result (when given) later, from the main thread.
  virtual void ShowMessage(const CWideString& text, u32 buttons, i32* result);
  // The dialog of a menu id (or 1327, the players dialog); record, when given, passes its
  // reference to the dialog.
  virtual void OpenDialog(u32 id, u32 parameter, COrder* record);
};
extern CServiceSlot<IEditorDialogs> editorDialogs;

// The translation of key with its first "%s" replaced by argument (a translation is outside
// data: no other directive of it is read).
CWideString FillTranslation(const char* key, const CWideString& argument);
// A name the editor may write: not empty, no "/", "\", ":", "..", nor a control character.
bool IsSafeLevelName(const char* name);
