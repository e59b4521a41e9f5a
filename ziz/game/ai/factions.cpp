/*
 * Decides which factions an actor belongs to and how one actor's factions regard another's. Ranks
 * are looked up in layers, the actor's own entry, then ranks set on its base, then its record, and
 * the first layer that knows the pair wins. The resulting lists are compared pair by pair to give
 * one reaction of actor toward actor. Lists and reactions are cached under separate locks when the
 * game holds caches, so code that changes a membership or a reaction must call the matching
 * forget, reset or clear function afterwards.
 */
#include "ziz/game/ai/factions.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <shared_mutex>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/faction_caches.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::size_t MAX_TEMPLATE_HOPS = 16;
constexpr snap::Signature NPC_SIGNATURE{'N', 'P', 'C', '_'};
constexpr snap::Signature FACTION_SIGNATURE{'F', 'A', 'C', 'T'};

// A stored rank is a signed byte.
std::int32_t widened(std::uint8_t rank) { return static_cast<std::int8_t>(rank); }

const snap::ActorBaseData* factions_record(const Game& game, FormId actor) {
  const std::optional<FormId> base = resolve_form_id(game, actor);
  if (!base) return nullptr;
  return template_source(game, *base, actor, TemplateAspect::Factions).record;
}

const snap::ActorBaseData* npc_record(const snap::GameData& data, FormId id) {
  auto it = data.actor_bases.find(id);
  if (it == data.actor_bases.end() || it->second.signature != NPC_SIGNATURE) return nullptr;
  return &it->second;
}

bool has_npc_records(const snap::GameData& data) {
  return std::ranges::any_of(data.actor_bases, [](const auto& kv) { return kv.second.signature == NPC_SIGNATURE; });
}

}  // namespace

// Follows template ids while each record takes its factions from a template that is itself an NPC
// record, and returns the last base reached. With no base ranks at all the walk is skipped, and
// found = false makes rank lookups pass this layer over.
RankBase faction_rank_base(const Game& game, FormId actor) {
  if (game.base_faction_ranks.empty()) return {};
  const std::optional<FormId> start = resolve_form_id(game, actor);
  if (!start) return {};
  if (!has_npc_records(game.data)) return {true, *start};
  FormId b = *start;
  for (std::size_t hops = 0;; ++hops) {
    // Sixteen hops bound the walk, which would otherwise never end on templates that point at each
    // other. At the bound the answer is the starting base, not the one reached so far.
    if (hops == MAX_TEMPLATE_HOPS) return {true, *start};
    const snap::ActorBaseData* r = npc_record(game.data, b);
    if (r == nullptr || !r->template_id || !r->template_factions) return {true, b};
    if (npc_record(game.data, *r->template_id) == nullptr) return {true, b};
    b = *r->template_id;
  }
}

namespace {

// What an actor's ranks are read from: its own entry, the ranks scripts set
// on its base, and the record its factions come from.
struct RankSources {
  const ActorEntry* entry = nullptr;
  RankBase base;
  const snap::ActorBaseData* record = nullptr;
};

RankSources rank_sources(const Game& game, FormId actor) {
  return {actor_entry(game, actor), faction_rank_base(game, actor), factions_record(game, actor)};
}

// The entry's rank, else the base's, else what `record_rank` finds in the
// record (-1 for none).
template <class RecordRank>
std::int32_t rank_from(const Game& game, const RankSources& s, FormId faction, RecordRank record_rank) {
  // A hit here ends the search even when the rank is negative, which is how a removal hides a rank
  // in the record. A stored -3 comes back as -3.
  if (s.entry != nullptr)
    if (auto it = s.entry->factions.find(faction); it != s.entry->factions.end()) return it->second;
  if (s.base.found)
    if (auto it = game.base_faction_ranks.find(FormPair{s.base.base, faction}); it != game.base_faction_ranks.end())
      return it->second < 0 ? -1 : it->second;
  return record_rank(faction);
}

}  // namespace

