// The tunnel lines behind the placement cursor's layer-1 modes.
#include "editor/editor_services.h"

#include "hud/cursor/placement_cursor.h"
#include "units/editor_tunnels.h"

namespace {

// Answers the line questions of the layerLines service with the editor's tunnel functions, turning
// their integer results into bool. RegisterEditorServices installs the one instance.
class CEditorLayerLines final : public ILayerLines {
 public:
  bool CanStartLayerLine(i32 x, i32 y, i32 layer) override { return CanStartTunnelAt(x, y, layer) != 0; }
  bool TraceLayerLineA(const CMapPos& from, const CMapPos& to, CMapPosArray& cells) override {
    return TraceWideTunnelLine(from, to, cells) != 0;
  }
  bool TraceLayerLineB(const CMapPos& from, const CMapPos& to, CMapPosArray& cells) override {
    return TraceNarrowTunnelLine(from, to, cells) != 0;
  }
};

}  // namespace

void RegisterEditorServices() {
  // Static, so the installed pointer stays valid after this function returns.
  static CEditorLayerLines lines;
  layerLines.Install(&lines);
}
