/*
 * Judges whether the player could take a perk, either as the game stands or under a what-if read
 * from a script array, and turns the findings into script arrays. The what-if is parsed once and
 * passed down: a perk's status is built by checking its record's own data, then evaluating its
 * conditions one by one, each giving an outcome and a blocker that describes it. The requirement
 * rows reuse that same evaluator for their descriptions. Weapon filters have a separate, stricter
 * evaluator that knows a few functions and gives up on the rest. The perk list is sorted here too.
 */
#include "ziz/game/extender/iteration/perk_eligibility.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <variant>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/data/actor_value_forms.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/runs/record_ops.hpp"
#include "ziz/game/state/conditions.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/items.hpp"

namespace ziz::game {
namespace {

using script::ArrayEntry;
using script::ArrayKind;

// These are function indices as conditions store them. The command opcode is the index plus
// 0x1000, so 80 becomes 4176, the number perk_data_row writes for GetLevel.
constexpr std::uint16_t FN_GET_ACTOR_VALUE = 14, FN_GET_ITEM_COUNT = 47, FN_GET_IS_ID = 72, FN_GET_LEVEL = 80,
                        FN_GET_WEAPON_ANIM_TYPE = 108, FN_IS_WEAPON_SKILL_TYPE = 109,
                        FN_GET_BASE_ACTOR_VALUE = 277, FN_IS_IN_LIST = 372, FN_IS_WEAPON_IN_LIST = 399,
                        FN_HAS_PERK = 449, FN_GET_PERMANENT_ACTOR_VALUE = 495;

std::string_view cmp_text(snap::Cmp cmp) {
  switch (cmp) {
    case snap::Cmp::Equal: return "==";
    case snap::Cmp::NotEqual: return "!=";
    case snap::Cmp::Greater: return ">";
    case snap::Cmp::GreaterOrEqual: return ">=";
    case snap::Cmp::Less: return "<";
    case snap::Cmp::LessOrEqual: return "<=";
  }
  return "";
}

std::string number_text(double x) { return shortest_text(x); }

// The first parameter read as a number: a form slot's id or its float, a
// code or an integer as it stands; none for the other kinds.
std::optional<double> first_param_number(const snap::Condition& c) {
  if (c.params.empty()) return std::nullopt;
  const snap::ArgValue& p = c.params.front();
  if (const auto* slot = std::get_if<snap::Value>(&p)) {
    if (const auto* id = std::get_if<std::uint32_t>(slot)) return static_cast<double>(*id);
    // A slot that holds no id must hold a double, as std::get throws on anything else.
    return std::get<double>(*slot);
  }
  if (const auto* code = std::get_if<std::uint16_t>(&p)) return static_cast<double>(*code);
  if (const auto* n = std::get_if<std::int32_t>(&p)) return static_cast<double>(*n);
  return std::nullopt;
}

std::optional<FormId> first_param_form(const snap::Condition& c) {
  if (c.params.empty()) return std::nullopt;
  const auto* slot = std::get_if<snap::Value>(&c.params.front());
  if (slot == nullptr) return std::nullopt;
  const auto* id = std::get_if<std::uint32_t>(slot);
  // Id 0 means no form, so callers need not test for it again.
  if (id == nullptr || *id == 0) return std::nullopt;
  return *id;
}

double required_value(const Game& game, const snap::Condition& c) { return comparand_of(game, c.operand); }

// Looks up the name by opcode and falls back to the opcode in hex: index 80 without an entry reads
// "0x1050". Indices from 0xF000 up would give an opcode beyond 16 bits, so they skip the lookup
// instead of wrapping to another function.
std::string function_name(const Game& game, std::uint16_t index) {
  const std::uint32_t opcode = static_cast<std::uint32_t>(index) + 0x1000;
  if (opcode <= 0xFFFF)
    if (const script::FunctionEntry* f = game.data.script_library.function(static_cast<std::uint16_t>(opcode)))
      return f->name;
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(opcode));
  return buf;
}

// The name of an attribute's or a skill's own AVIF record.
std::optional<std::string> actor_value_name(const Game& game, double code) {
  const std::optional<std::uint16_t> av = exact_cast<std::uint16_t>(code);
  // The dereference below relies on this range test, which lets only codes 5 to 11 and 32 to 45
  // through.
  if (!av || !((*av >= 5 && *av <= 11) || (*av >= 32 && *av <= 45))) return std::nullopt;
  return form_full_name(game, *actor_value_info_form(*av));
}

double player_level_now(const Game& game) {
  return static_cast<double>(player_level(game));
}

const std::map<FormId, std::uint8_t>& player_ranks(const Game& game) { return game.player.perks; }

// Reads an item id from a text key: outer whitespace is dropped, then a 0x prefix, with or without
// a plus sign before it, selects hexadecimal and anything else is parsed as decimal. " +0x1F "
// gives 31. Text that does not parse yields none, and the caller skips that element.
std::optional<std::uint32_t> read_item_key(const std::string& raw) {
  std::string_view t = raw;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!t.empty() && space(t.front())) t.remove_prefix(1);
  while (!t.empty() && space(t.back())) t.remove_suffix(1);
  const std::string_view unsigned_text = t.starts_with('+') ? t.substr(1) : t;
  if (unsigned_text.size() >= 2 && unsigned_text[0] == '0' && (unsigned_text[1] == 'x' || unsigned_text[1] == 'X'))
    return parse_hex_u32(unsigned_text.substr(2));
  return parse_unsigned<std::uint32_t>(t);
}

