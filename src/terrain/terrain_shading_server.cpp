// The level's shade textures by level, and the terrainShading slot served with them.
#include "terrain/terrain_shading_server.h"

#include "core/base_objects.h"
#include "gamedata/cell_map_services.h"
#include "gamedata/cell_maps.h"
#include "terrain/terrain_core.h"

namespace {

// A few worlds live at once; a level that finds no free slot keeps no shade texture.
constexpr u32 kShadeSlots = 8;

struct CShadeSlot {
  const CLevelMaps* level = nullptr;
  CRefPtr<CTexture> texture;
};
// Made at first use, so that at exit the textures go before the texture cache.
CShadeSlot* ShadeSlots() {
  static CShadeSlot slots[kShadeSlots];
  return slots;
}

// The level's slot; with null, a free one.
CShadeSlot* SlotOf(const CLevelMaps* level) {
  CShadeSlot* slots = ShadeSlots();
  for (u32 i = 0; i < kShadeSlots; ++i) {
    CShadeSlot& slot = slots[i];
    if (slot.level == level) return &slot;
  }
  return nullptr;
}

class CTerrainShadingServer final : public ITerrainShading {
 public:
  void RecomputeShading(CLevelMaps& level, const CCellRect& rect, i32 layer) override {
    CTerrainX::RecomputeShading(level, rect, layer);
  }
  bool BuildShadeTexture(CLevelMaps& level) override {
    CShadeSlot* slot = SlotOf(&level);
    if (slot == nullptr) slot = SlotOf(nullptr);
    if (slot == nullptr) return false;
    const bool built = CTerrainX::BuildShadeTexture(level, slot->texture);
    slot->level = built ? &level : nullptr;
    return built;
  }
  void RefreshShadeTexture(CLevelMaps& level, const CCellRect& rect) override {
    if (CShadeSlot* slot = SlotOf(&level)) CTerrainX::RefreshShadeTexture(level, rect, slot->texture);
  }
  // The colour map is the one buffer the renderer keeps of the ground; the cells themselves
  // are batched afresh every frame.
  void RefreshTerrainBuffers(CLevelMaps& level, const CCellRect& rect, i32 layer) override {
    if (layer == 0) RefreshShadeTexture(level, rect);
  }
  void ReleaseShadeTexture(CLevelMaps& level) override {
    if (CShadeSlot* slot = SlotOf(&level)) {
      slot->level = nullptr;
      slot->texture.Release();
    }
  }
};

CTerrainShadingServer terrainShadingServer;

}  // namespace

CTexture* ShadeTextureOf(const CLevelMaps& level) {
  const CShadeSlot* slot = SlotOf(&level);
  return slot != nullptr ? slot->texture.Get() : nullptr;
}

ITerrainShading& TerrainShadingServer() { return terrainShadingServer; }

void RegisterTerrainShading() { terrainShading.Install(&terrainShadingServer); }
