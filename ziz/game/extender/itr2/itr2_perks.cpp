/*
 * Reports which perks can be taken, what blocks them, and which perks have entry points that bear
 * on a given form. Standing comes from perk_status, fed with an optional what-if argument and a
 * byte of skip bits. The form query first matches a perk's entries against the subject, then
 * combines those matches with the status into one word for the script.
 */
#include <algorithm>
#include <set>
#include <string>

#include "ziz/game/extender/iteration/perk_eligibility.hpp"
#include "ziz/game/extender/itr2/itr2_calls.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace {

// This bit and the two below sit in the low byte of the options, so perks_for_form also passes
// them on to perk_status among the skip bits.
constexpr std::int64_t FOR_FORM_CONTEXTUAL = 0x20;
// Both bits must be set to have any effect; 0x40 alone leaves undecided entries out.
constexpr std::int64_t FOR_FORM_UNKNOWN = 0xC0;

// Accepts only a form that is a key of the game data's perks, so callers can treat an empty result
// as a bad argument.
std::optional<FormId> perk_argument(const Itr2Call& call, std::size_t i) {
  std::optional<FormId> id = call.form(i);
  if (!id || !call.game.data.perks.contains(*id)) return std::nullopt;
  return id;
}

// A missing argument is passed on as a null pointer, not as a default value.
PerkWhatIf context(const Itr2Call& call, std::size_t i) {
  return perk_what_if(call.game, i < call.args.size() ? &call.args[i] : nullptr);
}

// Keeps the low byte and drops the rest: 0x1FF gives 0xFF, and so does -1.
std::uint8_t skip_bits(std::int64_t options) { return static_cast<std::uint8_t>(options & 0xFF); }

}  // namespace

// Serves two commands that differ in their result: getperkblockers returns just the blocker array,
// the other the whole status map. A form that is no perk, or a perk without a status, gives 0.
ScriptValue eligibility(Itr2Call& call) {
  const std::optional<FormId> perk = perk_argument(call, 0);
  if (!perk) return num(0);
  const PerkWhatIf w = call.args.size() > 1 ? context(call, 1) : PerkWhatIf{};
  const std::optional<PerkStatus> s = perk_status(call.game, *perk, w, skip_bits(call.integer(2, 0)));
  if (!s) return num(0);
  if (call.name == "getperkblockers") return blockers_to_array(call.game, s->blockers);
  return perk_status_map(call.game, *perk, *s);
}

ScriptValue eligible_perks(Itr2Call& call) {
  const PerkWhatIf w = context(call, 0);
  const std::uint8_t skip = skip_bits(call.integer(1, 0));
  std::vector<ScriptValue> records;
  for (FormId perk : perks_in_level_order(call.game)) {
    const std::optional<PerkStatus> s = perk_status(call.game, perk, w, skip);
    // Perks without a status are skipped along with those in other states, so the array holds
    // takeable ones in the order perks_in_level_order gave.
    if (s && s->status == "takeable") records.push_back(perk_status_map(call.game, perk, *s));
  }
  return new_array_from_values(call.game, std::move(records));
}

