// Changes of base forms: faction flags and relations, form lists, leveled
// lists, reputations, challenges, notes, said infos, encounter zones, cells,
// actor bases, talking activators and misc items.

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "ziz/game/ai/factions.hpp"
#include "ziz/game/ai/reactions.hpp"
#include "ziz/game/convert/context.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/casinos.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/save/fos/created_actors.hpp"
#include "ziz/save/fos/form_changes.hpp"
#include "ziz/save/fos/player_tail.hpp"
#include "ziz/save/fos/world_records.hpp"
#include "ziz/sim/leveled.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

namespace key {
// Turns a save's change forms into game state, one converter per kind of form. convert_base_forms
// gathers the change forms once and hands the same span to each converter. A converter typically
// has save:: decode the forms, maps the saved id to a loaded FormId, checks the record kind and
// stores the values in c.game, the last change of a form usually winning. What can't be used is
// reported through leave_out. Some converters also mark the form in c.handled, and a form missing
// there can show up in the report as unmapped. RefsByBase reads c.created_actor_bases, so created
// actors must be entered before these converters run.
constexpr std::string_view FACTION = "faction";
constexpr std::string_view FACTION_FLAGS = "faction_flags";
constexpr std::string_view FACTION_RELATION = "faction_relation";
constexpr std::string_view FACTION_RELATIONS = "faction_relations";
constexpr std::string_view FACTION_MODIFIERS = "faction_modifiers";
constexpr std::string_view FORM_LIST = "form_list";
constexpr std::string_view FORM_LIST_ENTRY = "form_list_entry";
constexpr std::string_view FORM_LISTS = "form_lists";
constexpr std::string_view LEVELED_LIST = "leveled_list";
constexpr std::string_view LEVELED_LIST_ENTRY = "leveled_list_entry";
constexpr std::string_view LEVELED_LIST_CONDITION = "leveled_list_condition";
constexpr std::string_view LEVELED_LIST_ENTRIES = "leveled_list_entries";
constexpr std::string_view LEVELED_LISTS = "leveled_lists";
constexpr std::string_view REPUTATION = "reputation";
constexpr std::string_view REPUTATIONS = "reputations";
constexpr std::string_view CHALLENGE = "challenge";
constexpr std::string_view CHALLENGES = "challenges";
constexpr std::string_view NOTE = "note";
constexpr std::string_view NOTES = "notes";
// The whole string, brackets included, is the key the report files these notes under, and the
// tests look it up verbatim.
constexpr std::string_view NOTES_HYPOTHESIS = "notes (NOTE bit 31) [hypothesis]";
constexpr std::string_view SAID_INFO = "said_info";
constexpr std::string_view SAID_INFOS = "said_infos";
constexpr std::string_view ZONE = "encounter_zone";
constexpr std::string_view ZONES = "encounter_zones";
constexpr std::string_view ZONE_RESPAWNS = "encounter_zone_respawns";
constexpr std::string_view CELL = "cell";
constexpr std::string_view CELL_PUBLIC = "cell_public_flags";
constexpr std::string_view VISITED = "visited_cells";
constexpr std::string_view DETACHED = "detached_cells";
constexpr std::string_view CELL_OWNER = "cell_owner";
constexpr std::string_view CELL_OWNERS = "cell_owners";
constexpr std::string_view ACTOR_BASE = "actor_base";
constexpr std::string_view ESSENTIAL = "actor_base_essential";
constexpr std::string_view BASE_NAMES = "actor_base_names";
constexpr std::string_view BASE_SEX = "actor_base_sex";
constexpr std::string_view TACT = "talking_activator";
constexpr std::string_view TACT_ACTOR = "talking_activator_actor";
constexpr std::string_view TACT_NAMES = "tact_names";
constexpr std::string_view TACT_ACTORS = "talking_activator_actors";
constexpr std::string_view MISC = "misc";
constexpr std::string_view MISC_QUEST_ITEMS = "misc_quest_items";
constexpr std::string_view MISC_VALUES = "misc_values";
}  // namespace key

