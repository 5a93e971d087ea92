// The control factory of dialog templates: buttons, animated buttons, statics, edit fields,
// combo boxes, list boxes, scroll bars, track bars, tab controls, progress bars, pictures and
// videos.
#include "core/translation.h"
#include "ui/anim_button.h"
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
#include "ui/video.h"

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
      // Made on its template's rectangle, whatever its font: the layout around it counts on it.
      return text->Create(Translated(item.text), StaticStyleToState(item.style), item.rect, GetSkin(kStaticSkin), this,
                          i32(item.id), StyleSignToCreateFlag(item.style));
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
    case kClassVideo: {
      // A video that cannot be opened keeps its control: it shows the empty picture and tells
      // the dialog it has ended, so that a screen waiting for the end goes on.
      CVideo* video = new CVideo;
      video->Create(&item.text, nullptr, item.style, item.exStyle, item.rect, this, i32(item.id));
      if (!video->IsOpen()) video->Release();
      return 1;
    }
    case kClassAnimButton: {
      // The item text is not used; a kind the button refuses is dropped.
      CAnimButton* button = new CAnimButton;
      if (!button->Create(item.style, item.rect, this, i32(item.id), nullptr)) button->Release();
      return 1;
    }
    default:
      return 0;
  }
}
