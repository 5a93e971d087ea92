// Reads an ELF32 i386 relocatable object; every offset and count is checked against the file.
#include "script_pack/elf_object.h"

namespace {

// Turns the raw bytes of a relocatable object into sections, symbols and relocations, or returns a
// sentence saying why it cannot. ReadElfObject checks the header, copies the sections, names them,
// then reads the symbol table and last the relocations, because each step indexes into what an
// earlier one filled. Reader does the little-endian loads, first over the whole file and later
// over the bytes of single sections. An empty string means success at each level; after an error
// the object may be partly filled.
constexpr u32 kHeaderBytes = 52;
constexpr u32 kSectionHeaderBytes = 40;
constexpr u32 kSymbolBytes = 16;
constexpr u32 kRelBytes = 8;
constexpr u16 kTypeRelocatable = 1;
constexpr u16 kMachine386 = 3;
constexpr u16 kFirstReservedIndex = 0xFF00;

class Reader {
 public:
  explicit Reader(const std::vector<u8>& bytes) : bytes_(bytes) {}

  // Comparing count with the space left avoids the sum offset + count, which could wrap. With 100
  // bytes, Has(96, 4) holds and Has(97, 4) does not. The loads below check nothing themselves, so
  // the range must be known good before they are called.
  bool Has(u64 offset, u64 count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  u8 U8(u32 at) const { return bytes_[at]; }
  u16 U16(u32 at) const { return u16(bytes_[at] | bytes_[at + 1] << 8); }
  u32 U32(u32 at) const {
    return u32(bytes_[at]) | u32(bytes_[at + 1]) << 8 | u32(bytes_[at + 2]) << 16 |
           u32(bytes_[at + 3]) << 24;
  }
  const u8* At(u32 at) const { return bytes_.data() + at; }

 private:
  const std::vector<u8>& bytes_;
};

struct RawSection {
  u32 name, type, flags, offset, size, link, info, align;
};

// A zero-terminated name inside a string table's bytes.
bool NameAt(const ElfSection& table, u32 offset, std::string& name) {
  // An offset at or past the end never enters the loop and fails, as does a name whose terminating
  // zero is missing.
  for (u32 i = offset; i < table.bytes.size(); ++i) {
    if (table.bytes[i] == 0) {
      name.assign(table.bytes.begin() + offset, table.bytes.begin() + i);
      return true;
    }
  }
  return false;
}

std::string ReadSymbols(const std::vector<ElfSection>& sections, const ElfSection& symtab,
                        u32 strtabIndex, ElfObject& object) {
  if (strtabIndex == 0 || strtabIndex >= sections.size())
    return "the symbol table names no string table";
  const ElfSection& strtab = sections[strtabIndex];
  // Whole entries only, so the fixed-offset loads in the loop stay inside the section.
  if (symtab.bytes.size() % kSymbolBytes != 0)
    return "the symbol table's size is not a whole number of entries";
  const Reader in(symtab.bytes);
  for (u32 at = 0; at < symtab.bytes.size(); at += kSymbolBytes) {
    ElfSymbol symbol;
    if (!NameAt(strtab, in.U32(at), symbol.name))
      return "a symbol name lies outside its string table";
    symbol.value = in.U32(at + 4);
    // The low four bits are the symbol type and the high four its binding, which is dropped: 0x12
    // gives type 2.
    symbol.type = in.U8(at + 12) & 0xF;
    symbol.section = in.U16(at + 14);
    // Values from 0xFF00 up, such as kElfAbsolute, are markers and not positions in the section
    // table, so they pass without the range test.
    if (symbol.section != kElfUndefined && symbol.section < kFirstReservedIndex &&
        symbol.section >= sections.size()) {
      return "symbol '" + symbol.name + "' names a section that does not exist";
    }
    object.symbols.push_back(symbol);
  }
  return "";
}

std::string ReadRelocations(const ElfSection& rel, u32 symbolCount, ElfSection& target) {
  if (rel.bytes.size() % kRelBytes != 0)
    return "relocation section " + rel.name + " is not a whole number of entries";
  const Reader in(rel.bytes);
  for (u32 at = 0; at < rel.bytes.size(); at += kRelBytes) {
    ElfRelocation relocation;
    relocation.offset = in.U32(at);
    const u32 info = in.U32(at + 4);
    // The upper 24 bits are the symbol index and the low 8 the type: 0x00000502 is symbol 5 with
    // type 2, kR386Pc32.
    relocation.symbol = info >> 8;
    relocation.type = u8(info);
    if (relocation.symbol >= symbolCount)
      return "a relocation in " + rel.name + " names a symbol that does not exist";
    // Appending lets several relocation sections apply to one target. The offset is not compared
    // with the target's size here; the packer does that before it patches.
    target.relocations.push_back(relocation);
  }
  return "";
}

}  // namespace

std::string ReadElfObject(const std::vector<u8>& bytes, ElfObject& object) {
  object = ElfObject();
  const Reader in(bytes);
  if (!in.Has(0, kHeaderBytes) || in.U8(0) != 0x7F || in.U8(1) != 'E' || in.U8(2) != 'L' ||
      in.U8(3) != 'F') {
    return "not an ELF object";
  }
  if (in.U8(4) != 1 || in.U8(5) != 1)
    return "not a 32-bit little-endian ELF object (assemble with as --32)";
  if (in.U16(16) != kTypeRelocatable) return "not a relocatable object";
  if (in.U16(18) != kMachine386) return "not an i386 object (assemble with as --32)";
  const u32 sectionTable = in.U32(32);
  const u16 entryBytes = in.U16(46);
  const u16 sectionCount = in.U16(48);
  const u16 namesIndex = in.U16(50);
  if (sectionCount == 0 || sectionCount >= kFirstReservedIndex)
    return "the object has no section table it can use";
  if (entryBytes < kSectionHeaderBytes) return "the section headers are too short";
  // The u64 cast keeps the product of two u16 values out of int, where large ones would overflow.
  if (!in.Has(sectionTable, u64(sectionCount) * entryBytes))
    return "the section table lies past the end of the file";
  if (namesIndex >= sectionCount) return "the section-name table does not exist";

  std::vector<RawSection> raw(sectionCount);
  object.sections.resize(sectionCount);
  for (u32 i = 0; i < sectionCount; ++i) {
    const u32 at = sectionTable + i * entryBytes;
    RawSection& r = raw[i];
    r = {in.U32(at),      in.U32(at + 4),  in.U32(at + 8),  in.U32(at + 16),
         in.U32(at + 20), in.U32(at + 24), in.U32(at + 28), in.U32(at + 32)};
    ElfSection& section = object.sections[i];
    section.type = r.type;
    section.flags = r.flags;
    section.size = r.size;
    section.align = r.align;
    // NOBITS sections have a size but no bytes in the file, so for them size and bytes.size()
    // differ.
    if (i != 0 && r.type != kElfNobits) {
      if (!in.Has(r.offset, r.size))
        return "section " + std::to_string(i) + " lies past the end of the file";
      section.bytes.assign(in.At(r.offset), in.At(r.offset) + r.size);
    }
  }
  // Names need a pass of their own, since the name table may come after sections that it names.
  for (u32 i = 1; i < sectionCount; ++i) {
    if (!NameAt(object.sections[namesIndex], raw[i].name, object.sections[i].name)) {
      return "a section name lies outside the section-name table";
    }
  }

  u32 symtabIndex = 0;
  for (u32 i = 1; i < sectionCount; ++i) {
    if (raw[i].type != kElfSymtab) continue;
    if (symtabIndex != 0) return "the object has two symbol tables";
    symtabIndex = i;
    std::string error = ReadSymbols(object.sections, object.sections[i], raw[i].link, object);
    if (!error.empty()) return error;
  }
  // Relocations wait until the symbols are read, because a relocation section may precede the
  // symbol table in the file.
  for (u32 i = 1; i < sectionCount; ++i) {
    const ElfSection& section = object.sections[i];
    if (section.type == kElfRela)
      return "RELA relocations (" + section.name + ") are not used by i386 objects";
    if (section.type != kElfRel) continue;
    // Symbol numbers are checked against and index object.symbols, so the link must be the one
    // table that filled it.
    if (raw[i].link != symtabIndex || symtabIndex == 0)
      return "relocation section " + section.name + " has no symbol table";
    if (raw[i].info == 0 || raw[i].info >= sectionCount)
      return "relocation section " + section.name + " applies to no section";
    std::string error =
        ReadRelocations(section, u32(object.symbols.size()), object.sections[raw[i].info]);
    if (!error.empty()) return error;
  }
  return "";
}