namespace reason {
// The report joins a reason to its key as "key: reason", for example "challenge: no CHAL record",
// so changing a text here changes the report keys the tests compare.
constexpr std::string_view REACTION_RANGE = "reaction outside 0..=3";
constexpr std::string_view NO_FLST = "no FLST record";
constexpr std::string_view NO_LVLI = "no LVLI record";
constexpr std::string_view INVALID_ENTRY = "not a valid item or leveled list";
constexpr std::string_view NO_REPU = "no REPU record";
constexpr std::string_view NO_CHAL = "no CHAL record";
constexpr std::string_view NO_NOTE = "no NOTE record";
constexpr std::string_view NO_INFO = "no INFO record";
constexpr std::string_view NO_ECZN = "no ECZN record";
constexpr std::string_view ZONE_LEVEL = "zone level out of range";
constexpr std::string_view NO_CELL = "no CELL record";
constexpr std::string_view NOT_OWNER = "not an NPC_ or FACT record";
}  // namespace reason

// Bit of an actor base's change flags. With it set, the saved sex counts even when it equals the
// game data's, and the change is marked handled even if no reference has that base.
constexpr std::uint32_t FEMALE_BYTE_FLAG = 0x01000000;

// The change forms of base forms and cells, gathered once for all their
// readers: a save's change forms are mostly of placed references and
// actors (types 0 to 2), which none of them reads, and a walk of the whole
// index for each reader costs more than the forms it finds.
using Forms = std::span<const save::ChangeForm>;

// Flags and relations are taken independently, and either one marks the faction handled. A faction
// that doesn't decode is never marked, so the report lists it a second time as unmapped.
void convert_factions(Conversion& c, Forms changes) {
  bool relations_changed = false;
  for (const auto& entry : save::read_factions(c.save, changes)) {
    if (!entry) {
      c.leave_out(key::FACTION, REASON_RECORD_NOT_UNDERSTOOD);
      continue;
    }
    auto faction = c.resolve(key::FACTION, entry->form_id);
    if (!faction) continue;
    FormChanges& forms = c.game.forms;
    if (entry->faction_flags) {
      // Only the low 16 bits are kept: a saved 0x10041 is stored as 0x0041.
      forms.faction_flags.insert_or_assign(*faction, static_cast<std::uint16_t>(*entry->faction_flags & 0xFFFF));
      c.handled.factions.insert(entry->form_id);
      c.count(key::FACTION_FLAGS);
    }
    if (entry->relations.empty()) continue;
    // Marked before the relations are looked at, so the faction stays handled even if each of them
    // is left out below.
    c.handled.factions.insert(entry->form_id);
    for (const save::FactionRelation& r : entry->relations) {
      auto other = c.resolve(key::FACTION_RELATION, r.faction);
      if (!other) continue;
      // A bad reaction drops the reaction alone. A relation saved with reaction 4 and modifier 5
      // is reported here and still stores the modifier 5 below.
      if (r.reaction >= 4) {
        c.leave_out(key::FACTION_RELATION, reason::REACTION_RANGE);
      } else {
        forms.faction_reactions[*faction].insert_or_assign(*other, r.reaction);
        relations_changed = true;
        c.count(key::FACTION_RELATIONS);
      }
      if (r.modifier != 0) {
        // The save holds the modifier as an unsigned word, and the cast restores its sign:
        // 0xFFFFFFFE becomes -2.
        forms.faction_modifiers[*faction].insert_or_assign(*other, static_cast<std::int32_t>(r.modifier));
        relations_changed = true;
        c.count(key::FACTION_MODIFIERS);
      }
    }
  }
  // Relations looked up before this stage may sit in the game's cache.
  if (relations_changed) clear_cached_relations(c.game);
}

// Stores the forms a save added to a list, replacing what an earlier change of the same list
// stored rather than appending to it.
void convert_form_lists(Conversion& c, Forms changes) {
  for (const auto& entry : save::read_form_list_changes(c.save, changes)) {
    if (!entry) {
      c.leave_out(key::FORM_LIST, REASON_RECORD_NOT_UNDERSTOOD);
      continue;
    }
    auto list = c.resolve(key::FORM_LIST, entry->form_id);
    if (!list) continue;
    if (!c.is_record(*list, "FLST")) {
      c.leave_out(key::FORM_LIST, reason::NO_FLST);
      continue;
    }
    // Keeps the save's order and skips entries that don't resolve: pistol, a form of an unloaded
    // plugin, hat gives {pistol, hat}.
    FormList added;
    for (const auto& form : entry->entries)
      if (auto id = c.resolve(key::FORM_LIST_ENTRY, form)) added.push_back(*id);
    // With no usable entry nothing is stored, so the map gets no empty list.
    if (added.empty()) continue;
    c.game.form_lists.insert_or_assign(*list, std::move(added));
    c.count(key::FORM_LISTS);
  }
}

