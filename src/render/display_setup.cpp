/*
 * Forwards the shell's display set-up calls to the renderer's free functions; the leading :: is
 * needed where both share a name, since the bare name would call the member itself without end.
 */
#include "render/display_setup.h"

#include "render/display_device_list.h"
#include "render/graphics_settings.h"

CServiceSlot<IDisplaySetup> displaySetup("display setup");

void IDisplaySetup::EnumerateMonitors() {}

i32 IDisplaySetup::CheckDisplaySettings() { return ReadRendererType(); }

bool IDisplaySetup::CreateDirect3D() { return ::CreateDirect3D() != 0; }

void IDisplaySetup::EnumerateDisplayDevices() { ::EnumerateDisplayDevices(); }

void IDisplaySetup::ReleaseDirect3D() { ::ReleaseDirect3D(); }

i32 IDisplaySetup::ChooseDisplayDevice() { return ::ChooseDisplayDevice(); }