// The result points into the game's array store and is null when the value is no array, so callers
// test it before use.
const ArrayEntry* array_of(const Game& game, const ScriptValue& v) {
  const auto* a = v.as_array();
  return a == nullptr ? nullptr : script::array_get(game.arrays, a->id);
}

std::optional<FormId> element_form(const ScriptValue& v) {
  if (const auto* r = v.as_ref()) return r->id != 0 ? std::optional<FormId>(r->id) : std::nullopt;
  // Numbers below 1 and NaN fail this comparison and name no form.
  if (const auto* n = v.as_num(); n != nullptr && n->value >= 1)
    return saturate_cast<std::uint32_t>(n->value);
  return std::nullopt;
}

PerkOutcome combine(const std::vector<snap::ConditionOutcome>& outcomes) {
  return snap::conditions_hold(outcomes) ? PerkOutcome::Pass : PerkOutcome::Fail;
}

// Gives requirement rows of every source the same seventeen keys, so a script can read them alike.
// Most neighbouring parameters are doubles, so swapping two arguments still compiles and puts
// values under the wrong keys.
ScriptValue row(Game& game, std::string_view source, FormId perk, double rank, double entry_point,
                double entry_function, double tab, double raw_function, double opcode, std::string function,
                double run_on, std::string_view comparison, double comparison_value, bool is_or, bool global,
                std::string kind, FormId arg_form, double arg_value) {
  return entries_to_script_array(
      game, {{"source", ScriptValue::str(std::string(source))},
             {"perk", ScriptValue::ref(perk)},
             {"rank", ScriptValue::num(rank)},
             {"entryPoint", ScriptValue::num(entry_point)},
             {"entryFunction", ScriptValue::num(entry_function)},
             {"tabIndex", ScriptValue::num(tab)},
             {"rawFunctionId", ScriptValue::num(raw_function)},
             {"commandOpcode", ScriptValue::num(opcode)},
             {"function", ScriptValue::str(std::move(function))},
             {"runOn", ScriptValue::num(run_on)},
             {"comparison", ScriptValue::str(std::string(comparison))},
             {"comparisonValue", ScriptValue::num(comparison_value)},
             {"isOr", ScriptValue::num(is_or ? 1 : 0)},
             {"usesGlobalComparison", ScriptValue::num(global ? 1 : 0)},
             {"kind", ScriptValue::str(std::move(kind))},
             {"argForm", ScriptValue::ref(arg_form)},
             {"argValue", ScriptValue::num(arg_value)}});
}

// An explicit id is given as it stands; otherwise the number is the position of the alternative in
// the variant, so reordering the RunOn alternatives would change what scripts see.
double run_on_number(const snap::RunOn& run_on) {
  if (const auto* id = std::get_if<snap::RunOnId>(&run_on)) return static_cast<double>(id->id);
  return static_cast<double>(run_on.index());
}

