#pragma once
// Change-form extra data: the layout of every extra-data type code that the
// body readers know, with the readers that accept it; the script extra; and
// inventory blocks with their per-list summaries.

#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "ziz/save/fos/fields.hpp"
#include "ziz/save/fos/save.hpp"

namespace ziz::save {

// Which body readers accept a code: inventory lists, the reference list,
// the actor list and the player's actor-data list.
enum ExtraReader : std::uint8_t {
  EXTRA_INVENTORY = 1,
  EXTRA_REFERENCE = 2,
  EXTRA_ACTOR = 4,
  EXTRA_PLAYER = 8,
};

// One field of an extra-data body. Each field, each list count and each
// field of a list element is followed by its own '|'.
enum class ExtraField : std::uint8_t {
  none,  // pads the layout
  u8,
  u16,
  u32,
  f32,
  ref,
  bytes12,
  ref_list,           // vsval n, n × RefId
  ref_u8_list,        // vsval n, n × (RefId, u8)
  limb_list,          // vsval n, n × (u8, u8, u8, u8, vsval m, m × RefId)
  flagged_ref_lists,  // actor lists only, when the u32 before has 0x10: two ref_lists
  script,             // the script extra
};

struct ExtraDataLayout {
  std::uint8_t code;
  std::array<ExtraField, 6> fields;
  std::uint8_t readers;  // ExtraReader bits
};

namespace extra_layout_detail {
using F = ExtraField;
constexpr std::uint8_t I = EXTRA_INVENTORY, R = EXTRA_REFERENCE, A = EXTRA_ACTOR, P = EXTRA_PLAYER;

// Code, fields in wire order, readers.
// clang-format off
inline constexpr ExtraDataLayout EXTRA_DATA_LAYOUTS[] = {
    {0x16, {F::none}, I},
    {0x17, {F::none}, I},
    {0x1F, {F::none}, A},
    {0x3E, {F::none}, I},
    {0x2C, {F::u8}, R},
    {0x35, {F::u8}, A},
    {0x73, {F::u8}, R | A},
    {0x4A, {F::u8}, I},
    {0x8D, {F::u8}, I},
    {0x24, {F::u16}, I | R},
    {0x23, {F::u32}, I | R},
    {0x26, {F::u32}, I | R},
    {0x28, {F::u32}, I | R},
    {0x30, {F::u32}, I | R},
    {0x25, {F::f32}, I | R},
    {0x56, {F::f32}, R | A},
    {0x60, {F::u32}, R | A | P},
    {0x92, {F::u32, F::u32}, R},
    {0x2F, {F::u32, F::u8}, I | R},
    {0x1C, {F::ref}, I | R},
    {0x22, {F::ref}, I | R},
    {0x21, {F::ref}, I | R | A},
    {0x39, {F::ref}, R},
    {0x49, {F::ref}, R},
    {0x6C, {F::ref}, R},
    {0x46, {F::ref}, R | A},
    {0x74, {F::ref}, R | A | P},
    {0x89, {F::ref}, A},
    {0x04, {F::ref, F::u8}, A},
    {0x5B, {F::ref, F::u32}, R},
    {0x6E, {F::ref, F::u32}, I | R},
    {0x75, {F::ref, F::ref, F::u8}, R | A | P},
    {0x2E, {F::ref, F::ref, F::u32, F::flagged_ref_lists}, R | A},
    {0x19, {F::ref, F::ref, F::u32, F::u8, F::u8, F::u8}, A},
    {0x18, {F::ref, F::bytes12, F::f32}, R | A | P},
    {0x8B, {F::bytes12, F::ref, F::u32, F::u8}, R | A},
    {0x50, {F::u8, F::u8}, R},
    {0x2A, {F::u8, F::u8, F::ref, F::u32, F::u32}, R},
    {0x1B, {F::ref_list}, R | A},
    {0x7C, {F::ref_list}, R | A},
    {0x1D, {F::ref_list}, A | P},
    {0x5E, {F::ref_u8_list}, A | P},
    {0x5F, {F::u16, F::u32, F::u32, F::u8, F::ref, F::limb_list}, A},
    {0x0D, {F::script}, I | R | A},
};
// clang-format on

// Each code's place in the table, -1 for a code no reader knows: every
// entry of every list asks it once.
constexpr std::array<std::int8_t, 256> make_layout_index() {
  std::array<std::int8_t, 256> index{};
  for (auto& i : index) i = -1;
  for (std::size_t i = 0; i < std::size(EXTRA_DATA_LAYOUTS); ++i)
    index[EXTRA_DATA_LAYOUTS[i].code] = static_cast<std::int8_t>(i);
  return index;
}
inline constexpr std::array<std::int8_t, 256> LAYOUT_INDEX = make_layout_index();
}  // namespace extra_layout_detail

using extra_layout_detail::EXTRA_DATA_LAYOUTS;

// The layout of a code, or null for a code no reader knows.
inline const ExtraDataLayout* find_extra_layout(std::uint8_t code) {
  const int i = extra_layout_detail::LAYOUT_INDEX[code];
  return i < 0 ? nullptr : &EXTRA_DATA_LAYOUTS[i];
}
// The layout when `reader` accepts the code, else null.
inline const ExtraDataLayout* extra_layout_for(std::uint8_t code, ExtraReader reader) {
  const ExtraDataLayout* layout = find_extra_layout(code);
  return layout && (layout->readers & reader) ? layout : nullptr;
}

// A reference-valued extra: no entry, an entry without a form, or a form.
struct ExtraRef {
  enum class Kind : std::uint8_t { absent, no_form, form };
  Kind kind = Kind::absent;
  std::uint32_t form = 0;

