#pragma once
// Shared pieces that several modules call: the orders lists are sorted by,
// the combined word of the player's disabled controls, and the scan of a
// compiled statement's tokens that feeds the lazy script index.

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

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// By (major, minor) of the key table, an id without one last, then by id.
using OrderKeys = std::map<FormId, std::pair<std::uint64_t, std::uint64_t>>;
bool ordered_id_less(const OrderKeys& keys, FormId a, FormId b);

// Ids below 2048 first (descending), then ranked ids by rank byte and
// value, then the rest ascending.
using RankTable = std::map<FormId, std::pair<std::uint8_t, std::uint32_t>>;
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

// Appends one record per call token; true when a variable token names a
// variable of another reference whose reference-list entry is `target`.
bool scan_statement_tokens(std::span<const script::RefSlot> refs, std::optional<FormId> target,
                           std::span<const script::Token> tokens, std::vector<TokenCall>& out);

// The form of a 1-based reference-list position, when the entry there is one.
std::optional<FormId> ref_list_form(std::span<const script::RefSlot> refs, std::size_t position);

}  // namespace ziz::game
