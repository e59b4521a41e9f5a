// The tables loading rebuilds beside the saved keys, and the repairs at its
// end: what the running game keeps derived from the facts a save holds, and
// states a save can hold that the running game must not keep.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/ai/crime.hpp"
#include "ziz/game/data/items.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/runs/quests.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/game/rules/effects.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

// ---- rebuilds -------------------------------------------------------------------

void start_quests_new_to_save(Game& game) {
  // Collected before any is started, so the test against `game.quests` sees only what the save
  // restored and not what starting another quest adds.
  std::vector<FormId> starting;
  for (const auto& [id, quest] : game.data.quests)
    if ((quest.flags & 0x01) != 0 && !game.quests.contains(id)) starting.push_back(id);
  for (FormId id : starting) quest_started(game, id);
}

void rebuild_furniture_users(Game& game) {
  constexpr std::uint8_t IN_USE = 3;
  game.furniture_users.clear();
  for (auto& [actor, entry] : game.extra) {
    // The player's use is left out of the table, yet the entry below is cleared for the player as
    // well.
    if (entry.furniture && entry.furniture->state == IN_USE && actor != PLAYER_REF)
      game.furniture_users.insert_or_assign(actor, entry.furniture->reference);
    entry.furniture.reset();
  }
}

void set_leveled_player_level(Game& game) {
  // The clamp comes before the narrowing: a level of 70000 becomes 65535, where a bare cast would
  // wrap it to 4464, and a level of 0 or less becomes 1.
  game.sim.player_level_now = static_cast<std::uint16_t>(std::clamp<std::int64_t>(player_level(game), 1, 65535));
}

void repair_message_serials(Game& game) {
  // Serials 4, 9 and 7 give 9; an empty queue gives 0.
  std::uint64_t top = 0;
  for (const QueuedMessageBox& q : game.queued) top = std::max(top, q.serial);
  game.message_serial = top;
  message_queue_snapshot(game);
}

void rebuild_said_counts(Game& game) {
  game.said_counts.clear();
  // Counts by the second half of each pair: (A, 1), (B, 1) and (B, 2) give 2 for key 1 and 1 for
  // key 2.
  for (const auto& [first, second] : game.said) ++game.said_counts[second];
}

namespace {

// N of an editor id "Inst" N: digits after at most one '+', within 32 bits;
// 0 for anything else.
std::uint32_t inst_number(std::string_view edid) {
  if (!edid.starts_with("Inst")) return 0;
  return parse_unsigned<std::uint32_t>(edid.substr(4)).value_or(0);
}

}  // namespace

void restore_form_instances(Game& game, std::span<const std::pair<FormId, FormInstance>> saved) {
  // A file that names an instance twice keeps its last entry. Only that one
  // goes into the clone map: each change of a clone's source there works
  // the chains out anew.
  HashMap<FormId, std::size_t> last;
  // Each id ends up with the position of its last entry: an id at positions 0 and 2 maps to 2, so
  // the loop below skips position 0 when filling the tables.
  for (std::size_t i = 0; i < saved.size(); ++i) last.insert_or_assign(saved[i].first, i);
  for (std::size_t i = 0; i < saved.size(); ++i) {
    const auto& [id, inst] = saved[i];
    // The id 0xFE000005 raises the floor to at least 5. The test keeps smaller ids out, whose
    // unsigned subtraction would wrap to a huge floor. Overridden duplicates still count here and
    // for the counter below, since both only take a maximum.
    if (id >= 0xFE000000) game.clone_sequence_floor = std::max(game.clone_sequence_floor, id - 0xFE000000);
    game.instance_counter = std::max(game.instance_counter, inst_number(inst.edid));
    if (last.at(id) != i) continue;
    game.instance_parents.insert_or_assign(id, inst.parent);
    game.runtime_editor_ids.insert_or_assign(id, inst.edid);
    game.form_instances.insert_or_assign(id, inst);
  }
}

