// The control factory of dialog templates: buttons, statics, edit fields, combo boxes, list
// boxes, scroll bars, track bars, tab controls, progress bars and pictures; the other classes
// are skipped with a trace line until their controls exist.
#include "core/trace_log.h"
#include "core/translation.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/list_box.h"
#include "ui/progress_bar.h"
#include "ui/scroll_bar.h"
#include "ui/skin_set.h"
#include "ui/tab_control.h"
#include "ui/tex_image.h"

namespace {

constexpr i32 kStaticSkin = 2;

CWideString Translated(const CWideString& key) {
  const CNarrowString narrow = key.ToNarrow();
  return narrow.Length() > 0 ? Translate(narrow.Text()) : CWideString();
}

}  // namespace

i32 CDialog::CreateControl(const DialogTemplateItem& item) {
  switch (item.classCode) {
    case kClassButton: {
      CButton* button = new CButton;
      const CWideString caption = Translated(item.text);
      return button->Create(&caption, item.style, item.exStyle, item.rect, this, i32(item.id), nullptr);
    }
    case kClassStatic: {
      const u32 kind = item.style & 0x1F;
      if (kind != 0 && kind != 1 && kind != 2 && kind != 12) return 1;
      CStatic* text = new CStatic;
      return text->Create(Translated(item.text), StaticStyleToState(item.style), item.rect, GetSkin(kStaticSkin), this, i32(item.id),
                          StyleSignToCreateFlag(item.style));
    }
    case kClassListBox:
      (new CListBox)->Create(item.style, item.rect, this, i32(item.id), nullptr);
      return 1;
    case kClassScrollBar:
      (new CScrollBar)->Create(item.style, item.rect, this, i32(item.id), nullptr);
      return 1;
    case kClassTrackBar:
      (new CTrackBar)->Create(item.style, item.rect, this, i32(item.id), nullptr);
      return 1;
    case kClassEdit:
      // A template's text for an edit field is not used: the screen fills it.
      (new CEdit)->Create(item.style, item.rect, this, i32(item.id), nullptr);
      return 1;
    case kClassComboBox:
      (new CComboBox)->Create(item.style, item.rect, this, i32(item.id), nullptr);
      return 1;
    case kClassTabControl:
      // The screen that loads the template inserts the pages.
      (new CTabControl)->Create(item.style, item.rect, this, i32(item.id), nullptr);
      return 1;
    case kClassProgress:
      (new CProgressBar)->Create(item.style, item.rect, this, i32(item.id), nullptr);
      return 1;
    case kClassTexImage: {
      // The item text names the picture as it stands; a picture that cannot be laid out is dropped.
      CTexImage* picture = new CTexImage;
      picture->Create(&item.text, item.style, item.exStyle, item.rect, this, i32(item.id));
      if (!picture->IsOpen()) picture->Release();
      return 1;
    }
    case kClassVideo:
    case kClassAnimButton:
      WriteTraceLog("dialog item %u of class 0x%x skipped: its control is not built yet\n", item.id, item.classCode);
      return 1;
    default:
      return 0;
  }
}
