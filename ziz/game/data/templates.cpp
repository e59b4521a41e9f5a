/*
 * Resolves a form to the actor base that supplies one aspect, by alternating two steps: a walk
 * down leveled lists to an actor base, then a template link from that base to the next form. The
 * seeded walks carry a LeveledPick, which holds the generator and the choices already made, so the
 * order of draws decides the answer. The Game variants look for a changed list before the one in
 * the game data; the data variants read the game data alone. The remaining searches draw nothing
 * and follow every list entry or only direct links.
 */
#include "ziz/game/data/templates.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "ziz/base/hash.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/leveled_lists.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/leveled.hpp"
#include "ziz/sim/world/zones.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// Counts the forms examined, not the lists passed: fifteen lists and then a base use all 16 steps,
// while after a sixteenth list the chosen form is returned unexamined, with false.
constexpr int MAX_LEVELED_STEPS = 16;
constexpr int MAX_TEMPLATE_LINKS = 16;

bool aspect_flag(const snap::ActorBaseData& r, TemplateAspect aspect) {
  switch (aspect) {
    case TemplateAspect::Traits: return r.template_traits;
    case TemplateAspect::Stats: return r.template_stats;
    case TemplateAspect::Factions: return r.template_factions;
    case TemplateAspect::ActorEffects: return r.template_actor_effects;
    case TemplateAspect::AiData: return r.template_ai_data;
    case TemplateAspect::AiPackages: return r.template_packages;
    case TemplateAspect::Model: return r.template_model;
    case TemplateAspect::BaseData: return r.template_base_data;
    case TemplateAspect::Inventory: return r.template_inventory;
    case TemplateAspect::Script: return r.template_script;
    // With None no link is ever followed, so a walk ends at the first actor base it reaches.
    case TemplateAspect::None: return false;
  }
  return false;
}

WalkList walk_list(const snap::LeveledListData& list) {
  WalkList out;
  out.entries.reserve(list.entries.size());
  for (const snap::LeveledEntry& e : list.entries) out.entries.emplace_back(e.level, e.form);
  out.chance_none = list.chance_none;
  out.all_levels = (list.list_flags & 1) != 0;
  return out;
}

}  // namespace

// The walk reads a list in the game's own version only once the game changed
// it; the version itself is the one every reader of leveled lists shares.
std::optional<WalkList> leveled_form_entries(const Game& game, FormId form) {
  // None here means that the list is unchanged and the caller should read the game data. A changed
  // list that is now empty must still come back as a WalkList without entries, or the old entries
  // would be used again.
  const bool changed = game.sim.leveled_overrides.contains(form) || game.sim.leveled_added.contains(form) ||
                       game.rewritten_leveled_lists.contains(form) ||
                       game.forms.actor_list_additions.contains(form);
  if (!changed) return std::nullopt;
  const std::optional<LeveledListView> view = leveled_list_entries(game, form);
  if (!view) return std::nullopt;
  WalkList out;
  out.entries.reserve(view->entries.size());
  for (const LeveledEntry& e : view->entries) out.entries.emplace_back(e.level, e.form);
  out.chance_none = view->chance_none;
  out.all_levels = (view->flags & 0x1) != 0;
  return out;
}