namespace {

// An index without a name here gives an empty string; the record still carries the number, so
// scripts can tell such entry points apart.
std::string_view entry_point_name(std::uint8_t index) {
  switch (index) {
    case 0: return "Calculate Weapon Damage";
    case 1: return "Calculate My Critical Hit Chance";
    case 2: return "Calculate My Critical Hit Damage";
    case 6: return "Adjust Limb Damage";
    case 8: return "Calculate To Hit Chance";
    case 34: return "Calculate Gun Spread";
    case 36: return "Modify Enemy Critical Hit Chance";
    case 37: return "Reload Speed";
    case 38: return "Equip Speed";
    case 40: return "Action Point Cost";
    case 43: return "Modify Attack Speed";
    case 52: return "Knockdown Chance";
    case 53: return "Modify Weapon Strength Req";
    case 54: return "Modify Aiming Move Speed";
    case 56: return "Modify Damage Threshold (defender)";
    case 57: return "Modify Chance for Ammo Item";
    case 58: return "Modify Damage Threshold (attacker)";
    case 59: return "Modify Throwing Velocity";
    case 68: return "Modify Item Damage";
    default: return "";
  }
}

// One perk entry that bears on the subject. The tabs field counts distinct condition tabs, not
// conditions.
struct MatchedEntry {
  std::uint8_t rank = 0;
  std::uint8_t entry_point = 0;
  std::uint8_t entry_function = 0;
  std::size_t tabs = 0;
  std::string match;  // "filter", "contextual" or "unknown"
};

// Judges one entry against the subject by its condition tabs. Effects that are not entry points,
// and entry points without conditions, never match, as nothing ties them to a form.
std::optional<MatchedEntry> match_entry(const Game& game, const snap::PerkEntry& e, FormId subject,
                                        std::int64_t options) {
  const auto* ep = std::get_if<snap::PerkEntryPoint>(&e.effect);
  if (ep == nullptr || !ep->condition_tabs) return std::nullopt;
  // Several conditions may share a tab, so the set counts each tab once, in ascending order:
  // conditions on tabs 0, 0 and 1 give two tabs.
  std::set<std::uint8_t> tabs;
  for (const snap::PerkConditionTab& t : *ep->condition_tabs) tabs.insert(t.tab);
  if (tabs.empty()) return std::nullopt;
  MatchedEntry m{e.rank, ep->entry_point, ep->entry_function, tabs.size(), ""};
  // Gathers the conditions of one tab, or of the whole entry when no tab is given.
  auto of_tab = [&](std::optional<std::uint8_t> tab) {
    std::vector<snap::Condition> out;
    for (const snap::PerkConditionTab& t : *ep->condition_tabs)
      if (!tab || t.tab == *tab) out.push_back(t.condition);
    return out;
  };
  if (tabs.size() == 1) {
    // With a single tab its verdict is the entry's verdict. Undecided counts as a match only when
    // the caller asked for unknowns, and a failure drops the entry.
    const PerkOutcome o = weapon_filter_result(game, of_tab(std::nullopt), subject);
    if (o == PerkOutcome::Pass) m.match = "filter";
    else if (o == PerkOutcome::Undecided && (options & FOR_FORM_UNKNOWN) == FOR_FORM_UNKNOWN) m.match = "unknown";
    else return std::nullopt;
    return m;
  }
  // With several tabs one passing tab is enough and the rest are not tried. Undecided tabs are
  // passed over here whatever the options say. The caller's bit decides whether the match is
  // labelled contextual or filter.
  for (std::uint8_t tab : tabs)
    if (weapon_filter_result(game, of_tab(tab), subject) == PerkOutcome::Pass) {
      m.match = (options & FOR_FORM_CONTEXTUAL) != 0 ? "contextual" : "filter";
      return m;
    }
  return std::nullopt;
}

}  // namespace

