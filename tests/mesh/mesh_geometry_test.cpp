/*
 * Checks how face corners become render vertices and how faces become triangles. The vertex tests
 * call the welding and normal functions directly on small tables from FillTables, keeping one
 * vertex array and one corner map together from call to call. The triangle tests go through the
 * parser instead: MeshText wraps a list such as kSquareLists plus faces, ParsedMeshText reads it,
 * and the nodes of the result are inspected. The long face form gives three positions, three
 * texture coordinates, three normals, a material and optional flags.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mesh/object_triangles.h"
#include "mesh/render_vertices.h"
#include "mesh_text_parse.h"

namespace {

// Position i lies at x = i, texture coordinate i has v = 0.25 * i and normal i has length i + 1,
// so a value found in a vertex tells which index it came from.
void FillTables(CObjectTables& tables, int positions, int texcoords, int normals) {
  for (int i = 0; i < positions; ++i) tables.positions.Add({float(i), 0, 0});
  for (int i = 0; i < texcoords; ++i) tables.texcoords.Add({0.5f, 0.25f * float(i)});
  for (int i = 0; i < normals; ++i) tables.normals.Add({0, 0, float(i + 1)});
}

// A square in the plane z = 0 split into two triangles, file coordinates.
const std::string kSquareLists =
    "VertexList 4\n{\nVertex 0,0,0\nVertex 1,0,0\nVertex 1,-1,0\nVertex 0,-1,0\n}\n"
    "UVVertexList 4\n{\nUVVertex 0,0\nUVVertex 1,0\nUVVertex 1,1\nUVVertex 0,1\n}\n"
    "NormalList 1\n{\nNormal 0,0,1\n}\n";

}  // namespace

TEST(MeshVertices, CornersWeldByIndicesAndTheMissingTexcoordMatchesAny) {
  CObjectTables tables;
  FillTables(tables, 3, 2, 2);
  CMeshTable<CMeshVertex> vertices;
  CMeshCornerMap corners;
  EXPECT_EQ(GetOrAddMeshVertex(vertices, corners, tables, 1, 1, 0), 0);
  EXPECT_EQ(GetOrAddMeshVertex(vertices, corners, tables, 1, 1, 0), 0);
  // The indices go position, texture coordinate, normal. A texture index of -1 means the corner
  // has none, and it settles for vertex 0, which has the same position and normal.
  EXPECT_EQ(GetOrAddMeshVertex(vertices, corners, tables, 1, -1, 0), 0);
  EXPECT_FLOAT_EQ(vertices[0].texcoord.y, 0.75f);  // file v 0.25
  // Another normal: a new vertex pointing at the first of its position.
  EXPECT_EQ(GetOrAddMeshVertex(vertices, corners, tables, 1, 1, 1), 1);
  EXPECT_EQ(vertices[1].firstOfPosition, 0);
  // Without texture coordinates first, a later corner with them does not match it.
  EXPECT_EQ(GetOrAddMeshVertex(vertices, corners, tables, 2, -1, 0), 2);
  EXPECT_EQ(GetOrAddMeshVertex(vertices, corners, tables, 2, 0, 0), 3);
  EXPECT_FLOAT_EQ(vertices[2].texcoord.x, 0);
  // Vertex 3 uses normal 0, as vertices 0 and 2 do, and its link goes to the earliest of them.
  // Vertex 0 was the first with that normal and has nothing to point at.
  EXPECT_EQ(vertices[3].sameNormal, 0);
  EXPECT_EQ(vertices[0].sameNormal, kNoMeshVertex);
}

TEST(MeshVertices, FirstOfPositionChain) {
  CObjectTables tables;
  FillTables(tables, 3, 4, 1);
  CMeshTable<CMeshVertex> vertices;
  CMeshCornerMap corners;
  const int positions[] = {0, 1, 0, 2};
  // Each corner gets its own texture index so that none of them weld; vertex 2 repeats position 0.
  for (int i = 0; i < 4; ++i) GetOrAddMeshVertex(vertices, corners, tables, positions[i], i, 0);
  const u16 first[] = {0, 1, 0, 3};
  // From vertex 0 the links run 0, 1, 3 and end there, passing each distinct position once. Vertex
  // 2 repeats a position, so no link leads to it and its own stays 0.
  const u16 next[] = {1, 3, 0, kNoMeshVertex};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(vertices[i].firstOfPosition, first[i]) << i;
    EXPECT_EQ(vertices[i].nextFirst, next[i]) << i;
  }
}

TEST(MeshVertices, RefusesIndicesOutsideTheTablesAndAFullNode) {
  CObjectTables tables;
  FillTables(tables, 2, 1, 1);
  CMeshTable<CMeshVertex> vertices;
  CMeshCornerMap corners;
  // With two positions, one texture coordinate and one normal, each triple breaks a single limit.
  // The -2 shows that only -1 stands for a missing texture coordinate, not every negative index.
  const int bad[][3] = {{2, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -2, 0}, {0, 0, 1}};
  for (const auto& corner : bad)
    EXPECT_EQ(GetOrAddMeshVertex(vertices, corners, tables, corner[0], corner[1], corner[2]), -1);
  EXPECT_EQ(vertices.GetSize(), 0);
  // The array is filled to its limit, so even a corner with valid indices must be refused and the
  // size left alone.
  vertices.SetSize(kMaxNodeVertices);
  EXPECT_EQ(GetOrAddMeshVertex(vertices, corners, tables, 0, 0, 0), -1);
  EXPECT_EQ(vertices.GetSize(), kMaxNodeVertices);
}

TEST(MeshVertices, NegatedNormalIsFoundBeforeItIsAppended) {
  CMeshTable<CMeshVec3> normals;
  normals.Add({0, 0, 1});
  normals.Add({0.0005f, 0, -1});
  // Entry 1 is off the exact opposite by 0.0005 in x and still counts as it, so nothing is
  // appended.
  EXPECT_EQ(FindOrAddNegatedNormal(normals, 0), 1);
  normals.Add({1, 0, 0});
  // No entry is near (-1, 0, 0), so it is appended as 3; the same request afterwards finds it
  // instead of adding a second one.
  EXPECT_EQ(FindOrAddNegatedNormal(normals, 2), 3);
  EXPECT_FLOAT_EQ(normals[3].x, -1);
  EXPECT_EQ(FindOrAddNegatedNormal(normals, 2), 3);
  EXPECT_EQ(FindOrAddNegatedNormal(normals, 7), -1);
}

TEST(MeshTriangles, DoubleSidedFaceGetsAReversedTwinAndOnlyTheUpperOneTheUpFlag) {
  ParsedMeshText mesh(MeshText(133, 1,
                               kSquareLists + "FaceList 1\n{\nFace 0,2,1,0,2,1,0,0,0,0,32768\n}\n"));
  ASSERT_TRUE(mesh.ok) << mesh.message.Text();
  const CMeshNode& root = mesh.mesh.rootNode;
  ASSERT_EQ(root.triangles.GetSize(), 2);
  const CMeshTriangle& front = root.triangles[0];
  const CMeshTriangle& back = root.triangles[1];
  // Both sides keep the 0x8000 that the face line gives as 32768. The value 2 is the up flag,
  // which the twin lacks because its normal points down.
  EXPECT_EQ(front.flags, 0x8000 | 1 | 2);
  EXPECT_EQ(back.flags, 0x8000 | 1);
  // The twin's corners 1 and 2 are swapped and it carries the negated normal.
  EXPECT_EQ(root[back.corner[0]].position.x, root[front.corner[0]].position.x);
  EXPECT_EQ(root[back.corner[2]].position.x, root[front.corner[1]].position.x);
  EXPECT_FLOAT_EQ(root[back.corner[0]].normal.z, -1);
  // Three vertices for each side: the twin's corners have another normal, so none of them weld
  // with the front's.
  EXPECT_EQ(root.GetSize(), 6);
}

TEST(MeshTriangles, LaterMaterialsBecomePartsAfterTheDescendants) {
  ParsedMeshText mesh(MeshText(0, 3,
                               kSquareLists +
                                   "FaceList 2\n{\nFace 0,1,2,0,1,2,0,0,0,2\nFace 0,2,3,0,2,3,0,0,0,0\n}\n"
                                   "Object Child\n{\n}\n"));
  ASSERT_TRUE(mesh.ok) << mesh.message.Text();
  const CMeshNode* root = mesh.Node(0);
  const CMeshNode* child = mesh.Node(1);
  const CMeshNode* part = mesh.Node(2);
  ASSERT_NE(part, nullptr);
  ASSERT_NE(mesh.Material(0), nullptr);
  // The root gets the face of material 0 although the file lists that of material 2 first.
  // Material 1 has no faces and so no part.
  EXPECT_EQ(root->texture, mesh.Material(0));
  EXPECT_EQ(root->triangles.GetSize(), 1);
  EXPECT_STREQ(child->name.Text(), "Child");
  EXPECT_EQ(part->texture, mesh.Material(2));
  EXPECT_EQ(part->texture->GetRefCount(), 2u);  // the material list and the part
  EXPECT_EQ(part->flags, 1u);  // closes the child's level, opens none
  EXPECT_EQ(part->triangles.GetSize(), 1);
  EXPECT_EQ(mesh.mesh.closingLevelCount, 1u);
}

TEST(MeshTriangles, FacesOfMaterialsOutsideTheListGiveNothing) {
  ParsedMeshText mesh(MeshText(0, 1, kSquareLists + "FaceList 1\n{\nFace 0,1,2,0,1,2,0,0,0,4\n}\n"));
  ASSERT_TRUE(mesh.ok) << mesh.message.Text();
  // Material 4 lies outside a list of one, which drops the face but does not fail the load.
  EXPECT_EQ(mesh.mesh.rootNode.triangles.GetSize(), 0);
}

TEST(MeshTriangles, TangentFrames) {
  // u along x, v (flipped) along the mirrored y: a proper frame.
  ParsedMeshText mapped(MeshText(0, 1, kSquareLists + "FaceList 1\n{\nFace 0,1,2,0,1,2,0,0,0,0\n}\n"));
  ASSERT_TRUE(mapped.ok) << mapped.message.Text();
  const CMeshVertex& v = mapped.mesh.rootNode[0];
  // Along the edges from the first corner the file's texture coordinates change by (1, 0) and (1,
  // 1), so the determinant is not 0 and the tangent follows the first edge, which is x.
  EXPECT_NEAR(v.tangent.x, 1, 1e-6);
  EXPECT_NEAR(std::fabs(v.binormal.y), 1, 1e-6);
  EXPECT_NEAR(v.thirdAxis.z, 1, 1e-6);  // turned towards the normal
  // All corners on one texture coordinate: the determinant is 0.
  ParsedMeshText flat(MeshText(0, 1, kSquareLists + "FaceList 1\n{\nFace 0,1,2,0,0,0,0,0,0,0\n}\n"));
  ASSERT_TRUE(flat.ok) << flat.message.Text();
  // With no direction to derive, the frame falls back to the plain x, y and z axes, set exactly
  // and so compared without a tolerance.
  for (const CMeshVertex& vertex : flat.mesh.rootNode) {
    EXPECT_EQ(vertex.tangent.x, 1);
    EXPECT_EQ(vertex.binormal.y, 1);
    EXPECT_EQ(vertex.thirdAxis.z, 1);
  }
}

TEST(MeshTriangles, SkinnedRootKeepsAllFacesAndTheirReversedCopies) {
  ParsedMeshText mesh(MeshText(0, 2,
                               kSquareLists +
                                   "FaceList 3\n{\nFace 0,1,2,0,1,2,0,0,0,1,32768\n"
                                   "Face 0,2,3,0,2,3,0,0,0,0,32768\nFace 1,2,3,1,2,3,0,0,0,1\n}\n"
                                   "Object Bone\n{\n" +
                                   kSquareLists +
                                   "FaceList 1\n{\nFace 0,1,2,0,1,2,0,0,0,0\n}\n"
                                   "WeightsList 2\n{\nWeight 3,0.5\n}\n}\n"));
  ASSERT_TRUE(mesh.ok) << mesh.message.Text();
  EXPECT_TRUE(mesh.mesh.IsSkinned());
  const CMeshNode* bone = mesh.Node(1);
  // The bone's own face is dropped; the triangles of this skinned mesh are all on the root.
  EXPECT_EQ(bone->triangles.GetSize(), 0);
  ASSERT_EQ(bone->weights.GetSize(), 2);
  EXPECT_EQ(bone->weightIndices[0], 3u);
  EXPECT_FLOAT_EQ(bone->weights[0], 0.5f);
  // The list announces two weights but gives one, and the second stays 0.
  EXPECT_EQ(bone->weights[1], 0);
  // Three faces and a copy of each of the two marked 32768. Both materials stay together on the
  // root instead of the second becoming a part.
  EXPECT_EQ(mesh.mesh.rootNode.triangles.GetSize(), 5);
  EXPECT_EQ(mesh.mesh.rootNode.texture, mesh.Material(0));
  // Sorted: material 0 face (0,2,3), then (0,1,2), (1,2,3); copies at sorted indices 0 and 1.
  const int expected[][3] = {{3, 2, 0}, {2, 1, 0}, {0, 2, 3}, {0, 1, 2}, {1, 2, 3}};
  ASSERT_EQ(mesh.mesh.faces.GetSize(), 5);
  // The copies stand ahead of the sorted faces with their corners in reverse order, so (0,2,3)
  // becomes (3,2,0).
  for (int i = 0; i < 5; ++i)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(mesh.mesh.faces[i].position[c], expected[i][c]) << i << "," << c;
}

TEST(MeshGeometry, ListsMirrorYAndFaceFormsFillTheirFields) {
  ParsedMeshText empty(MeshText(0, 0, "VertexList 0\n{\n}\n"));
  EXPECT_TRUE(empty.ok) << empty.message.Text();
  // The three faces have eleven, ten and seven integers: with flags, without flags, and with only
  // three positions, three normals and a material. The first also mixes a corner without a texture
  // coordinate with two that have one.
  ParsedMeshText forms(MeshText(0, 2,
                                "VertexList 2\n{\nVertex 1.5,2,3\nVertex 0,-1,0\n}\n"
                                "NormalList 1\n{\nNormal 0,1,0\n}\n"
                                "UVVertexList 1\n{\nUVVertex 0.5,0.5\n}\n"
                                "FaceList 3\n{\nFace 0,1,1,-1,0,0,0,0,0,0,4\n"
                                "Face 1,0,1,0,0,0,0,0,0,1\nFace 0,1,0,0,0,0,1\n}\n"));
  ASSERT_TRUE(forms.ok) << forms.message.Text();
  const CMeshNode& root = forms.mesh.rootNode;
  EXPECT_FLOAT_EQ(root[0].position.y, -2);
  EXPECT_FLOAT_EQ(root[0].normal.y, -1);
  // Flags 4 are added to the triangle; the 7-integer face has no texture coordinates.
  EXPECT_EQ(root.triangles[0].flags & 4, 4);
  const CMeshNode* second = forms.Node(1);
  ASSERT_NE(second, nullptr);
  // The ten-integer and the seven-integer face both name material 1, which becomes the part after
  // the root.
  EXPECT_EQ(second->texture, forms.Material(1));
}
