/*
 * Writes a workbook stream into a compound file and finds one again in such a container. Both
 * directions see the file as equal sectors after a header, linked into chains by a table, the FAT,
 * that holds for each sector the number of the next. The writer fixes its layout in advance:
 * stream, one directory sector, FAT. The reader has to collect the FAT's own sectors first, then
 * follows chains to the directory and the mini stream, and last to the bytes of the chosen entry.
 */
#include "ziz/game/formats/compound_file.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace ziz::game {
namespace {

constexpr std::array<std::uint8_t, 8> SIGNATURE{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint32_t FREE_SECTOR = 0xFFFFFFFF;
constexpr std::uint32_t END_OF_CHAIN = 0xFFFFFFFE;
constexpr std::uint32_t FAT_SECTOR = 0xFFFFFFFD;
// Every value from here up ends a chain (the special sector numbers).
constexpr std::uint32_t FIRST_SPECIAL = 0xFFFFFFFA;
constexpr std::size_t SECTOR = 512;
constexpr std::size_t MINI_CUTOFF = 4096;
constexpr std::size_t HEADER_DIFAT_SLOTS = 109;
constexpr std::size_t DIR_ENTRY = 128;

void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint16_t get16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Fills one 128-byte directory entry at `at`. The name may have at most 31 units, since its 64
// bytes also hold a closing zero; that zero is not written but comes from the zero-filled buffer.
// The stored length counts it: "Workbook" gives 2 * 8 + 2 = 18, an unused entry 0.
void put_entry(std::vector<std::uint8_t>& out, std::size_t at, std::u16string_view name, std::uint8_t type,
               std::uint32_t child, std::uint32_t start, std::uint32_t size) {
  for (std::size_t i = 0; i < name.size(); ++i) put16(out, at + 2 * i, name[i]);
  put16(out, at + 64, name.empty() ? 0 : static_cast<std::uint16_t>(2 * name.size() + 2));
  out[at + 66] = type;
  out[at + 67] = 1;  // black
  put32(out, at + 68, FREE_SECTOR);
  put32(out, at + 72, FREE_SECTOR);
  put32(out, at + 76, child);
  put32(out, at + 116, start);
  put32(out, at + 120, size);
}

// Sector reads over a file of `count` whole sectors of `size` bytes after
// the header.
struct Sectors {
  std::span<const std::uint8_t> bytes;
  std::size_t size;

  // Sector x begins after the header, which takes the place of sector 0.
  std::optional<std::span<const std::uint8_t>> at(std::uint32_t x) const {
    // Widened to 64 bits first, so a sector number near 2^32 cannot wrap into a small offset.
    const std::uint64_t begin = (static_cast<std::uint64_t>(x) + 1) * size;
    if (begin + size > bytes.size()) return std::nullopt;
    return bytes.subspan(static_cast<std::size_t>(begin), size);
  }
};

// The sectors of a chain through `table`: it ends at a special value, an
// index outside the table or the first repeat, so it never holds more than
// the table's length.
std::vector<std::uint32_t> gather_chain(std::uint32_t x, std::span<const std::uint32_t> table) {
  std::vector<std::uint32_t> chain;
  std::vector<bool> seen(table.size());
  while (x < FIRST_SPECIAL) {
    if (x < seen.size()) {
      if (seen[x]) break;
      seen[x] = true;
    } else if (chain.size() > table.size()) {
      break;
    }
    // An index past the table is still kept as the last link, so its sector can be read though the
    // table does not tell what follows it.
    chain.push_back(x);
    if (x >= table.size()) break;
    x = table[x];
  }
  return chain;
}

// The bytes of a chain's sectors of `size` bytes within `data`, sector x at
// `first + x * size`; sectors not wholly inside are left out.
std::vector<std::uint8_t> read_chain(std::span<const std::uint32_t> chain, std::span<const std::uint8_t> data,
                                     std::size_t size, std::size_t first) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t x : chain) {
    const std::uint64_t begin = first + static_cast<std::uint64_t>(x) * size;
    if (begin + size > data.size()) continue;
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(begin),
               data.begin() + static_cast<std::ptrdiff_t>(begin + size));
  }
  return out;
}

std::vector<std::uint32_t> words(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint32_t> out(bytes.size() / 4);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = get32(bytes, 4 * i);
  return out;
}

