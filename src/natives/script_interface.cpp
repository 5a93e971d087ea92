/*
 * Defines the one slot through which natives reach the interface.
 */
#include "natives/script_interface.h"

CServiceSlot<IScriptInterface> scriptInterface("script interface");
