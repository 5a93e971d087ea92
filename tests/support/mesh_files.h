// Mesh files for tests: the texts of a few fixture meshes and an archive that serves them
// (and any other file) to the virtual file system.
#pragma once

#include <map>
#include <string>

#include "core/file_system.h"
#include "support/wd_archive_writer.h"

namespace fixture {

// "Meshes\\Tank.aod": plug-in 133, a root with a double-sided face, slots BC1, MI3 and SL, a
// lights block and the children A (with C) and B.
inline std::string TankMeshText() {
  return "Globals\n{\nPlugIn 133\n}\n"
         "Materials 1\n{\nTexture m0.tex\n}\n"
         "Object Root\n{\n"
         "Position 1,2,3\n"
         "VertexList 3\n{\nVertex 0,0,0\nVertex 1,0,0\nVertex 0,1,0\n}\n"
         "UVVertexList 3\n{\nUVVertex 0,0\nUVVertex 1,0\nUVVertex 0,1\n}\n"
         "NormalList 1\n{\nNormal 0,0,1\n}\n"
         "FaceList 1\n{\nFace 0,1,2,0,1,2,0,0,0,0,32768\n}\n"
         "Slots 3\n{\n"
         "Slot BC1, 1,2,3,4,5,6,90\n"
         "Slot MI3, 0,0,0,1,0,0\n"
         "Slot SL, 0,0,0,0.5,2\n"
         "}\n"
         "Lights 2\n{\n"
         "Light HL01, 0,0,1, 0,0,0, 1,1,1, 0.5, 2\n"
         "Omni OM01, 1,2,3, 1,0,0, 5\n"
         "}\n"
         "Object A\n{\nObject C\n{\n}\n}\n"
         "Object B\n{\nRotor 1\n}\n"
         "}\n";
}

// "Meshes\\Gunship.aod": a hull with a triangle and seat MI1, three rotors side by side, a
// viewer-faced banner at (0, 1, 2) whose rotor flag and rotation key it ignores and whose
// scale keys (2, 3, 4) and (5, 6, 7) it keeps on channel 0, and a barrel turret at (1, 2, 0.5)
// with seat MI2 and translation keys (1, 1, 1) to (3, 3, 3) over three frames of channel 1.
inline std::string GunshipMeshText() {
  return "Globals\n{\nPlugIn 133\n}\n"
         "Materials 1\n{\nTexture m0.tex\n}\n"
         "Object Hull\n{\n"
         "VertexList 3\n{\nVertex -1,-1,0\nVertex 1,-1,0\nVertex 0,1,0.5\n}\n"
         "UVVertexList 3\n{\nUVVertex 0,0\nUVVertex 1,0\nUVVertex 0,1\n}\n"
         "NormalList 1\n{\nNormal 0,0,1\n}\n"
         "FaceList 1\n{\nFace 0,1,2,0,1,2,0,0,0,0,0\n}\n"
         "Slots 1\n{\nSlot MI1, 0.5,0,0, 0,0,0\n}\n"
         "Object Rotor1\n{\nRotor 1\n}\n"
         "Object Rotor2\n{\nRotor 1\n}\n"
         "Object Rotor3\n{\nRotor 1\n}\n"
         "Object Banner\n{\nPosition 0,-1,2\nViewerFaced 1\nRotor 1\n"
         "Animation 0,2\n{\nTcbRotation 0,0,0,1,0\nTcbRotation 1,0,0,1,1\nTcbScale 0,2,3,4\nTcbScale 1,5,6,7\n}\n}\n"
         "Object Turret\n{\nPosition 1,-2,0.5\nBarrel 0.5\n"
         "VertexList 3\n{\nVertex 0,0,0\nVertex 0.5,0,0\nVertex 0,0.5,0.25\n}\n"
         "NormalList 1\n{\nNormal 0,0,1\n}\n"
         "FaceList 1\n{\nFace 0,1,2,0,0,0,0\n}\n"
         "Slots 1\n{\nSlot MI2, 0.25,-0.5,0.75, 0,0,0\n}\n"
         "Animation 1,3\n{\nTranslation 0,1,-1,1\nTranslation 2,3,-3,3\n}\n}\n"
         "}\n";
}

// "Meshes\\Soldier.aod": a skinned root of three faces around position 0, which three of its
// vertices share, and a bone at (0, 0, 1) that weighs positions 0 and 2; with a zero scale
// key the bone's rest pose has no inverse.
inline std::string SoldierMeshText(bool singularBone = false) {
  std::string text =
      "Globals\n{\nPlugIn 133\n}\n"
      "Materials 1\n{\nTexture m0.tex\n}\n"
      "Object Body\n{\n"
      "VertexList 4\n{\nVertex 0,0,0\nVertex 1,0,0\nVertex 0,1,0\nVertex -1,0,0\n}\n"
      "UVVertexList 5\n{\nUVVertex 0,0\nUVVertex 1,0\nUVVertex 0,1\nUVVertex 1,1\nUVVertex 0.5,0.5\n}\n"
      "NormalList 1\n{\nNormal 0,0,1\n}\n"
      "FaceList 3\n{\nFace 0,1,2,0,1,2,0,0,0,0,0\nFace 0,2,3,3,2,3,0,0,0,0,0\n"
      "Face 0,3,1,4,3,1,0,0,0,0,0\n}\n"
      "Object Bone\n{\nPosition 0,0,1\n"
      "WeightsList 2\n{\nWeight 0,0.75\nWeight 2,0.5\n}\n";
  if (singularBone) text += "Animation 0,1\n{\nTcbScale 0,0,0,0\n}\n";
  return text + "}\n}\n";
}

// A model of one material with faces triangles over a strip of faces + 2 positions, its top
// at height; plug-in version as given.
inline std::string StripMeshText(int faces, float height = 1.0f, int version = 133) {
  std::string text = "Globals\n{\nPlugIn " + std::to_string(version) + "\n}\n";
  text += "Materials 1\n{\nTexture m0.tex\n}\nObject Strip\n{\n";
  const int positions = faces + 2;
  text += "VertexList " + std::to_string(positions) + "\n{\n";
  for (int i = 0; i < positions; ++i)
    text += "Vertex " + std::to_string(i / 2) + "," + std::to_string(i % 2) + "," +
            std::to_string(i == positions - 1 ? height : 0.0f) + "\n";
  text += "}\nUVVertexList 1\n{\nUVVertex 0.5,0.5\n}\nNormalList 1\n{\nNormal 0,0,1\n}\n";
  text += "FaceList " + std::to_string(faces) + "\n{\n";
  for (int i = 0; i < faces; ++i)
    text += "Face " + std::to_string(i) + "," + std::to_string(i + 1) + "," + std::to_string(i + 2) +
            ",0,0,0,0,0,0,0\n";
  return text + "}\n}\n";
}

// Files packed into one archive in a temporary game folder; Mount registers the archive in a
// fresh file system (again after changes, which a reload then finds), which is reset when the
// archive goes. AddTo registers it beside what a file system a session set up already holds.
class MeshArchive {
 public:
  MeshArchive() = default;
  ~MeshArchive() {
    if (ownsFileSystem) ResetVirtualFileSystem();
  }
  MeshArchive(const MeshArchive&) = delete;
  MeshArchive& operator=(const MeshArchive&) = delete;

  // name is a game path such as "Meshes\\Tank.aod"; tag the entry's content tag.
  MeshArchive& Put(const std::string& name, const std::string& data, u32 tag = 0) {
    files[name] = {data, tag};
    return *this;
  }
  MeshArchive& Remove(const std::string& name) {
    files.erase(name);
    return *this;
  }
  void Mount() {
    ResetVirtualFileSystem();
    ownsFileSystem = true;
    AddTo();
  }
  void AddTo() {
    WdArchiveWriter archive;
    archive.Stamp(stamp);
    for (const auto& [name, file] : files) {
      archive.Raw(name, file.data);
      archive.Last().tag = file.tag;
    }
    WriteHostFile(folder.HostOf("Meshes.wd"), archive.Build(), stamp);
    FileSystem().AddPath(folder.Game().c_str(), "*.wd");
    stamp += 10'000'000;
  }

 private:
  struct File {
    std::string data;
    u32 tag = 0;
  };
  TempFolder folder;
  bool ownsFileSystem = false;
  std::map<std::string, File> files;
  u64 stamp = FileTimeFromUnix(1600000000);
};

}  // namespace fixture