// The entry's name as code points: UTF-16LE from at most 64 bytes of the
// name field, zero units dropped, an unpaired surrogate as '?'.
std::u32string entry_name(std::span<const std::uint8_t> entry) {
  // The stored length counts bytes; it is held to the field and to whole units, so an odd or
  // oversized value cannot lead the loop past the name.
  const std::size_t bytes = std::min<std::size_t>(get16(entry, 64), 64) & ~std::size_t{1};
  std::u32string name;
  for (std::size_t i = 0; i < bytes; i += 2) {
    const char32_t u = get16(entry, i);
    if (u == 0) continue;
    if (u >= 0xD800 && u < 0xDC00 && i + 2 < bytes) {
      const char32_t low = get16(entry, i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // Units D83D DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        name.push_back(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    name.push_back(u >= 0xD800 && u < 0xE000 ? U'?' : u);
  }
  return name;
}

// 2 for "Workbook", 1 for "Book" (ASCII case ignored), else 0.
int workbook_name_rank(std::u32string_view name) {
  const auto equal = [&](std::string_view want) {
    if (name.size() != want.size()) return false;
    for (std::size_t i = 0; i < want.size(); ++i) {
      char32_t c = name[i];
      if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
      if (c != static_cast<char32_t>(want[i])) return false;
    }
    return true;
  };
  return equal("workbook") ? 2 : equal("book") ? 1 : 0;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> pack_workbook_stream(std::span<const std::uint8_t> stream) {
  const std::size_t length = std::max(stream.size(), MINI_CUTOFF);
  const std::size_t n = (length + SECTOR - 1) / SECTOR;
  // A FAT sector has 128 entries, and the FAT must also describe itself and the directory: n + 1 +
  // k <= 128k, so k is (n + 1) / 127 rounded up. With n = 126 one sector is exactly full; n = 127
  // needs two.
  const std::size_t k = std::max<std::size_t>(1, (n + 1 + 126) / 127);
  if (k > HEADER_DIFAT_SLOTS) return std::nullopt;

  // Zero-filled, which the padding and the unused fields rely on. An empty stream gives n = 8 and
  // k = 1, so 11 blocks or 5632 bytes: header, stream in sectors 0 to 7, directory in 8, FAT in 9.
  std::vector<std::uint8_t> out(SECTOR * (n + k + 2));
  std::copy(SIGNATURE.begin(), SIGNATURE.end(), out.begin());
  put16(out, 24, 0x003E);
  put16(out, 26, 3);
  put16(out, 28, 0xFFFE);
  put16(out, 30, 9);
  put16(out, 32, 6);
  put32(out, 44, static_cast<std::uint32_t>(k));
  put32(out, 48, static_cast<std::uint32_t>(n));
  put32(out, 56, MINI_CUTOFF);
  put32(out, 60, END_OF_CHAIN);
  put32(out, 68, END_OF_CHAIN);
  for (std::size_t i = 0; i < HEADER_DIFAT_SLOTS; ++i)
    put32(out, 76 + 4 * i, i < k ? static_cast<std::uint32_t>(n + 1 + i) : FREE_SECTOR);

  std::copy(stream.begin(), stream.end(), out.begin() + SECTOR);  // zero padding is already there

  const std::size_t dir = SECTOR * (n + 1);
  put_entry(out, dir, u"Root Entry", 5, 1, END_OF_CHAIN, 0);
  // The directory records the padded length, so a 10-byte stream reads back as 4096 bytes ending
  // in zeros. That size is not below the cutoff, which sends a reader to the FAT rather than the
  // mini FAT.
  put_entry(out, dir + DIR_ENTRY, u"Workbook", 2, FREE_SECTOR, 0, static_cast<std::uint32_t>(length));
  put_entry(out, dir + 2 * DIR_ENTRY, u"", 0, FREE_SECTOR, 0, 0);
  put_entry(out, dir + 3 * DIR_ENTRY, u"", 0, FREE_SECTOR, 0, 0);

  const std::size_t fat = SECTOR * (n + 2);
  for (std::size_t i = 0; i < 128 * k; ++i) {
    std::uint32_t v = FREE_SECTOR;
    // For n = 8 and k = 1, entries 0 to 6 name 1 to 7, entry 7 ends the stream, 8 ends the
    // directory, 9 marks the FAT itself and the rest are free.
    if (i + 1 < n) v = static_cast<std::uint32_t>(i + 1);
    else if (i + 1 == n || i == n) v = END_OF_CHAIN;
    else if (i <= n + k) v = FAT_SECTOR;
    put32(out, fat + 4 * i, v);
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> find_workbook_stream(std::span<const std::uint8_t> file) {
  // 72 bytes cover the last fixed header field read below, at 68; the DIFAT slots after it are
  // bounded one by one.
  if (file.size() < 72 || !std::equal(SIGNATURE.begin(), SIGNATURE.end(), file.begin())) return std::nullopt;
  const unsigned s = get16(file, 30), m = get16(file, 32);
  if (s < 9 || s > 16 || m > s) return std::nullopt;
  const Sectors sectors{file, std::size_t{1} << s};
  const std::size_t mini_size = std::size_t{1} << m;
  const std::size_t capacity = file.size() / sectors.size;

  const std::uint32_t first_dir = get32(file, 48);
  const std::uint32_t cutoff = get32(file, 56);
  const std::uint32_t first_mini_fat = get32(file, 60);
  std::uint32_t difat = get32(file, 68);

  std::vector<std::uint32_t> fat_sectors;
  for (std::size_t i = 0; i < HEADER_DIFAT_SLOTS && 76 + 4 * i + 4 <= file.size(); ++i) {
    const std::uint32_t v = get32(file, 76 + 4 * i);
    if (v < FIRST_SPECIAL) fat_sectors.push_back(v);
  }
  if (fat_sectors.size() > capacity) return std::nullopt;

  // The DIFAT chain may not loop or name more sectors than the file holds:
  // both would make the FAT larger than the file.
  std::vector<bool> met(capacity);
  std::size_t met_count = 0;
  while (difat < FIRST_SPECIAL) {
    const auto sector = sectors.at(difat);
    if (!sector || met[difat] || ++met_count > capacity) return std::nullopt;  // inside: difat < capacity
    met[difat] = true;
    const std::size_t per = sectors.size / 4;
    for (std::size_t i = 0; i + 1 < per; ++i) {
      const std::uint32_t v = get32(*sector, 4 * i);
      if (v >= FIRST_SPECIAL) continue;
      if (fat_sectors.size() >= capacity) return std::nullopt;
      fat_sectors.push_back(v);
    }
    // The last word of a DIFAT sector links to the next one: with 512-byte sectors, 127 words name
    // FAT sectors and the word at 508 is the link.
    difat = get32(*sector, 4 * (per - 1));
  }

  std::vector<std::uint32_t> fat;
  for (std::uint32_t x : fat_sectors) {
    if (const auto sector = sectors.at(x)) {
      const auto w = words(*sector);
      fat.insert(fat.end(), w.begin(), w.end());
    }
  }

  const auto dir_bytes = read_chain(gather_chain(first_dir, fat), file, sectors.size, sectors.size);
  const std::size_t entries = dir_bytes.size() / DIR_ENTRY;
  if (entries == 0) return std::nullopt;
  const std::span<const std::uint8_t> dir(dir_bytes);

  // The first directory entry is the root, whose start field leads to the sectors that hold the
  // mini sectors.
  const auto mini_stream = read_chain(gather_chain(get32(dir, 116), fat), file, sectors.size, sectors.size);
  const auto mini_fat = words(read_chain(gather_chain(first_mini_fat, fat), file, sectors.size, sectors.size));

  // A file saved for old and new readers alike holds both streams: the
  // "Workbook" one (BIFF8) keeps what the older "Book" cannot.
  std::optional<std::size_t> found;
  int found_rank = 0;
  for (std::size_t e = 0; e < entries && found_rank < 2; ++e) {
    const auto entry = dir.subspan(e * DIR_ENTRY, DIR_ENTRY);
    if (entry[66] != 2) continue;
    const int rank = workbook_name_rank(entry_name(entry));
    // Strictly greater, so among equal names the first stays; a "Book" gives way to a later
    // "Workbook", which also ends the search.
    if (rank > found_rank) {
      found = e;
      found_rank = rank;
    }
  }
  if (!found) return std::nullopt;
  const auto entry = dir.subspan(*found * DIR_ENTRY, DIR_ENTRY);
  const std::uint32_t size = get32(entry, 120);
  const std::uint32_t start = get32(entry, 116);
  // Mini sectors count from the start of the mini stream with no header before them, hence the
  // offset 0: with 64-byte ones, number 2 is bytes 128 to 191.
  auto bytes = size < cutoff ? read_chain(gather_chain(start, mini_fat), mini_stream, mini_size, 0)
                             : read_chain(gather_chain(start, fat), file, sectors.size, sectors.size);
  // Skipped or missing sectors show up here as too few bytes; otherwise the slack of the last
  // sector is cut off.
  if (bytes.size() < size) return std::nullopt;
  bytes.resize(size);
  return bytes;
}

}  // namespace ziz::game