// Entries are added one at a time, and a bad one is reported without stopping the rest of its
// list.
void convert_leveled_lists(Conversion& c, Forms changes) {
  for (const auto& entry : save::read_leveled_lists(c.save, changes)) {
    if (!entry) {
      c.leave_out(key::LEVELED_LIST, REASON_RECORD_NOT_UNDERSTOOD);
      continue;
    }
    auto list = c.resolve(key::LEVELED_LIST, entry->form_id);
    if (!list) continue;
    if (!sim::is_leveled_list(c.sim, *list)) {
      c.leave_out(key::LEVELED_LIST, reason::NO_LVLI);
      continue;
    }
    // Lets the list be counted once, however many of its entries went in.
    bool added = false;
    for (const save::LeveledEntry& e : entry->entries) {
      auto item = c.resolve(key::LEVELED_LIST_ENTRY, e.form);
      if (!item) continue;
      sim::LeveledEntry le;
      le.item = *item;
      le.level = e.value_a;
      // A saved count of 0 means one item, so the stored count is at least 1.
      le.count = e.value_b <= 1 ? 1 : e.value_b;
      // The finite test comes first because clamp doesn't turn a NaN into a value within the
      // range. A non-finite condition is reported and left unset while the entry is still added; a
      // finite one is limited, so 1.5 becomes 1.0.
      if (!std::isfinite(e.condition)) c.leave_out(key::LEVELED_LIST_CONDITION, REASON_NON_FINITE);
      else le.condition = std::clamp(e.condition, 0.0f, 1.0f);
      if (sim::add_to_leveled_list(c.game.sim, *list, le)) {
        c.count(key::LEVELED_LIST_ENTRIES);
        added = true;
      } else {
        c.leave_out(key::LEVELED_LIST_ENTRY, reason::INVALID_ENTRY);
      }
    }
    if (added) c.count(key::LEVELED_LISTS);
  }
}

void convert_reputations(Conversion& c, Forms changes) {
  for (const auto& entry : save::read_reputation_changes(c.save, changes)) {
    if (!entry) {
      c.leave_out(key::REPUTATION, REASON_RECORD_NOT_UNDERSTOOD);
      continue;
    }
    auto id = c.resolve(key::REPUTATION, entry->form_id);
    if (!id) continue;
    // The table of maxima is asked first; the record kind settles it for a reputation the table
    // doesn't hold.
    if (!c.data.reputation_max.contains(*id) && !c.is_record(*id, "REPU")) {
      c.leave_out(key::REPUTATION, reason::NO_REPU);
      continue;
    }
    // Has to precede the max calls below: std::max(NaN, 0.0f) returns its first argument, so a NaN
    // would reach the player's state. One bad value drops the pair.
    if (!std::isfinite(entry->first_value) || !std::isfinite(entry->second_value)) {
      c.leave_out(key::REPUTATION, REASON_NON_FINITE);
      continue;
    }
    // The order is swapped on the way: the second saved value becomes the first of the pair. Saved
    // -2 and 3.25 end up as {3.25, 0}, the negative raised to 0.
    c.game.player.reputation.insert_or_assign(
        *id, FloatPair{std::max(entry->second_value, 0.0f), std::max(entry->first_value, 0.0f)});
    c.count(key::REPUTATIONS);
  }
}

void convert_challenges(Conversion& c, Forms changes) {
  for (const auto& entry : save::read_challenge_changes(c.save, changes)) {
    if (!entry) {
      c.leave_out(key::CHALLENGE, REASON_RECORD_NOT_UNDERSTOOD);
      continue;
    }
    auto id = c.resolve(key::CHALLENGE, entry->form_id);
    if (!id) continue;
    // Used for a CHAL record that has no challenge data: any progress above 0 then completes it.
    std::uint32_t threshold = 1;
    if (const snap::ChallengeData* record = challenge_record(c.game, *id)) {
      threshold = challenge_threshold(*record);
    } else if (!c.is_record(*id, "CHAL")) {
      c.leave_out(key::CHALLENGE, reason::NO_CHAL);
      continue;
    }
    ChallengeProgress& p = c.game.player.challenges[*id];
    p.progress = entry->progress;
    // Completion is only ever switched on here. Progress below the threshold leaves the flag as it
    // was instead of clearing it.
    if (p.progress >= threshold) p.completed = true;
    c.count(key::CHALLENGES);
  }
}

