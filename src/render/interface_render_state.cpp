// The interface's drawing values of the renderer.
#include "render/interface_render_state.h"

CUITexelOffsets UITexelOffsets;
CInterfaceRenderState InterfaceRenderState;
