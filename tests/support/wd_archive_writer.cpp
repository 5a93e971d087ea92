// Fixture writers, built directly on zlib and POSIX so that they do not share code with the
// readers they test.
#include "support/wd_archive_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/files.h"
#include "platform/registry.h"

namespace fixture {
namespace {

// Builds archives and loose files byte by byte, integers low byte first, and puts them on disk.
// WdArchiveWriter collects entries, and Build lays out the header, the data, the directory and a
// closing length word, with StreamHeader and DirectoryBody doing the encoding. TempFolder gives a
// directory to write in, and TempConfig uses one to redirect the settings for as long as it lives.
void PutU8(Bytes& out, u8 v) { out.push_back(v); }
void PutU16(Bytes& out, u16 v) {
  out.push_back(u8(v));
  out.push_back(u8(v >> 8));
}
void PutU32(Bytes& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(u8(v >> (8 * i)));
}
void PutU64(Bytes& out, u64 v) {
  for (int i = 0; i < 8; ++i) out.push_back(u8(v >> (8 * i)));
}
void PutShortText(Bytes& out, const std::string& text) {
  // The length goes into one byte; without this check 256 would be written as 0.
  if (text.size() > 255) throw std::invalid_argument("text longer than 255 bytes");
  PutU8(out, u8(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}
void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Fits in 24 bits, leaving the top byte of the header word for the flags: flags 0x30 give
// 0x30D0A1FF.
constexpr u32 kMagic = 0xD0A1FF;

}  // namespace

Guid MakeGuid(u8 seed) {
  Guid guid;
  // Seed 1 gives 0x11 to 0x20, seed 2 gives 0x21 to 0x30. The cast wraps, so seeds 0 to 15 are the
  // distinct ones.
  for (int i = 0; i < 16; ++i) guid[i] = u8(seed * 16 + i + 1);
  return guid;
}

std::string GuidText(const Guid& g) {
  // The first three groups are little-endian numbers, so bytes 11 12 13 14 print as 14131211; the
  // last eight bytes print in stored order.
  const unsigned a = unsigned(g[0]) | unsigned(g[1]) << 8 | unsigned(g[2]) << 16 |
                     unsigned(g[3]) << 24;
  const unsigned b = unsigned(g[4]) | unsigned(g[5]) << 8;
  const unsigned c = unsigned(g[6]) | unsigned(g[7]) << 8;
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", a, b, c,
                g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
  return text;
}

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Deflate(const Bytes& data, int level) {
  z_stream z{};
  if (deflateInit(&z, level) != Z_OK) throw std::runtime_error("deflateInit");
  // Room for the worst case, so that a single deflate call with Z_FINISH can reach the end of the
  // stream.
  Bytes out(deflateBound(&z, uLong(data.size())) + 16);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  const int result = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  // Runs before the result is checked, so the zlib state is released even when the function
  // throws.
  deflateEnd(&z);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

Bytes StreamHeader(const HeaderParts& header) {
  u32 flags = 0;
  if (header.compressed) flags |= 0x01;
  if (header.text) flags |= 0x04;
  if (!header.name.empty()) flags |= 0x08;
  if (header.tag != 0) flags |= 0x10;
  if (header.guid) flags |= 0x20;
  if (header.link) flags |= 0x40;
  // Only name, tag, GUID or link call for a header. With just compressed or text set the result is
  // empty, and LooseFile then writes the body alone.
  if ((flags & 0x78) == 0) return {};
  Bytes plain;
  PutU32(plain, kMagic | flags << 24);
  if (!header.name.empty()) PutShortText(plain, header.name);
  if (header.tag != 0) PutU32(plain, header.tag);
  if (header.guid) plain.insert(plain.end(), header.guid->begin(), header.guid->end());
  if (header.link) PutShortText(plain, *header.link);
  // The magic word is deflated too, so a compressed header shows it only after inflating.
  return header.compressed ? Deflate(plain) : plain;
}

Bytes LooseFile(const HeaderParts& header, const Bytes& body) {
  Bytes out = StreamHeader(header);
  // A compressed body is a second zlib stream placed after the header's, not a continuation of it.
  Append(out, header.compressed ? Deflate(body) : body);
  return out;
}

Bytes DirectoryBody(u64 stamp, const std::vector<WdEntry>& entries,
                    const std::vector<u32>& offsets) {
  Bytes out;
  PutU64(out, stamp);
  PutU16(out, u16(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const WdEntry& e = entries[i];
    // The bits set below announce the optional fields at the end of the entry, which must be
    // written in the same order as in StreamHeader.
    u8 flags = e.extraFlags;
    if (e.deflated) flags |= 0x01;
    if (!e.headerName.empty()) flags |= 0x08;
    if (e.tag != 0) flags |= 0x10;
    if (e.guid) flags |= 0x20;
    if (e.link) flags |= 0x40;
    // Deflates again just to learn the size. Build must use the same level, or this length would
    // not match the bytes it stored. A link has no data.
    const u32 stored = e.link ? 0 : u32(e.deflated ? Deflate(e.data).size() : e.data.size());
    PutShortText(out, e.name);
    PutU8(out, flags);
    // Entries without a given offset get 0, so a directory can be made without an archive around
    // it.
    PutU32(out, i < offsets.size() ? offsets[i] : 0);
    PutU32(out, stored);
    PutU32(out, 0);
    if (!e.headerName.empty()) PutShortText(out, e.headerName);
    if (e.tag != 0) PutU32(out, e.tag);
    if (e.guid) out.insert(out.end(), e.guid->begin(), e.guid->end());
    if (e.link) PutShortText(out, *e.link);
  }
  return out;
}

WdArchiveWriter& WdArchiveWriter::Stamp(u64 stamp) {
  stamp_ = stamp;
  return *this;
}

WdArchiveWriter& WdArchiveWriter::CompressDirectory(bool on) {
  compressDirectory_ = on;
  return *this;
}

WdArchiveWriter& WdArchiveWriter::HeaderGuid(const Guid& guid) {
  headerGuid_ = guid;
  return *this;
}

WdArchiveWriter& WdArchiveWriter::Raw(const std::string& name, const std::string& data) {
  WdEntry e;
  e.name = name;
  e.data = ToBytes(data);
  return Add(e);
}

WdArchiveWriter& WdArchiveWriter::Deflated(const std::string& name, const std::string& data) {
  WdEntry e;
  e.name = name;
  e.data = ToBytes(data);
  e.deflated = true;
  return Add(e);
}

WdArchiveWriter& WdArchiveWriter::Link(const std::string& name, const std::string& target) {
  WdEntry e;
  e.name = name;
  e.link = target;
  return Add(e);
}

WdArchiveWriter& WdArchiveWriter::GuidLink(const std::string& name, const Guid& target) {
  return Link(name, ">" + GuidText(target));
}

WdArchiveWriter& WdArchiveWriter::Add(const WdEntry& entry) {
  entries_.push_back(entry);
  return *this;
}

Bytes WdArchiveWriter::Build() const {
  HeaderParts header;
  // The tag is not zero, so the archive gets a header even without a GUID.
  header.tag = kArchiveTag;
  header.guid = headerGuid_;
  header.compressed = compressDirectory_;
  Bytes out = StreamHeader(header);
  std::vector<u32> offsets;
  for (const WdEntry& e : entries_) {
    // Counted from the start of the archive, header included. With a plain 8-byte header and 3
    // bytes in the first entry, the offsets are 8 and 11. A link adds nothing, so the next entry
    // has the same offset.
    offsets.push_back(u32(out.size()));
    if (!e.link) Append(out, e.deflated ? Deflate(e.data) : e.data);
  }
  Bytes directory = DirectoryBody(stamp_, entries_, offsets);
  if (compressDirectory_) directory = Deflate(directory);
  Append(out, directory);
  // The length counts its own four bytes and stays uncompressed, so the directory starts that far
  // before the end. An empty plain directory of 10 bytes gives 14.
  PutU32(out, u32(directory.size() + 4));
  return out;
}

// File times count 100 ns units from 1601, which is 11644473600 seconds before the Unix epoch.
u64 FileTimeFromUnix(i64 seconds) { return u64(seconds + 11644473600LL) * 10000000ULL; }

void WriteHostFile(const std::string& hostPath, const Bytes& bytes, u64 lastWrite) {
  const std::filesystem::path path(hostPath);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  {
    // The stream closes with this scope, before the time is set; a later flush would replace the
    // stamp with the current time.
    std::ofstream file(hostPath, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + hostPath);
  }
  // Unsigned, so lastWrite must not be earlier than 1970.
  const u64 units = lastWrite - FileTimeFromUnix(0);
  timespec times[2];
  times[0].tv_sec = time_t(units / 10000000ULL);
  times[0].tv_nsec = long(units % 10000000ULL) * 100;
  times[1] = times[0];
  if (utimensat(AT_FDCWD, hostPath.c_str(), times, 0) != 0)
    throw std::runtime_error("cannot stamp " + hostPath);
}

// A file that cannot be opened gives empty bytes, just like an empty file.
Bytes ReadHostFile(const std::string& hostPath) {
  std::ifstream file(hostPath, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TempFolder::TempFolder() {
  // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-vfs-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  host_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload reports a failed removal without throwing out of the destructor.
  std::filesystem::remove_all(host_, ignored);
}

std::string TempFolder::Game(const std::string& relative) const {
  std::string game = platform::FromHostPath(host_);
  if (!relative.empty()) game += "\\" + relative;
  return game;
}

std::string TempFolder::HostOf(const std::string& relative) const {
  std::string rel = relative;
  for (char& c : rel)
    if (c == '\\') c = '/';
  return host_ + "/" + rel;
}

namespace {

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // A backslash or quote gets a backslash before it, so a\b becomes "a\\b".
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

void WriteRegFile(const std::string& hostPath, const std::vector<RegValue>& values) {
  std::string text = "REGEDIT4\n";
  std::string currentKey;
  for (const RegValue& v : values) {
    // Neighbouring values with the same key share one heading; a key that comes back later gets
    // its heading again.
    if (v.key != currentKey) {
      text += "\n[" + v.key + "]\n";
      currentKey = v.key;
    }
    text += Quoted(v.name) + "=" + Quoted(v.value) + "\n";
  }
  WriteHostFile(hostPath, ToBytes(text), FileTimeFromUnix(1700000000));
}

}  // namespace

TempConfig::TempConfig(const std::vector<RegValue>& machine, const std::vector<RegValue>& user) {
  // Copied before setenv, which may invalidate the pointer from getenv.
  if (const char* old = std::getenv("ORVANTA_CONFIG_DIR")) previous_ = old;
  WriteRegFile(folder_.HostOf("machine.reg"), machine);
  WriteRegFile(folder_.HostOf("user.reg"), user);
  setenv("ORVANTA_CONFIG_DIR", folder_.Host().c_str(), 1);
  // Comes after both files and the variable are in place, since the reload is what picks them up.
  platform::RegistryReload();
}

TempConfig::~TempConfig() {
  // A variable that was unset is removed again, not left as empty text. The folder itself goes
  // after this body, once the settings have been reloaded.
  if (previous_)
    setenv("ORVANTA_CONFIG_DIR", previous_->c_str(), 1);
  else
    unsetenv("ORVANTA_CONFIG_DIR");
  platform::RegistryReload();
}

}  // namespace fixture
