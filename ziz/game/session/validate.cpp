/*
 * Checks a saved game state by itself and its retired scene bases against a running game, stopping
 * at the first failure. validate takes the format and reservation first, then provenance, world
 * state, co-op slots, effect ids, numbers and the random position, so a state with two faults
 * reports the earlier one. The two public snapshot checks share that path and differ in a flag
 * that leaves out the walk of the reference states. check_retired_scene_bases stands apart:
 * validate does not call it, and it does not repeat the checks of the snapshot alone.
 */
#include "ziz/game/session/validate.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/uint128.hpp"
#include "ziz/game/ai/load_ops.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

// Both ranges start at n = 1, so 0x00FE0000 and 0xFE000000 themselves give nothing, while
// 0xFE000010 gives 16. The ranges overlap in n: 0x00FE0001 and 0xFE000001 both give 1, so a number
// alone does not tell the alias.
std::optional<std::uint32_t> clone_sequence_number(FormId alias) {
  if (alias >= 0x00FE0001 && alias <= 0x00FFFFFF) return alias - 0x00FE0000;
  if (alias >= 0xFE000001 && alias <= 0xFE1FFFFF) return alias - 0xFE000000;
  return std::nullopt;
}

namespace {

// The array of five is four characters and the closing zero, so a literal of another length does
// not compile.
constexpr Signature sig(const char (&s)[5]) {
  return {static_cast<std::uint8_t>(s[0]), static_cast<std::uint8_t>(s[1]),
          static_cast<std::uint8_t>(s[2]), static_cast<std::uint8_t>(s[3])};
}

Result<void> check_provenance(const GameSnapshot& s) {
  // What the checks of each retired base ask of every reference, gathered
  // in one pass each rather than a walk of all references per base.
  std::set<FormId> deleted_bases;
  std::set<FormId> misplaced_deleted_bases;  // bases of a deleted reference that is no created one, or live
  for (const auto& [ref, base] : s.sim.deleted_created) {
    deleted_bases.insert(base);
    // A created id runs from DYNAMIC_FIRST up to, but not including, next_dynamic: with
    // next_dynamic 0xFF000002, 0xFF000001 is in order and 0xFF000002 is not. One misplaced
    // reference marks its base, even when others of that base are in order.
    if (ref < sim::DYNAMIC_FIRST || ref >= s.sim.next_dynamic || s.sim.refs.contains(ref))
      misplaced_deleted_bases.insert(base);
  }
  std::set<FormId> live_bases;
  for (const auto& [ref, state] : s.sim.refs) live_bases.insert(state.base);
  auto inconsistent = [] { return fail("inconsistent retired scene provenance or live reference"); };
  for (const auto& [alias, d] : s.retired_scene_bases) {
    const std::optional<std::uint32_t> n = clone_sequence_number(alias);
    if (!n) return fail("invalid retired scene alias identity");
    // The caller must have made sure that the floor holds a value, as validate does before it
    // calls. The floor itself is allowed: with 16, alias 0xFE000010 passes; with 15 it is refused.
    if (*n > *s.clone_sequence_floor) return inconsistent();
    if (!deleted_bases.contains(alias)) return inconsistent();
    if (d.original == 0 || d.original == alias) return inconsistent();
    // The original must not be retired itself, so a chain of copies of copies is refused.
    if (s.retired_scene_bases.contains(d.original)) return inconsistent();
    // The alias names a base, so the same id must not name a reference too, live or deleted.
    if (s.sim.refs.contains(alias) || s.sim.deleted_created.contains(alias)) return inconsistent();
    if (d.kind != sig("STAT") && d.kind != sig("MSTT") && d.kind != sig("PROJ")) return inconsistent();
    if (live_bases.contains(alias) || misplaced_deleted_bases.contains(alias)) return inconsistent();
  }
  return {};
}

// An instance id names one active effect: its script instance and its
// ending go by the id alone.
Result<void> check_effect_ids(const GameSnapshot& s) {
  // Sorting a copy brings equal ids side by side, which adjacent_find needs, and leaves the
  // snapshot's own order alone. Ids 9, 7, 8, 7 become 7, 7, 8, 9, and 7 is named.
  std::vector<std::uint32_t> ids;
  ids.reserve(s.effects.size());
  for (const ActiveEffect& e : s.effects) ids.push_back(e.id);
  std::ranges::sort(ids);
  if (const auto twice = std::ranges::adjacent_find(ids); twice != ids.end())
    return fail("active effect {} given twice", *twice);
  return {};
}

// The state's file writes NaN and the infinities as null, which reads back
// as no number: a state holding one where a number is due would load a game
// whose effect never runs out, whose reference stands nowhere or whose value
// poisons every sum, and its file would not read back. The numbers a game
// runs on (places, actor values, times and timers) are checked. A global is
// not: it keeps any float's bits, a form id's among them (SetGlobalRef), and
// such an id may read as NaN or an infinity.
class NumberCheck {
 public:
  // The first number found that the file cannot hold, as the failure.
  Result<void> result() const {
    if (!bad_) return {};
    return fail("the state holds a number its file cannot write (NaN or an infinity): {} for {}", bad_->first,
                bad_->second);
  }

