/*
 * Lays streams out as the sectors of a compound file and frames BIFF records for the bytes of such
 * streams. The container works in two steps: layout fills the sectors, the FAT and the start
 * numbers, and bytes then serializes them behind a header. The FAT is written out from its public
 * vector only in the second step, so a test's edits in between reach the output. The record writer
 * appends to one buffer and hands back field positions for offsets known later.
 */
#include "testing/xls_writer.hpp"

#include <algorithm>

namespace ziz::testing {

void CompoundFileWriter::stream(std::u16string name, Bytes data, bool mini, std::uint8_t type) {
  entries_.push_back({std::move(name), std::move(data), mini, type});
}

// Appends data as consecutive sectors and links them in the FAT. With 512-byte sectors, 1,100
// bytes stored from sector 4 take sectors 4 to 6, with FAT entries 5, 6 and END. Empty data takes
// no sector. The links hold only while fat and sectors_ grow in step.
std::uint32_t CompoundFileWriter::chain(const Bytes& data) {
  if (data.empty()) return END;
  const std::size_t s = sector_size();
  const auto first = static_cast<std::uint32_t>(sectors_.size());
  for (std::size_t at = 0; at < data.size(); at += s) {
    Bytes sector(s);
    std::copy(data.begin() + static_cast<std::ptrdiff_t>(at),
              data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), at + s)), sector.begin());
    sectors_.push_back(std::move(sector));
    fat.push_back(at + s < data.size() ? static_cast<std::uint32_t>(sectors_.size()) : END);
  }
  return first;
}

// Call it once for a writer: sectors_ and fat are appended to, not cleared.
void CompoundFileWriter::layout() {
  const std::size_t mini = std::size_t{1} << mini_shift_;
  Bytes mini_stream;
  std::vector<std::uint32_t> mini_fat;
  std::vector<std::uint32_t> mini_starts(entries_.size(), END);
  for (std::size_t e = 0; e < entries_.size(); ++e) {
    const Entry& entry = entries_[e];
    if (!entry.mini || entry.data.empty()) continue;
    mini_starts[e] = static_cast<std::uint32_t>(mini_stream.size() / mini);
    // Mini sectors have their own numbering and table. With 64-byte mini sectors, a first stream
    // of 100 bytes takes two, with entries 1 and END.
    for (std::size_t at = 0; at < entry.data.size(); at += mini) {
      Bytes piece(mini);
      std::copy(entry.data.begin() + static_cast<std::ptrdiff_t>(at),
                entry.data.begin() + static_cast<std::ptrdiff_t>(std::min(entry.data.size(), at + mini)),
                piece.begin());
      mini_stream.insert(mini_stream.end(), piece.begin(), piece.end());
      mini_fat.push_back(at + mini < entry.data.size() ? static_cast<std::uint32_t>(mini_stream.size() / mini) : END);
    }
  }
  // The mini stream is itself stored in ordinary sectors, and the root entry points to it.
  const std::uint32_t root_start = chain(mini_stream);
  ByteWriter mf;
  for (std::uint32_t v : mini_fat) mf.u32(v);
  first_mini_fat = chain(mf.data());
  starts.clear();
  for (std::size_t e = 0; e < entries_.size(); ++e)
    starts.push_back(entries_[e].mini ? mini_starts[e] : chain(entries_[e].data));

  ByteWriter dir;
  const auto entry = [&](std::u16string_view name, std::uint8_t type, std::uint32_t start, std::uint32_t size) {
    const std::size_t at = dir.size();
    for (char16_t c : name) dir.u16(c);
    // The name field is 64 bytes, so a name has to leave room for its terminator: at most 31
    // units.
    dir.fill(at + 64 - dir.size());
    // The length is in bytes and counts the terminator: "Root Entry" gives 22.
    dir.u16(name.empty() ? 0 : static_cast<std::uint16_t>(2 * name.size() + 2));
    dir.u8(type).u8(1).u32(FREE).u32(FREE).u32(FREE);
    dir.fill(36);
    dir.u32(start).u32(size).u32(0);
  };
  entry(u"Root Entry", 5, root_start, static_cast<std::uint32_t>(mini_stream.size()));
  for (std::size_t e = 0; e < entries_.size(); ++e)
    entry(entries_[e].name, entries_[e].type, starts[e], static_cast<std::uint32_t>(entries_[e].data.size()));
  first_dir = chain(dir.data());

  const std::size_t per = sector_size() / 4;
  // The FAT must also cover its own sectors. With 128 entries to a sector, 127 sectors need one
  // FAT sector, but 128 need two.
  std::size_t k = 1;
  while (k * per < sectors_.size() + k) ++k;
  fat_sectors_.clear();
  for (std::size_t i = 0; i < k; ++i) {
    fat_sectors_.push_back(static_cast<std::uint32_t>(sectors_.size()));
    sectors_.emplace_back(sector_size());
    fat.push_back(FAT);
  }
  fat.resize(k * per, FREE);
}