namespace {

// Draws until the word falls below `bound`.
std::uint32_t draw_below(ChaCha8& rng, std::uint32_t bound) {
  // Words at or above the bound are thrown away, so one call may use up several words; the bound
  // must be above 0 or the loop never ends.
  for (;;) {
    const std::uint32_t w = rng.next_u32();
    if (w < bound) return w;
  }
}

// Gives true with an actor base, or false with the form where the walk stopped: one that is no
// list, a list that chose nothing, or the form left when the steps ran out. `list_of` decides
// which version of a list is read.
template <class ListOf>
std::pair<bool, FormId> leveled_walk(const snap::GameData& data, FormId form, LeveledPick& pick, ListOf&& list_of) {
  FormId a = form;
  for (int step = 0; step < MAX_LEVELED_STEPS; ++step) {
    if (data.actor_bases.contains(a)) return {true, a};
    const std::optional<WalkList> list = list_of(a);
    if (!list) return {false, a};
    const std::optional<FormId> chosen = leveled_pick(pick, a, *list);
    if (!chosen) return {false, a};
    a = *chosen;
  }
  return {false, a};
}

// Takes the pick by value, so each chain starts with its own generator state, but hands that one
// copy to every link: a list met again behind a later template repeats its earlier choice.
template <class Walk>
TemplateAnswer chain(const snap::GameData& data, FormId base, LeveledPick pick, TemplateAspect aspect, Walk&& walk) {
  auto [found, f] = walk(base, pick);
  if (!found) return {};
  const snap::ActorBaseData* r = &data.actor_bases.at(f);
  // Sixteen links are followed and the base reached is kept, so a chain of seventeen answers with
  // its second to last base. The same count ends a loop of templates.
  for (int links = 0; links < MAX_TEMPLATE_LINKS; ++links) {
    if (!r->template_id || !aspect_flag(*r, aspect)) break;
    auto [next_found, next] = walk(*r->template_id, pick);
    // A template that leads to no actor base, for example because its list rolled none, leaves the
    // last base found as the answer.
    if (!next_found) break;
    f = next;
    r = &data.actor_bases.at(f);
  }
  // The record points into `data.actor_bases`, so the answer must not outlive that table.
  return {f, r};
}

}  // namespace

// Earlier answers for the list id are looked up before anything is drawn, both the chosen forms
// and the rolled nones. A repeat therefore takes no words and leaves the later draws unmoved, even
// if `list` now has other entries.
std::optional<FormId> leveled_pick(LeveledPick& pick, FormId list_id, const WalkList& list) {
  if (auto it = std::ranges::find(pick.picks, list_id, &std::pair<FormId, FormId>::first); it != pick.picks.end())
    return it->second;
  if (std::ranges::find(pick.nones, list_id) != pick.nones.end()) return std::nullopt;

  // The candidates at the level, as every leveled roll of the world takes them.
  std::vector<sim::LeveledEntry> entries;
  entries.reserve(list.entries.size());
  for (const auto& [level, form] : list.entries) entries.push_back(sim::LeveledEntry{.level = level, .item = form});
  std::vector<const sim::LeveledEntry*> in_order;
  in_order.reserve(entries.size());
  // The pointers are taken only once `entries` is full, and it must not grow while they are in
  // use.
  for (const sim::LeveledEntry& e : entries) in_order.push_back(&e);
  std::vector<FormId> candidates;
  for (const sim::LeveledEntry* e : sim::leveled_candidates(in_order, pick.level, pick.all_levels || list.all_levels))
    candidates.push_back(e->item);
  // Leaves before the generator is seeded and without a note in `nones`: a list with nothing at
  // this level costs no word.
  if (candidates.empty()) return std::nullopt;

  // Seeded once per walk; seeding again for each list would give them all the same first word.
  if (!pick.rng) pick.rng = ChaCha8::from_seed(pick.seed);
  if (list.chance_none > 0) {
    // The bound is 4294967200, a multiple of 100, so each roll from 0 to 99 is equally likely. A
    // chance of 25 gives none on rolls 0 to 24, and a chance of 100 on every roll.
    const std::uint32_t roll = draw_below(*pick.rng, 0xFFFFFFA0u) % 100;
    if (roll < list.chance_none) {
      pick.nones.push_back(list_id);
      return std::nullopt;
    }
  }
  const auto n = static_cast<std::uint32_t>(candidates.size());
  // The bound is the largest multiple of n that fits, which keeps the remainder even: for n = 16
  // it is 0xFFFFFFF0 and the top 16 words are drawn again. n is at least 1 here. A single
  // candidate still takes a word, so skipping the draw for it would shift the choices of later
  // lists.
  const std::uint32_t word = draw_below(*pick.rng, 0xFFFFFFFFu - (0xFFFFFFFFu % n));
  const FormId chosen = candidates[word % n];
  pick.picks.emplace_back(list_id, chosen);
  return chosen;
}

std::pair<bool, FormId> leveled_actor_base_data(const snap::GameData& data, FormId form, LeveledPick& pick) {
  return leveled_walk(data, form, pick, [&](FormId a) -> std::optional<WalkList> {
    auto it = data.leveled_lists.find(a);
    if (it == data.leveled_lists.end()) return std::nullopt;
    return walk_list(it->second);
  });
}