// Borrows the evaluator for its description of the condition: function name, kind and arguments.
// The outcome and the current value are dropped, so the row says what is required and not whether
// the player meets it.
ScriptValue condition_row(Game& game, std::string_view source, FormId perk, double rank, double entry_point,
                          double entry_function, double tab, const snap::Condition& c) {
  PerkWhatIf blank;
  blank.options_given = true;  // rows never run the game's own evaluator
  auto [outcome, b] = evaluate_perk_condition(game, c, blank);
  (void)outcome;
  const bool global = std::holds_alternative<snap::GlobalOperand>(c.operand);
  return row(game, source, perk, rank, entry_point, entry_function, tab, c.function,
             static_cast<double>(c.function) + 4096, b.function, run_on_number(c.run_on), cmp_text(c.cmp),
             required_value(game, c), c.or_next, global, b.kind, b.arg_form.value_or(0), b.arg_value.value_or(0));
}

}  // namespace

// Turns the script's options into overrides, deltas and sets. Keys match in any letter case,
// unknown keys are ignored, and an element of the wrong type is skipped alone without spoiling the
// rest.
PerkWhatIf perk_what_if(const Game& game, const ScriptValue* options) {
  PerkWhatIf w;
  if (options == nullptr || !options->is_array()) return w;
  // Set before the array is looked up, so even an empty options array counts as given. That
  // matters in evaluate_perk_condition, where conditions it cannot compute itself then become
  // undecided.
  w.options_given = true;
  const ArrayEntry* top = array_of(game, *options);
  if (top == nullptr) return w;
  for (const auto& [key, value] : top->entries) {
    const std::string* k = key.as_str();
    if (k == nullptr) continue;
    const std::string name = ascii_lowercase(*k);
    if (name == "level") {
      if (const auto* n = value.as_num()) w.level = n->value;
      continue;
    }
    const bool av = name == "av", avdelta = name == "avdelta";
    const bool added = name == "perksadded", removed = name == "perksremoved";
    const bool items_in = name == "itemsadded", items_out = name == "itemsremoved";
    if (!(av || avdelta || added || removed || items_in || items_out)) continue;
    const ArrayEntry* inner = array_of(game, value);
    if (inner == nullptr) continue;
    for (const auto& [ik, iv] : inner->entries) {
      if (av || avdelta) {
        const double* code = ik.as_num();
        const auto* n = iv.as_num();
        if (code == nullptr || n == nullptr) continue;
        // Codes are clamped to 16 bits before the cast: 70000 becomes 65535 and -3 becomes 0. Keys
        // that end up on the same code overwrite one another, the last one winning.
        const auto c = static_cast<std::uint16_t>(saturate_cast<std::uint32_t>(std::clamp(*code, 0.0, 65535.0)));
        (av ? w.av_overrides : w.av_deltas)[c] = n->value;
      } else if (added || removed) {
        // The perks are named by the elements' values; their keys play no part.
        if (std::optional<FormId> perk = element_form(iv)) (added ? w.perks_added : w.perks_removed).insert(*perk);
      } else {
        const auto* n = iv.as_num();
        if (n == nullptr) continue;
        std::optional<FormId> item;
        // A key that is not a number is taken to be a string, which the dereference in the other
        // branch depends on.
        if (const double* d = ik.as_num()) item = saturate_cast<std::uint32_t>(*d);
        else item = read_item_key(*ik.as_str());
        if (!item) continue;
        // Amounts add up, because one item may appear in both lists or under two spellings such as
        // "16" and "0x10". Five added and two removed leave a delta of 3.
        w.item_deltas[*item] += n->value * (items_in ? 1.0 : -1.0);
      }
    }
  }
  return w;
}

// Removal wins over addition when a perk is in both sets. Addition only lifts a missing perk to
// rank 1: a perk owned at rank 2 stays at 2.
std::uint8_t effective_perk_rank(const std::map<FormId, std::uint8_t>& ranks, FormId perk, const PerkWhatIf& what_if) {
  if (what_if.perks_removed.contains(perk)) return 0;
  auto it = ranks.find(perk);
  std::uint8_t rank = it == ranks.end() ? 0 : it->second;
  if (what_if.perks_added.contains(perk)) rank = std::max<std::uint8_t>(rank, 1);
  return rank;
}

