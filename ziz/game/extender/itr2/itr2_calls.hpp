#pragma once
// One call of the second ITR module as its families see it, and the
// argument readers they share.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/iteration/door_paths.hpp"
#include "ziz/game/extender/iteration/shared.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;

struct Itr2Call {
  Game& game;
  std::string_view name;
  std::optional<FormId> receiver;
  bool actor_receiver = false;  // the player, or a reference of an NPC_ or CREA base
  std::span<const ScriptValue> args;

  // Present only when the argument is a number.
  std::optional<double> number(std::size_t i) const {
    if (i >= args.size()) return std::nullopt;
    const auto* n = args[i].as_num();
    return n == nullptr ? std::nullopt : std::optional<double>(n->value);
  }
  std::int64_t integer(std::size_t i, std::int64_t fallback) const {
    std::optional<double> n = number(i);
    return n ? saturate_cast<std::int64_t>(*n) : fallback;
  }
  double number_or(std::size_t i, double fallback) const { return number(i).value_or(fallback); }
  std::optional<FormId> form(std::size_t i) const { return arg_form_id(args, i); }
  // A number other than 0; NaN counts as set.
  bool flag(std::size_t i) const {
    std::optional<double> n = number(i);
    return n && *n != 0;
  }
};

ScriptValue num(double x);
ScriptValue ref(FormId id);
// A new array of x, y, z widened to numbers, then the extra numbers.
ScriptValue vec3_to_array(Game& game, const Point3& p, std::initializer_list<double> extra = {});

// Whether a reference is an actor's: the player, or one whose base is an NPC_ or CREA record.
bool itr2_actor_reference(const Game& game, FormId ref);
// The receiver is an actor and its runtime record is absent or not dead.
bool itr2_living_actor(const Itr2Call& call);
// The base a form stands for, with its record type tested.
std::optional<FormId> base_of_type(const Game& game, std::optional<FormId> form, std::string_view type);

ScriptValue itr2_perks(Itr2Call& call);
ScriptValue itr2_navigation(Itr2Call& call);
ScriptValue itr2_body(Itr2Call& call);
// Ragdoll, reload and impact requests for the presentation side.
ScriptValue itr2_requests(Itr2Call& call);
ScriptValue itr2_positions(Itr2Call& call);
ScriptValue itr2_dialogue(Itr2Call& call);
ScriptValue itr2_game_wide(Itr2Call& call);

}  // namespace ziz::game
