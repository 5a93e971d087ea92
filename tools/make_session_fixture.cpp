// Writes the session fixture (terrain set, level, mission) into the output folder that the
// settings name (ORVANTA_CONFIG_DIR), for the smoke run. Usage: make_session_fixture [name]
#include <cstdio>

#include "app/startup.h"
#include "core/file_system.h"
#include "session_fixture/session_fixture.h"

int main(int argc, char** argv) {
  StartVirtualFileSystem(kModuleName, kProductTitle, kApplicationGuidText, kProgramTag);
  session_fixture::MissionShape shape;
  if (argc > 1) shape.name = argv[1];
  const session_fixture::WrittenMission written = session_fixture::WriteMission(shape);
  if (!written.ok) {
    std::fprintf(stderr, "make_session_fixture: the fixture could not be written\n");
    return 1;
  }
  std::printf("Levels\\%s.mis written\n", shape.name.c_str());
  return 0;
}
