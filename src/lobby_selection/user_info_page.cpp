// The user-information page of the online lobby.
#include "lobby_selection/user_info_page.h"

#include <cstdio>

#include "core/string_arrays.h"
#include "core/translation.h"
#include "lobby/lobby_client.h"
#include "lobby/lobby_window.h"
#include "ui/combo_box.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/edit.h"

namespace {

constexpr i32 kStatisticFields[] = {kUserInfoLastPlayed, kUserInfoVictories, kUserInfoDefeats,
                                    kUserInfoDisconnects, kUserInfoPosition,  kUserInfoRanks};
// The fields the own record may change; another's shows them read-only, the location too.
constexpr i32 kOwnEditableFields[] = {kUserInfoEmail, kUserInfoDescription, kUserInfoAge};
// Stands for "not given" in both the age and the gender byte, in the record read and in the update
// sent.
constexpr u8 kInfoNoValue = 255;
// One below the marker, so that no typed number can turn into "not given".
constexpr u32 kInfoAgeLimit = 254;

// The cast turns both a null item and one of another class into null, so callers test the pointer
// and pass over what the dialog does not have.
CControl* InfoItem(CDialog* dialog, i32 id) { return dynamic_cast<CControl*>(dialog->GetItem(id)); }
CEdit* InfoEdit(CDialog* dialog, i32 id) { return dynamic_cast<CEdit*>(dialog->GetItem(id)); }
CComboBox* InfoCombo(CDialog* dialog, i32 id) { return dynamic_cast<CComboBox*>(dialog->GetItem(id)); }

void SetInfoText(CDialog* dialog, i32 id, const CWideString& text) {
  if (CControl* item = InfoItem(dialog, id)) item->SetText(text);
}

CWideString InfoText(CDialog* dialog, i32 id) {
  CControl* item = InfoItem(dialog, id);
  return item != nullptr ? item->GetTextChars() : CWideString();
}

// Sixteen characters hold the longest 32-bit value, "-2147483648", and its terminator.
CWideString InfoNumberText(i32 value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return CNarrowString(text).ToWide();
}

// A position or rank of none shows empty.
CWideString InfoPlaceText(u32 value) { return value == kWhoisNoPlace ? CWideString() : InfoNumberText(i32(value)); }

// The translated text is cut at semicolons into rows, and the order of its parts carries meaning:
// a gender row's number is the value stored in the record, and a period row's number is the offset
// into a game's counts.
void AddInfoRows(CComboBox* box, const char* key) {
  if (box == nullptr || box->GetList() == nullptr) return;
  CWideStringArray rows;
  rows.AppendSplit(0, Translate(key).Text(), u';');
  box->GetList()->AddStrings(rows);
}

i32 InfoRowCount(CComboBox* box) { return box != nullptr && box->GetList() != nullptr ? box->GetList()->GetCount() : 0; }
i32 InfoSelection(CComboBox* box) { return box != nullptr && box->GetList() != nullptr ? box->GetList()->GetCurSel() : -1; }

// The element k of one of the record's arrays, or null: a record read from a short or hostile
// line may hold fewer values than its games and periods promise.
const u32* InfoValueAt(const CGrowArray<u32>& values, i32 k) {
  return k >= 0 && k < values.GetSize() ? &values[k] : nullptr;
}

}  // namespace

CWideString UserInfoAgeText(u8 age) { return age == kInfoNoValue ? CWideString() : InfoNumberText(age); }

// "300" grows as 3, 30, 300 and then answers 254; that early return also keeps a long row of
// digits from overflowing the sum. "12a" gives 12, and text that starts with something other than
// a digit gives 0, not "not given".
u8 UserInfoAgeValue(const CWideString& text) {
  if (text.IsEmpty()) return kInfoNoValue;
  u32 value = 0;
  for (i32 i = 0; i < text.Length() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + u32(text[i] - u'0');
    if (value > kInfoAgeLimit) return u8(kInfoAgeLimit);
  }
  return u8(value);
}

