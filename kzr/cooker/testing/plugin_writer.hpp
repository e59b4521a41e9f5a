/*
 * Assembles plugin data as plain strings from the inside out: subrecords form a record's data,
 * records a group's contents, and groups the file. Size fields are taken from the finished inner
 * string, so contents must be complete before they are wrapped. Numbers are written lowest byte
 * first, whatever the host's order.
 */
#pragma once
// Builds plugin files byte for byte: records, subrecords (with the XXXX size
// extension for long ones), compressed records and groups.

#include <zlib.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kzr::cooker::testing {

inline std::string u32le(uint32_t v) {
  std::string s(4, '\0');
  for (int k = 0; k < 4; ++k) s[k] = static_cast<char>((v >> (8 * k)) & 0xFF);
  return s;
}

inline std::string u16le(uint16_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

inline std::string subrecord(std::string_view type, std::string_view data) {
  std::string s;
  // The size field has 16 bits, so 65535 bytes still fit. For 70000 bytes an XXXX subrecord
  // carries 70 11 01 00, and the real one follows with size 0.
  if (data.size() > 0xFFFF) {
    s += "XXXX";
    s += u16le(4);
    s += u32le(static_cast<uint32_t>(data.size()));
    s += type;
    s += u16le(0);
  } else {
    s += type;
    s += u16le(static_cast<uint16_t>(data.size()));
  }
  s += data;
  return s;
}

inline std::string form_sub(std::string_view type, uint32_t form_id) { return subrecord(type, u32le(form_id)); }

inline std::string record(std::string_view type, uint32_t flags, uint32_t form_id, std::string_view data) {
  std::string s(type);
  // Counts the data only, not the 24 header bytes; a group's size includes its header.
  s += u32le(static_cast<uint32_t>(data.size()));
  s += u32le(flags);
  s += u32le(form_id);
  s += u32le(0x1234);  // version control info
  s += u16le(15);      // form version
  s += u16le(0);
  s += data;
  return s;
}

inline constexpr uint32_t COMPRESSED = 0x40000;
inline constexpr uint32_t PERSISTENT = 0x400;

// The data is the decompressed size and a zlib stream of the subrecords.
inline std::string compressed_record(std::string_view type, uint32_t flags, uint32_t form_id,
                                     std::string_view subrecords) {
  // Upper bound for the buffer; compress overwrites it with the real length, and the resize then
  // cuts off the unused tail.
  uLongf size = compressBound(static_cast<uLong>(subrecords.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(subrecords.data()),
           static_cast<uLong>(subrecords.size()));
  packed.resize(size);
  return record(type, flags | COMPRESSED, form_id, u32le(static_cast<uint32_t>(subrecords.size())) + packed);
}

inline std::string group(std::string_view label, uint32_t group_type, std::string_view contents) {
  std::string s = "GRUP";
  s += u32le(static_cast<uint32_t>(24 + contents.size()));
  // Must be four bytes, such as a record type or a u32le number, to keep the header at 24 bytes.
  s += label;
  s += u32le(group_type);
  s += u32le(0);
  s += u32le(0);
  s += contents;
  return s;
}

inline std::string join(std::initializer_list<std::string> parts) {
  std::string s;
  for (const auto& p : parts) s += p;
  return s;
}

// The plugin header record with its masters.
inline std::string plugin_header(const std::vector<std::string>& masters) {
  std::string data = subrecord("HEDR", std::string(12, '\0'));
  for (const auto& m : masters) {
    // The zero is built by count because appending the literal "\0" would add nothing.
    data += subrecord("MAST", m + std::string(1, '\0'));
    data += subrecord("DATA", std::string(8, '\0'));
  }
  return record("TES4", 0, 0, data);
}

}  // namespace kzr::cooker::testing
