// The OpenGL back end of the graphics device; this build has none yet.
#include "platform/gfx_device.h"

namespace platform::gfx {

IGfxSystem* CreateGlGfxSystem() { return nullptr; }
std::string GlUnavailableReason() { return "the OpenGL back end is not built"; }

}  // namespace platform::gfx