bool is_note(const Conversion& c, FormId id) { return c.data.notes.contains(id) || c.is_record(id, "NOTE"); }

// Notes come from two places: the player's own change form, then the change forms of the notes.
// The player's go first, so that only notes found in the second place alone are reported as a
// hypothesis.
void convert_notes(Conversion& c, Forms changes) {
  // Holds ids as saved, before they are resolved, so both passes compare like with like.
  std::set<std::uint32_t> seen;
  // Returns whether the note was stored; a failure has already been reported by then.
  auto take = [&](std::uint32_t saved) {
    auto id = c.resolve(key::NOTE, saved);
    if (!id) return false;
    if (!is_note(c, *id)) {
      c.leave_out(key::NOTE, reason::NO_NOTE);
      return false;
    }
    c.game.player.notes.insert(*id);
    c.count(key::NOTES);
    return true;
  };
  // Searches the whole save, not the span passed in: the player's change form has type 1, which
  // convert_base_forms filters out. Without such a form the second pass still runs.
  auto player = std::ranges::find_if(c.save.change_forms, [](const save::ChangeForm& cf) {
    return cf.change_type == 1 && cf.form_id == save::PLAYER_REF;
  });
  if (player != c.save.change_forms.end()) {
    for (std::uint32_t saved : save::find_notes(c.save, c.save.body(*player))) {
      // Remembered even if take then fails, so the second pass doesn't report the same note again.
      seen.insert(saved);
      take(saved);
    }
  }
  for (std::uint32_t saved : save::note_form_ids(changes)) {
    if (!seen.insert(saved).second) continue;
    if (take(saved)) c.hypothesis(key::NOTES_HYPOTHESIS);
  }
}

// The reader yields bare form ids with no body to decode, so there is no branch here for a record
// not understood.
void convert_said_infos(Conversion& c, Forms changes) {
  for (std::uint32_t saved : save::said_info_form_ids(changes)) {
    auto id = c.resolve(key::SAID_INFO, saved);
    if (!id) continue;
    if (!c.data.dialogue_entries.contains(*id) && !c.is_record(*id, "INFO")) {
      c.leave_out(key::SAID_INFO, reason::NO_INFO);
      continue;
    }
    // The said set is keyed by pairs, and these go in with 0 as the first half: the test looks for
    // {0, INFO}.
    record_said_info(c.game, 0, *id);
    c.count(key::SAID_INFOS);
  }
}

// A zone change may carry a respawn flag, a level or both, and whether a bad level is reported
// depends on the flag being there.
void convert_zones(Conversion& c, Forms changes) {
  for (const auto& entry : save::read_encounter_zones(c.save, changes)) {
    if (!entry) {
      c.leave_out(key::ZONE, REASON_RECORD_NOT_UNDERSTOOD);
      continue;
    }
    auto id = c.resolve(key::ZONE, entry->form_id);
    if (!id) continue;
    if (!c.sim.encounter_zones.contains(*id) && !c.is_record(*id, "ECZN")) {
      c.leave_out(key::ZONE, reason::NO_ECZN);
      continue;
    }
    // Levels are stored in 16 bits, so the range is checked before the cast: 70000 would otherwise
    // wrap to 4464. Level 0 is refused too.
    const bool valid = entry->zone_level >= 1 && entry->zone_level <= 65535;
    auto store = [&] {
      c.game.sim.zone_levels.insert_or_assign(*id, static_cast<std::uint16_t>(entry->zone_level));
      c.count(key::ZONES);
    };
    // Without a flag the level is all this change has to give, so a level out of range is
    // reported. With a flag, the flag is kept and such a level is dropped without a report.
    if (!entry->zone_flag) {
      if (valid) store();
      else c.leave_out(key::ZONE, reason::ZONE_LEVEL);
      continue;
    }
    // The sense is inverted: a saved flag of 1 stores false for respawning.
    c.game.sim.zone_respawns.insert_or_assign(*id, !*entry->zone_flag);
    c.count(key::ZONE_RESPAWNS);
    if (valid) store();
  }
}

