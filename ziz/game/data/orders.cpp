/*
 * Compares ids and UI rows and reads small facts out of the game and a reference list, changing
 * none of its arguments. The id comparisons reduce each id to a key or a group and compare those.
 * Row comparison goes through an integer key for doubles, since plain < gives no usable order once
 * a NaN is present.
 */
#include "ziz/game/data/orders.hpp"

#include <bit>
#include <limits>

#include "ziz/base/overloaded.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

// The IEEE total order's key: negative NaN, -inf, ..., -0, +0, ..., inf, NaN.
std::int64_t total_order_key(double x) {
  const auto bits = std::bit_cast<std::int64_t>(x);
  // Flipping the lower 63 bits of a negative reverses its magnitude order: -0.0 becomes -1, just
  // below +0.0 at 0.
  return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
}

// <0, 0 or >0 as a's key sorts before, with or after b's.
int compare_keys(const RowKey& a, const RowKey& b) {
  // Numbers sort before texts.
  return std::visit(Overloaded{
                        [](double x, double y) {
                          const std::int64_t kx = total_order_key(x), ky = total_order_key(y);
                          return kx < ky ? -1 : kx > ky ? 1 : 0;
                        },
                        [](double, const std::string&) { return -1; },
                        [](const std::string&, double) { return 1; },
                        [](const std::string& x, const std::string& y) {
                          const int c = x.compare(y);
                          return c < 0 ? -1 : c > 0 ? 1 : 0;
                        },
                    },
                    a, b);
}

}  // namespace

bool ordered_id_less(const OrderKeys& keys, FormId a, FormId b) {
  auto key = [&](FormId id) {
    auto it = keys.find(id);
    const snap::U64Pair k = it == keys.end() ? snap::U64Pair{UINT64_MAX, 0} : it->second.pair;
    return std::tuple(k.first, k.second, id);
  };
  return key(a) < key(b);
}

// An id below 2048 lands in group 0 even when ranked. Past the group tests both ids are in the
// table, so at() finds them; ids with the same rank are equivalent.
bool form_rank_less(const RankTable& ranks, FormId a, FormId b) {
  auto group = [&](FormId id) { return id < 2048 ? 0 : ranks.contains(id) ? 1 : 2; };
  const int ga = group(a), gb = group(b);
  if (ga != gb) return ga < gb;
  if (ga == 0) return a > b;
  if (ga == 2) return a < b;
  const snap::ByteU32& ra = ranks.at(a);
  const snap::ByteU32& rb = ranks.at(b);
  return std::pair(ra.byte, ra.value) < std::pair(rb.byte, rb.value);
}

bool row_less(std::span<const Direction> columns, std::span<const RowKey> a, std::span<const RowKey> b) {
  // Rows sorted together need equally many keys: {1} ties with both {1, "a"} and {1, "b"}, which
  // do not tie with each other.
  const std::size_t n = std::min({columns.size(), a.size(), b.size()});
  for (std::size_t i = 0; i < n; ++i) {
    const int c = compare_keys(a[i], b[i]);
    if (c == 0) continue;
    // Descending reverses the kinds too, so texts come before numbers there.
    return columns[i] == Direction::Ascending ? c < 0 : c > 0;
  }
  return false;
}

std::uint64_t player_controls_disabled(const Game& game) {
  std::array<std::uint8_t, 7> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>((game.player.controls_disabled[i] ? 1 : 0) | game.controls_disabled_second[i]);
    for (const auto& [source, set] : game.controls_disabled_sources) bytes[i] |= set[i];
  }
  std::uint64_t word = 0;
  // Control 2 alone gives 0x10000; with seven bytes the top byte stays 0.
  for (std::size_t i = 0; i < bytes.size(); ++i) word |= std::uint64_t{bytes[i]} << (8 * i);
  return word;
}

std::optional<FormId> ref_list_form(std::span<const script::RefSlot> refs, std::size_t position) {
  // Position 0 is refused first, since position - 1 would wrap around.
  if (position == 0 || position > refs.size()) return std::nullopt;
  if (const auto* f = std::get_if<script::RefSlot::Form>(&refs[position - 1].v)) return f->form_id;
  return std::nullopt;
}

}  // namespace ziz::game