// Works out the player's current value for a condition, compares it with the required one and
// describes the result in a blocker, which is filled in whatever the outcome, so the caller
// decides whether it is reported. Actor values, item counts, level and perk ownership are computed
// here with the what-if applied, provided the condition runs on its subject. Other conditions go
// to the game's own evaluator, with the player as subject, or stay undecided when options were
// given.
std::pair<PerkOutcome, PerkBlocker> evaluate_perk_condition(Game& game, const snap::Condition& c,
                                                            const PerkWhatIf& what_if) {
  PerkBlocker b;
  b.required = required_value(game, c);
  b.function = function_name(game, c.function);
  b.comparison = std::string(cmp_text(c.cmp));
  b.arg_form = first_param_form(c);
  const std::optional<double> param = first_param_number(c);
  const bool on_subject = std::holds_alternative<snap::RunOnSubject>(c.run_on);

  bool undecided = false;
  double current = 0;
  const bool av_function = c.function == FN_GET_ACTOR_VALUE || c.function == FN_GET_BASE_ACTOR_VALUE ||
                           c.function == FN_GET_PERMANENT_ACTOR_VALUE;
  const bool known = av_function || c.function == FN_GET_ITEM_COUNT || c.function == FN_GET_LEVEL ||
                     c.function == FN_HAS_PERK;
  if (known && on_subject) {
    if (av_function) {
      b.kind = "ActorValue";
      b.arg_value = param;
      // A parameter that is no valid code leaves the condition undecided instead of failing it.
      if (!param || !(*param >= 0 && *param <= 65535)) {  // NaN is no code either
        undecided = true;
      } else {
        const auto code = saturate_cast<std::uint16_t>(*param);
        // An override replaces the value outright and any delta for the same code is ignored. With
        // an override of 60 and a delta of 5 the result is 60; without the override, a real value
        // of 50 becomes 55.
        if (auto o = what_if.av_overrides.find(code); o != what_if.av_overrides.end()) {
          current = o->second;
        } else {
          if (c.function == FN_GET_ACTOR_VALUE) {
            Result<double> v = actor_value(game, PLAYER_REF, code);
            current = v ? *v : 0;
          } else {
            Result<BaseParts> v = base_actor_value_opt(game, PLAYER_REF, code);
            // When the lookup fails, the value stays 0 and a delta still applies to it.
            if (v) current = v->base + (c.function == FN_GET_PERMANENT_ACTOR_VALUE ? v->permanent : 0);
          }
          if (auto d = what_if.av_deltas.find(code); d != what_if.av_deltas.end()) current += d->second;
        }
      }
    } else if (c.function == FN_GET_ITEM_COUNT) {
      b.kind = "ItemCount";
      if (b.arg_form) {
        sim::SimResult<std::int32_t> n = sim::item_count(game.sim, PLAYER_REF, *b.arg_form);
        current = n ? *n : 0;
        if (auto d = what_if.item_deltas.find(*b.arg_form); d != what_if.item_deltas.end()) current += d->second;
        // A what-if may remove more than the player has: 2 held with a delta of -5 counts as 0,
        // not -3.
        current = std::max(current, 0.0);
      }
    } else if (c.function == FN_GET_LEVEL) {
      b.kind = "Level";
      current = what_if.level.value_or(player_level_now(game));
    } else {
      b.kind = "HasPerk";
      // The rank is reduced to 0 or 1, so a condition asking for a value of 2 is not met by a
      // second rank.
      if (b.arg_form) current = effective_perk_rank(player_ranks(game), *b.arg_form, what_if) > 0 ? 1 : 0;
    }
  } else {
    // One of the known functions lands here too when it runs on something other than the subject.
    b.kind = "Opaque";
    // The game's evaluator is not given the what-if, so its answer would describe the real player
    // and not the supposed one.
    if (what_if.options_given) undecided = true;
    else current = condition_value(game, c, PLAYER_REF, "perk requirement");
  }

  std::string label;
  if (c.function == FN_GET_ITEM_COUNT || c.function == FN_HAS_PERK) {
    if (b.arg_form) label = form_label(game.data, *b.arg_form);
  } else if (c.function == FN_GET_LEVEL) {
    label = "Level";
  } else {
    // A missing parameter becomes -1, which has no actor value name and so takes the plain "AV"
    // label.
    const double n = param.value_or(-1);
    if (std::optional<std::string> name = actor_value_name(game, n)) label = *name;
    else label = "AV " + number_text(n);
  }
  if (undecided) current = 0;
  b.current = current;
  b.text = label + " " + b.comparison + " " + number_text(b.required) + ", have " + number_text(current);
  if (undecided) return {PerkOutcome::Undecided, std::move(b)};
  return {snap::compare(c.cmp, current, b.required) ? PerkOutcome::Pass : PerkOutcome::Fail, std::move(b)};
}