std::pair<bool, FormId> leveled_actor_base(const Game& game, FormId form, LeveledPick& pick) {
  return leveled_walk(game.data, form, pick, [&](FormId a) -> std::optional<WalkList> {
    // The changed version must be asked for first, since the game data still holds the list as it
    // was.
    if (auto own = leveled_form_entries(game, a)) return own;
    auto it = game.data.leveled_lists.find(a);
    if (it == game.data.leveled_lists.end()) return std::nullopt;
    return walk_list(it->second);
  });
}

TemplateAnswer template_chain_data(const snap::GameData& data, FormId base, std::uint32_t seed,
                                   std::uint16_t level, bool all_levels, TemplateAspect aspect) {
  return chain(data, base, LeveledPick{seed, level, all_levels, {}, {}, {}}, aspect,
               [&](FormId f, LeveledPick& p) { return leveled_actor_base_data(data, f, p); });
}

TemplateAnswer template_chain(const Game& game, FormId base, std::uint32_t seed, std::uint16_t level,
                              bool all_levels, TemplateAspect aspect) {
  return chain(game.data, base, LeveledPick{seed, level, all_levels, {}, {}, {}}, aspect,
               [&](FormId f, LeveledPick& p) { return leveled_actor_base(game, f, p); });
}

// The seed of a reference's walks: its id, mixed with its re-roll count.
std::uint32_t leveled_seed(const Game& game, FormId reference) {
  std::uint32_t rolls = 0;
  if (auto it = game.extra.find(reference); it != game.extra.end()) rolls = it->second.rolls;
  // A count of 0 leaves the id as the seed, which placed_actor_base relies on. With one re-roll,
  // reference 0x8500 is mixed with 0x79B99E37 and gives 0x79B91B37.
  return rolls == 0 ? reference : reference ^ std::rotl(rolls * 0x9E3779B9u, 16);
}

// The level at which the reference's lists choose, as `world` tells it.
sim::RefLevel leveled_level(const Game& game, const sim::World& world, FormId reference) {
  // A level recorded on the player wins over the world's. The clamp brings 0 up to 1 and 70000
  // down to 65535 before the value is narrowed to 16 bits.
  const double recorded =
      game.player.level ? static_cast<double>(*game.player.level) : static_cast<double>(world.player_level());
  const double level = std::clamp(recorded, 1.0, 65535.0);
  return sim::ref_level(world, reference, saturate_cast<std::uint16_t>(level), !world.zone_levels_follow_player);
}

// Names the same four tables as leveled_form_entries; a new way to change a list has to be added
// to both.
bool any_leveled_list_edits(const Game& game) {
  return !game.sim.leveled_overrides.empty() || !game.sim.leveled_added.empty() ||
         !game.rewritten_leveled_lists.empty() || !game.forms.actor_list_additions.empty();
}

namespace {

// `visited` is shared by the whole search, so loops end and a form reached by two paths is
// examined once. An actor base counts only through its template, and only if it takes this aspect
// from it.
bool edit_reached(const Game& game, FormId form, TemplateAspect aspect, int depth, HashSet<FormId>& visited) {
  constexpr int MAX_DEPTH = 32;
  if (depth > MAX_DEPTH || !visited.insert(form).second) return false;
  if (auto it = game.data.actor_bases.find(form); it != game.data.actor_bases.end()) {
    const snap::ActorBaseData& r = it->second;
    return r.template_id && aspect_flag(r, aspect) && edit_reached(game, *r.template_id, aspect, depth + 1, visited);
  }
  // The first changed list settles the answer, whatever its entries are; only unchanged lists are
  // searched further, through the game data.
  if (std::optional<WalkList> own = leveled_form_entries(game, form)) return true;
  auto it = game.data.leveled_lists.find(form);
  if (it == game.data.leveled_lists.end()) return false;
  for (const snap::LeveledEntry& e : it->second.entries)
    if (edit_reached(game, e.form, aspect, depth + 1, visited)) return true;
  return false;
}

}  // namespace

bool leveled_list_edit_reached(const Game& game, FormId base, TemplateAspect aspect) {
  HashSet<FormId> visited;
  return edit_reached(game, base, aspect, 0, visited);
}