std::int32_t faction_rank_of(const Game& game, FormId actor, FormId faction) {
  const RankSources s = rank_sources(game, actor);
  return rank_from(game, s, faction, [&](FormId f) {
    if (s.record != nullptr)
      for (const snap::FactionRank& p : s.record->factions)
        if (p.faction == f) return widened(p.rank);
    return -1;
  });
}

// Collects candidates from all three layers first and ranks them afterwards, because a faction
// listed in the record may be overruled by a negative rank higher up.
std::vector<FormId> compute_actor_factions(const Game& game, FormId actor) {
  const RankSources s = rank_sources(game, actor);
  std::vector<FormId> all;
  // The record's first listing of a faction gives its rank, as for one
  // faction: gathered once, so that a record of many factions costs its
  // length and not its square.
  std::map<FormId, std::int32_t> record_ranks;
  if (s.record != nullptr)
    for (const snap::FactionRank& p : s.record->factions) {
      all.push_back(p.faction);
      record_ranks.try_emplace(p.faction, widened(p.rank));
    }
  // The map is ordered by base and then faction, so starting at faction 0 and stopping when the
  // base changes visits just this base's entries.
  if (s.base.found)
    for (auto it = game.base_faction_ranks.lower_bound(FormPair{s.base.base, 0});
         it != game.base_faction_ranks.end() && it->first.first == s.base.base; ++it)
      all.push_back(it->first.second);
  if (s.entry != nullptr)
    for (const auto& [faction, rank] : s.entry->factions) all.push_back(faction);
  std::ranges::sort(all);
  all.erase(std::unique(all.begin(), all.end()), all.end());
  std::erase_if(all, [&](FormId f) {
    return rank_from(game, s, f, [&](FormId g) {
             auto it = record_ranks.find(g);
             return it != record_ranks.end() ? it->second : -1;
           }) < 0;
  });
  return all;
}

std::vector<FormId> actor_factions(const Game& game, FormId actor) {
  FactionCaches* caches = game.faction_caches.get();
  if (caches == nullptr) return compute_actor_factions(game, actor);
  {
    std::shared_lock lock(caches->lists_lock);
    if (auto it = caches->lists.find(actor); it != caches->lists.end()) return it->second;
  }
  // Computed with no lock held, so readers are not kept waiting; two threads may both miss and do
  // the work, and the later store replaces the earlier.
  std::vector<FormId> list = compute_actor_factions(game, actor);
  std::unique_lock lock(caches->lists_lock);
  caches->lists.insert_or_assign(actor, list);
  return list;
}

// Reactions are derived from the lists, so the actor's stale list goes together with all cached
// reactions, even those of unrelated pairs.
void forget_actor_factions(Game& game, FormId actor) {
  if (FactionCaches* caches = game.faction_caches.get()) {
    std::unique_lock lock(caches->lists_lock);
    caches->lists.erase(actor);
  }
  clear_cached_relations(game);
}

void reset_faction_caches(Game& game) {
  if (FactionCaches* caches = game.faction_caches.get()) {
    std::unique_lock lock(caches->lists_lock);
    caches->lists.clear();
  }
  clear_cached_relations(game);
}

void clear_cached_relations(Game& game) {
  if (FactionCaches* caches = game.faction_caches.get()) {
    std::unique_lock lock(caches->relations_lock);
    caches->relations.clear();
  }
}

// The reaction of a toward b says nothing of b toward a. Session reactions hide saved edits, which
// hide the records' relations, and a pair found in none of them is neutral.
std::int64_t faction_reaction(const Game& game, FormId a, FormId b) {
  if (auto it = game.temp_faction_reactions.find(faction_pair_key(a, b)); it != game.temp_faction_reactions.end())
    return it->second;
  if (auto outer = game.forms.faction_reactions.find(a); outer != game.forms.faction_reactions.end())
    if (auto inner = outer->second.find(b); inner != outer->second.end()) return inner->second;
  if (auto rel = game.data.faction_relations.find(a); rel != game.data.faction_relations.end())
    for (const snap::Relation& r : rel->second)
      if (r.id == b) return r.value;
  return reaction::NEUTRAL;
}

