// The interface's meshes drawn by the mesh preview: serves the interfaceMeshes slot.
#pragma once

void RegisterInterfaceMeshService();
