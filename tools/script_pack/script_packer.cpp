// Packs an ELF object into a script image: lays out code and data, resolves or lists every
// relocation, and builds the tables from the labels.
#include "script_pack/script_packer.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "core/memory_stream.h"
#include "script_pack/elf_object.h"

namespace {

// Turns a parsed ELF object into the code, data, tables and patch lists of a ScriptAssembly.
// PackScriptObject reads the object and runs Packer::Pack, whose order matters: layout gives data
// sections their bases, the symbol check rejects names nothing can resolve, the relocation passes
// patch the copied bytes using Locate, and the tables are then read out of label names. Steps
// report through an error string, empty on success, and the first error discards the output. A
// finished assembly can be copied into a CScriptImage or serialized to bytes.
constexpr u32 kMaxTableIndex = 0xFFFF;
// Marks a section that is not in the data image and also answers a label lookup that finds
// nothing.
constexpr u32 kNoOffset = std::numeric_limits<u32>::max();
constexpr u8 kCallOpcode = 0xE8;
constexpr u32 kCallAddend = 0xFFFFFFFC;  // -4: the operand ends the instruction

// Neither this nor PutU32 checks its range; the relocation passes first make sure that four bytes
// exist at the offset.
u32 GetU32(const std::vector<u8>& bytes, u32 at) {
  return u32(bytes[at]) | u32(bytes[at + 1]) << 8 | u32(bytes[at + 2]) << 16 |
         u32(bytes[at + 3]) << 24;
}

void PutU32(std::vector<u8>& bytes, u32 at, u32 value) {
  for (u32 i = 0; i < 4; ++i) bytes[at + i] = u8(value >> (8 * i));
}

std::string Hex(u32 value) {
  char text[12];
  std::snprintf(text, sizeof text, "0x%x", unsigned(value));
  return text;
}

// "<prefix><decimal>" followed by exactly `suffix`; false for anything else, leading zeros
// included, so that two spellings never name one entry.
bool ParseIndexed(const std::string& name, const std::string& prefix, const std::string& suffix,
                  u32& index) {
  // The strict size test demands at least one character between prefix and suffix and keeps the
  // two from overlapping in a short name.
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  const std::string digits =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (digits.size() > 1 && digits[0] == '0') return false;
  u64 value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + u64(c - '0');
    // Testing after each digit keeps the u64 from wrapping on long input: 4294967295 is accepted
    // and 4294967296 is not.
    if (value > std::numeric_limits<u32>::max()) return false;
  }
  index = u32(value);
  return true;
}

// Where a symbol lies once the object is laid out.
struct Place {
  // kOther is what remains when no rule places the symbol; the relocation passes turn it into an
  // error.
  enum Kind { kCode, kData, kAbsolute, kNative, kOther } kind = kOther;
  u32 value = 0;  // code offset, data offset, constant or native index
};

class Packer {
 public:
  Packer(const ElfObject& object, const ScriptPackOptions& options, ScriptAssembly& out)
      : object_(object), options_(options), out_(out) {}

  std::string Pack() {
    std::string error = LayOut();
    if (error.empty()) error = CheckSymbols();
    if (error.empty()) error = ApplyCodeRelocations();
    // Sections without a data base, such as debug information, are skipped, so their relocations
    // are never examined and cannot fail the pack.
    for (u32 i = 1; error.empty() && i < object_.sections.size(); ++i) {
      if (dataBase_[i] != kNoOffset) error = ApplyDataRelocations(i);
    }
    if (error.empty()) error = BuildTables();
    return error;
  }

