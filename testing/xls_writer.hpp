#pragma once
// Hand-built ".xls" inputs: compound files of any sector size with streams
// in the FAT or the mini stream, and BIFF record streams, so that tests and
// fuzz seeds reach what the workbook writer never produces.

#include <cstdint>
#include <string>
#include <vector>

#include "testing/bytes.hpp"

namespace ziz::testing {

// A compound file laid out sector by sector. Add streams, call `layout`,
// adjust `fat` or the header fields if the test wants damage, then `bytes`.
class CompoundFileWriter {
 public:
  static constexpr std::uint32_t FREE = 0xFFFFFFFF, END = 0xFFFFFFFE, FAT = 0xFFFFFFFD;

  explicit CompoundFileWriter(unsigned sector_shift = 9, unsigned mini_shift = 6)
      : shift_(sector_shift), mini_shift_(mini_shift) {}

  // A stream entry; `mini` keeps it in the mini stream.
  void stream(std::u16string name, Bytes data, bool mini, std::uint8_t type = 2);
  void layout();
  Bytes bytes() const;

  std::size_t sector_size() const { return std::size_t{1} << shift_; }
  // After `layout`: the first sector of each added stream, in order.
  std::vector<std::uint32_t> starts;
  std::vector<std::uint32_t> fat;
  std::uint32_t first_dir = END, first_mini_fat = END, first_difat = END, cutoff = 4096;
  std::uint16_t shift_field = 0, mini_shift_field = 0;  // 0: the constructor's

 private:
  struct Entry {
    std::u16string name;
    Bytes data;
    bool mini;
    std::uint8_t type;
  };
  std::uint32_t chain(const Bytes& data);

  unsigned shift_, mini_shift_;
  std::vector<Entry> entries_;
  std::vector<Bytes> sectors_;
  std::vector<std::uint32_t> fat_sectors_;
};

// BIFF records: a 16-bit id, a 16-bit length and the body.
class BiffWriter {
 public:
  BiffWriter& record(std::uint16_t id, const Bytes& body);
  BiffWriter& bof(std::uint16_t version, std::uint16_t substream);
  BiffWriter& eof() { return record(0x000A, {}); }
  // A BIFF8 worksheet BOUNDSHEET with an 8-bit name; the offset is patched
  // later with `sheet_offset`.
  std::size_t boundsheet(std::string_view name, std::uint8_t type = 0);
  // The same in the older versions (BIFF5 and BIFF7): the name's bytes
  // follow its length, with no option byte.
  std::size_t old_boundsheet(std::string_view name, std::uint8_t type = 0);
  // A record whose body goes on in CONTINUE records, every body at most
  // `max_body` bytes (2,080 in the older versions, 8,224 in BIFF8), split
  // where the bytes fall.
  BiffWriter& continued(std::uint16_t id, const Bytes& body, std::size_t max_body);
  void sheet_offset(std::size_t field, std::uint32_t offset) { w_.patch_u32(field, offset); }
  std::size_t size() const { return w_.size(); }
  Bytes take() { return w_.take(); }

 private:
  ByteWriter w_;
};

}  // namespace ziz::testing
