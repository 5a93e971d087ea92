// Interface time.
#include "ui/ui_clock.h"

std::atomic<u32> UITickCount{0};