// True when the player is an enemy of at least one of the actor's factions and none of its other
// factions holds a faction of the player as ally or friend. A faction in enemy_of is skipped, so
// its own relations cannot object.
bool player_enemy_by_factions(const Game& game, const std::vector<FormId>& factions_a,
                              const std::vector<FormId>& player_factions) {
  const FormSet& enemy_of = game.player.enemy_of;
  if (enemy_of.empty() || factions_a.empty()) return false;
  if (std::ranges::none_of(factions_a, [&](FormId f) { return enemy_of.contains(f); })) return false;
  for (FormId h : factions_a) {
    if (enemy_of.contains(h)) continue;
    for (FormId p : player_factions) {
      const std::int64_t r = faction_reaction(game, h, p);
      if (r == reaction::ALLY || r == reaction::FRIEND) return false;
    }
  }
  return true;
}

// The player check comes before the empty-list check, so a player without factions can still be an
// enemy. Otherwise all pairs are tried and the findings rank in the order ally, friend, enemy,
// neutral.
std::int64_t combat_reaction_of_lists(const Game& game, const std::vector<FormId>& factions_a, FormId b,
                                      const std::vector<FormId>& factions_b) {
  if (b == PLAYER_REF && player_enemy_by_factions(game, factions_a, factions_b)) return reaction::ENEMY;
  if (factions_a.empty() || factions_b.empty()) return reaction::NEUTRAL;
  bool ally = false, friendly = false, enemy = false;
  for (FormId fa : factions_a)
    for (FormId fb : factions_b) {
      const std::int64_t r = faction_reaction(game, fa, fb);
      ally |= r == reaction::ALLY;
      friendly |= r == reaction::FRIEND;
      enemy |= r == reaction::ENEMY;
    }
  // An alliance through one pair outweighs an enmity through another.
  if (ally) return reaction::ALLY;
  if (friendly) return reaction::FRIEND;
  if (enemy) return reaction::ENEMY;
  return reaction::NEUTRAL;
}

// Caches the answer under the ordered pair, so each direction is computed and stored on its own.
std::int64_t faction_relation(const Game& game, FormId a, FormId b) {
  FactionCaches* caches = game.faction_caches.get();
  if (caches != nullptr) {
    std::shared_lock lock(caches->relations_lock);
    if (auto it = caches->relations.find(faction_pair_key(a, b)); it != caches->relations.end()) return it->second;
  }
  // The locks are taken one after the other, never nested: the shared lock ended with its block,
  // before the lists take their own.
  const std::int64_t r = combat_reaction_of_lists(game, actor_factions(game, a), b, actor_factions(game, b));
  if (caches != nullptr) {
    std::unique_lock lock(caches->relations_lock);
    caches->relations.insert_or_assign(faction_pair_key(a, b), r);
  }
  return r;
}

// Accepts an editor id, a reference or a whole number, then checks that the form's record type is
// FACT. An unknown editor id fails at once with its own message.
Result<FormId> faction_arg(const snap::GameData& data, CallArgs args) {
  std::optional<FormId> id;
  if (!args.empty()) {
    if (const auto* text = std::get_if<CallArg::Text>(&args[0].v)) {
      id = form_by_editor_id(data, text->text);
      if (!id) return fail("unknown faction {}", text->text);
    } else if (const auto* n = std::get_if<CallArg::Number>(&args[0].v)) {
      if (n->is_ref) {
        if (n->form_id != 0) id = n->form_id;
      } else if (const std::optional<FormId> whole = exact_cast<FormId>(n->value); whole && *whole != 0) {
        id = whole;
      }
    }
  }
  if (!id) return fail("parameter {} is not a faction", 1);
  auto type = data.record_types.find(*id);
  if (type == data.record_types.end() || type->second != FACTION_SIGNATURE)
    return fail("parameter {} ({}) is not a faction", 1, hex_id(*id));
  return *id;
}

}  // namespace ziz::game
