#pragma once
// Walks over the lists of the game data and the game that single command
// modules share: the deep search of leveled lists, the hardcore need stages
// and the partner of a number in their table of triples, and the walk over
// references by script.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace ziz::snap {
struct GameData;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Nested leveled lists deeper than this below the first are not searched.
inline constexpr std::uint32_t LEVELED_SEARCH_DEPTH = 16;

// Whether the form is an entry of the list as the game sees it now, or of a
// list nested in it up to LEVELED_SEARCH_DEPTH levels below `depth`. Each
// list is searched again only from a shallower depth than before, so a list
// that holds itself, or many paths to one list, cost no more than the lists
// times the depth. The entries read are charged to the run's steps: false
// when the run cannot pay for the search.
bool leveled_list_has_form_deep(Game& game, FormId list, FormId form, std::uint32_t depth = 0);

// The first row (stage, threshold, default effect) that lists the stage in
// the game data's hardcore need stages, the needs taken in ascending code
// order, so that a stage two needs list answers the same in every run; none
// when no need lists it.
const std::array<std::uint32_t, 3>* need_stage_row(const snap::GameData& data, FormId stage);

struct TriplePartner {
  bool found = false;
  std::uint32_t value = 0;
  friend bool operator==(const TriplePartner&, const TriplePartner&) = default;
};
// An override the caller has is the answer. Otherwise the second number of
// the first triple whose first number is `value`, the lists taken in key
// order; none found is (false, 0).
TriplePartner triple_list_partner(std::optional<std::uint32_t> override_value, std::uint32_t value,
                                  const snap::GameData& data);

}  // namespace ziz::game