 private:
  std::string LayOut() {
    const std::vector<ElfSection>& sections = object_.sections;
    dataBase_.assign(sections.size(), kNoOffset);
    std::vector<u32> dataSections;  // PROGBITS first, then NOBITS
    std::vector<u32> nobits;
    for (u32 i = 1; i < sections.size(); ++i) {
      const ElfSection& section = sections[i];
      // Sections not marked for loading, such as symbol and string tables, stay out of both images
      // and keep kNoOffset.
      if (!(section.flags & kElfFlagAlloc)) continue;
      if (section.flags & kElfFlagTls)
        return "thread-local section " + section.name + " has no place in a script";
      if (section.flags & kElfFlagExec) {
        if (section.name != ".text") return "code must be in .text, not in " + section.name;
        // Index 0 is the null section, so codeSection_ can use 0 to mean that no code was found.
        if (codeSection_ != 0) return "the object has two .text sections";
        codeSection_ = i;
        out_.code = section.bytes;
      } else if (section.type == kElfProgbits) {
        dataSections.push_back(i);
      } else if (section.type == kElfNobits) {
        nobits.push_back(i);
      } else {
        return "section " + section.name + " is neither code nor data";
      }
    }
    // Zero-filled sections go after those with stored bytes, though they still take up real zero
    // bytes in the image.
    dataSections.insert(dataSections.end(), nobits.begin(), nobits.end());
    u64 size = 0;
    for (u32 i : dataSections) {
      const ElfSection& section = sections[i];
      const u64 align = section.align > 1 ? section.align : 1;
      // A power of two shares no bit with the number below it: 8 & 7 is 0, while 12 & 11 is 8 and
      // is refused. Alignments 0 and 1 both mean none.
      if ((align & (align - 1)) != 0)
        return "section " + section.name + " has an alignment that is no power of two";
      // Rounds up to the next multiple: size 10 with alignment 8 gives (10 + 7) / 8 * 8 = 16, and
      // the resize below fills bytes 10 to 15 with zeros. Since size is a u64, the limit test
      // cannot be fooled by wrapping.
      size = (size + align - 1) / align * align;
      if (size + section.size > kMaxScriptBlockBytes) return "the data image is too large";
      dataBase_[i] = u32(size);
      out_.data.resize(size_t(size), 0);
      if (section.type == kElfNobits) {
        out_.data.resize(size_t(size + section.size), 0);
      } else {
        out_.data.insert(out_.data.end(), section.bytes.begin(), section.bytes.end());
      }
      size += section.size;
    }
    if (out_.code.size() > kMaxScriptBlockBytes) return "the code image is too large";
    return "";
  }

  // Data symbols move with their section: value 4 in a section based at 16 becomes data offset 20.
  // Code keeps its value, as .text is the whole code image. The markers are tested before the
  // section index because kElfAbsolute is no position in the table. A symbol in a section that was
  // not laid out stays kOther.
  Place Locate(u32 symbolIndex) const {
    const ElfSymbol& symbol = object_.symbols[symbolIndex];
    Place place;
    if (symbol.section == kElfAbsolute) {
      place.kind = Place::kAbsolute;
      place.value = symbol.value;
    } else if (symbol.section == kElfUndefined) {
      if (NativeIndex(symbol.name, place.value)) place.kind = Place::kNative;
    } else if (symbol.section < object_.sections.size()) {
      if (symbol.section == codeSection_ && codeSection_ != 0) {
        place.kind = Place::kCode;
        place.value = symbol.value;
      } else if (dataBase_[symbol.section] != kNoOffset) {
        place.kind = Place::kData;
        place.value = dataBase_[symbol.section] + symbol.value;
      }
    }
    return place;
  }

  // The caller's own names win over the pattern, so native_12 means index 12 unless the natives
  // map gives that name another index.
  bool NativeIndex(const std::string& name, u32& index) const {
    const auto named = options_.natives.find(name);
    if (named != options_.natives.end()) {
      index = named->second;
      return true;
    }
    return ParseIndexed(name, "native_", "", index);
  }

  std::string SymbolName(u32 symbolIndex) const {
    const ElfSymbol& symbol = object_.symbols[symbolIndex];
    // Section symbols often have an empty name, so messages use the name of the section they stand
    // for.
    if (symbol.type == kElfSymbolSection && symbol.section < object_.sections.size()) {
      return object_.sections[symbol.section].name;
    }
    return symbol.name;
  }