void convert_cells(Conversion& c, Forms changes) {
  for (const auto& entry : save::read_cells(c.save, changes)) {
    if (!entry) {
      c.leave_out(key::CELL, REASON_RECORD_NOT_UNDERSTOOD);
      continue;
    }
    const save::CellChange& cell = *entry;
    auto id = c.resolve(key::CELL, cell.form_id);
    if (!id) continue;
    if (!c.is_record(*id, "CELL")) {
      c.leave_out(key::CELL, reason::NO_CELL);
      continue;
    }
    // Set once some part of the change is stored. A cell whose only content is a refused owner
    // stays unhandled, and the report then lists it as unmapped as well.
    bool applied = false;
    if (cell.public_flags) {
      // A clear bit is stored as false rather than skipped, so the saved state also covers cells
      // that are not public.
      c.game.forms.public_cells.insert_or_assign(*id, (*cell.public_flags & 0x20) != 0);
      c.count(key::CELL_PUBLIC);
      applied = true;
    }
    // A detach time or fog data is each taken as proof that the cell was visited, but only the
    // detach time is stored as a value, below.
    if (cell.detach_value || cell.has_fog) {
      c.game.forms.visited_cells.insert(*id);
      c.count(key::VISITED);
      applied = true;
    }
    if (cell.detach_value) {
      // Converts hours to days: a saved 48 becomes 2.0.
      c.game.sim.detached_cells.insert_or_assign(*id, static_cast<float>(*cell.detach_value) / 24.0f);
      c.count(key::DETACHED);
    }
    // An absent owner changes nothing. A reference that names no form is reported, and the cell's
    // owner is left alone.
    if (!cell.owner.is_absent()) {
      if (cell.owner.kind == save::ExtraRef::Kind::no_form) {
        c.leave_out(key::CELL_OWNER, REASON_NOT_IN_ARRAY);
      } else if (auto owner = c.resolve(key::CELL_OWNER, cell.owner.form)) {
        if (!c.is_record(*owner, "FACT") && !c.is_record(*owner, "NPC_")) {
          c.leave_out(key::CELL_OWNER, reason::NOT_OWNER);
        } else {
          c.game.forms.cell_owners.insert_or_assign(*id, *owner);
          c.count(key::CELL_OWNERS);
          applied = true;
        }
      }
    }
    if (applied) c.handled.cells.insert(cell.form_id);
  }
}

// The change form's own id when it maps to a record of one of the kinds.
std::optional<FormId> usable(const Conversion& c, std::uint32_t id, std::initializer_list<std::string_view> kinds) {
  // Maps the id without going through c.resolve, so a failure adds no report entry of its own. The
  // caller skips the form without marking it handled, and the report can then show it as unmapped.
  auto mapped = resolve_save_form(c.mods, id);
  if (!mapped) return std::nullopt;
  for (std::string_view k : kinds)
    if (c.is_record(*mapped, k)) return *mapped;
  return std::nullopt;
}

// References by their base: the placed references of the load order in id
// order, then the actors the conversion created, in creation order. Built
// once, when the first actor-base or talking-activator change asks: a walk
// of every placed reference for each change form would cost the change
// forms times the references.
class RefsByBase {
 public:
  // Keeps a reference to the conversion and does no work yet, so the conversion must outlive this
  // object.
  explicit RefsByBase(const Conversion& c) : c_(c) {}

  std::vector<FormId> placed(FormId base) { return of(index().placed, base); }
  std::vector<FormId> created(FormId base) { return of(index().created, base); }
  // The counts come from the width of the matching range, with no list built, because the
  // converters ask for them at each change they read.
  std::size_t placed_count(FormId base) { return count_of(index().placed, base); }
  std::size_t created_count(FormId base) { return count_of(index().created, base); }

 private:
  using Pairs = std::vector<std::pair<FormId, FormId>>;  // base, reference
  // Both lists are sorted by base before they are stored, which the binary search in range_of
  // relies on.
  struct Index {
    Pairs placed;
    Pairs created;
  };

  // Finds the run of pairs with this base by binary search. A base without references gives an
  // empty range, so of returns an empty list and count_of 0.
  static auto range_of(const Pairs& pairs, FormId base) {
    return std::ranges::equal_range(pairs, base, {}, &Pairs::value_type::first);
  }
  static std::vector<FormId> of(const Pairs& pairs, FormId base) {
    std::vector<FormId> refs;
    for (const auto& [b, ref] : range_of(pairs, base)) refs.push_back(ref);
    return refs;
  }
  static std::size_t count_of(const Pairs& pairs, FormId base) { return range_of(pairs, base).size(); }

