// The online lobby's login screen (kind 11, template 0xFF0B): log in with an existing account
// or create a new one. What is submitted is remembered in the current player profile (the
// password sealed in its file) before the server answers; the answer arrives as a new login
// answer of the active lobby window. Main thread only.
#pragma once

#include "platform/types.h"

class CDialog;

inline constexpr i32 kLoginName = 1380;
inline constexpr i32 kLoginPassword = 1242;
inline constexpr i32 kLoginRetype = 1243;
inline constexpr i32 kLoginEmail = 1405;
inline constexpr i32 kLoginLocation = 1406;
inline constexpr i32 kLoginAge = 1407;
inline constexpr i32 kLoginGender = 1408;
inline constexpr i32 kLoginDescription = 1409;
inline constexpr i32 kLoginNewAccount = 1381;
inline constexpr i32 kLoginExistingAccount = 1382;
inline constexpr i32 kLoginButton = 12393;
inline constexpr i32 kLoginBack = 0xFF04;
// The thirteen controls of a new account, switched together.
inline constexpr i32 kNewAccountControls[13] = {1411, 1412, 1405, 1413, 1406, 1414, 1407,
                                                1415, 1408, 1416, 1409, 1418, 1243};

// The dialog procedure: 0 for a message it handled in full (the front end's shared procedure
// then leaves it alone), else 1.
i32 LoginDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
