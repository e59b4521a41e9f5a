/*
 * Implements the script functions that show map markers, report their visibility and switch fast
 * travel. The showing handlers write the player's sets and options, and get_map_marker_visible
 * later combines those with the marker's flags, its explicit bits and the markers the player
 * found. Required arguments are read before anything is changed, so a failed call leaves the state
 * as it was. The handlers are reached by opcode through the table at the end.
 */
#include "ziz/game/actors/map_marker_functions.hpp"

#include <array>
#include <optional>

#include "ziz/game/actors/map_markers.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

// Answers of GetMapMarkerVisible, not flag bits: the MARKER_ constants are a separate set with
// other values.
constexpr double HIDDEN = 0, VISIBLE = 1, TRAVEL_TARGET = 2;

// A flag that reads as a number other than 0 (NaN included) is set; a
// missing or unreadable one takes the fallback.
bool flag_or(CallArgs args, std::size_t i, bool fallback) {
  const Result<double> x = arg_number(args, i);
  return x ? *x != 0 : fallback;
}

// The bits a script has set or cleared itself; a marker without an entry reads as 0, and reading
// adds none.
std::uint8_t explicit_bits(const Game& game, FormId marker) {
  auto it = game.marker_explicit_bits.find(marker);
  return it == game.marker_explicit_bits.end() ? 0 : it->second;
}

// Works for a reference without marker data too: it joins the set, but has no flags to compare.
CallResult show_map(Game& game, const ScriptCall&, CallArgs args) {
  const FormId marker = ZIZ_TRY(arg_form(args, 0));
  game.player.map_markers.insert(marker);
  const std::optional<std::uint8_t> flags = map_marker_flags(game, marker);
  // An explicit bit whose flag is off means a script took that property away, and showing the
  // marker lifts this. The travel bit below matters most: left in place, it would make
  // map_marker_can_travel refuse before it looks at travel_markers, and ShowMap with 1 would still
  // answer 1 instead of 2.
  if ((explicit_bits(game, marker) & MARKER_VISIBLE) != 0 && flags && (*flags & MARKER_VISIBLE) == 0)
    clear_marker_explicit_bits(game, marker, MARKER_VISIBLE);
  if (flag_or(args, 1, false)) {
    game.player.travel_markers.insert(marker);
    if ((explicit_bits(game, marker) & MARKER_TRAVEL) != 0 && flags && (*flags & MARKER_TRAVEL) == 0)
      clear_marker_explicit_bits(game, marker, MARKER_TRAVEL);
  }
  return CallValue::num(0);
}

CallResult show_all_map_markers(Game& game, const ScriptCall&, CallArgs args) {
  const double show = ZIZ_TRY(arg_number(args, 0));
  const bool skip = flag_or(args, 2, true);
  std::optional<MarkerOptions>& all = game.player.all_markers;
  if (show != 0) {
    // A travel argument of 0 keeps what an earlier call opened.
    const bool travel = flag_or(args, 1, true) || (all && all->travel);
    all = MarkerOptions{true, travel, skip};
  } else {
    // Only the markers shown one by one are forgotten. The travel and found sets stay, so a found
    // marker can still be visible after everything was hidden.
    game.player.map_markers.clear();
    all = MarkerOptions{false, false, skip};
  }
  return CallValue::num(0);
}

// The tests run from strongest to weakest: shown singly, taken away by a script, found, shown with
// all, visible by its own flag. Moving the second below the third would bring back a found marker
// that a script had hidden.
CallResult get_map_marker_visible(Game& game, const ScriptCall& call, CallArgs) {
  const FormId m = ZIZ_TRY(required_calling_ref(call));
  const std::optional<std::uint8_t> marker = map_marker_flags(game, m);
  const bool has = marker.has_value();
  const std::uint8_t flags = marker.value_or(0);
  const std::optional<MarkerOptions>& options = game.player.all_markers;
  const bool held = (explicit_bits(game, m) & MARKER_VISIBLE) != 0 && has && (flags & MARKER_VISIBLE) == 0;
  const bool found = game.player.found_markers.contains(m);
  const bool all = options && options->shown;
  const bool reveal = all && !((flags & MARKER_HIDDEN) != 0 && has && options->skip_hidden);

  const double travel_answer = map_marker_can_travel(game, m) ? TRAVEL_TARGET : VISIBLE;
  // Stands in for references without marker data, for which map_marker_can_travel is always false.
  // ShowMap on such a reference gives 1, and 2 with a travel argument of 1.
  const double listed_answer =
      game.player.travel_markers.contains(m) || (all && options->travel) ? TRAVEL_TARGET : VISIBLE;
  const auto shown_answer = [&] { return has ? travel_answer : !found ? listed_answer : TRAVEL_TARGET; };

  if (game.player.map_markers.contains(m)) return CallValue::num(shown_answer());
  if (held) return CallValue::num(reveal ? shown_answer() : HIDDEN);
  if (found) return CallValue::num(has ? travel_answer : TRAVEL_TARGET);
  if (reveal) return CallValue::num(has ? travel_answer : listed_answer);
  if (has && (flags & MARKER_VISIBLE) != 0) return CallValue::num(travel_answer);
  return CallValue::num(HIDDEN);
}

CallResult enable_fast_travel(Game& game, const ScriptCall&, CallArgs args) {
  const Result<double> enable = arg_number(args, 0);
  const bool keep = flag_or(args, 2, false);
  FastTravelState& travel = game.player.fast_travel;
  // A missing or unreadable first argument enables. Enabling also ends a disabling that asked to
  // be kept, since the whole state is replaced.
  if (!enable || *enable != 0) {
    travel = FastTravelState{false, false, keep};
    return CallValue::num(0);
  }
  const bool wait = flag_or(args, 1, true);
  // A disabling that asked to be kept outlasts later ones that did not.
  if (!keep && travel.travel_disabled && travel.keep) return CallValue::num(0);
  travel = FastTravelState{true, !wait, keep};
  return CallValue::num(0);
}

// A handler can be called only through its row here; the opcode must match the one scripts are
// compiled with.
constexpr std::array BINDINGS{
    FunctionBinding{0x1055, show_map},
    FunctionBinding{0x11f8, show_all_map_markers},
    FunctionBinding{0x11ec, get_map_marker_visible},
    FunctionBinding{0x1111, enable_fast_travel},
};

}  // namespace

FunctionFamily map_marker_functions() { return BINDINGS; }

}  // namespace ziz::game