  // The index is a snapshot taken at the first call: references or created actors added to the
  // conversion later are not seen.
  const Index& index() {
    if (!index_) {
      Index i;
      i.placed.reserve(c_.world.refs.size());
      // Turns the map from reference to base around, putting the base first so that it can be the
      // sort key.
      for (const auto& [id, p] : c_.world.refs) i.placed.emplace_back(p.base, id);
      i.created.reserve(c_.created_actor_bases.size());
      for (const auto& [id, base] : c_.created_actor_bases) i.created.emplace_back(base, id);
      // Stable: each base's references keep the order they came in.
      std::ranges::stable_sort(i.placed, {}, &Pairs::value_type::first);
      std::ranges::stable_sort(i.created, {}, &Pairs::value_type::first);
      // Assigned after both sorts, so a filled index_ is always a sorted one.
      index_ = std::move(i);
    }
    return *index_;
  }

  const Conversion& c_;
  std::optional<Index> index_;
};

// Stores a saved name for a form. It sets applied to true but never clears it, so a caller can
// pass the flag it already uses for other fields.
void take_name(Conversion& c, FormId form, const std::optional<std::string>& name, std::string_view count_key,
               bool& applied) {
  // An empty name counts as no name: it neither replaces nor clears the one in place.
  if (!name || name->empty()) return;
  // The form leaves the other name map first, so that it doesn't have an entry in both.
  c.game.forms.names.erase(form);
  c.game.forms.saved_names.insert_or_assign(form, *name);
  c.count(count_key);
  applied = true;
}

// A base's change sets a field of every reference of that base, and a later
// change of the same base sets it again: a save may repeat one base's change
// form thousands of times over thousands of its references. Each base's
// last value is kept while the changes are read and given to its references
// once, after them, which leaves the references as applying every change
// in turn would.
template <class Value>
using LastByBase = std::map<FormId, Value>;

void convert_actor_bases(Conversion& c, Forms changes, RefsByBase& by_base) {
  // Filled while the changes are read and written to the references in the loop at the end.
  LastByBase<bool> sexes;
  for (const auto& entry : save::read_actor_bases(c.save, changes)) {
    if (!entry) {
      c.leave_out(key::ACTOR_BASE, REASON_LAYOUT_NOT_UNDERSTOOD);
      continue;
    }
    const save::ActorBaseChange& b = *entry;
    auto base = usable(c, b.form_id, {"NPC_", "CREA"});
    if (!base) continue;
    bool applied = false;
    if (b.essential) {
      // Stored also when false, so a save can take the mark off a base that has it in the game
      // data.
      c.game.forms.essential.insert_or_assign(*base, *b.essential);
      c.count(key::ESSENTIAL);
      applied = true;
    }
    take_name(c, *base, b.name, key::BASE_NAMES, applied);
    // Creatures are let through by usable above but stop here and keep their sex.
    if (b.sex && c.is_record(*base, "NPC_")) {
      const bool byte_flag = (b.change_flags & FEMALE_BYTE_FLAG) != 0;
      auto npc = c.data.actor_bases.find(*base);
      // False also when the game data has no entry for the base; then the flag bit alone decides.
      const bool differs = npc != c.data.actor_bases.end() && npc->second.female != *b.sex;
      // The flag matters when changes repeat: with a base that is female in the data, a flagged
      // female copy after a male one must still be taken, though it equals the data.
      if (byte_flag || differs) {
        // The sex is stored on references, not on the base, so without a placed or created one
        // there is nowhere to put it. The count below goes up once per change, not per reference.
        const bool any = by_base.placed_count(*base) + by_base.created_count(*base) != 0;
        if (any) {
          sexes.insert_or_assign(*base, *b.sex);
          c.count(key::BASE_SEX);
        }
        applied = applied || any || byte_flag;
      }
    }
    if (applied) c.handled.actor_bases.insert(b.form_id);
  }
  for (const auto& [base, female] : sexes) {
    for (FormId ref : by_base.placed(base)) actor_entry_mut(c.game, ref).female = female;
    for (FormId ref : by_base.created(base)) actor_entry_mut(c.game, ref).female = female;
  }
}

