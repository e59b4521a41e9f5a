/*
 * Decodes the chunks that three script extender plugins store in a co-save into flat lists of
 * records. Each public reader names its opcode base, chunk type and exact version, and hands a
 * body parser to one shared driver, which selects the chunks, appends their records to one list
 * and requires each chunk to be used up. The parsers are nested counted loops over a single
 * forward-moving reader, so fields must be read in stored order. An error at any depth passes up
 * through the loops and discards the whole list.
 */
#include "ziz/save/nvse/plugin_chunks.hpp"

#include <algorithm>
#include <bit>

#include <fmt/format.h>

#include "ziz/base/result.hpp"

namespace ziz::save {
namespace {

// Smallest encodings: a reference-map entry is a form id and a tag, a
// string-map entry an empty key and a tag, a value its tag; a linked
// reference is two form ids and a byte.
constexpr std::size_t REF_MAP_ENTRY_MIN = 5;
constexpr std::size_t STRING_MAP_ENTRY_MIN = 2;
// This is a loose lower bound: a number takes 9 bytes, a form 5 and an empty text 3. It limits
// only how much room is reserved, never how many values are read.
constexpr std::size_t VALUE_MIN = 1;
// An exact size, unlike the minimums above, which is why a link count can be checked against the
// bytes left before a link is read.
constexpr std::uint64_t LINKED_REF_SIZE = 9;

// Every chosen chunk through `body`, each read to its end.
template <class Record, class Body>
NvseResult<std::vector<Record>> decode_chunks(const NvseCosave& cosave, std::uint32_t opcode_base,
                                              std::string_view type, std::uint32_t version,
                                              Body body) {
  // One list collects the records of all selected chunks. If none is selected the result is an
  // empty list and not an error.
  std::vector<Record> out;
  for (const CosaveChunk* chunk : select_cosave_chunks(cosave, opcode_base, type, version)) {
    CosaveReader r(chunk->data);
    ZIZ_TRY(body(r, out));
    // Leftover bytes mean the counts did not describe the whole body, so the chunk is refused even
    // though its records parsed.
    ZIZ_TRY(r.expect_end(type));
  }
  return out;
}

// u16 n, then n times `item()`.
template <class Item>
NvseResult<void> repeat(CosaveReader& r, Item&& item) {
  // A count of 0 reads nothing more and succeeds. The index has the same width as the count but
  // stops at it, so 65535 does not wrap.
  const std::uint16_t n = ZIZ_TRY(r.next_u16());
  for (std::uint16_t i = 0; i < n; ++i) ZIZ_TRY(item());
  return {};
}

// The group blocks of JPRM, JPAV, OSMS and SOAT: u16 groups, each its group
// byte and what the group holds.
template <class Group>
NvseResult<void> for_each_group(CosaveReader& r, Group&& group) {
  // The return type is spelled out because the early error return and the normal one have
  // different types, from which a lambda could not deduce a common one.
  return repeat(r, [&]() -> NvseResult<void> { return group(ZIZ_TRY(r.next_u8())); });
}

// Owner blocks: u16 owners, each its form id and what it holds.
template <class Owner>
NvseResult<void> for_each_owner(CosaveReader& r, Owner&& owner) {
  return repeat(r, [&]() -> NvseResult<void> { return owner(ZIZ_TRY(r.next_u32())); });
}

// The reference maps of JIP and the string maps of ShowOff: groups of maps,
// each a str8 name and u16 entries of a key and a tagged value. Room is
// reserved for no more entries than the remaining bytes can hold.
template <class Map, class Key>
NvseResult<void> read_maps(CosaveReader& r, std::vector<Map>& out, std::size_t entry_min, Key&& key) {
  return for_each_group(r, [&](std::uint8_t group_byte) {
    return repeat(r, [&]() -> NvseResult<void> {
      // The output has no group level, so each map carries its own copy of the group byte.
      Map map{.group_byte = group_byte};
      map.name = ZIZ_TRY(r.next_str8());
      const std::uint16_t entries = ZIZ_TRY(r.next_u16());
      // With 10 bytes left and a 5-byte minimum, at most 2 entries can be real, whatever the count
      // says. The loop still runs to the stored count and fails when the bytes run out.
      map.entries.reserve(r.reservable(entries, entry_min, entries));
      for (std::uint16_t e = 0; e < entries; ++e) {
        // Key and value are read in separate statements because the key comes first in the chunk
        // and both advance the same reader.
        auto k = ZIZ_TRY(key());
        CosaveValue value = ZIZ_TRY(read_cosave_value(r));
        map.entries.push_back({std::move(k), std::move(value)});
      }
      out.push_back(std::move(map));
      return {};
    });
  });
}

// Groups of owners of records (JPAV, SOAT): `record(group_byte, owner)`
// reads one record.
template <class Record, class Read>
NvseResult<void> read_owned(CosaveReader& r, std::vector<Record>& out, Read&& record) {
  // Three counts are nested here: groups, owners in a group and records of an owner. The group
  // byte and owner id are stored once per block but passed to each record, so the flat list loses
  // neither.
  return for_each_group(r, [&](std::uint8_t group_byte) {
    return for_each_owner(r, [&](std::uint32_t owner) {
      return repeat(r, [&]() -> NvseResult<void> {
        out.push_back(ZIZ_TRY(record(group_byte, owner)));
        return {};
      });
    });
  });
}

}  // namespace

NvseResult<CosaveValue> read_cosave_value(CosaveReader& r) {
  const std::uint8_t tag = ZIZ_TRY(r.next_u8());
  // The enum has a fixed one-byte base, so casting any tag is valid. Unlisted tags, 3 among them,
  // match no case and reach the error below.
  switch (static_cast<PluginValueTag>(tag)) {
    case PluginValueTag::number: {
      const double v = ZIZ_TRY(r.next_f64());
      return CosaveValue{v};
    }
    case PluginValueTag::form: {
      const std::uint32_t v = ZIZ_TRY(r.next_u32());
      return CosaveValue{CosaveForm{v}};
    }
    case PluginValueTag::string: {
      std::string v = ZIZ_TRY(r.next_str16());
      return CosaveValue{std::move(v)};
    }
  }
  return std::unexpected(NvseError{fmt::format("unknown JIP/ShowOff value type tag {}", tag)});
}

JipScriptVarValue jip_script_var_value(std::uint64_t raw) {
  const auto low = static_cast<std::uint32_t>(raw);
  const auto high = static_cast<std::uint32_t>(raw >> 32);
  // 0x14 gives form 0x14, 0x3FF0000000000000 gives 1.0, and all zero bits stay the number 0.0. The
  // only doubles this takes for forms are positive ones below 2^-1042, as any larger one has bits
  // in its high word.
  if (low != 0 && high == 0) return CosaveForm{low};
  return std::bit_cast<double>(raw);
}

NvseResult<std::vector<JipRefMap>> read_jip_ref_maps(const NvseCosave& cosave) {
  return decode_chunks<JipRefMap>(cosave, JIP_OPCODE_BASE, "JPRM", 10, [](CosaveReader& r, auto& out) {
    // The key callback captures the same reader, so keys and values are taken from one position in
    // turn.
    return read_maps(r, out, REF_MAP_ENTRY_MIN, [&] { return r.next_u32(); });
  });
}

NvseResult<std::vector<JipAuxVar>> read_jip_aux_vars(const NvseCosave& cosave) {
  return decode_chunks<JipAuxVar>(cosave, JIP_OPCODE_BASE, "JPAV", 10, [](CosaveReader& r, auto& out) {
    return read_owned(r, out, [&](std::uint8_t group_byte, std::uint32_t owner) -> NvseResult<JipAuxVar> {
      JipAuxVar var{.owner = owner, .group_byte = group_byte};
      var.name = ZIZ_TRY(r.next_str8());
      const std::uint16_t values = ZIZ_TRY(r.next_u16());
      var.values.reserve(r.reservable(values, VALUE_MIN, values));
      for (std::uint16_t e = 0; e < values; ++e) var.values.push_back(ZIZ_TRY(read_cosave_value(r)));
      return var;
    });
  });
}

NvseResult<std::vector<JipAddedScriptVar>> read_jip_script_vars(const NvseCosave& cosave) {
  return decode_chunks<JipAddedScriptVar>(cosave, JIP_OPCODE_BASE, "JPSV", 9, [](CosaveReader& r, auto& out) {
    // This chunk has no group level: owners come first, and the extra byte belongs to each
    // variable and stands before its name.
    return for_each_owner(r, [&](std::uint32_t owner) {
      return repeat(r, [&]() -> NvseResult<void> {
        const std::uint8_t lead_byte = ZIZ_TRY(r.next_u8());
        std::string name = ZIZ_TRY(r.next_str8());
        const std::uint64_t raw = ZIZ_TRY(r.next_u64());
        out.push_back({std::move(name), jip_script_var_value(raw), owner, lead_byte});
        return {};
      });
    });
  });
}

NvseResult<std::vector<JipLinkedRef>> read_jip_linked_refs(const NvseCosave& cosave) {
  return decode_chunks<JipLinkedRef>(
      cosave, JIP_OPCODE_BASE, "JPLR", 9,
      [](CosaveReader& r, std::vector<JipLinkedRef>& out) -> NvseResult<void> {
        const std::uint16_t count = ZIZ_TRY(r.next_u16());
        // For count 2 the links need 18 bytes, so 17 left is an error here. Surplus bytes pass
        // this check and are caught by the driver's end check.
        if (count * LINKED_REF_SIZE > r.remaining())
          return std::unexpected(NvseError{fmt::format("JPLR count {} exceeds payload length", count)});
        // The list may already hold links from earlier chunks, so the room asked for is the total
        // and not just this count.
        out.reserve(out.size() + count);
        for (std::uint16_t i = 0; i < count; ++i) {
          JipLinkedRef link;
          link.reference = ZIZ_TRY(r.next_u32());
          link.linked = ZIZ_TRY(r.next_u32());
          link.extra_byte = ZIZ_TRY(r.next_u8());
          out.push_back(link);
        }
        return {};
      });
}

NvseResult<std::vector<ShowOffStringMap>> read_showoff_string_maps(const NvseCosave& cosave) {
  return decode_chunks<ShowOffStringMap>(cosave, SHOW_OFF_OPCODE_BASE, "OSMS", 10, [](CosaveReader& r, auto& out) {
    // Keys are short texts with a one-byte length. Entries go into a vector in stored order, so
    // repeated keys are all kept.
    return read_maps(r, out, STRING_MAP_ENTRY_MIN, [&] { return r.next_str8(); });
  });
}

NvseResult<std::vector<ShowOffAuxTimer>> read_showoff_aux_timers(const NvseCosave& cosave) {
  return decode_chunks<ShowOffAuxTimer>(cosave, SHOW_OFF_OPCODE_BASE, "SOAT", 1, [](CosaveReader& r, auto& out) {
    return read_owned(r, out, [&](std::uint8_t group_byte, std::uint32_t owner) -> NvseResult<ShowOffAuxTimer> {
      ShowOffAuxTimer timer{.owner = owner, .group_byte = group_byte};
      timer.name = ZIZ_TRY(r.next_str8());
      // The three values after the name take a fixed 8 + 8 + 4 bytes and are kept as raw integers.
      timer.first_value = ZIZ_TRY(r.next_u64());
      timer.second_value = ZIZ_TRY(r.next_u64());
      timer.third_value = ZIZ_TRY(r.next_u32());
      return timer;
    });
  });
}

NvseResult<std::vector<JgExtraMiscStat>> read_jg_extra_misc_stats(const NvseCosave& cosave) {
  return decode_chunks<JgExtraMiscStat>(
      cosave, JOHNNY_GUITAR_OPCODE_BASE, "SMGJ", 1,
      [](CosaveReader& r, std::vector<JgExtraMiscStat>& out) {
        return repeat(r, [&]() -> NvseResult<void> {
          std::string name = ZIZ_TRY(r.next_str16());
          // The stored word is unsigned; the cast keeps its bits, so 0xFFFFFFFF becomes -1.
          const auto value = static_cast<std::int32_t>(ZIZ_TRY(r.next_u32()));
          out.push_back({std::move(name), value});
          return {};
        });
      });
}

}  // namespace ziz::save
