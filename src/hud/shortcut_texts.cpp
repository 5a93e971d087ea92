// The binding texts. The key names come from the key-name table alone; nothing is taken from
// the message queue, so no other event is lost on the way.
#include "hud/shortcut_texts.h"

#include "core/translation.h"

namespace {

CWideString TranslatedKeyName(u32 key) {
  const char* name = GetKeyName(key);
  return name ? Translate(name) : CWideString();
}

const CWideString& KeyPrefix() {
  static const CWideString prefix = Translate("translateShortcutKeyPrefix");
  return prefix;
}

}  // namespace

void FormatShortcutText(i32 row, u32 key, u32 modifier, CWideString& out, i32 withPrefix) {
  const CWideString& prefix = KeyPrefix();
  if (key == 0 || row < 0 || row >= kShortcutRows) {
    out = CWideString();
    return;
  }
  CWideString modifierText;
  if (modifier != 0 && !(ShortcutTable[row].flags & kShortcutAnyModifier)) modifierText = TranslatedKeyName(modifier);
  const CWideString keyText = TranslatedKeyName(key);
  if (!modifierText.IsEmpty()) {
    if (withPrefix)
      FormatString(out, u"%s %s + %s", prefix.Text(), modifierText.Text(), keyText.Text());
    else
      FormatString(out, u"%s + %s", modifierText.Text(), keyText.Text());
  } else if (withPrefix) {
    FormatString(out, u"%s %s", prefix.Text(), keyText.Text());
  } else {
    out = keyText;
  }
}
