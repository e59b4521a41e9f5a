// Perk, faction and child-reference lists: an actor's perks (the player's
// own or the ones its teammates share), the factions of an actor or an NPC
// base, and the references linked to or enabled by a reference.

#include <algorithm>
#include <set>
#include <vector>

#include "ziz/game/ai/factions.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/combat_style.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/extender/jip_quest_perk/jip_call.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/perk_abilities.hpp"
#include "ziz/game/runs/jg_events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game::jip_quest_perk {

CommandResult all_perks(Call& call) {
  if (!call.receiver) return no_array();
  const FormId actor = *call.receiver;
  const bool teammates = truthy(call.args, 0);
  std::vector<FormId> perks;
  if (actor == PLAYER_REF) {
    if (teammates) perks.assign(call.game.player.teammate_perks.begin(), call.game.player.teammate_perks.end());
    else
      for (const auto& [perk, rank] : call.game.player.perks) perks.push_back(perk);
  } else {
    if (auto it = call.game.extra.find(actor); it != call.game.extra.end())
      for (const auto& [perk, rank] : it->second.perks) perks.push_back(perk);
    if (teammates && is_living_teammate(call.game, actor)) {
      const std::set<FormId> own(perks.begin(), perks.end());
      for (FormId perk : call.game.player.teammate_perks)
        if (!own.contains(perk)) perks.push_back(perk);
    }
  }
  if (!truthy(call.args, 1))
    std::erase_if(perks, [&](FormId perk) {
      // A perk is looked up by the id as given: a TempCloneForm copy has no
      // perk record, and a perk without one stays.
      const snap::PerkData* record = perk_record(call.game, perk);
      return record != nullptr && record->hidden;
    });
  return refs_array(call.game, perks);
}

CommandResult remove_all_perks(Call& call) {
  if (!call.receiver) return number(0);
  Game& game = call.game;
  if (*call.receiver == PLAYER_REF) {
    if (truthy(call.args, 0)) {
      game.player.teammate_perks.clear();
      return number(0);
    }
    std::vector<FormId> held;
    for (const auto& [perk, rank] : game.player.perks) held.push_back(perk);
    for (FormId perk : held) {
      if (game.player.perks.erase(perk) == 0) continue;  // a handler may have taken it already
      std::erase(game.player.perk_order, perk);
      run_perk_event_handlers(game, perk, 0, 0, 0);
    }
    return number(0);
  }
  auto it = game.extra.find(*call.receiver);
  if (it == game.extra.end() || it->second.perks.empty()) return number(0);
  it->second.perks.clear();
  refresh_perk_effects(game, *call.receiver);
  return number(0);
}

namespace {

std::vector<FormId> record_factions(const snap::GameData& data, FormId base) {
  std::vector<FormId> out;
  const FormId reached = template_base(data, base, TemplateAspect::Factions);
  auto it = data.actor_bases.find(reached);
  if (it == data.actor_bases.end()) return out;
  for (const snap::FactionRank& f : it->second.factions) out.push_back(f.faction);
  return out;
}

}  // namespace

CommandResult factions(Call& call) {
  const snap::GameData& data = call.game.data;
  if (const std::optional<FormId> base = arg_form_id(call.args, 0)) return refs_array(call.game, record_factions(data, *base));
  if (!call.receiver) return no_array();
  const std::vector<FormId> live = actor_factions(call.game, *call.receiver);
  // Looked up by set, so that a record and a live list of many factions
  // cost their lengths and not their product.
  const std::set<FormId> in_live(live.begin(), live.end());
  std::vector<FormId> out;
  std::set<FormId> authored;
  if (const std::optional<FormId> base = resolve_form_id(call.game, *call.receiver))
    for (FormId f : record_factions(data, *base))
      if (in_live.contains(f)) {
        out.push_back(f);
        authored.insert(f);
      }
  for (FormId f : live)
    if (!authored.contains(f)) out.push_back(f);
  return refs_array(call.game, out);
}

CommandResult linked_children(Call& call) {
  if (!call.receiver) return no_array();
  const FormId r = *call.receiver;
  std::set<FormId> candidates;
  if (const snap::WorldData* world = call.game.sim.world_data)
    for (const auto& [id, placed] : world->refs) candidates.insert(id);
  for (const auto& [id, link] : call.game.linked_ref_overrides) candidates.insert(id);
  std::vector<FormId> out;
  for (FormId c : candidates)
    if (c != r && linked_ref(call.game, c) == std::optional<FormId>(r)) out.push_back(c);
  return refs_array(call.game, out);
}

CommandResult enable_children(Call& call) {
  if (!call.receiver) return no_array();
  std::vector<FormId> out;
  if (const snap::WorldData* world = call.game.sim.world_data)
    for (const auto& [id, placed] : world->refs)
      if (placed.extras->enable_parent && placed.extras->enable_parent->parent == *call.receiver) out.push_back(id);
  std::sort(out.begin(), out.end());
  return refs_array(call.game, out);
}

}  // namespace ziz::game::jip_quest_perk