void rebuild_scripted_targets(Game& game, const std::optional<FormPairSet>& scripted_combat) {
  // A set that is present decides alone, even when empty. Its pairs count only if they are also in
  // forced combat, and the index creates an awareness entry for an actor that has none.
  if (scripted_combat) {
    for (const FormPair& pair : *scripted_combat)
      if (game.forced_combat.contains(pair)) game.awareness[pair.first].scripted_targets.insert(pair.second);
    return;
  }
  // With no saved set, scripted targets are inferred from the detection state: a forced pair
  // counts when the target is fully detected at exactly 100 and not hidden. Actors or targets
  // without an awareness entry are passed over, and none is created.
  for (const auto& [actor, target] : game.forced_combat) {
    auto a = game.awareness.find(actor);
    if (a == game.awareness.end()) continue;
    auto t = a->second.targets.find(target);
    if (t == a->second.targets.end()) continue;
    const DetectionTarget& d = t->second;
    if (d.band == DetectionBand::Detected && d.value == 100.0 && d.detected && !d.hidden_since)
      a->second.scripted_targets.insert(target);
  }
}

// ---- repairs ------------------------------------------------------------------------

void enable_player_again(Game& game) {
  const sim::RefState* player = game.sim.live_ref(PLAYER_REF);
  // A world without a live player reference is left alone, as is a player already enabled.
  if (player == nullptr || player->enabled) return;
  log::info("ziz_game::game", "load: the save holds the player disabled; enabled again (doors.md §6)");
  ziz::ignore(sim::set_enabled(game.sim, PLAYER_REF, true), "the player reference was just found in the world");
}

namespace {

// The item-table entry as the repair reads it: its first value's low byte
// is the flags, and its fifth field the one that must be 0.
bool permanent_health_once_effect(const Game& game, const ActiveEffect& e) {
  constexpr std::uint16_t HEALTH = 16;
  // The cheap tests on the effect come first, so the item table is consulted only for permanent
  // one-time changes to health.
  if (!e.permanent || !e.change || e.change->kind != EffectChangeKind::Once || e.change->code != HEALTH) return false;
  const std::optional<snap::ItemData> item = item_data(game, e.effect);
  if (!item) return false;
  const std::uint8_t flags = static_cast<std::uint8_t>(item->value_a & 0xFF);
  // Bit 0x80 must be set and the three lowest bits clear; the others are ignored. So 0x80 and 0xC0
  // pass, while 0x81 and 0x00 do not. A missing `form_b` counts as 0.
  return (flags & 0x87) == 0x80 && item->form_b.value_or(0) == 0;
}

}  // namespace

void repair_active_effects(Game& game) {
  for (ActiveEffect& e : game.effects) {
    if (!permanent_health_once_effect(game, e)) continue;
    // The applied amount is reset along with the change of kind, so the per-second effect starts
    // from zero. Once converted, the effect no longer passes the test above, and a repeated repair
    // leaves it alone.
    e.change->applied = 0.0;
    e.change->kind = EffectChangeKind::PerSecond;
  }
}

void date_crime_enemies(Game& game) {
  const double today = game_days_passed(game).value_or(0.0);
  // An enemy that already has a date keeps it; only undated ones get today's, or 0.0 when the game
  // day cannot be read.
  for (FormId faction : game.player.crime_enemies) game.player.crime_enemy_since.try_emplace(faction, today);
}

