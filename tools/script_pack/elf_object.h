// A 32-bit little-endian x86 relocatable ELF object, read field by field: its sections with
// their bytes, its symbols and the REL relocations of each section.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

inline constexpr u32 kElfProgbits = 1;
inline constexpr u32 kElfSymtab = 2;
inline constexpr u32 kElfRela = 4;
inline constexpr u32 kElfNobits = 8;
inline constexpr u32 kElfRel = 9;

inline constexpr u32 kElfFlagAlloc = 0x2;
inline constexpr u32 kElfFlagExec = 0x4;
inline constexpr u32 kElfFlagTls = 0x400;

inline constexpr u16 kElfUndefined = 0;
inline constexpr u16 kElfAbsolute = 0xFFF1;
inline constexpr u16 kElfCommon = 0xFFF2;

inline constexpr u8 kElfSymbolSection = 3;
inline constexpr u8 kElfSymbolFile = 4;

inline constexpr u8 kR386Abs32 = 1;
inline constexpr u8 kR386Pc32 = 2;
inline constexpr u8 kR386Plt32 = 4;

struct ElfRelocation {
  u32 offset = 0;
  u32 symbol = 0;  // index into ElfObject::symbols
  u8 type = 0;
};

struct ElfSection {
  std::string name;
  u32 type = 0;
  u32 flags = 0;
  u32 size = 0;
  u32 align = 0;
  std::vector<u8> bytes;                   // empty for NOBITS
  std::vector<ElfRelocation> relocations;  // those that apply to this section
};

struct ElfSymbol {
  std::string name;
  u32 value = 0;
  u16 section = 0;  // section index, or kElfUndefined, kElfAbsolute, kElfCommon
  u8 type = 0;
};

struct ElfObject {
  std::vector<ElfSection> sections;  // by section index; 0 is the null section
  std::vector<ElfSymbol> symbols;    // by symbol index; 0 is the null symbol
};

// Empty on success; otherwise what makes the bytes unusable.
std::string ReadElfObject(const std::vector<u8>& bytes, ElfObject& object);