Bytes CompoundFileWriter::bytes() const {
  ByteWriter w;
  w.bytes(Bytes{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}).fill(16);
  w.u16(0x3E).u16(3).u16(0xFFFE);
  // A nonzero override changes only the header; the sectors keep their real size.
  w.u16(shift_field ? shift_field : static_cast<std::uint16_t>(shift_));
  w.u16(mini_shift_field ? mini_shift_field : static_cast<std::uint16_t>(mini_shift_));
  w.fill(6).u32(0).u32(static_cast<std::uint32_t>(fat_sectors_.size())).u32(first_dir).u32(0).u32(cutoff);
  w.u32(first_mini_fat).u32(0).u32(first_difat).u32(0);
  for (std::size_t i = 0; i < 109; ++i) w.u32(i < fat_sectors_.size() ? fat_sectors_[i] : FREE);
  w.fill(sector_size() - w.size());
  const std::size_t per = sector_size() / 4;
  for (std::size_t x = 0; x < sectors_.size(); ++x) {
    const auto f = std::find(fat_sectors_.begin(), fat_sectors_.end(), x);
    if (f == fat_sectors_.end()) {
      w.bytes(sectors_[x]);
      continue;
    }
    // The second FAT sector, for example, holds entries 128 to 255 when a sector has 128.
    const std::size_t base = static_cast<std::size_t>(f - fat_sectors_.begin()) * per;
    for (std::size_t i = 0; i < per; ++i) w.u32(fat[base + i]);
  }
  return w.take();
}

BiffWriter& BiffWriter::record(std::uint16_t id, const Bytes& body) {
  w_.u16(id).u16(static_cast<std::uint16_t>(body.size())).bytes(body);
  return *this;
}

BiffWriter& BiffWriter::bof(std::uint16_t version, std::uint16_t substream) {
  ByteWriter b;
  b.u16(version).u16(substream).u16(0).u16(0).u32(0).u32(6);
  return record(0x0809, b.take());
}

std::size_t BiffWriter::boundsheet(std::string_view name, std::uint8_t type) {
  // Skips the id and length of the record about to be written: after a lone bof of 20 bytes, the
  // offset field is at 24.
  const std::size_t field = w_.size() + 4;
  ByteWriter b;
  b.u32(0).u8(0).u8(type).u8(static_cast<std::uint8_t>(name.size())).u8(0).text(name);
  record(0x0085, b.take());
  return field;
}

std::size_t BiffWriter::old_boundsheet(std::string_view name, std::uint8_t type) {
  const std::size_t field = w_.size() + 4;
  ByteWriter b;
  b.u32(0).u8(0).u8(type).u8(static_cast<std::uint8_t>(name.size())).text(name);
  record(0x0085, b.take());
  return field;
}

BiffWriter& BiffWriter::continued(std::uint16_t id, const Bytes& body, std::size_t max_body) {
  // The test for zero lets an empty body still write one record. 5,000 bytes at 2,080 give bodies
  // of 2,080, 2,080 and 840; max_body must not be zero.
  for (std::size_t at = 0; at == 0 || at < body.size(); at += max_body) {
    const std::size_t end = std::min(body.size(), at + max_body);
    record(at == 0 ? id : 0x003C, Bytes(body.begin() + static_cast<std::ptrdiff_t>(at),
                                        body.begin() + static_cast<std::ptrdiff_t>(end)));
  }
  return *this;
}

}  // namespace ziz::testing