  template <class What>
  void number(double x, What&& what) {
    // Keeps the first bad number alone, so the order of the calls decides which one is named. The
    // description is a callback run just for that number, so a good state formats no text.
    if (!bad_ && !std::isfinite(x)) bad_.emplace(x, what());
  }
  template <class What>
  void optional(const std::optional<double>& x, What&& what) {
    // An absent value passes; a present one must be finite.
    if (x) number(*x, std::forward<What>(what));
  }
  template <class T, std::size_t N, class What>
  void all(const std::array<T, N>& v, What&& what) {
    // The callback is passed on without forwarding, since the loop hands it over once per element.
    for (const T x : v) number(x, what);
  }

  // `who` names the reference or the actor, as "reference 0x00001234".
  template <class Who>
  void reference(const sim::RefState& r, const Who& who) {
    all(r.pos, [&] { return fmt::format("the position of {}", who()); });
    all(r.rot, [&] { return fmt::format("the rotation of {}", who()); });
    for (const auto& [name, v] : r.rare->actor_values) number(v, [&] { return fmt::format("the {} of {}", name, who()); });
  }
  template <class Who>
  void actor(const ActorEntry& e, const Who& who) {
    // The message gives the code but not which of the four maps held it: a bad av_damage entry 16
    // reads "actor value 16 of" the actor.
    for (const ActorValueMap* values : {&e.actor_values, &e.av_permanent, &e.av_temporary, &e.av_damage})
      for (const auto& [code, v] : *values)
        number(v, [&] { return fmt::format("actor value {} of {}", code, who()); });
  }
  void effects(const std::vector<ActiveEffect>& list) {
    for (const ActiveEffect& e : list) {
      // The callback refers to the loop's own element, so it must not outlive this round. It does
      // not, as number calls it at once or drops it.
      const auto of = [&](std::string_view what) {
        return [&e, what] { return fmt::format("the {} of active effect {}", what, e.id); };
      };
      number(e.duration, of("duration"));
      number(e.elapsed, of("elapsed time"));
      if (e.change) {
        number(e.change->amount, of("amount"));
        number(e.change->applied, of("applied amount"));
      }
    }
  }

