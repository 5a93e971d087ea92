// The slots through which the device reaches the shell's window and the terrain's water.
#include "render/main_window_shape.h"
#include "render/water_resources.h"

CServiceSlot<IMainWindowShape> mainWindowShape("main window shape");
CServiceSlot<IWaterResources> waterResources("water resources");