  std::string CheckSymbols() const {
    // Starts at 1 because the null symbol is undefined and nameless and would be rejected. Other
    // undefined symbols are checked even when no relocation uses them.
    for (u32 i = 1; i < object_.symbols.size(); ++i) {
      const ElfSymbol& symbol = object_.symbols[i];
      u32 index = 0;
      if (symbol.section == kElfCommon)
        return "common symbol '" + symbol.name + "': reserve it in .bss instead";
      if (symbol.section == kElfUndefined && !NativeIndex(symbol.name, index)) {
        return "undefined symbol '" + symbol.name +
               "' is neither native_<index> nor a named native";
      }
    }
    return "";
  }

  std::string Where(const std::string& section, u32 offset) const {
    return section + "+" + Hex(offset);
  }

  std::string ApplyCodeRelocations() {
    if (codeSection_ == 0) return "";
    const ElfSection& text = object_.sections[codeSection_];
    for (const ElfRelocation& relocation : text.relocations) {
      const std::string where = Where(".text", relocation.offset);
      const std::string target = SymbolName(relocation.symbol);
      if (relocation.type != kR386Abs32 && relocation.type != kR386Pc32 &&
          relocation.type != kR386Plt32) {
        return "relocation type " + std::to_string(relocation.type) + " at " + where +
               " is not supported";
      }
      // Written as a subtraction because offset + 4 could wrap for an offset near the top of the
      // u32 range.
      if (relocation.offset > out_.code.size() || out_.code.size() - relocation.offset < 4) {
        return "relocation at " + where + " lies outside the code";
      }
      // REL entries carry no addend of their own: it is the value already stored in the four
      // bytes, so it must be read before the patch overwrites them.
      const u32 addend = GetU32(out_.code, relocation.offset);
      const Place place = Locate(relocation.symbol);
      if (relocation.type == kR386Abs32) {
        if (place.kind == Place::kData) {
          PutU32(out_.code, relocation.offset, place.value + addend);
          // The patched word is an offset into the data image, so its position is listed for
          // adjustment. A constant, in the next branch, does not depend on where data lies and is
          // not listed.
          out_.relocations.push_back(relocation.offset);
        } else if (place.kind == Place::kAbsolute) {
          PutU32(out_.code, relocation.offset, place.value + addend);
        } else if (place.kind == Place::kCode) {
          return "absolute address of code (" + target + ") at " + where + " cannot be represented";
        } else if (place.kind == Place::kNative) {
          return "native " + target + " at " + where + " can only be called";
        } else {
          return "reference to " + target + " at " + where + " cannot be represented";
        }
      } else {
        if (place.kind == Place::kNative) {
          // The offset points at the operand, so the opcode is the byte before it, and offset 0
          // has none. A jump to a native is refused here, since its opcode differs.
          if (relocation.offset == 0 || out_.code[relocation.offset - 1] != kCallOpcode) {
            return "native " + target + " at " + where +
                   " is reached by something other than a call";
          }
          // A plain call stores -4. Any other value would aim at some distance from the native's
          // start, which an index cannot express.
          if (addend != kCallAddend)
            return "call to native " + target + " at " + where + " has an offset";
          // The operand is cleared, and the call site records the native's index with the offset
          // of the operand, not of the opcode.
          PutU32(out_.code, relocation.offset, 0);
          out_.callSites.push_back({relocation.offset, place.value});
        } else if (place.kind == Place::kCode) {
          // The result is the distance from the end of the operand. For an operand at 0x11, a
          // target at 0x40 and addend -4 it is 0x40 - 4 - 0x11 = 0x2B, and 0x15 + 0x2B is 0x40.
          // Backward targets rely on u32 wrapping to give a negative distance.
          PutU32(out_.code, relocation.offset, place.value + addend - relocation.offset);
        } else {
          return "relative reference to " + target + " at " + where + " cannot be represented";
        }
      }
    }
    // Relocations are handled in the order the object lists them, so sorting is what makes both
    // lists ascend by code offset.
    std::sort(out_.relocations.begin(), out_.relocations.end());
    std::sort(out_.callSites.begin(), out_.callSites.end(),
              [](const CNativeCallSite& a, const CNativeCallSite& b) {
                return a.codeOffset < b.codeOffset;
              });
    return "";
  }

