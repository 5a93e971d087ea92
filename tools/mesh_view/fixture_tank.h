// The viewer's fixture tank, built in code: a hull with a plain texture, a turret whose
// texture has a second image set (a normal map), a specular barrel and a transparent canopy.
#pragma once

class CMeshObject;

namespace mesh_view {

// Fills an empty mesh object with the four nodes and their textures (8 x 8, made here).
void BuildFixtureTank(CMeshObject& mesh);

}  // namespace mesh_view
