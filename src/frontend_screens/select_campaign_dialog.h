// The campaign selection dialog over its background screen: the campaigns (marked enabled or
// disabled by a translated prefix), the selected one's description and its difficulties. OK or
// a double click starts an enabled campaign; Back returns to the main menu; Exit asks the
// front end's exit question.
#pragma once

#include "core/strings.h"
#include "frontend_screens/campaign_lists.h"
#include "platform/types.h"
#include "ui/dialog.h"

inline constexpr i32 kSelectCampaignKind = 15;

enum SelectCampaignItem : i32 {
  kSelectCampaignOk = 1,
  kSelectCampaignBack = 2,
  kSelectCampaignExit = 21,
  kSelectCampaignTitle = 0x592,
  kSelectCampaignList = 0x593,
  kSelectCampaignDescription = 0x594,
  kSelectCampaignDifficulty = 0x3F8,
};

class CSelectCampaignDialog : public CDialog {
 public:
  i32 GetWindowKind() override { return kSelectCampaignKind; }
  void Fill();
  // The description of campaign i in its state; empty for none.
  const CWideString& DescriptionOf(i32 i) const;

  CRefPtr<CDialog> owner;
  i32 kind = 1;  // 1 campaigns, 0 tutorials
  CCampaignLists lists;
  CNarrowString chosenName;
  i32 chosenDifficulty = 0;
};

// Template 15534 when a campaign has a description for its state, else 165; the dialog runs,
// holding one reference for the caller (null when it cannot be made).
CDialog* ShowSelectCampaignDialog(const CCampaignLists& lists, i32 kind, CDialog* owner);
i32 SelectCampaignDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