// Collects everything that stands between the player and the perk, then sums it up in one status
// word. The skip bits switch off single checks on the record's data, but a minimum level and the
// conditions are always judged. No record gives no status.
std::optional<PerkStatus> perk_status(Game& game, FormId perk, const PerkWhatIf& what_if, std::uint8_t skip) {
  const snap::PerkData* record = perk_record(game, perk);
  if (record == nullptr) return std::nullopt;
  const snap::PerkData p = *record;  // judging may touch the game's own perk copies
  PerkStatus s;
  s.owned_rank = effective_perk_rank(player_ranks(game), perk, what_if);
  s.max_rank = perk_rank_count(p);
  const double level = what_if.level.value_or(player_level_now(game));

  // These blockers state a fact and compare nothing. Their comparison is not set here, so
  // blockers_to_array reports no missing amount for them.
  auto data_blocker = [&](std::string kind, std::string text) {
    PerkBlocker b;
    b.function = "PerkData";
    b.kind = std::move(kind);
    b.text = std::move(text);
    b.arg_form = perk;
    s.blockers.push_back(std::move(b));
  };
  if (!(skip & PERK_SKIP_OWNED_MAX) && s.owned_rank >= s.max_rank) data_blocker("OwnedMaxRank", "Owned at its highest rank");
  if (!(skip & PERK_SKIP_TRAIT) && p.is_trait) {
    data_blocker("Trait", "A trait");
    // The static flag marks blocks that lie in the perk's record, which no change to the player
    // would lift. Owning the highest rank, too low a level and failed conditions leave it alone.
    s.static_blocker = true;
  }
  if (!(skip & PERK_SKIP_HIDDEN) && p.hidden) {
    data_blocker("Hidden", "Hidden");
    s.static_blocker = true;
  }
  if (!(skip & PERK_SKIP_NON_PLAYABLE) && !p.playable) {
    data_blocker("NonPlayable", "Not playable");
    s.static_blocker = true;
  }
  // Level 0 means that the perk has no level requirement, and the NonLevelUp check below handles
  // it instead. With a minimum of 10 at level 8, the blocker carries both numbers and scripts see
  // 2 missing.
  if (p.min_level != 0 && level < p.min_level) {
    PerkBlocker b;
    b.function = "GetLevel";
    b.kind = "Level";
    b.comparison = ">=";
    b.current = level;
    b.required = p.min_level;
    b.text = "Level >= " + number_text(static_cast<double>(p.min_level)) + ", have " + number_text(level);
    s.blockers.push_back(std::move(b));
  }
  if (p.min_level == 0 && !(skip & PERK_SKIP_NON_LEVEL_UP)) {
    data_blocker("NonLevelUp", "Not offered at level up");
    s.static_blocker = true;
  }

  std::vector<snap::ConditionOutcome> outcomes;
  std::vector<PerkBlocker> failed;
  if (p.conditions)
    for (const snap::Condition& c : *p.conditions) {
      auto [outcome, b] = evaluate_perk_condition(game, c, what_if);
      // An undecided condition counts as met here, so it cannot block the perk by itself. It is
      // listed as indeterminate instead, which can turn the final status into "unknown".
      outcomes.push_back({outcome != PerkOutcome::Fail, c.or_next});
      if (outcome == PerkOutcome::Fail) failed.push_back(std::move(b));
      else if (outcome == PerkOutcome::Undecided) s.indeterminate.push_back(std::move(b));
    }
  // Failures are reported only if the list as a whole fails. When one of two alternatives fails
  // and the other carries the list, the failed one is not shown as a blocker.
  if (!snap::conditions_hold(outcomes))
    for (PerkBlocker& b : failed) s.blockers.push_back(std::move(b));

  // The order decides the status. Owning the highest rank also adds a blocker, so it has to be
  // tested before "blocked"; and a known blocker outweighs conditions that could not be judged.
  if (!(skip & PERK_SKIP_OWNED_MAX) && s.owned_rank >= s.max_rank) s.status = "owned_max";
  else if (!s.blockers.empty()) s.status = "blocked";
  else if (!s.indeterminate.empty()) s.status = "unknown";
  else s.status = "takeable";
  return s;
}

