// The line reader shared by the mesh text parsers, and the parse of a whole mesh text into
// its node list.
#pragma once

#include "core/strings.h"
#include "mesh/mesh_object_records.h"
#include "platform/types.h"

class CStream;
class CMeshObject;

inline constexpr i32 kMeshLineLength = 1023;

// Keeps the current line of one parse and the first failure with the line it happened on.
class CMeshTextReader {
 public:
  CMeshTextReader(CStream& stream, const char* fileName);

  // Reads the next line: leading blanks and tabs skipped, trailing control characters
  // removed; empty at the end of the data.
  const char* Next();
  const char* Line() const { return current; }
  // A Next() found no more data; its line was empty.
  bool AtEnd() const { return atEnd; }
  i32 LineNumber() const { return lineNumber; }
  // The text from offset on, or the empty end when the line is shorter.
  const char* ValueAt(i32 offset) const;
  // Keyword compared without regard to case over its own length.
  bool Starts(const char* keyword) const;
  // The whole line compared without regard to case.
  bool Is(const char* text) const;
  // Next() and Is(text): the brace lines that open and close every block.
  bool NextIs(const char* text) { Next(); return Is(text); }

  // Keeps the first failure; always false, so a reader can return Fail(...).
  bool Fail(const char* reason);
  bool Failed() const { return !message.IsEmpty(); }
  // "<file> line <n>: <reason>".
  const CNarrowString& Message() const { return message; }

 private:
  CStream& stream;
  CNarrowString fileName;
  char buffer[kMeshLineLength + 1] = {};
  const char* current = buffer;
  i32 lineNumber = 0;
  bool atEnd = false;
  CNarrowString message;
};

// Reads the material list ("Materials" count, "{", count "Texture" lines, "}") into
// materials, each texture looked up in the mesh texture folders with one reference held;
// true without reading anything when the current line is no material list.
bool ParseMeshMaterials(CMeshTextReader& reader, CTextureRefArray& materials);

// Parses a mesh text whose first line is the reader's current line into mesh: format
// version, materials, the node list, slots, lights, frame counts and footprint boxes; patch
// faces are tessellated at level (the variant index, -1 for none, which counts as 0). False
// with the reader's message on the first malformed line; what was read stays in the mesh.
bool ParseMeshText(CMeshObject& mesh, CMeshTextReader& reader, i32 level);

// The same over text in memory, first line included; message receives the failure.
bool ParseMeshTextMemory(CMeshObject& mesh, const char* text, u32 size, const char* fileName,
                         i32 level, CNarrowString& message);
