// The provider page (front-end screen 4): the service providers, the online service and the
// host address of a typed join. It starts the session module, which stays on across the
// session page and the rooms; leaving it any other way closes the session.
#pragma once

#include "platform/types.h"

class CDialog;

enum ProviderPageItem : u32 {
  kProviderInitialize = 0xFF05,
  kProviderList = 0x4AC,
  kProviderAddressLabel = 0x4AE,
  kProviderAddress = 0x4AF,
};

// 0 handled; non-zero leaves the message to the front end's shared procedure.
i32 ProviderPageProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