// Each call adds a new string-keyed array to the game's store and returns a value that refers to
// it. Nested arrays are built first and passed in as values.
ScriptValue entries_to_script_array(Game& game, std::vector<std::pair<std::string, ScriptValue>> entries) {
  std::vector<script::ArrayElement> elements;
  elements.reserve(entries.size());
  for (auto& [k, v] : entries) elements.emplace_back(script::ArrayKey(std::move(k)), std::move(v));
  return ScriptValue::array(script::new_array(game.arrays, ArrayKind::StringMap, std::move(elements)));
}

ScriptValue perk_status_map(Game& game, FormId perk, const PerkStatus& s) {
  // The name is read from the game data, not through perk_record, and is empty for a perk that the
  // data does not list.
  auto name = game.data.perks.find(perk);
  ScriptValue blockers = blockers_to_array(game, s.blockers);
  ScriptValue undecided = blockers_to_array(game, s.indeterminate);
  return entries_to_script_array(
      game, {{"perk", ScriptValue::ref(perk)},
             {"name", ScriptValue::str(name == game.data.perks.end() ? std::string() : name->second.name)},
             {"ownedRank", ScriptValue::num(s.owned_rank)},
             {"nextRank", ScriptValue::num(std::min<int>(s.owned_rank + 1, s.max_rank))},
             {"maxRank", ScriptValue::num(s.max_rank)},
             {"eligible", ScriptValue::num(s.status == "takeable" ? 1 : 0)},
             {"status", ScriptValue::str(s.status)},
             {"blockers", blockers},
             {"indeterminate", undecided}});
}

// Makes one map per blocker, in the order given, and adds how much the player is short of the
// requirement. Undecided blockers pass through here as well; their current value is 0, so the
// whole requirement shows as missing.
ScriptValue blockers_to_array(Game& game, const std::vector<PerkBlocker>& blockers) {
  std::vector<ScriptValue> maps;
  maps.reserve(blockers.size());
  for (const PerkBlocker& b : blockers) {
    double missing = 0;
    // A strict comparison needs one more than the required value: for "> 5" with 3 held, 3 are
    // missing, while ">= 5" lacks 2. The floor at 0 covers requirements already met, and other
    // comparisons report 0.
    if (b.comparison == ">") missing = std::max(b.required - b.current + 1, 0.0);
    else if (b.comparison == ">=") missing = std::max(b.required - b.current, 0.0);
    maps.push_back(entries_to_script_array(game, {{"kind", ScriptValue::str(b.kind)},
                                                  {"function", ScriptValue::str(b.function)},
                                                  {"comparison", ScriptValue::str(b.comparison)},
                                                  {"currentValue", ScriptValue::num(b.current)},
                                                  {"requiredValue", ScriptValue::num(b.required)},
                                                  {"missingValue", ScriptValue::num(missing)},
                                                  {"argForm", ScriptValue::ref(b.arg_form.value_or(0))},
                                                  {"argValue", ScriptValue::num(b.arg_value.value_or(0))},
                                                  {"text", ScriptValue::str(b.text)}}));
  }
  return new_array_from_values(game, std::move(maps));
}

// Puts a fact from the perk's record into the shape of a condition row. The value -1 fills the
// entry point and tab columns, and the function and opcode columns too unless the row stands for
// GetLevel.
ScriptValue perk_data_row(Game& game, FormId perk, std::string_view kind, std::string_view function,
                          std::string_view comparison, double value) {
  const bool level = function == "GetLevel";
  return row(game, "PerkDataRequirement", perk, 0, -1, -1, -1, level ? FN_GET_LEVEL : -1, level ? 4176 : -1,
             std::string(function), 0, comparison, value, false, false, std::string(kind), 0, 0);
}

