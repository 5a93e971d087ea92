// What texture coordinates are multiplied by when a mesh's binary form is read: 1.0 on every
// back end so far.
#pragma once

extern float TexCoordScale;
