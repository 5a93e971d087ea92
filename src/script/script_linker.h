// Linking a compiled script image: the consistency checks that run before anything of it is
// mapped, and the patches that bind natives, relocate data references and rebase the tables.
#pragma once

#include "platform/types.h"

class CScriptImage;

// True when every call site and relocation lies inside the code image, every native index
// inside a table of nativeCount, every table entry inside the code image, every descriptor
// of a function with a body inside the data image and the instance data between its minimum
// and maximum.
bool CheckScriptImage(const CScriptImage& image, u32 nativeCount);
// Binds call sites to the natives' entries, relocates, then rebases the three tables, for code
// at codeBase and data at dataBase; the image must have passed CheckScriptImage.
void LinkScriptImage(CScriptImage& image, u32 codeBase, u32 dataBase);
