/*
 * Serialises co-save records into bytes, from single text fields up to the whole container. Each
 * chunk body is built in its own buffer, and the container writer then puts type, version and
 * length in front of it. Grouped chunks share one scheme: neighbouring records with equal keys
 * become a block, and the number of blocks is written ahead of them. Input order is kept and
 * nothing is sorted, so the order of the records decides how many blocks come out.
 */
#include "testing/nvse_writer.hpp"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "ziz/base/overloaded.hpp"

namespace ziz::testing {
namespace {

// Runs of consecutive items with an equal key, handed to `emit` as
// [first, last).
template <class T, class Key, class Emit>
std::size_t for_each_run(const std::vector<T>& items, Key key, Emit emit) {
  std::size_t runs = 0;
  for (std::size_t i = 0; i < items.size();) {
    // Item i always belongs to its own run, so each run has at least one item and the loop moves
    // on.
    std::size_t j = i + 1;
    while (j < items.size() && key(items[j]) == key(items[i])) ++j;
    emit(i, j);
    ++runs;
    i = j;
  }
  return runs;
}

// Walks the runs without writing, because the count stands before the blocks. Owners A, A, B give
// 2, but A, B, A give 3, as only neighbours merge.
template <class T, class Key>
std::uint16_t count_runs(const std::vector<T>& items, Key key) {
  return static_cast<std::uint16_t>(for_each_run(items, key, [](std::size_t, std::size_t) {}));
}

void write_type(ByteWriter& w, std::string_view type) {
  // The type has no length field, so any other size would shift all that follows it.
  if (type.size() != 4) throw std::invalid_argument("chunk type must be four bytes");
  w.text(type);
}

// Owner blocks: u16 runs of records with one owner, each the owner, u16 its
// record count and the records.
template <class Record, class WriteRecord>
void write_owners(ByteWriter& w, const std::vector<Record>& records, WriteRecord write_record) {
  auto owner = [](const Record& r) { return r.owner; };
  // Must use the same key as the walk below, or the count would not match the blocks written.
  w.u16(count_runs(records, owner));
  for_each_run(records, owner, [&](std::size_t first, std::size_t last) {
    w.u32(records[first].owner).u16(static_cast<std::uint16_t>(last - first));
    for (std::size_t i = first; i < last; ++i) write_record(w, records[i]);
  });
}

// Group blocks: u16 runs of records with one group byte, each the byte and
// then what `write_group` writes of the run.
template <class Record, class WriteGroup>
void write_groups(ByteWriter& w, const std::vector<Record>& records, WriteGroup write_group) {
  auto group = [](const Record& r) { return r.group_byte; };
  w.u16(count_runs(records, group));
  for_each_run(records, group, [&](std::size_t first, std::size_t last) {
    w.u8(records[first].group_byte);
    // The run is copied into a list of its own, so that owner runs inside it are counted for this
    // group alone and stop at its end.
    write_group(std::vector<Record>(records.begin() + first, records.begin() + last));
  });
}

// JPRM and OSMS: groups of maps, each a str8 name and u16 entries of a key
// and a plugin value.
template <class Map, class WriteKey>
Bytes write_maps(const std::vector<Map>& maps, WriteKey write_key) {
  ByteWriter w;
  write_groups(w, maps, [&](const std::vector<Map>& group) {
    // Maps with equal names are not merged; each is written in full.
    w.u16(static_cast<std::uint16_t>(group.size()));
    for (const auto& map : group) {
      write_str8(w, map.name);
      w.u16(static_cast<std::uint16_t>(map.entries.size()));
      for (const auto& e : map.entries) {
        write_key(w, e.key);
        write_plugin_value(w, e.value);
      }
    }
  });
  return std::move(w).take();
}

// JPAV and SOAT: groups of owners of records.
template <class Record, class WriteRecord>
Bytes write_owned(const std::vector<Record>& records, WriteRecord write_record) {
  ByteWriter w;
  // Groups are split first and owners within them, so an owner found in two groups gets a block in
  // each.
  write_groups(w, records, [&](const std::vector<Record>& group) { write_owners(w, group, write_record); });
  return std::move(w).take();
}

}  // namespace

// The text may be at most 255 bytes long: the length is cut to one byte while the whole text is
// written, so 256 bytes would follow a length of 0.
void write_str8(ByteWriter& w, std::string_view s) {
  w.u8(static_cast<std::uint8_t>(s.size())).text(s);
}

// As above with a two-byte length, so at most 65535 bytes.
void write_str16(ByteWriter& w, std::string_view s) {
  w.u16(static_cast<std::uint16_t>(s.size())).text(s);
}

Bytes write_cosave(const CosaveLayout& layout) {
  ByteWriter w;
  w.u32(layout.magic).u32(layout.format_version).u32(layout.header_word_1).u32(layout.header_word_2);
  // A forged count changes only this number; the records below are written in full regardless.
  w.u32(layout.plugin_count.value_or(static_cast<std::uint32_t>(layout.plugins.size())));
  for (const auto& plugin : layout.plugins) {
    // Built apart from the file because the plugin's length comes before its body and is known
    // only once the chunks are written.
    ByteWriter body;
    for (const auto& chunk : plugin.chunks) {
      write_type(body, chunk.type);
      body.u32(chunk.version);
      body.u32(chunk.data_length.value_or(static_cast<std::uint32_t>(chunk.data.size())));
      body.bytes(chunk.data);
    }
    // Added before the length is taken, so these bytes count towards the plugin's length but not
    // its chunk count.
    body.bytes(plugin.trailing);
    w.u32(plugin.opcode_base);
    w.u32(plugin.chunk_count.value_or(static_cast<std::uint32_t>(plugin.chunks.size())));
    // Covers the chunk headers too: one chunk with a single data byte gives 4 + 4 + 4 + 1 = 13.
    w.u32(plugin.length.value_or(static_cast<std::uint32_t>(body.size())));
    w.bytes(body.data());
  }
  w.bytes(layout.trailing);
  return std::move(w).take();
}

save::CosaveChunk cosave_chunk(std::string_view type, std::uint32_t version, Bytes data) {
  // The copy below takes exactly four bytes, so a shorter type would be read past its end.
  if (type.size() != 4) throw std::invalid_argument("chunk type must be four bytes");
  save::CosaveChunk c;
  std::memcpy(c.chunk_type.data(), type.data(), 4);
  c.version = version;
  c.data = std::move(data);
  return c;
}

// The tag tells a reader how many bytes follow: eight for a number, four for a form, a length and
// the text for a string.
void write_plugin_value(ByteWriter& w, const save::CosaveValue& v) {
  if (auto* n = std::get_if<double>(&v)) {
    w.u8(1).f64(*n);
  } else if (auto* f = std::get_if<save::CosaveForm>(&v)) {
    w.u8(2).u32(f->id);
  } else if (auto* s = std::get_if<std::string>(&v)) {
    w.u8(4);
    write_str16(w, *s);
  } else {
    throw std::invalid_argument("plugin chunks hold no array ids");
  }
}

// A single map "Other" with one form entry takes 22 bytes: 2 for the group count, 1 group byte, 2
// for the map count, 6 for the name, 2 for the entry count, 4 for the key and 5 for the value.
Bytes write_jprm(const std::vector<save::JipRefMap>& maps) {
  return write_maps(maps, [](ByteWriter& w, std::uint32_t key) { w.u32(key); });
}

// A variable without values still gets its name and a zero count.
Bytes write_jpav(const std::vector<save::JipAuxVar>& vars) {
  return write_owned(vars, [](ByteWriter& w, const save::JipAuxVar& var) {
    write_str8(w, var.name);
    w.u16(static_cast<std::uint16_t>(var.values.size()));
    for (const auto& v : var.values) write_plugin_value(w, v);
  });
}

// Owner blocks stand at the top level here, with no group blocks around them; the lead byte
// belongs to each record.
Bytes write_jpsv(const std::vector<save::JipAddedScriptVar>& vars) {
  ByteWriter w;
  write_owners(w, vars, [](ByteWriter& out, const save::JipAddedScriptVar& var) {
    out.u8(var.lead_byte);
    write_str8(out, var.name);
    // The form id is widened to 64 bits so that either kind fills eight bytes. No tag is written
    // to tell them apart.
    if (auto* ref = std::get_if<save::CosaveForm>(&var.value))
      out.u64(ref->id);
    else
      out.f64(std::get<double>(var.value));
  });
  return std::move(w).take();
}

// A flat list without blocks, nine bytes to a link.
Bytes write_jplr(const std::vector<save::JipLinkedRef>& links) {
  ByteWriter w;
  w.u16(static_cast<std::uint16_t>(links.size()));
  for (const auto& l : links) w.u32(l.reference).u32(l.linked).u8(l.extra_byte);
  return std::move(w).take();
}

Bytes write_osms(const std::vector<save::ShowOffStringMap>& maps) {
  return write_maps(maps, [](ByteWriter& w, const std::string& key) { write_str8(w, key); });
}

// Two timers in one group with different owners and two-letter names take 63 bytes: 5 for the
// group count, group byte and owner count, then 6 of owner header and 23 of record for each.
Bytes write_soat(const std::vector<save::ShowOffAuxTimer>& timers) {
  return write_owned(timers, [](ByteWriter& w, const save::ShowOffAuxTimer& timer) {
    write_str8(w, timer.name);
    w.u64(timer.first_value).u64(timer.second_value).u32(timer.third_value);
  });
}

Bytes write_smgj(const std::vector<save::JgExtraMiscStat>& stats) {
  ByteWriter w;
  w.u16(static_cast<std::uint16_t>(stats.size()));
  for (const auto& s : stats) {
    write_str16(w, s.name);
    w.i32(s.value);
  }
  return std::move(w).take();
}

// The count is a single byte, so the list may hold at most 255 names.
Bytes write_sdom(const std::vector<std::string>& names) {
  ByteWriter w;
  w.u8(static_cast<std::uint8_t>(names.size()));
  for (const auto& n : names) write_str16(w, n);
  return std::move(w).take();
}

Bytes write_rvra(const save::CosaveArray& array) {
  ByteWriter w;
  using save::CosaveArrayKind;
  // Key type and packed flag together name the kind: Array is 1 and 1, Map 1 and 0, StringMap 3
  // and 0.
  const std::uint8_t key_type = array.kind == CosaveArrayKind::StringMap ? 3 : 1;
  const std::uint8_t packed = array.kind == CosaveArrayKind::Array ? 1 : 0;
  w.u8(array.head_byte).u32(array.id).u8(key_type).u8(packed);
  // The length is written even for an empty byte list, so the element count always has a fixed
  // place after the list.
  w.u32(static_cast<std::uint32_t>(array.byte_list.size())).bytes(array.byte_list);
  w.u32(static_cast<std::uint32_t>(array.elements.size()));
  for (const auto& e : array.elements) {
    // An Array element has no key in the file. For the other kinds the key must hold the matching
    // type, or std::get throws.
    if (array.kind == CosaveArrayKind::Map) w.f64(std::get<double>(e.key));
    if (array.kind == CosaveArrayKind::StringMap) write_str16(w, std::get<std::string>(e.key));
    // These tags are not those of plugin values: text is 3 here but 4 there, and 4 here marks an
    // array id.
    std::visit(ziz::Overloaded{
                   [&](double n) { w.u8(1).f64(n); },
                   [&](const save::CosaveForm& f) { w.u8(2).u32(f.id); },
                   [&](const std::string& s) {
                     w.u8(3);
                     write_str16(w, s);
                   },
                   [&](const save::CosaveArrayRef& a) { w.u8(4).u32(a.id); },
               },
               e.value);
  }
  return std::move(w).take();
}

}  // namespace ziz::testing