ScriptValue perks_for_form(Itr2Call& call) {
  Game& game = call.game;
  const std::optional<FormId> arg = call.form(0);
  if (!arg) return num(0);
  // A form that does not resolve is used under its own id.
  const FormId subject = resolve_form_id(game, *arg).value_or(*arg);
  const PerkWhatIf w = call.args.size() >= 2 ? context(call, 1) : PerkWhatIf{};
  const std::int64_t options = call.args.size() >= 3 ? call.integer(2, 0) : 0;
  std::vector<FormId> ids;
  ids.reserve(game.data.perks.size());
  for (const auto& [id, p] : game.data.perks) ids.push_back(id);
  // Sorting makes the output order depend on the ids and not on how the perk container iterates.
  std::ranges::sort(ids);

  std::vector<ScriptValue> records;
  for (FormId id : ids) {
    // Entries are read from the record perk_record returns, while the name further down comes from
    // the game data.
    const snap::PerkData* record = perk_record(game, id);
    if (record == nullptr) continue;
    std::vector<MatchedEntry> matched;
    for (const snap::PerkEntry& e : record->entries)
      if (std::optional<MatchedEntry> m = match_entry(game, e, subject, options)) matched.push_back(std::move(*m));
    // Leaving here spares the status work for perks that do not concern the subject, and
    // guarantees that the all_of over the matches below never sees an empty list.
    if (matched.empty()) continue;
    const bool trait = record->is_trait;
    // PERK_SKIP_OWNED_MAX is added whatever options the caller gave.
    const std::optional<PerkStatus> s = perk_status(game, id, w, skip_bits(options | PERK_SKIP_OWNED_MAX));
    if (!s) continue;
    // Drops a perk that is not owned and has a static blocker. Traits stay in, and so does a perk
    // already owned.
    if (s->owned_rank == 0 && s->static_blocker && !trait) continue;

    const bool all_contextual =
        std::ranges::all_of(matched, [](const MatchedEntry& m) { return m.match == "contextual"; });
    const bool some_unknown = std::ranges::any_of(matched, [](const MatchedEntry& m) { return m.match == "unknown"; });
    // The emptiness test is needed because all_of is true for an empty list. Blockers of Level and
    // ActorValue make the perk "future"; one blocker of another kind among them rules that out.
    const bool only_growth = !s->blockers.empty() && std::ranges::all_of(s->blockers, [](const PerkBlocker& b) {
      return b.kind == "ActorValue" || b.kind == "Level";
    });
    std::string standing;
    // The first matching case wins, so the order matters. An owned perk is "owned_active" even
    // when its matches are all contextual, and a contextual or unknown match hides "takeable". The
    // separate eligible field still follows the perk's own status, so a record can read
    // "contextual" with eligible 1.
    if (s->owned_rank > 0) standing = "owned_active";
    else if (all_contextual) standing = "contextual";
    else if (some_unknown) standing = "unknown";
    else if (s->status == "takeable") standing = "takeable";
    else if (only_growth) standing = "future";
    else if (s->status == "unknown") standing = "unknown";
    else standing = "blocked";

    // Lists every matched entry, so a script can see which one gave the perk its contextual or
    // unknown mark.
    std::vector<ScriptValue> entries;
    for (const MatchedEntry& m : matched)
      entries.push_back(entries_to_script_array(
          game, {{"rank", num(m.rank)},
                 {"entryPoint", num(m.entry_point)},
                 {"entryPointName", ScriptValue::str(std::string(entry_point_name(m.entry_point)))},
                 {"entryFunction", num(m.entry_function)},
                 {"conditionTabs", num(static_cast<double>(m.tabs))},
                 {"match", ScriptValue::str(m.match)},
                 {"contextual", num(m.match == "contextual" ? 1 : 0)},
                 {"unknown", num(m.match == "unknown" ? 1 : 0)}}));
    auto name = game.data.perks.find(id);
    ScriptValue blockers = blockers_to_array(game, s->blockers);
    ScriptValue undecided = blockers_to_array(game, s->indeterminate);
    ScriptValue entry_array = new_array_from_values(game, std::move(entries));
    // The next rank stops at the maximum: owned 1 of 3 gives 2, owned 3 of 3 gives 3. The status
    // field holds the combined standing worked out above, not the raw status.
    records.push_back(entries_to_script_array(
        game, {{"perk", ref(id)},
               {"name", ScriptValue::str(name == game.data.perks.end() ? std::string() : name->second.name)},
               {"subject", ref(subject)},
               {"ownedRank", num(s->owned_rank)},
               {"nextRank", num(std::min<int>(s->owned_rank + 1, s->max_rank))},
               {"maxRank", num(s->max_rank)},
               {"relevant", num(1)},
               {"eligible", num(s->status == "takeable" ? 1 : 0)},
               {"owned", num(s->owned_rank > 0 ? 1 : 0)},
               {"contextual", num(all_contextual ? 1 : 0)},
               {"unknown", num(some_unknown ? 1 : 0)},
               {"status", ScriptValue::str(standing)},
               {"blockers", blockers},
               {"indeterminate", undecided},
               {"matchedEntryPoints", entry_array}}));
  }
  return new_array_from_values(game, std::move(records));
}

ScriptValue perk_conditions(Itr2Call& call) {
  const std::optional<FormId> perk = perk_argument(call, 0);
  // The number 0 in place of an array tells the script that the argument was not a perk.
  if (!perk) return num(0);
  return new_array_from_values(call.game, perk_requirement_rows(call.game, *perk));
}

}  // namespace ziz::game
