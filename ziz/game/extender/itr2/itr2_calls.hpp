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

// The module's commands, by family: perks, navigation, hits and bodies (with
// the ragdoll, reload and impact requests for the presentation side),
// positions and references, dialogue, and the game-wide ones.
ScriptValue eligibility(Itr2Call& call);
ScriptValue eligible_perks(Itr2Call& call);
ScriptValue perks_for_form(Itr2Call& call);
ScriptValue perk_conditions(Itr2Call& call);

ScriptValue can_path_to_ref(Itr2Call& call);
ScriptValue path_length_to(Itr2Call& call);
ScriptValue path_node_count(Itr2Call& call);
ScriptValue path_to_ref(Itr2Call& call);
ScriptValue nth_path_node(Itr2Call& call);
ScriptValue point_on_navmesh(Itr2Call& call);
ScriptValue cover_in_radius(Itr2Call& call);
ScriptValue best_cover(Itr2Call& call);

ScriptValue fake_hit(Itr2Call& call);
ScriptValue gesture(Itr2Call& call);
ScriptValue refill_ammo(Itr2Call& call);
ScriptValue use_aid_item(Itr2Call& call);
ScriptValue set_race_alt(Itr2Call& call);
ScriptValue force_combat_target(Itr2Call& call);
ScriptValue resurrect_ex(Itr2Call& call);
ScriptValue resurrect_all(Itr2Call& call);
ScriptValue is_rigid_body_at_rest(Itr2Call& call);
ScriptValue force_reload(Itr2Call& call);
ScriptValue fake_impact(Itr2Call& call);
ScriptValue ragdoll(Itr2Call& call);

ScriptValue refs_sorted_by_distance(Itr2Call& call);
ScriptValue distance_to_ground(Itr2Call& call);
ScriptValue move_to_ground(Itr2Call& call);
ScriptValue exterior_door(Itr2Call& call);
ScriptValue next_teleport_door(Itr2Call& call);
ScriptValue center_on_cell(Itr2Call& call);
ScriptValue duplicate(Itr2Call& call);
ScriptValue visible_inventory_count(Itr2Call& call);
ScriptValue detection_sound(Itr2Call& call);
ScriptValue target_location(Itr2Call& call);

ScriptValue force_say(Itr2Call& call);
ScriptValue is_saying(Itr2Call& call);
ScriptValue add_topic_entry(Itr2Call& call);
ScriptValue set_topic_order(Itr2Call& call);
ScriptValue set_topic_hidden(Itr2Call& call);
ScriptValue clear_topic_overrides(Itr2Call& call);
ScriptValue set_entry_alpha(Itr2Call& call);
ScriptValue displayed_infos(Itr2Call& call);

ScriptValue start_new_game(Itr2Call& call);
ScriptValue toggle_all_primitives(Itr2Call& call);
ScriptValue available_recipes(Itr2Call& call);
ScriptValue barter_menu(Itr2Call& call);

}  // namespace ziz::game
