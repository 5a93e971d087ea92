// The user-information page (dialog 15533): a user's public data and per game the counts of
// five periods from the client's whois record. The user's own record can be edited and sent
// back with Update; another's is read-only. Main thread only.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

class CDialog;
class PVClient;

inline constexpr i32 kUserInfoName = 1380;
inline constexpr i32 kUserInfoStatus = 1205;
inline constexpr i32 kUserInfoEmail = 1405;
inline constexpr i32 kUserInfoLocation = 1406;
inline constexpr i32 kUserInfoAge = 1407;
inline constexpr i32 kUserInfoGender = 1408;
inline constexpr i32 kUserInfoDescription = 1409;
inline constexpr i32 kUserInfoGame = 1017;
inline constexpr i32 kUserInfoLastPlayed = 1402;
inline constexpr i32 kUserInfoPeriod = 1016;
inline constexpr i32 kUserInfoVictories = 1400;
inline constexpr i32 kUserInfoDefeats = 1401;
inline constexpr i32 kUserInfoDisconnects = 1403;
inline constexpr i32 kUserInfoPosition = 1399;
inline constexpr i32 kUserInfoRanks = 1404;
inline constexpr i32 kUserInfoUpdate = 1418;
inline constexpr i32 kUserInfoSpareClose = 1419;
inline constexpr i32 kUserInfoClose = 1417;
inline constexpr i32 kUserInfoAgeLength = 3;

// The age field's text of a record's age: empty for 255 (not given).
CWideString UserInfoAgeText(u8 age);
// The age an age field's text sends: 255 when empty, else its leading digits held to 0..254,
// since 255 would say "not given".
u8 UserInfoAgeValue(const CWideString& text);

// Fills the page from the client's whois record; 1.
i32 FillUserInfoPage(const PVClient& client, CDialog* dialog);
// The six statistics fields of the selected game and period; 0 when either list has no
// selection or the page has no games.
i32 ShowUserStatistics(const PVClient& client, CDialog* dialog);
// Sends the edited e-mail, location, age, gender and description; the send's answer.
i32 SendUserInfoUpdate(PVClient& client, CDialog* dialog);
i32 UserInfoDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
