#pragma once
// Shared pieces that several modules call: the orders lists are sorted by,
// the combined word of the player's disabled controls, and what a compiled
// statement's call tokens and reference list say.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ziz/script/ir/types.hpp"
#include "ziz/snap/gamedata/tables.hpp"
#include "ziz/snap/gamedata/tables_dialogue.hpp"
#include "ziz/snap/gamedata/tables_values.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// By the two order numbers of the id's DIAL record, an id without one last,
// then by id.
using OrderKeys = snap::FormTable<snap::TopicData>;
bool ordered_id_less(const OrderKeys& keys, FormId a, FormId b);

// Ids below 2048 first (descending), then ranked ids by rank byte and
// value, then the rest ascending. The rank table is the game data's form
// sort keys.
using RankTable = snap::FormTable<snap::ByteU32>;
bool form_rank_less(const RankTable& ranks, FormId a, FormId b);

// Rows of UI lists: one key per column, compared column by column; numbers
// by the IEEE total order, texts by bytes.
using RowKey = std::variant<double, std::string>;
enum class Direction : std::uint8_t { Ascending, Descending };
bool row_less(std::span<const Direction> columns, std::span<const RowKey> a, std::span<const RowKey> b);

// The seven control bytes of both base sets and every disabling source,
// ORed together, control i in byte i.
std::uint64_t player_controls_disabled(const Game& game);

// One call met in a statement's tokens.
struct TokenCall {
  bool has_receiver = false;
  FormId receiver = 0;
  std::uint16_t opcode = 0;
  bool has_ref_arg = false;
  FormId ref_arg = 0;
  friend bool operator==(const TokenCall&, const TokenCall&) = default;
};

// The form of a 1-based reference-list position, when the entry there is one.
std::optional<FormId> ref_list_form(std::span<const script::RefSlot> refs, std::size_t position);

}  // namespace ziz::game
