// Effect definitions parsed from text in memory for the effect tests; the textures m0.tex to
// m3.tex and a.tex exist in the main mesh texture folder.
#pragma once

#include <string>

#include "core/memory_stream.h"
#include "mesh/mesh_text.h"
#include "mesh/special_effect.h"
#include "support/stream_buffers.h"
#include "mesh_text_parse.h"

struct ParsedEffect {
  MeshTestTextures textures;  // outlives the effect that holds one
  CSpecialEffect effect;
  CNarrowString message;
  bool ok = false;

  explicit ParsedEffect(const std::string& text) {
    testing_support::OwnedBuffer buffer(text);
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    CMeshTextReader reader(stream, "Meshes\\Fx.aod");
    reader.Next();
    ok = effect.ParseDefinition(reader);
    message = reader.Message();
  }
};

// A definition of one "Object" block holding the given key lines.
inline std::string EffectText(const std::string& keys) {
  return "Dynamic\n{\nanything\n}\nObject Fx\n{\n" + keys + "}\n";
}