  static ExtraRef absent() { return {}; }
  static ExtraRef no_form() { return {Kind::no_form, 0}; }
  static ExtraRef of(std::uint32_t id) { return {Kind::form, id}; }
  static ExtraRef of(std::optional<std::uint32_t> id) { return id ? of(*id) : no_form(); }
  bool is_absent() const { return kind == Kind::absent; }
  friend bool operator==(const ExtraRef&, const ExtraRef&) = default;
};

struct ScriptVarValue {
  enum class Kind : std::uint8_t { number, ref, unresolved };
  Kind kind = Kind::number;
  double number = 0;
  std::optional<std::uint32_t> ref;  // Kind::ref: none for the null reference

  static ScriptVarValue of_number(double v) { return {Kind::number, v, std::nullopt}; }
  static ScriptVarValue of_ref(std::optional<std::uint32_t> r) { return {Kind::ref, 0, r}; }
  static ScriptVarValue of_unresolved() { return {Kind::unresolved, 0, std::nullopt}; }
  friend bool operator==(const ScriptVarValue&, const ScriptVarValue&) = default;
};

struct ScriptVar {
  std::uint32_t index = 0;
  ScriptVarValue value;
  friend bool operator==(const ScriptVar&, const ScriptVar&) = default;
};

struct ScriptExtra {
  std::optional<std::uint32_t> script;
  std::vector<ScriptVar> variables;
  friend bool operator==(const ScriptExtra&, const ScriptExtra&) = default;
};

// One saved script variable: u32 word, '|', a RefId when bit 31 is set else an
// IEEE double, '|'.
Result<ScriptVar> read_script_var(const FosSave& save, FosReader& r);
// The body after code 0x0D and its separator.
Result<ScriptExtra> read_script_extra(const FosSave& save, FosReader& r);

// The scalar fields of one extra-data body in wire order (integers as
// read, f32 as their bits, RefIds packed), the elements of its lists, and
// the script extra; byte runs are consumed and not kept.
struct ExtraValues {
  std::array<std::uint32_t, 6> words{};
  std::uint8_t count = 0;
  std::optional<ScriptExtra> script;
  std::vector<PackedRefId> refs;                                 // ref_list elements, every list appended
  std::vector<std::pair<PackedRefId, std::uint8_t>> ranked;      // ref_u8_list elements
  std::vector<std::pair<std::uint8_t, bool>> limbs;              // limb_list: first byte, second byte not 0

