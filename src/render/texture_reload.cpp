// The textures the interface keeps, and the console commands that reread texture files.
#include "core/console_entry.h"
#include "render/texture_cache.h"

// Holds one reference to each kept texture until nobody else has one, and reloads cached textures
// from their files on a console command. Both commands share one walk over the texture cache and
// differ only in whether terrain textures are reread.
std::vector<CTexture*> KeptTextures;

namespace {

// Only text is folded to lower case, so start must be given in lower case: "TerenA" begins with
// "teren". A shorter text fails at its terminating zero, before anything past it is read.
bool BeginsWith(const char* text, const char* start) {
  for (; *start; ++text, ++start) {
    const char a = *text >= 'A' && *text <= 'Z' ? char(*text - 'A' + 'a') : *text;
    if (a != *start) return false;
  }
  return true;
}

// Made-up names ("#n#") and the banner have no file behind them.
bool HasNoFile(const char* name) {
  std::size_t length = 0;
  while (name[length]) ++length;
  if (length >= 1 && name[0] == '#' && name[length - 1] == '#') return true;
  return TextureNameOrder(name, kBannerTextureName) == 0;
}

// Driver textures are released even for the textures whose file is then skipped. The first failed
// reread ends the walk with 0, leaving the later textures untouched.
i32 ReloadTextures(bool terrainToo) {
  for (i32 i = 0; i < TextureCache.GetSize(); ++i) {
    CTexture* texture = TextureCache.At(i);
    texture->ReleaseDeviceTextures();
    const char* name = texture->GetName().Text();
    if (HasNoFile(name) || (!terrainToo && BeginsWith(name, "teren"))) continue;
    if (!texture->RereadFile()) return 0;
  }
  return 1;
}

}  // namespace

void KeepTexture(CTexture* texture) {
  for (CTexture* kept : KeptTextures)
    if (kept == texture) return;
  texture->AddRef();
  KeptTextures.push_back(texture);
}

void ReleaseUnusedKeptTextures() {
  for (std::size_t i = 0; i < KeptTextures.size();) {
    // A count of 1 means the list's own reference is the last one.
    if (KeptTextures[i]->GetRefCount() != 1) {
      ++i;
      continue;
    }
    KeptTextures[i]->Release();
    // The last entry fills the gap and i stays, so that the moved entry is tested too.
    KeptTextures[i] = KeptTextures.back();
    KeptTextures.pop_back();
  }
}

i32 ReloadAllTexturesCommand() { return ReloadTextures(true); }
i32 ReloadNonTerrainTexturesCommand() { return ReloadTextures(false); }

i32 RegisterTextureCommands() {
  CConsoleEntry all;
  all.InitFunction("ReloadTextures", ReloadAllTexturesCommand)
      .SetDescription("loads every texture anew from its file");
  if (all.Register() == 0) return 0;
  CConsoleEntry nonTerrain;
  nonTerrain.InitFunction("ReloadNonTerrainTextures", ReloadNonTerrainTexturesCommand)
      .SetDescription("loads every texture but the terrain's anew from its file");
  return 1 + nonTerrain.Register();
}
