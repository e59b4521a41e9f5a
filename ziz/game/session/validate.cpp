#include "ziz/game/session/validate.hpp"

#include <algorithm>
#include <set>
#include <vector>

#include "ziz/base/uint128.hpp"
#include "ziz/game/ai/load_ops.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::optional<std::uint32_t> clone_sequence_number(FormId alias) {
  if (alias >= 0x00FE0001 && alias <= 0x00FFFFFF) return alias - 0x00FE0000;
  if (alias >= 0xFE000001 && alias <= 0xFE1FFFFF) return alias - 0xFE000000;
  return std::nullopt;
}

namespace {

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
    if (ref < sim::DYNAMIC_FIRST || ref >= s.sim.next_dynamic || s.sim.refs.contains(ref))
      misplaced_deleted_bases.insert(base);
  }
  std::set<FormId> live_bases;
  for (const auto& [ref, state] : s.sim.refs) live_bases.insert(state.base);
  auto inconsistent = [] { return fail("inconsistent retired scene provenance or live reference"); };
  for (const auto& [alias, d] : s.retired_scene_bases) {
    const std::optional<std::uint32_t> n = clone_sequence_number(alias);
    if (!n) return fail("invalid retired scene alias identity");
    if (*n > *s.clone_sequence_floor) return inconsistent();
    if (!deleted_bases.contains(alias)) return inconsistent();
    if (d.original == 0 || d.original == alias) return inconsistent();
    if (s.retired_scene_bases.contains(d.original)) return inconsistent();
    if (s.sim.refs.contains(alias) || s.sim.deleted_created.contains(alias)) return inconsistent();
    if (d.kind != sig("STAT") && d.kind != sig("MSTT") && d.kind != sig("PROJ")) return inconsistent();
    if (live_bases.contains(alias) || misplaced_deleted_bases.contains(alias)) return inconsistent();
  }
  return {};
}

// An instance id names one active effect: its script instance and its
// ending go by the id alone.
Result<void> check_effect_ids(const GameSnapshot& s) {
  std::vector<std::uint32_t> ids;
  ids.reserve(s.effects.size());
  for (const ActiveEffect& e : s.effects) ids.push_back(e.id);
  std::ranges::sort(ids);
  if (const auto twice = std::ranges::adjacent_find(ids); twice != ids.end())
    return fail("active effect {} given twice", *twice);
  return {};
}

}  // namespace

Result<void> validate_snapshot(const GameSnapshot& s) {
  if (s.format == GAME_STATE_FORMAT || s.format == GAME_STATE_FORMAT_LAMBDAS) {
    if (!s.retired_scene_bases.empty()) return fail("retired scene provenance requires the versioned snapshot format");
    if (s.clone_sequence_floor)
      return fail("retired scene save format requires provenance and an identity reservation");
  } else if (s.format == GAME_STATE_FORMAT_RETIRED || s.format == GAME_STATE_FORMAT_RETIRED_LAMBDAS) {
    if (s.retired_scene_bases.empty())
      return fail("unsupported snapshot format {}: retired scene provenance is absent", s.format);
    if (!s.clone_sequence_floor || *s.clone_sequence_floor < 1 || *s.clone_sequence_floor > CLONE_SEQUENCE_MAX)
      return fail("invalid retired scene clone sequence reservation");
    ZIZ_TRY(check_provenance(s));
  } else {
    return fail("unsupported snapshot format {}", s.format);
  }
  ZIZ_TRY(sim::check_sim_state(s.sim));
  if (auto sorted = sort_coop_players(s.coop); !sorted) return fail_text(check_coop_slots(sorted.error()));
  ZIZ_TRY(check_effect_ids(s));
  if (!parse_uint128(s.rng_word_pos)) return fail("bad rng_word_pos {}", s.rng_word_pos);
  return {};
}

Result<void> check_retired_scene_bases(const Game& game, const GameSnapshot& s) {
  const auto& form_types = game.data.record_types;
  const auto& base_types = game.sim.sim->form_types;
  for (const auto& [alias, d] : s.retired_scene_bases) {
    const FormId original = d.original;
    auto conflicting = [alias] {
      return fail("retired scene base {} has a conflicting or unsupported original", hex_id(alias));
    };
    if (form_types.contains(alias) || base_types.contains(alias)) return conflicting();
    auto in_data = form_types.find(original);
    auto in_sim = base_types.find(original);
    if (in_data == form_types.end() || in_sim == base_types.end()) return conflicting();
    if (in_data->second != d.kind || in_sim->second != d.kind) return conflicting();
    if (base_script(game.data, original)) return conflicting();
    if (auto it = game.script_overrides.find(original); it != game.script_overrides.end() && it->second)
      return conflicting();
    if (game.instance_parents.contains(original)) return conflicting();

    const auto clone = game.instance_parents.find(alias);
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