  std::uint32_t word(std::size_t i) const { return words[i]; }
  float f32(std::size_t i) const;
  PackedRefId ref(std::size_t i) const { return words[i]; }
};

// Reads one body by its layout into `v`, every field of it set afresh;
// `reader` matters only where the layout differs between readers. A list's
// entries are read into one `v` in turn, so that its lists keep their room.
Result<void> read_extra_body(const FosSave& save, FosReader& r, const ExtraDataLayout& layout, ExtraReader reader,
                             ExtraValues& v);

// One extra-data list as `reader` reads it: vsval n, '|', then n entries of
// code, '|' and body, each read into `values` and handed to
// `entry(code, values)`, which may fail the list by giving an error. Gives
// the first code the reader does not know (its body, and all after it,
// cannot be found), or nothing once the whole list is read. A pass over
// many change forms hands every list the same `values`, which is then made
// and emptied once, not per list.
template <class Entry>
Result<std::optional<std::uint8_t>> read_extra_list(const FosSave& save, FosReader& r, ExtraReader reader,
                                                    ExtraValues& values, Entry&& entry) {
  const std::uint32_t n = ZIZ_TRY(detail::count_field(r));
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t code = ZIZ_TRY(detail::u8_field(r));
    const ExtraDataLayout* layout = extra_layout_for(code, reader);
    if (!layout) return std::optional<std::uint8_t>(code);
    ZIZ_TRY(read_extra_body(save, r, *layout, reader, values));
    if constexpr (std::is_void_v<decltype(entry(code, values))>)
      entry(code, values);
    else
      ZIZ_TRY(entry(code, values));
  }
  return std::optional<std::uint8_t>();
}
// The same with values of its own.
template <class Entry>
Result<std::optional<std::uint8_t>> read_extra_list(const FosSave& save, FosReader& r, ExtraReader reader,
                                                    Entry&& entry) {
  ExtraValues values;
  return read_extra_list(save, r, reader, values, std::forward<Entry>(entry));
}

struct ExtraListSummary {
  std::optional<float> condition;
  ExtraRef owner;
  std::optional<std::pair<std::optional<std::uint32_t>, std::uint32_t>> ammo;
  std::optional<std::uint16_t> value_24;
  std::optional<std::uint8_t> value_4a;
  bool equipped = false;
  bool equipped_secondary = false;
  std::uint8_t value_8d = 0;
  friend bool operator==(const ExtraListSummary&, const ExtraListSummary&) = default;
};

struct InventoryEntry {
  std::optional<std::uint32_t> item;
  std::int32_t count = 0;
  std::vector<ExtraListSummary> extra_lists;
  std::optional<float> condition;
  ExtraRef owner;
  std::optional<std::pair<std::optional<std::uint32_t>, std::uint32_t>> ammo;
  std::optional<std::uint8_t> value_4a;
  bool equipped = false;
  std::uint8_t value_8d = 0;
  friend bool operator==(const InventoryEntry&, const InventoryEntry&) = default;
};

Result<std::vector<InventoryEntry>> read_inventory(const FosSave& save, FosReader& r);
// The same into `items`, emptied first, so that a pass over many change
// forms keeps one vector's room; after a failure `items` holds what was read,
// its last entry perhaps half read.
Result<void> read_inventory_into(const FosSave& save, FosReader& r, std::vector<InventoryEntry>& items);
// The same, its lists' entries read into `values`.
Result<void> read_inventory_into(const FosSave& save, FosReader& r, std::vector<InventoryEntry>& items,
                                 ExtraValues& values);

}  // namespace ziz::save