// A record counts as the user's own when its name equals the client's, and that decides which
// controls are unlocked. The lists are filled before their selections are made, because the
// selections are checked against the row counts and ShowUserStatistics needs one in both lists.
i32 FillUserInfoPage(const PVClient& client, CDialog* dialog) {
  const CWhoisRecord& record = client.whoisRecord;
  const bool own = record.name == client.userName;
  // The third button is never enabled and stands over the other two: it is not shown.
  if (CControl* spare = InfoItem(dialog, kUserInfoSpareClose)) spare->Show(0);
  if (own) {
    if (CControl* update = InfoItem(dialog, kUserInfoUpdate)) update->Enable(1);
    for (i32 id : kOwnEditableFields) {
      if (CEdit* edit = InfoEdit(dialog, id)) edit->SetReadOnly(false);
    }
    if (CControl* gender = InfoItem(dialog, kUserInfoGender)) gender->Enable(1);
  } else {
    for (i32 id : kOwnEditableFields) {
      if (CEdit* edit = InfoEdit(dialog, id)) edit->SetReadOnly(true);
    }
    if (CEdit* location = InfoEdit(dialog, kUserInfoLocation)) location->SetReadOnly(true);
  }
  if (CEdit* age = InfoEdit(dialog, kUserInfoAge)) age->SetMaxLength(kUserInfoAgeLength);
  CComboBox* gender = InfoCombo(dialog, kUserInfoGender);
  AddInfoRows(gender, "translateM_F");
  SetInfoText(dialog, kUserInfoName, record.name);
  SetInfoText(dialog, kUserInfoStatus, record.status);
  SetInfoText(dialog, kUserInfoEmail, record.email);
  SetInfoText(dialog, kUserInfoLocation, record.location);
  SetInfoText(dialog, kUserInfoDescription, record.description);
  SetInfoText(dialog, kUserInfoAge, UserInfoAgeText(record.age));
  // A value outside the rows leaves the list as it is. With two rows, only 0 and 1 are selected;
  // without any selection SendUserInfoUpdate sends 255 back.
  if (gender != nullptr && record.gender != kInfoNoValue && record.gender < InfoRowCount(gender)) gender->SetCurSel(record.gender);
  if (CControl* close = InfoItem(dialog, kUserInfoClose)) close->Enable(1);
  CComboBox* games = InfoCombo(dialog, kUserInfoGame);
  if (games != nullptr && games->GetList() != nullptr) {
    // Each entry gets a row, even one without a known name, since the row number later serves as
    // the game's position in the record's arrays; a skipped row would shift the counts of the
    // games after it.
    for (i32 index : record.entryIndices) {
      // A game index past the names lists the game without a name rather than reading past them.
      const CWideString name = index >= 0 && index < client.ladderNames.GetSize()
                                   ? client.ladderNames[index]
                                   : Translate("translateQLNoStatistic");
      games->GetList()->AddString(name, 0);
    }
    if (InfoRowCount(games) > 0) games->SetCurSel(0);
  }
  if (InfoRowCount(games) == 0) {
    for (i32 id : kStatisticFields) SetInfoText(dialog, id, Translate("translateQLNoStatistic"));
    return 1;
  }
  CComboBox* periods = InfoCombo(dialog, kUserInfoPeriod);
  AddInfoRows(periods, "translateQLStatisticAllWeekMonthPrevWeekPrevMonth");
  if (periods != nullptr) periods->SetCurSel(0);
  ShowUserStatistics(client, dialog);
  return 1;
}

i32 ShowUserStatistics(const PVClient& client, CDialog* dialog) {
  CComboBox* games = InfoCombo(dialog, kUserInfoGame);
  CComboBox* periods = InfoCombo(dialog, kUserInfoPeriod);
  const i32 g = InfoSelection(games);
  const i32 p = InfoSelection(periods);
  if (InfoRowCount(games) == 0 || g < 0 || p < 0) return 0;
  const CWhoisRecord& record = client.whoisRecord;
  const CWideString none = Translate("translateQLNoStatistic");
  // Each value is looked up on its own: one short array leaves the others shown.
  const i32 k = p < kWhoisPeriods ? kWhoisPeriods * g + p : -1;
  // This value is kept per game, not per period, so it is indexed by the game alone.
  SetInfoText(dialog, kUserInfoLastPlayed, g < record.lastPlayed.GetSize() ? record.lastPlayed[g] : none);
  struct Field {
    i32 id;
    const CGrowArray<u32>* values;
    // True where kWhoisNoPlace can stand for "none" and shows as empty; the other values are plain
    // counts.
    bool place;
  };
  for (const Field& field : {Field{kUserInfoVictories, &record.victories, false},
                             Field{kUserInfoDefeats, &record.defeats, false},
                             Field{kUserInfoDisconnects, &record.disconnects, false},
                             Field{kUserInfoPosition, &record.positions, true},
                             Field{kUserInfoRanks, &record.ranks, true}}) {
    const u32* value = InfoValueAt(*field.values, k);
    SetInfoText(dialog, field.id,
            value == nullptr ? none : field.place ? InfoPlaceText(*value) : InfoNumberText(i32(*value)));
  }
  return 1;
}

// Reads the page back as it stands; a field the dialog lacks goes as empty text, and a missing age
// therefore as 255.
i32 SendUserInfoUpdate(PVClient& client, CDialog* dialog) {
  const CWideString email = InfoText(dialog, kUserInfoEmail);
  const CWideString location = InfoText(dialog, kUserInfoLocation);
  const CWideString description = InfoText(dialog, kUserInfoDescription);
  const u8 age = UserInfoAgeValue(InfoText(dialog, kUserInfoAge));
  const i32 genderRow = InfoSelection(InfoCombo(dialog, kUserInfoGender));
  // The upper bound keeps the cast from wrapping: row 256 would otherwise go as 0.
  const u8 gender = genderRow >= 0 && genderRow < kInfoNoValue ? u8(genderRow) : kInfoNoValue;
  // The number the page does not show goes as "none".
  return client.SendUpdate(email.Text(), 0xFFFFFFFFu, location.Text(), gender, age, description.Text());
}

// Create, Close and Update answer by themselves; a changed list refreshes the statistics and then
// still goes on to the default procedure. Without an active lobby window Close still ends the
// dialog, and Update answers 0 without sending.
i32 UserInfoDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  CLobbyWindow* window = ActiveLobbyWindow();
  if (message == kDialogCreate) return window != nullptr ? FillUserInfoPage(*window, dialog) : 1;
  if (message == kComboChanged && (wParam == u32(kUserInfoGame) || wParam == u32(kUserInfoPeriod))) {
    if (window != nullptr) ShowUserStatistics(*window, dialog);
  } else if (message == kDialogCommand && wParam == u32(kUserInfoClose)) {
    // The statistics are only for this page; the rest of the record stays with the client.
    if (window != nullptr) window->whoisRecord.Clear();
    dialog->EndDialog(-1);
    return 1;
  } else if (message == kDialogCommand && wParam == u32(kUserInfoUpdate)) {
    return window != nullptr ? SendUserInfoUpdate(*window, dialog) : 0;
  }
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}