void convert_talking_activators(Conversion& c, Forms changes, RefsByBase& by_base) {
  // An entry holding an empty optional means the save sets no actor; no entry means the references
  // are left as they are.
  LastByBase<std::optional<FormId>> actors;
  for (const auto& entry : save::read_talking_activators(c.save, changes)) {
    if (!entry) {
      c.leave_out(key::TACT, REASON_LAYOUT_NOT_UNDERSTOOD);
      continue;
    }
    const save::TalkingActivatorChange& t = *entry;
    auto activator = usable(c, t.form_id, {"TACT"});
    if (!activator) continue;
    bool applied = false;
    take_name(c, *activator, t.name, key::TACT_NAMES, applied);
    if (!t.actor.is_absent()) {
      std::optional<FormId> actor;
      bool usable_actor = true;
      // A reference that is present but names no form skips this block, leaving actor empty and
      // usable, which clears the talking actor.
      if (t.actor.kind == save::ExtraRef::Kind::form) {
        actor = c.resolve(key::TACT_ACTOR, t.actor.form);
        if (!actor) {
          // The failed lookup was already reported by resolve. The name taken above stays in force
          // either way.
          usable_actor = false;
        } else if (sim::placed_ref(c.world, *actor) == nullptr) {
          c.leave_out(key::TACT_ACTOR, REASON_NOT_PLACED);
          usable_actor = false;
        }
      }
      // Only placed references are counted and, below, written; created actors are not asked for.
      // With none placed, the actor is not stored and doesn't mark the change handled.
      if (usable_actor && by_base.placed_count(*activator) != 0) {
        actors.insert_or_assign(*activator, actor);
        c.count(key::TACT_ACTORS);
        applied = true;
      }
    }
    if (applied) c.handled.talking_activators.insert(t.form_id);
  }
  for (const auto& [activator, actor] : actors) {
    for (FormId ref : by_base.placed(activator)) {
      ActorEntry& e = actor_entry_mut(c.game, ref);
      e.talking_actor = actor;
      // Tells a talking actor set to none from one the save never touched, as both have an empty
      // talking_actor.
      e.talking_actor_set = true;
    }
  }
}

void convert_misc_items(Conversion& c, Forms changes) {
  for (const auto& entry : save::read_misc_item_changes(c.save, changes)) {
    if (!entry) {
      c.leave_out(key::MISC, REASON_LAYOUT_NOT_UNDERSTOOD);
      continue;
    }
    auto item = usable(c, entry->form_id, {"MISC"});
    if (!item) continue;
    if (entry->flags_word) {
      // Bit 0x400 is the quest item mark. A word without it stores false, which overrides the game
      // data as well.
      c.game.forms.quest_items.insert_or_assign(*item, (*entry->flags_word & 0x400) != 0);
      c.count(key::MISC_QUEST_ITEMS);
    }
    if (entry->value_word) {
      // The saved word is unsigned, so one with its top bit set becomes a negative value.
      c.game.forms.item_values.insert_or_assign(*item, static_cast<std::int32_t>(*entry->value_word));
      c.count(key::MISC_VALUES);
    }
    // Marked as soon as the change decodes and names a MISC record, whether or not it held a flag
    // word or a value.
    c.handled.misc.insert(entry->form_id);
  }
}

}  // namespace

void convert_base_forms(Conversion& c) {
  std::vector<save::ChangeForm> gathered;
  for (const save::ChangeForm& cf : c.save.change_forms)
    if (cf.change_type > 2) gathered.push_back(cf);
  // A view of the vector above, which must not grow or go away while the converters run.
  const Forms changes(gathered);
  convert_factions(c, changes);
  convert_form_lists(c, changes);
  convert_leveled_lists(c, changes);
  convert_reputations(c, changes);
  convert_challenges(c, changes);
  convert_notes(c, changes);
  convert_said_infos(c, changes);
  convert_zones(c, changes);
  convert_cells(c, changes);
  // Shared by the two converters below, so the placed references are walked at most once, and not
  // at all if neither asks.
  RefsByBase by_base(c);
  convert_actor_bases(c, changes, by_base);
  convert_talking_activators(c, changes, by_base);
  convert_misc_items(c, changes);
}

}  // namespace ziz::game
