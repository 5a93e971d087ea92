// Compiled scripts from x86 assembly, for the demo data and the tests: GNU `as --32` assembles
// the text in a temporary folder and the packer of script_pack/script_packer.h (label
// conventions there) makes the image.
#pragma once

#include <string>
#include <vector>

#include "script_pack/script_packer.h"

struct AssembledObject {
  std::string error;  // empty on success; otherwise the assembler's messages or why it did not run
  std::vector<u8> bytes;
};

// The assembler is $ORVANTA_AS when set, else `as` on the PATH. The text's `.include` files are
// looked for in includeFolder when one is given (the text itself is assembled elsewhere).
AssembledObject AssembleObject(const std::string& gnuAsText, const std::string& includeFolder = {});

// Assembles and packs; a failure of either step is in the result's error.
ScriptAssembly AssembleScript(const std::string& gnuAsText, const ScriptPackOptions& options = {},
                              const std::string& includeFolder = {});