  // Needs a section that LayOut gave a base: relocation offsets count from the section's start,
  // and the base turns them into positions in the data image.
  std::string ApplyDataRelocations(u32 sectionIndex) {
    const ElfSection& section = object_.sections[sectionIndex];
    const u32 base = dataBase_[sectionIndex];
    for (const ElfRelocation& relocation : section.relocations) {
      const std::string where = Where(section.name, relocation.offset);
      const std::string target = SymbolName(relocation.symbol);
      if (relocation.type != kR386Abs32) {
        return "relocation type " + std::to_string(relocation.type) + " at " + where +
               " is not supported in data";
      }
      // NOBITS sections are refused along with bad offsets, as a REL addend has to be stored in
      // bytes they do not have.
      if (section.type != kElfProgbits || relocation.offset > section.size ||
          section.size - relocation.offset < 4) {
        return "relocation at " + where + " lies outside the data";
      }
      const u32 at = base + relocation.offset;
      const u32 addend = GetU32(out_.data, at);
      const Place place = Locate(relocation.symbol);
      if (place.kind == Place::kCode)
        return "data cannot hold the address of code (" + target + " at " + where + ")";
      if (place.kind != Place::kData && place.kind != Place::kAbsolute) {
        return "reference to " + target + " at " + where + " cannot be represented";
      }
      // Unlike in code, the position is not added to out_.relocations; a pointer to a label at
      // data offset 20 is simply stored as 20.
      PutU32(out_.data, at, place.value + addend);
    }
    return "";
  }

  // Empty when a table label lies where its table can name it.
  std::string TableEntry(const std::string& name, const Place& place, bool zeroMeansNone) const {
    if (place.kind != Place::kCode) return name + " must be a label in .text";
    // A label after the last instruction has a value equal to the code size, so equality is
    // refused too.
    if (place.value >= out_.code.size()) return name + " is at the end of .text and names no code";
    // Function and event labels pass zeroMeansNone as true and state labels as false, so a state
    // may start at code offset 0.
    if (zeroMeansNone && place.value == 0) {
      return name +
             " is at code offset 0, which its table reads as none; start .text with "
             "another routine or a padding byte";
    }
    return "";
  }

  // Grows table to hold index; an error for an index no table may have.
  template <class Entry>
  static std::string Grow(std::vector<Entry>& table, u32 index, const std::string& name) {
    // Checked before the resize, so a label with a huge number gives an error and not a huge
    // allocation.
    if (index > kMaxTableIndex) return name + ": index above " + std::to_string(kMaxTableIndex);
    // Indexes that no label fills keep value-initialized entries, which read as 0 in the event and
    // state tables.
    if (table.size() <= index) table.resize(index + 1);
    return "";
  }

  // The function_, options_ and _value labels of one function may come in any order, so its record
  // is filled piece by piece. The flags let BuildTables find options or values whose function
  // label never came.
  struct PendingFunction {
    CScriptFunctionRecord record;
    bool hasOptions = false;
    bool hasValues = false;
  };