// Lists the perk's requirements in a fixed order: the level row, the flags, the top-level
// conditions, then the filters of its entry points. The first row is there for any perk with a
// record, as Level or as NonLevelUp. A perk without a record gives an empty list.
std::vector<ScriptValue> perk_requirement_rows(Game& game, FormId perk) {
  const snap::PerkData* record = perk_record(game, perk);
  if (record == nullptr) return {};
  // Copied for the same reason as in perk_status, since each condition row runs the evaluator on a
  // game it may change.
  const snap::PerkData p = *record;
  std::vector<ScriptValue> rows;
  if (p.min_level != 0) rows.push_back(perk_data_row(game, perk, "Level", "GetLevel", ">=", p.min_level));
  else rows.push_back(perk_data_row(game, perk, "NonLevelUp", "PerkData", "", 0));
  if (p.is_trait) rows.push_back(perk_data_row(game, perk, "Trait", "PerkData", "", 0));
  if (p.hidden) rows.push_back(perk_data_row(game, perk, "Hidden", "PerkData", "", 0));
  if (!p.playable) rows.push_back(perk_data_row(game, perk, "NonPlayable", "PerkData", "", 0));
  if (p.conditions)
    for (const snap::Condition& c : *p.conditions)
      rows.push_back(condition_row(game, "TopLevelRequirement", perk, 0, -1, -1, -1, c));
  for (const snap::PerkEntry& e : p.entries) {
    const auto* ep = std::get_if<snap::PerkEntryPoint>(&e.effect);
    // Effects of other kinds, and entry points without condition tabs, have no filter to list.
    if (ep == nullptr || !ep->condition_tabs) continue;
    for (const snap::PerkConditionTab& t : *ep->condition_tabs)
      rows.push_back(condition_row(game, "EntryPointFilter", perk, e.rank, ep->entry_point, ep->entry_function,
                                   t.tab, t.condition));
  }
  return rows;
}

// Tells whether a weapon passes an entry point's conditions. A single condition that cannot be
// judged makes the whole answer undecided, even after others have failed, unlike perk_status,
// which goes on and counts it as met. An empty list is undecided too, not a pass.
PerkOutcome weapon_filter_result(const Game& game, const std::vector<snap::Condition>& conditions, FormId weapon) {
  if (conditions.empty()) return PerkOutcome::Undecided;
  const bool is_weapon = has_record_type(game.data, weapon, "WEAP");
  std::vector<snap::ConditionOutcome> outcomes;
  for (const snap::Condition& c : conditions) {
    double t = 0;
    switch (c.function) {
      // A condition without a form parameter matches no weapon, as an empty optional never equals
      // an id.
      case FN_GET_IS_ID: t = first_param_form(c) == weapon ? 1 : 0; break;
      case FN_GET_WEAPON_ANIM_TYPE: {
        if (!is_weapon || !weapon_animation_code(game, weapon)) return PerkOutcome::Undecided;
        t = static_cast<double>(weapon_anim_type_of(game, weapon));
        break;
      }
      case FN_IS_WEAPON_SKILL_TYPE: {
        const std::optional<double> skill = first_param_number(c);
        if (!is_weapon || !skill) return PerkOutcome::Undecided;
        auto own = game.data.weapon_skills.find(weapon);
        // A weapon with no entry in the skill table gives 0 and does not make the result
        // undecided.
        t = own != game.data.weapon_skills.end() && static_cast<double>(own->second) == *skill ? 1 : 0;
        break;
      }
      case FN_IS_IN_LIST:
      case FN_IS_WEAPON_IN_LIST: {
        const std::optional<FormId> list = first_param_form(c);
        t = list && form_list_contains(game, *list, weapon) ? 1 : 0;
        break;
      }
      default: return PerkOutcome::Undecided;
    }
    const double required =
        std::holds_alternative<snap::GlobalOperand>(c.operand) ? 1.0 : std::get<double>(c.operand);
    outcomes.push_back({snap::compare(c.cmp, t, required), c.or_next});
  }
  return combine(outcomes);
}

// Sorts by minimum level, then by name, then by form id. The id settles perks that share level and
// name, so the order is the same on every call. Names compare byte by byte, which puts capitals
// before small letters.
std::vector<FormId> perks_in_level_order(const Game& game) {
  std::vector<std::tuple<std::uint8_t, std::string, FormId>> keyed;
  for (const auto& [id, data_perk] : game.data.perks) {
    const snap::PerkData* p = perk_record(game, id);
    // The record from perk_record decides the sort keys; the game data's own entry stands in when
    // there is none, so no perk drops out.
    if (p == nullptr) p = &data_perk;
    keyed.emplace_back(p->min_level, p->name, id);
  }
  std::ranges::sort(keyed);
  std::vector<FormId> out;
  out.reserve(keyed.size());
  for (const auto& k : keyed) out.push_back(std::get<2>(k));
  return out;
}

}  // namespace ziz::game