void repair_faction_flags(Game& game) {
  PlayerState& p = game.player;
  if (p.enemy_of.empty()) return;
  const double today = game_days_passed(game).value_or(0.0);
  // Having no value differs from an empty set: without a value nothing can be ruled out as a
  // script's flag, while an empty set means that no script sets any.
  const std::optional<std::set<FormId>> scripted = scripted_enemy_factions(game);

  std::vector<FormId> undated;
  for (FormId f : p.enemy_of)
    if (!p.enemy_of_crimes.contains(f) && !p.enemy_of_script.contains(f)) undated.push_back(f);
  for (FormId f : undated) {
    // When the scripted factions are unknown, an undated flag is taken for a script's, which keeps
    // it without a date.
    if (!scripted || scripted->contains(f)) {
      p.enemy_of_script.insert(f);
    } else {
      log::info("ziz_game::crime",
                fmt::format("load: the player's undated flag with faction {} is a crime's (no script sets it): it "
                            "ends {:.2} game hours from now",
                            form_label(game.data, f), 0.18));
      p.enemy_of_crimes.insert_or_assign(f, today);
    }
  }
  // The second pass drops flags because no script sets them, which cannot be judged without the
  // set.
  if (!scripted) return;

  // Gathered first because erasing from `enemy_of_script` while looping over it would invalidate
  // the iterator. A faction that also has a crime entry is spared and stays an enemy through it.
  std::vector<FormId> stale;
  for (FormId f : p.enemy_of_script)
    if (!scripted->contains(f) && !p.enemy_of_crimes.contains(f)) stale.push_back(f);
  for (FormId f : stale) {
    log::info("ziz_game::crime",
              fmt::format("load: the player's flag with faction {} was an older save's crime, kept as a script's, "
                          "and no script sets it: it ends (#3335)",
                          form_label(game.data, f)));
    p.enemy_of_script.erase(f);
    // The notice is queued only if the flag was really there to remove.
    if (p.enemy_of.erase(f) != 0) game.pending_notices.push_back(PendingNotice{4, f});
  }
  // The relations were worked out with the flags just dropped.
  if (!stale.empty()) clear_cached_relations(game);
}

void queue_template_onloads(Game& game) {
  constexpr std::uint16_t ON_LOAD = 21;
  // An ordered set drops references found by both sources and gives the same ascending order on
  // each load.
  std::set<FormId> refs;
  // The whole table of template references (field 47); field 46 holds the
  // cells' references that the activation follow-up reads.
  for (const auto& [key, list] : game.data.cell_listed_refs) refs.insert(list.begin(), list.end());
  for (FormId r : game.moved)
    if (ref_base_is_template_actor(game, r)) refs.insert(r);
  for (FormId r : refs) {
    std::optional<FormId> cell;
    const sim::RefState* live = game.sim.live_ref(r);
    // The live state wins over the placed record, so a reference that moved in play is judged by
    // the cell it is in now.
    if (live != nullptr) cell = live->cell;
    else if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(r)) cell = placed->cell();
    // References with no cell, or in a cell that is not loaded, get no run.
    if (!cell || !game.loaded_cells.contains(*cell)) continue;
    if (live != nullptr && live->deleted) continue;
    if (auto e = game.extra.find(r); e != game.extra.end() && e->second.dead) continue;
    const std::optional<FormId> script = reference_script(game, r);
    const snap::CompiledScript* compiled = script ? script_by_id(game.data, *script) : nullptr;
    if (compiled == nullptr) continue;
    const bool has_on_load = std::ranges::any_of(compiled->body.blocks, [](const script::ScriptBlock& b) {
      return b.event == ON_LOAD;
    });
    // Added to what the save restored, so runs that were already pending stay.
    if (has_on_load) game.restored_onload.add(r);
  }
}

void repair_loaded_game(Game& game, bool template_onloads_run) {
  enable_player_again(game);
  repair_active_effects(game);
  date_crime_enemies(game);
  repair_faction_flags(game);
  // The player's flags and effects are settled before this step, which depends only on references,
  // cells and scripts.
  if (!template_onloads_run) queue_template_onloads(game);
}

Result<Uint128> read_rng_word_pos(std::string_view text) {
  if (auto v = parse_uint128(text)) return *v;
  return fail("bad rng_word_pos {}", text);
}

}  // namespace ziz::game