  // The table that a name of the conventions fills, when it is one of them.
  std::string AddTableLabel(const std::string& name, const Place& place) {
    const bool absolute = place.kind == Place::kAbsolute;
    u32 n = 0;
    std::string error;
    // A name like function_3_value1 does not match here, because the part after the prefix is not
    // all digits; it falls through to the branch for values. Names that fit no convention are
    // ordinary labels and return no error.
    if (ParseIndexed(name, "function_", "", n)) {
      error = TableEntry(name, place, true);
      if (error.empty()) error = Grow(functions_, n, name);
      if (error.empty()) functions_[n].record.code = place.value;
    } else if (ParseIndexed(name, "event_", "", n) || ParseIndexed(name, "state_", "", n)) {
      // Both prefixes share this branch, and the first letter tells which one matched.
      const bool event = name[0] == 'e';
      std::vector<u32>& table = event ? out_.events : out_.states;
      error = TableEntry(name, place, event);
      if (error.empty()) error = Grow(table, n, name);
      if (error.empty()) table[n] = place.value;
    } else if (ParseIndexed(name, "options_", "", n)) {
      if (place.kind != Place::kData) return name + " must be a label in data";
      error = Grow(functions_, n, name);
      if (error.empty()) functions_[n].record.descriptor = place.value;
      if (error.empty()) functions_[n].hasOptions = true;
    } else if (name.size() > 7 && name.compare(name.size() - 7, 6, "_value") == 0 &&
               ParseIndexed(name, "function_", name.substr(name.size() - 7), n)) {
      // For function_12_value2 the last 7 characters, _value2, serve as the suffix, which leaves
      // index 12 and the digit 2 as the value's slot.
      const char k = name.back();
      if (k < '0' || k > '2') return name + ": a record keeps only values 0 to 2";
      if (!absolute) return name + " must be a constant (.set)";
      error = Grow(functions_, n, name);
      if (error.empty()) functions_[n].record.values[k - '0'] = place.value;
      if (error.empty()) functions_[n].hasValues = true;
    } else if (name == "function_count" || name == "event_count" || name == "state_count") {
      if (!absolute) return name + " must be a constant (.set)";
      // A count may be one more than the largest index, since index 65535 needs a table of 65536
      // entries.
      if (place.value > kMaxTableIndex + 1) {
        return name + " is above " + std::to_string(kMaxTableIndex + 1);
      }
      // Slots 0, 1 and 2 follow the order of names and used in BuildTables and must change
      // together with them.
      counts_[name[0] == 'f' ? 0 : name[0] == 'e' ? 1 : 2] = place.value;
    } else if (name == "instance_size") {
      if (!absolute) return name + " must be a constant (.set)";
      instanceSize_ = place.value;
    }
    return error;
  }

  std::string BuildTables() {
    for (u32 i = 1; i < object_.symbols.size(); ++i) {
      const ElfSymbol& symbol = object_.symbols[i];
      // Section and file symbols are not labels, so a file that happened to be called event_1 must
      // not fill a table.
      if (symbol.type == kElfSymbolSection || symbol.type == kElfSymbolFile ||
          symbol.name.empty()) {
        continue;
      }
      const Place place = Locate(i);
      // Labels in code and data are recorded whether or not they follow a table convention, so
      // CodeOffset and DataOffset can find them.
      if (place.kind == Place::kCode) out_.codeSymbols[symbol.name] = place.value;
      if (place.kind == Place::kData) out_.dataSymbols[symbol.name] = place.value;
      const std::string error = AddTableLabel(symbol.name, place);
      if (!error.empty()) return error;
    }
    for (u32 n = 0; n < functions_.size(); ++n) {
      const PendingFunction& function = functions_[n];
      const std::string number = std::to_string(n);
      // Zero can stand for a missing function because TableEntry refuses function labels at offset
      // 0. A gap in the numbering with no options or values is allowed and stays an empty record.
      if (function.record.code != 0) continue;
      if (function.hasOptions) return "options_" + number + " belongs to no function_" + number;
      if (function.hasValues) {
        return "function_" + number + "_value<k> belongs to no function_" + number;
      }
    }
    const char* names[3] = {"function_count", "event_count", "state_count"};
    const size_t used[3] = {functions_.size(), out_.events.size(), out_.states.size()};
    for (int t = 0; t < 3; ++t) {
      // A count of 0 is treated as not given. With function_5 as the highest label the table has 6
      // entries: function_count 5 is an error, while 8 adds two empty records.
      if (counts_[t] != 0 && counts_[t] < used[t]) {
        return std::string(names[t]) + " " + std::to_string(counts_[t]) +
               " is below the highest label's number + 1";
      }
    }
    // Taking the larger size keeps a count of 0 from shrinking a table that labels have filled.
    functions_.resize(std::max<size_t>(functions_.size(), counts_[0]));
    out_.events.resize(std::max<size_t>(out_.events.size(), counts_[1]), 0);
    out_.states.resize(std::max<size_t>(out_.states.size(), counts_[2]), 0);
    for (const PendingFunction& function : functions_) out_.functions.push_back(function.record);

    // The size may come from the label, the options or both, but two different values are an
    // error, so neither silently wins.
    if (instanceSize_ && options_.instanceSize && *instanceSize_ != *options_.instanceSize) {
      return "instance_size " + std::to_string(*instanceSize_) +
             " differs from the instance size given, " + std::to_string(*options_.instanceSize);
    }
    if (instanceSize_) {
      out_.instanceSize = *instanceSize_;
    } else if (options_.instanceSize) {
      out_.instanceSize = *options_.instanceSize;
    }
    return "";
  }

