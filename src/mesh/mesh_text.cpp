/*
 * Reads a mesh text line by line and fills a mesh object from it. The reader holds one trimmed
 * current line, which the parsers match by keyword prefix and read values from at fixed offsets.
 * It also keeps the first failure, while the false result travels up through the callers.
 * ParseMeshText needs the first line already read, then takes the header block, the materials, the
 * nested objects and the kept patch objects in that order.
 */
#include "mesh/mesh_text.h"

#include <cstring>

#include "core/memory_stream.h"
#include "core/stream.h"
#include "mesh/mesh_number.h"
#include "mesh/mesh_object.h"
#include "mesh/mesh_texture_folders.h"
#include "mesh/object_block.h"
#include "mesh/patch_objects.h"
#include "mesh/patch_tables.h"

namespace {

// Folds A to Z only, so the result does not depend on the locale.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

CMeshTextReader::CMeshTextReader(CStream& stream, const char* fileName) : stream(stream) {
  this->fileName.Assign(fileName ? fileName : "");
}

const char* CMeshTextReader::Next() {
  buffer[0] = 0;
  // Checked before the read, so at the end the line stays empty and lineNumber stands still. Loops
  // waiting for a brace then fail on the empty line instead of running on.
  atEnd = !stream.IsGood();
  if (!atEnd) {
    stream.ReadLine(buffer, kMeshLineLength + 1);
    ++lineNumber;
  }
  char* start = buffer;
  while (*start == ' ' || *start == '\t') ++start;
  // The u8 casts keep bytes from 128 up from counting as negative. Trailing blanks are not cut.
  i32 length = i32(std::strlen(start));
  while (length > 0 && u8(start[length - 1]) >= 1 && u8(start[length - 1]) <= 31) --length;
  start[length] = 0;
  current = start;
  return current;
}

const char* CMeshTextReader::ValueAt(i32 offset) const {
  // "Materials" alone has 9 characters, so offset 10 is held to 9 and gives the empty string.
  const i32 length = i32(std::strlen(current));
  return current + (offset < length ? offset : length);
}

bool CMeshTextReader::Starts(const char* keyword) const {
  // A short line stops the loop at its terminating zero, which differs from every keyword
  // character.
  for (i32 i = 0; keyword[i]; ++i)
    if (LowerAscii(current[i]) != LowerAscii(keyword[i])) return false;
  return true;
}

bool CMeshTextReader::Is(const char* text) const {
  // Starts has proved the line at least as long as text, so the index stays inside it.
  return Starts(text) && current[std::strlen(text)] == 0;
}

bool CMeshTextReader::Fail(const char* reason) {
  // Outer parsers may report again while unwinding; the innermost reason is the one kept.
  if (message.IsEmpty())
    message.Format("%s line %d: %s", fileName.Text(), lineNumber, reason);
  return false;
}

bool ParseMeshMaterials(CMeshTextReader& reader, CTextureRefArray& materials) {
  if (!reader.Starts("Materials")) return true;
  i32 count = 0;
  // Values begin one separator after the keyword: nine letters, so offset 10. A count of zero or
  // less goes straight to the closing brace.
  ReadMeshInt(reader.ValueAt(10), count);
  // A hostile count must not allocate before its lines prove it.
  materials.RemoveAll();
  if (!reader.NextIs("{")) return reader.Fail("\"{\" expected");
  for (i32 i = 0; i < count; ++i) {
    reader.Next();
    if (!reader.Starts("Texture")) return reader.Fail("\"Texture\" expected");
    materials.Add(FindMeshTexture(reader.ValueAt(8)));
  }
  if (!reader.NextIs("}")) return reader.Fail("\"}\" expected");
  return true;
}

bool ParseMeshText(CMeshObject& mesh, CMeshTextReader& reader, i32 level) {
  if (reader.Starts("Globals") || reader.Starts("Static")) {
    if (!reader.NextIs("{")) return reader.Fail("\"{\" expected");
    reader.Next();
    if (!reader.Starts("PlugIn")) return reader.Fail("\"PlugIn\" expected");
    i32 version = 0;
    ReadMeshInt(reader.ValueAt(7), version);
    if (version < 1) return reader.Fail("format version below 1");
    mesh.formatVersion = u16(version);
    if (!reader.NextIs("}")) return reader.Fail("\"}\" expected");
    reader.Next();
  }
  if (!reader.Starts("Materials")) return reader.Fail("\"Materials\" expected");
  if (!ParseMeshMaterials(reader, mesh.materials)) return false;
  reader.Next();
  // Counts blocks finished but not yet closed by a later node, so it must start at 0.
  mesh.closingLevelCount = 0;
  CMeshParse parse(mesh);
  PatchSubdivisionLevel = level;
  const bool parsed = ParseMeshObject(parse, reader, mesh.rootNode);
  // Reset before the result is looked at, so a failed parse does not leave its level in the
  // global.
  PatchSubdivisionLevel = -1;
  if (!parsed) return false;
  if (const char* why = BuildKeptPatchObjects(mesh, level)) return reader.Fail(why);
  return true;
}

bool ParseMeshTextMemory(CMeshObject& mesh, const char* text, u32 size, const char* fileName,
                         i32 level, CNarrowString& message) {
  // The stream frees its buffer with delete[], so it reads a copy.
  u8* buffer = new u8[size ? size : 1];
  if (size) std::memcpy(buffer, text, size);
  u32 length = size;
  bool ok = false;
  {
    CMemoryStream stream(&buffer, &length, kModeRead);
    CMeshTextReader reader(stream, fileName);
    reader.Next();
    ok = ParseMeshText(mesh, reader, level);
    // Copied out here because the reader and its message end with this block.
    message = reader.Message();
  }
  delete[] buffer;
  return ok;
}