 private:
  std::optional<std::pair<double, std::string>> bad_;
};

// Without states, just the world's references are skipped. The co-op partners carry a reference
// state of their own, and that is walked either way.
Result<void> check_numbers(const GameSnapshot& s, bool states) {
  NumberCheck k;
  if (states)
    for (const auto& [id, r] : s.sim.refs) k.reference(r, [&] { return "reference " + hex_id(id); });
  for (const auto& [id, e] : s.extra) k.actor(e, [&] { return hex_id(id); });
  k.effects(s.effects);
  for (const CoopPartner& p : s.coop) {
    const auto partner = [&] { return fmt::format("the co-op partner of slot {}", p.slot); };
    k.reference(p.actor, partner);
    k.actor(p.extra, partner);
    k.effects(p.effects);
  }
  k.number(s.time, [] { return std::string("the game's time"); });
  for (const auto& [id, q] : s.quests) {
    const auto of = [&](std::string_view what) {
      return [&, what] { return fmt::format("the {} of quest {}", what, hex_id(id)); };
    };
    k.number(q.since_run, of("time since its script ran"));
    k.number(q.since_menu_run, of("time since its script ran in a menu"));
    k.optional(q.delay, of("script delay"));
  }
  for (const auto& [owner, instance] : s.instances) {
    k.optional(instance.run_last, [] { return std::string("the last run of a script instance"); });
    k.optional(instance.run_prev, [] { return std::string("the run before of a script instance"); });
  }
  for (const ImageModifierEntry& m : s.image_modifiers)
    k.number(m.elapsed, [&] { return fmt::format("the elapsed time of image modifier {}", hex_id(m.modifier)); });
  for (const PlantedItem& p : s.planted)
    k.number(p.at, [&] { return fmt::format("the time {} was planted", hex_id(p.item)); });
  for (const DueChild& d : s.due_children)
    k.number(d.due, [&] { return fmt::format("the time child {} is due", hex_id(d.child)); });
  for (const auto& [id, move] : s.fade_moves) {
    k.all(move.offset, [&] { return fmt::format("the offset of the fade move of {}", hex_id(id)); });
    k.number(move.at, [&] { return fmt::format("the time of the fade move of {}", hex_id(id)); });
  }
  for (const auto& [pair, grudge] : s.grudges)
    k.number(grudge.since, [&] { return fmt::format("the start of the grudge of {}", hex_id(pair.first)); });
  // After a first failure the walks still run to their end, but add nothing to it.
  return k.result();
}

// Retired bases and the sequence floor go together with the format: the two plain formats must
// have neither, the two retired ones must have both.
Result<void> validate(const GameSnapshot& s, bool states) {
  if (s.format == GAME_STATE_FORMAT || s.format == GAME_STATE_FORMAT_LAMBDAS) {
    if (!s.retired_scene_bases.empty()) return fail("retired scene provenance requires the versioned snapshot format");
    if (s.clone_sequence_floor)
      return fail("retired scene save format requires provenance and an identity reservation");
  } else if (s.format == GAME_STATE_FORMAT_RETIRED || s.format == GAME_STATE_FORMAT_RETIRED_LAMBDAS) {
    if (s.retired_scene_bases.empty())
      return fail("unsupported snapshot format {}: retired scene provenance is absent", s.format);
    // The test for a value comes first, as the comparisons after it dereference, and
    // check_provenance relies on the outcome.
    if (!s.clone_sequence_floor || *s.clone_sequence_floor < 1 || *s.clone_sequence_floor > CLONE_SEQUENCE_MAX)
      return fail("invalid retired scene clone sequence reservation");
    ZIZ_TRY(check_provenance(s));
  } else {
    return fail("unsupported snapshot format {}", s.format);
  }
  ZIZ_TRY(sim::check_sim_state(s.sim));
  // The sorted list is not used; sorting serves as the test of the slots. Their order in the
  // snapshot is free: 3 then 2 passes, 2 twice does not.
  if (auto sorted = sort_coop_players(s.coop); !sorted) return fail_text(check_coop_slots(sorted.error()));
  ZIZ_TRY(check_effect_ids(s));
  ZIZ_TRY(check_numbers(s, states));
  // Just tests that the text parses; the number is dropped.
  if (!parse_uint128(s.rng_word_pos)) return fail("bad rng_word_pos {}", s.rng_word_pos);
  return {};
}

}  // namespace

Result<void> validate_snapshot(const GameSnapshot& s) { return validate(s, true); }

Result<void> validate_snapshot_but_states(const GameSnapshot& s) { return validate(s, false); }

Result<void> check_retired_scene_bases(const Game& game, const GameSnapshot& s) {
  const auto& form_types = game.data.record_types;
  const auto& base_types = game.sim.sim->form_types;
  for (const auto& [alias, d] : s.retired_scene_bases) {
    const FormId original = d.original;
    auto conflicting = [alias] {
      return fail("retired scene base {} has a conflicting or unsupported original", hex_id(alias));
    };
    // An alias has to be an id that neither the game data nor the simulation data knows as a form.
    if (form_types.contains(alias) || base_types.contains(alias)) return conflicting();
    auto in_data = form_types.find(original);
    auto in_sim = base_types.find(original);
    // Both lookups must have found the original before the next line reads through them.
    if (in_data == form_types.end() || in_sim == base_types.end()) return conflicting();
    if (in_data->second != d.kind || in_sim->second != d.kind) return conflicting();
    if (base_script(game.data, original)) return conflicting();
    // An entry that holds nothing passes here, but does not excuse a script in the game data,
    // which the line before has already refused.
    if (auto it = game.script_overrides.find(original); it != game.script_overrides.end() && it->second)
      return conflicting();
    if (game.instance_parents.contains(original)) return conflicting();

    const auto clone = game.instance_parents.find(alias);
    // The clone map and the scene descriptors must both hold the alias or both lack it. With
    // neither, the base has no clone in this game and passes. With both, they must agree with the
    // save on the original and the model name.
    if (auto desc = game.sim.scene_copies.find(alias); desc != game.sim.scene_copies.end()) {
      if (clone == game.instance_parents.end() || clone->second != original || desc->second.base != original ||
          desc->second.name != d.model_override)
        return fail("retired scene base {} has inconsistent runtime provenance", hex_id(alias));
    } else if (clone != game.instance_parents.end()) {
      return fail("retired scene base {} has no admitted scene descriptor", hex_id(alias));
    }
  }
  return {};
}

}  // namespace ziz::game