  // The references are borrowed, so the object, options and output must outlive the Packer. The
  // tables and data grow as Pack runs, so a Packer is good for one call.
  const ElfObject& object_;
  const ScriptPackOptions& options_;
  ScriptAssembly& out_;
  u32 codeSection_ = 0;
  std::vector<u32> dataBase_;  // by section index; kNoOffset for sections that are not data
  std::vector<PendingFunction> functions_;
  u32 counts_[3] = {0, 0, 0};  // function_count, event_count, state_count
  std::optional<u32> instanceSize_;
};

}  // namespace

u32 ScriptAssembly::CodeOffset(const std::string& label) const {
  const auto found = codeSymbols.find(label);
  // An unknown label gives kNoOffset, which callers must test for before using the result as an
  // offset.
  return found == codeSymbols.end() ? kNoOffset : found->second;
}

u32 ScriptAssembly::DataOffset(const std::string& label) const {
  const auto found = dataSymbols.find(label);
  return found == dataSymbols.end() ? kNoOffset : found->second;
}

void ScriptAssembly::ToImage(CScriptImage& image) const {
  // A generic lambda, because the arrays differ in element type; sizes and indexes are converted
  // to i32 for them.
  auto fill = [](auto& array, const auto& items) {
    array.SetSize(0, -1, true);
    array.SetSize(i32(items.size()));
    for (size_t i = 0; i < items.size(); ++i) array[i32(i)] = items[i];
  };
  fill(image.codeImage, code);
  fill(image.dataImage, data);
  fill(image.nativeCallSites, callSites);
  fill(image.relocations, relocations);
  fill(image.functions, functions);
  fill(image.events, events);
  fill(image.states, states);
  image.instanceDataSize = instanceSize;
}

std::vector<u8> ScriptAssembly::ToUbxBytes() const {
  CScriptImage image;
  ToImage(image);
  u8* buffer = nullptr;
  u32 size = 0;
  {
    // The stream is given the addresses of buffer and size. The inner scope closes and destroys it
    // before either is read, and the buffer is then copied and freed here.
    CMemoryStream stream(&buffer, &size, kModeWrite);
    image.Write(stream);
    stream.Close();
  }
  std::vector<u8> bytes(buffer, buffer + size);
  delete[] buffer;
  return bytes;
}

ScriptAssembly PackScriptObject(const std::vector<u8>& object, const ScriptPackOptions& options) {
  ScriptAssembly out;
  ElfObject elf;
  out.error = ReadElfObject(object, elf);
  if (out.error.empty()) out.error = Packer(elf, options, out).Pack();
  if (!out.error.empty()) {
    // The message is copied out before the reset, which would erase it. Callers thus never receive
    // half-built images or tables together with an error.
    const std::string error = out.error;
    out = ScriptAssembly();
    out.error = error;
  }
  return out;
}