namespace {

bool is_leveled_list(const snap::GameData& data, FormId form) { return data.leveled_lists.contains(form); }

// A base that follows its template is not added itself; the bases behind the template stand for
// it. If the template is neither an actor base nor a list, the base is added after all. Two bases
// that are each other's template add nothing, as the second visit to the first returns at once.
void collect_bases(const snap::GameData& data, FormId form, TemplateAspect aspect, int depth,
                   HashSet<FormId>& examined, std::vector<FormId>& out) {
  constexpr int MAX_DEPTH = 32;
  if (depth > MAX_DEPTH || !examined.insert(form).second) return;
  if (auto it = data.actor_bases.find(form); it != data.actor_bases.end()) {
    const snap::ActorBaseData& r = it->second;
    const bool follows = r.template_id && aspect_flag(r, aspect) &&
                         (data.actor_bases.contains(*r.template_id) || is_leveled_list(data, *r.template_id));
    if (!follows) out.push_back(form);
    else collect_bases(data, *r.template_id, aspect, depth + 1, examined, out);
    return;
  }
  if (auto it = data.leveled_lists.find(form); it != data.leveled_lists.end())
    for (const snap::LeveledEntry& e : it->second.entries) collect_bases(data, e.form, aspect, depth + 1, examined, out);
}

}  // namespace

TemplateAnswer template_source(const Game& game, FormId base, FormId reference, TemplateAspect aspect) {
  // A plain actor base that follows no template for the aspect answers for
  // itself at every level, and a form that is neither an actor base nor a
  // list answers none: the reference's level (through its zone, cell and
  // worldspace) is worked out only for walks that may take a list.
  if (auto it = game.data.actor_bases.find(base); it != game.data.actor_bases.end()) {
    if (!(it->second.template_id && aspect_flag(it->second, aspect))) return {base, &it->second};
  } else if (!is_leveled_list(game.data, base) && !game.sim.leveled_overrides.contains(base) &&
             !game.sim.leveled_added.contains(base)) {
    return {};
  }
  // Uses the live world and the seed with re-rolls, so a new roll count can change the answer
  // while repeated calls agree.
  const sim::RefLevel at = leveled_level(game, game.sim, reference);
  return template_chain(game, base, leveled_seed(game, reference), at.level, at.all_levels, aspect);
}

FormId template_base(const snap::GameData& data, FormId form, TemplateAspect aspect) {
  constexpr int MAX_LINKS = 15;
  auto it = data.actor_bases.find(form);
  if (it == data.actor_bases.end()) return form;
  FormId current = form;
  for (int links = 0;; ++links) {
    const snap::ActorBaseData& r = it->second;
    if (!r.template_id || !aspect_flag(r, aspect)) return current;
    auto next = data.actor_bases.find(*r.template_id);
    if (next == data.actor_bases.end()) return current;
    // `links` is the number already followed, so fifteen links still give the last base. Unlike
    // the seeded chain, which keeps the base it reached, a longer chain falls back to the starting
    // form.
    if (links == MAX_LINKS) return form;  // a 16th link: the chain is too long
    current = *r.template_id;
    it = next;
  }
}

FormId traits_base(const Game& game, const sim::World& world, FormId base, FormId reference) {
  const sim::RefLevel at = leveled_level(game, world, reference);
  const TemplateAnswer a =
      template_chain(game, base, leveled_seed(game, reference), at.level, at.all_levels, TemplateAspect::Traits);
  return a.record != nullptr ? a.base : base;
}

std::vector<FormId> possible_bases(const snap::GameData& data, FormId form, TemplateAspect aspect) {
  HashSet<FormId> examined;
  std::vector<FormId> out;
  collect_bases(data, form, aspect, 0, examined, out);
  std::ranges::sort(out);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::optional<FormId> placed_actor_base(const snap::GameData& data, FormId placed_base, FormId reference,
                                        std::uint16_t level, bool all_levels) {
  // The bare reference id is the seed, equal to leveled_seed at a re-roll count of 0. At the same
  // level and with unchanged lists, template_chain then makes the same choices.
  const TemplateAnswer a = template_chain_data(data, placed_base, reference, level, all_levels, TemplateAspect::Traits);
  if (a.record == nullptr) return std::nullopt;
  return a.base;
}

}  // namespace ziz::game
