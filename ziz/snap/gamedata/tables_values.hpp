#pragma once
// Game-data tables whose values are plain numbers, texts, flags or short
// fixed arrays: the form indexes (record type, editor ID, display name), the
// one-step links from a form to another form, the id-keyed value tables and
// sets, the two tables keyed by a 16-bit code, the ordered id-list tables,
// the Caravan decks and the plain lists (default-object slots, byte lists).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/snap/gamedata/tables.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

using IdSet = HashSet<FormId>;
using IdList = std::vector<std::uint32_t>;

// A faction's reaction to another faction, and rows of that shape.
struct Relation {
  std::uint32_t id = 0;
  std::int64_t value = 0;
  friend bool operator==(const Relation&, const Relation&) = default;
};

// Three optional 32-bit values, each absent or present on its own.
using OptU32Triple = std::array<std::optional<std::uint32_t>, 3>;

// Object bounds: minimum x, y, z, then maximum x, y, z.
using ShortSextet = std::array<std::int16_t, 6>;

struct ImageSpaceEntry {
  bool flag = false;
  float value = 0;
  friend bool operator==(const ImageSpaceEntry&, const ImageSpaceEntry&) = default;
};

// A sort key for the extender's sorted form lists.
struct ByteU32 {
  std::uint8_t byte = 0;
  std::uint32_t value = 0;
  friend bool operator==(const ByteU32&, const ByteU32&) = default;
};

struct NameFlag {
  std::string name;
  bool flag = false;
  friend bool operator==(const NameFlag&, const NameFlag&) = default;
};

// A need's stage: the stage form, its threshold, and a third number.
using U32Triple = std::array<std::uint32_t, 3>;
template <class V>
using CodeTable = HashMap<std::uint16_t, V>;

struct CaravanDeck {
  std::string name;
  std::vector<FormId> cards;
  friend bool operator==(const CaravanDeck&, const CaravanDeck&) = default;
};

// Form indexes and links.
Result<FormTable<Signature>> read_form_type_table(SnapReader& r);
Result<TextTable<FormId>> read_editor_id_table(SnapReader& r);
Result<FormTable<std::string>> read_form_text_table(SnapReader& r);
Result<TextTable<std::uint64_t>> read_text_u64_table(SnapReader& r);
Result<FormTable<std::uint32_t>> read_form_link_table(SnapReader& r);
Result<FormTable<IdList>> read_form_list_table(SnapReader& r);
Result<FormTable<std::vector<Relation>>> read_relation_table(SnapReader& r);
Result<FormTable<OptU32Triple>> read_opt_u32_triple_map(SnapReader& r);
Result<FormTable<ShortSextet>> read_short_sextet_table(SnapReader& r);
Result<FormTable<ImageSpaceEntry>> read_image_space_table(SnapReader& r);

// Id-keyed value tables.
Result<IdSet> read_id_set(SnapReader& r);
inline Result<FormTable<std::uint32_t>> read_id_value_table(SnapReader& r) {
  return read_form_link_table(r);
}
Result<FormTable<std::int32_t>> read_id_i32_table(SnapReader& r);
Result<FormTable<std::uint16_t>> read_id_u16_table(SnapReader& r);
Result<FormTable<std::int64_t>> read_id_i64_table(SnapReader& r);
Result<FormTable<std::uint64_t>> read_id_u64_table(SnapReader& r);
Result<FormTable<std::uint8_t>> read_id_byte_table(SnapReader& r);
Result<FormTable<float>> read_id_f32_table(SnapReader& r);
Result<FormTable<double>> read_id_f64_table(SnapReader& r);
Result<FormTable<ByteU32>> read_id_byte_u32_table(SnapReader& r);
Result<FormTable<NameFlag>> read_id_name_flag_table(SnapReader& r);
Result<CodeTable<std::vector<U32Triple>>> read_code_triples_table(SnapReader& r);
Result<CodeTable<std::vector<std::string>>> read_code_texts_table(SnapReader& r);

// Ordered by form id, ascending.
Result<std::map<FormId, IdList>> read_ordered_id_list_table(SnapReader& r);

Result<FormTable<CaravanDeck>> read_deck_table(SnapReader& r);

// The default-object slots; a slot may be empty.
Result<std::vector<std::optional<FormId>>> read_optional_id_list(SnapReader& r);
Result<std::vector<std::uint8_t>> read_byte_vec(SnapReader& r);

// Slot `slot` of the default objects, absent past the end or when empty.
std::optional<FormId> default_object(const std::vector<std::optional<FormId>>& slots,
                                     std::size_t slot);
// The hit effect: slot 5, else the stock effect.
inline constexpr FormId DEFAULT_HIT_EFFECT = 0x0006B20B;
FormId hit_effect_form(const std::vector<std::optional<FormId>>& slots);

// Editor IDs are stored in lower case; the asked name is lowered (A to Z
// only) before an exact match.
std::optional<FormId> form_by_editor_id(const TextTable<FormId>& table, std::string_view name);

}  // namespace ziz::snap
