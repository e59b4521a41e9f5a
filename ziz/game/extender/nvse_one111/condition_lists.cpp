/*
 * Lets scripts read, edit and evaluate the condition lists of forms. decode_condition_name turns a
 * composed command name into an operation and a kind, and condition_list_command uses the kind to
 * read a key from the arguments that names one list. Reads take the game's override for that key
 * if there is one and the loaded data otherwise. The data itself is never changed: the first edit
 * copies the list into the overrides, and later reads and edits work on that copy.
 */
#include "ziz/game/extender/nvse_one111/condition_lists.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/filters.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/state/conditions.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;
using snap::ArgValue;
using snap::Condition;
using snap::ConditionList;

// The answer of a failed GetInt or GetFloat, since 0 is an ordinary field value.
constexpr double NO_NUMBER = -2147483648.0;
constexpr std::uint16_t PLACEHOLDER_FUNCTION = 40;  // what new conditions call
// Scripts see a function as its number plus this base: function 40 reads as 4136, and set_function
// subtracts the base again.
constexpr std::uint32_t OPCODE_BASE = 4096;

using answers::number, answers::reference;

using readers::integer_arg;

// ---- parameter classes ------------------------------------------------------------

constexpr std::array<std::string_view, 6> REFERENCE_LIKE{"ptActor",     "ptReference",  "ptMapMarker",
                                                         "ptContainer", "ptFurniture", "ptObjectReference"};

// The class a condition's parameter reports: 0 a number or a code, 2 a
// reference, 3 another form.
int param_type_class(std::string_view type) {
  // Types that do not store a form are sorted out first, so the name list only has to separate
  // references from other forms.
  if (condition_param_kind(type) != ConditionParamKind::Form) return 0;
  if (std::ranges::find(REFERENCE_LIKE, type) != REFERENCE_LIKE.end()) return 2;
  return 3;
}

using Storage = ConditionParamKind;

// Null means that the data lists no parameter types for the function. The pointer looks into the
// game's data and is not owned by the caller.
const std::vector<std::string>* param_types(const Game& game, std::uint16_t function) {
  auto it = game.data.condition_param_kinds.find(function);
  return it == game.data.condition_param_kinds.end() ? nullptr : &it->second;
}

// A parameter holds a form when it is the id alternative of a plain value.
const std::uint32_t* param_form(const ArgValue& p) {
  const auto* v = std::get_if<snap::Value>(&p);
  return v == nullptr ? nullptr : std::get_if<std::uint32_t>(v);
}
const double* param_number(const ArgValue& p) {
  const auto* v = std::get_if<snap::Value>(&p);
  return v == nullptr ? nullptr : std::get_if<double>(v);
}
// A code sits directly in the ArgValue, while forms and numbers are one level down inside its
// Value. The three readers therefore never match the same parameter.
const std::uint16_t* param_code(const ArgValue& p) { return std::get_if<std::uint16_t>(&p); }

// The zero has to be of the right alternative: a form slot holding 0.0 would be taken for a number
// by param_form and everything built on it.
ArgValue new_param(Storage kind) {
  switch (kind) {
    case Storage::Code: return ArgValue(std::uint16_t{0});
    case Storage::Form: return ArgValue(snap::Value(std::uint32_t{0}));
    case Storage::Number: break;
  }
  return ArgValue(snap::Value(0.0));
}

bool param_fits(const ArgValue& p, Storage kind) {
  switch (kind) {
    case Storage::Code: return param_code(p) != nullptr;
    case Storage::Form: return param_form(p) != nullptr;
    case Storage::Number: break;
  }
  // Whatever is neither a code nor a form counts as a number, so other alternatives of a plain
  // value are kept as well.
  return param_code(p) == nullptr && param_form(p) == nullptr;
}

// Declared types decide over what is stored, and -1 means that there is no such parameter. Without
// declared types the stored value has to do: an id then reports 3, never 2, because nothing tells
// that it is a reference.
int param_class_of(const Game& game, const Condition& c, std::size_t n) {
  if (const std::vector<std::string>* types = param_types(game, c.function))
    return n < types->size() ? param_type_class((*types)[n]) : -1;
  if (n >= c.params.size()) return -1;
  return param_form(c.params[n]) != nullptr ? 3 : 0;
}

// Makes params[n] exist, filling any gap with the number 0. The caller then writes the value it
// wants at n.
void extend_params(Condition& c, std::size_t n) {
  while (c.params.size() <= n) c.params.emplace_back(snap::Value(0.0));
}

// ---- the lists --------------------------------------------------------------------

std::optional<ConditionKey> key_of(Args args, std::uint32_t kind) {
  // Each kind reads one more argument than the one before: the form alone, then one index, then
  // two.
  const std::optional<FormId> form = arg_form_id(args, 0);
  if (!form) return std::nullopt;
  ConditionKey key{kind, *form, 0, 0};
  const auto index = [](std::int64_t v) -> std::optional<std::int32_t> {
    // Narrowing without this check would wrap to a different list: 4294967296 would become index
    // 0.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
      return std::nullopt;
    return static_cast<std::int32_t>(v);
  };
  if (kind >= 1) {
    // A missing index becomes -1. For kind 2 that selects the form's own list; for kind 1 the data
    // has no list at -1.
    const std::optional<std::int32_t> first = index(integer_arg(args, 1).value_or(-1));
    if (!first) return std::nullopt;
    key.first = *first;
  }
  // With -1 the third argument is not read and second stays 0, so the form's own list has one key,
  // and one override, whatever the script passes there.
  if (kind == 2 && key.first != -1) {
    const std::optional<std::int32_t> second = index(integer_arg(args, 2).value_or(0));
    if (!second) return std::nullopt;
    key.second = *second;
  }
  return key;
}

// Gives a copy of the list. No value means that the form has no such list, which callers answer
// differently from an empty one.
std::optional<ConditionList> data_conditions(const Game& game, const ConditionKey& key) {
  const snap::GameData& d = game.data;
  // A clone finds its conditions under its source's id. The override key keeps the clone's own id,
  // so editing a clone's list does not alter the source's.
  const FormId src = clone_source(game, key.form);
  // Null for an index outside the list, negative ones included.
  const auto at = [](const auto& list, std::int64_t i) -> const auto* {
    return i >= 0 && static_cast<std::uint64_t>(i) < list.size() ? &list[static_cast<std::size_t>(i)] : nullptr;
  };
  if (key.kind == 0) {
    if (auto it = d.recipes.find(src); it != d.recipes.end()) return it->second.conditions;
    if (auto it = d.idles.find(src); it != d.idles.end()) return it->second.conditions;
    if (auto it = d.dialogue_entries.find(src); it != d.dialogue_entries.end()) return it->second.conditions;
    if (const snap::PackageData* p = package_record(game, src)) return p->conditions;
    return std::nullopt;
  }
  if (key.kind == 1) {
    if (key.first < 0) return std::nullopt;
    if (auto it = d.effect_lists.find(src); it != d.effect_lists.end()) {
      const snap::EffectItem* e = at(it->second, key.first);
      return e == nullptr ? std::nullopt : std::optional<ConditionList>(e->conditions);
    }
    if (auto it = d.messages.find(src); it != d.messages.end()) {
      const ConditionList* l = at(it->second.button_conditions, key.first);
      return l == nullptr ? std::nullopt : std::optional<ConditionList>(*l);
    }
    if (auto it = d.terminals.find(src); it != d.terminals.end()) {
      const snap::TerminalMenuItem* item = at(it->second.items, key.first);
      return item == nullptr ? std::nullopt : std::optional<ConditionList>(item->conditions);
    }
    return std::nullopt;
  }
  if (auto it = d.quests.find(src); it != d.quests.end()) {
    if (key.first == -1) return it->second.conditions;
    if (key.first < 0 || key.second < 0) return std::nullopt;
    const auto& objectives = it->second.objectives;  // ascending by objective number
    if (static_cast<std::size_t>(key.first) >= objectives.size()) return std::nullopt;
    // first is a position, not an objective number: with objectives 10, 20 and 30, a first of 1
    // selects 20.
    const snap::IndexedEntry& objective = std::next(objectives.begin(), key.first)->second;
    const snap::ConditionedTarget* t = at(objective.targets, key.second);
    return t == nullptr ? std::nullopt : std::optional<ConditionList>(t->conditions);
  }
  if (auto it = d.perks.find(src); it != d.perks.end()) {
    if (key.first == -1) return it->second.conditions;
    const snap::PerkEntry* entry = at(it->second.entries, key.first);
    // A tab below 0 names no tab of the entry: its list is empty, not missing.
    if (entry == nullptr || key.second >= 3) return std::nullopt;
    // Only entry points can carry condition tabs; an entry with another effect, or without tabs,
    // has no list to offer.
    const auto* point = std::get_if<snap::PerkEntryPoint>(&entry->effect);
    if (point == nullptr || !point->condition_tabs) return std::nullopt;
    // The tabs are stored flat, one condition with its tab number each. For tabs 0, 1, 0 and a
    // second of 0, the first and third conditions make up the list, in that order.
    ConditionList out;
    for (const snap::PerkConditionTab& tab : *point->condition_tabs)
      if (tab.tab == key.second) out.push_back(tab.condition);
    return out;
  }
  return std::nullopt;
}

// Gives the list to edit, creating the override from the data on first use; null when the form has
// no such list. The override is made before the caller checks its index, so callers that must
// leave no trace on refusal have to check first, as the setters do.
ConditionList* conditions_mut(Game& game, const ConditionKey& key) {
  ConditionOverrides& overrides = condition_overrides(game);
  if (auto it = overrides.find(key); it != overrides.end()) return &it->second;
  std::optional<ConditionList> found = data_conditions(game, key);
  if (!found) return nullptr;
  return &overrides.emplace(key, std::move(*found)).first->second;
}

// Turns a script's index into one that is certain to lie in the list. Missing arguments arrive as
// -1 and are refused here.
std::optional<std::size_t> position(std::int64_t i, std::size_t length) {
  if (i < 0 || static_cast<std::uint64_t>(i) >= length) return std::nullopt;
  return static_cast<std::size_t>(i);
}

// ---- field views and setters ------------------------------------------------------

std::optional<std::size_t> run_on_code(const snap::RunOn& r) { return r.index(); }

// Fields 1 and 2 give the parameter's class, not its value, which get_float or get_form reads.
std::optional<double> get_int(const Game& game, const Condition& c, std::int64_t f) {
  const bool global = std::holds_alternative<snap::GlobalOperand>(c.operand);
  switch (f) {
    case 0: return c.function + double{OPCODE_BASE};
    case 1:
    case 2: return param_class_of(game, c, static_cast<std::size_t>(f - 1));
    // Bit 1 joins the condition to the next by "or", bit 4 marks a comparison with a global; both
    // together read as 5.
    case 3: return (c.or_next ? 1 : 0) + (global ? 4 : 0);
    case 4: return static_cast<double>(c.cmp);
    // The code is the position of the alternative in RunOn, while set_int spells out its numbers
    // by hand. Reordering the variant would make the two disagree.
    case 5: return static_cast<double>(*run_on_code(c.run_on));
    default: return std::nullopt;
  }
}

std::optional<double> get_float(const Game& game, const Condition& c, std::int64_t f) {
  // A comparison with a global has no number of its own, so the read fails; get_form gives the
  // global.
  if (f == 0) {
    const double* v = std::get_if<double>(&c.operand);
    return v == nullptr ? std::nullopt : std::optional<double>(*v);
  }
  if (f != 1 && f != 2) return std::nullopt;
  const auto n = static_cast<std::size_t>(f - 1);
  // The class comes from the declared types, and a condition may store fewer parameters than are
  // declared, so the size has to be checked as well before indexing.
  if (param_class_of(game, c, n) != 0 || n >= c.params.size()) return std::nullopt;
  if (const std::uint16_t* code = param_code(c.params[n])) return *code;
  if (const double* x = param_number(c.params[n])) return *x;
  return std::nullopt;
}

std::optional<FormId> get_form(const Condition& c, std::int64_t f) {
  if (f == 0) {
    // The operand may be a global comparison that names no global yet, as set_int leaves it.
    const auto* g = std::get_if<snap::GlobalOperand>(&c.operand);
    return g == nullptr ? std::nullopt : g->global;
  }
  if (f == 1 || f == 2) {
    const auto n = static_cast<std::size_t>(f - 1);
    if (n >= c.params.size()) return std::nullopt;
    const std::uint32_t* id = param_form(c.params[n]);
    // Id 0 is an empty form slot and counts as no form.
    return id == nullptr || *id == 0 ? std::nullopt : std::optional<FormId>(*id);
  }
  if (f == 3)
    if (const auto* r = std::get_if<snap::RunOnReference>(&c.run_on)) return r->ref;
  return std::nullopt;
}

bool set_function(const Game& game, Condition& c, std::int64_t opcode) {
  // The accepted opcodes 4096 to 8191 stand for functions 0 to 4095.
  if (opcode < OPCODE_BASE || opcode > 8191) return false;
  const auto function = static_cast<std::uint16_t>(opcode - OPCODE_BASE);
  const std::vector<std::string>* types = param_types(game, function);
  // A function without listed types is refused, since its parameters could not be laid out. The
  // placeholder is the exception, so a condition can be set back to it.
  if (function != PLACEHOLDER_FUNCTION && types == nullptr) return false;
  c.function = function;
  // A condition has at most two parameters here, however many types are listed.
  const std::size_t count = types == nullptr ? 0 : std::min<std::size_t>(types->size(), 2);
  std::vector<ArgValue> params;
  for (std::size_t i = 0; i < count; ++i) {
    const Storage kind = condition_param_kind((*types)[i]);
    // A parameter survives the change of function if it is stored the way the new one needs it: an
    // id stays in a form slot even if the form types differ, but a number there is replaced by id
    // 0. The old list is still read here, hence the separate vector.
    params.push_back(i < c.params.size() && param_fits(c.params[i], kind) ? c.params[i] : new_param(kind));
  }
  c.params = std::move(params);
  return true;
}

// Fields 1 and 2 cannot be set, because they follow from the function and its parameters.
bool set_int(const Game& game, Condition& c, std::int64_t f, std::int64_t value) {
  switch (f) {
    case 0: return set_function(game, c, value);
    case 3: {
      // The value replaces both flags at once, so passing 4 alone also clears the "or". Other bits
      // are ignored.
      c.or_next = (value & 1) != 0;
      if ((value & 4) != 0) {
        // The operand is replaced only if its kind changes, so setting the flag again keeps the
        // global already chosen. A new global operand is empty; a script sets this flag first and
        // then names the global through set_form's field 0.
        if (std::holds_alternative<double>(c.operand)) c.operand = snap::GlobalOperand{};
      } else if (std::holds_alternative<snap::GlobalOperand>(c.operand)) {
        c.operand = 0.0;
      }
      return true;
    }
    case 4:
      if (value < 0 || value > 5) return false;
      c.cmp = static_cast<snap::Cmp>(value);
      return true;
    case 5:
      switch (value) {
        case 0: c.run_on = snap::RunOnSubject{}; return true;
        case 1: c.run_on = snap::RunOnTarget{}; return true;
        case 2:
          // A reference chosen before is kept. A new one names nothing until set_form fills field
          // 3.
          if (!std::holds_alternative<snap::RunOnReference>(c.run_on)) c.run_on = snap::RunOnReference{};
          return true;
        case 3: c.run_on = snap::RunOnCombatTarget{}; return true;
        case 4: c.run_on = snap::RunOnLinkedReference{}; return true;
        default: return false;
      }
    default: return false;
  }
}

bool set_float(const Game& game, Condition& c, std::int64_t f, double x) {
  if (f == 0) {
    if (double* v = std::get_if<double>(&c.operand)) {
      *v = x;
      return true;
    }
    return x == 0;  // a global comparison stays as it is
  }
  if (f != 1 && f != 2) return false;
  const auto n = static_cast<std::size_t>(f - 1);
  const int cls = param_class_of(game, c, n);
  if (cls == -1) return false;
  ArgValue p;
  if (cls != 0) {
    // A form parameter accepts only 0, which empties it. The value is stored as an id, so the slot
    // remains a form; NaN is refused too.
    if (!(x == 0)) return false;
    p = snap::Value(std::uint32_t{0});
  } else if (const std::vector<std::string>* types = param_types(game, c.function);
             types != nullptr && n < types->size() && condition_param_kind((*types)[n]) == Storage::Code) {
    // The code must be stored as a 16-bit integer, because as a plain number it would no longer
    // pass param_fits for a code slot.
    p = saturate_cast<std::uint16_t>(x);
  } else {
    p = snap::Value(x);
  }
  // Done only after every refusal, and needed because fewer parameters may be stored than the
  // function declares.
  extend_params(c, n);
  c.params[n] = std::move(p);
  return true;
}

bool set_form(const Game& game, Condition& c, std::int64_t f, std::optional<FormId> form) {
  if (f == 0) {
    // The operand must already be a global comparison, so a form never silently replaces a number.
    if (!std::holds_alternative<snap::GlobalOperand>(c.operand) || !form ||
        !has_record_type(game.data, *form, "GLOB"))
      return false;
    c.operand = snap::GlobalOperand{*form};
    return true;
  }
  if (f == 1 || f == 2) {
    const auto n = static_cast<std::size_t>(f - 1);
    const int cls = param_class_of(game, c, n);
    // The placeholder takes a form in either slot even without declared types. On a new condition,
    // which has no parameters, setting field 2 stores the number 0 first and then the form.
    if (c.function != PLACEHOLDER_FUNCTION && cls != 2 && cls != 3) return false;
    extend_params(c, n);
    // Without a form argument the slot is emptied to id 0.
    c.params[n] = snap::Value(std::uint32_t{form.value_or(0)});
    return true;
  }
  if (f == 3) {
    if (auto* r = std::get_if<snap::RunOnReference>(&c.run_on)) r->ref = form;
    return true;
  }
  return false;
}

// Each operation has its own failure answer: a count fails with -1 because 0 is the size of an
// empty list.
CommandResult failure(ConditionOp op) {
  switch (op) {
    case ConditionOp::GetCount: return number(-1);
    case ConditionOp::GetInt:
    case ConditionOp::GetFloat: return number(NO_NUMBER);
    case ConditionOp::GetForm: return reference(0);
    default: return number(0);
  }
}

}  // namespace

// Expects the name in lower case. "getconditionformtwofloat" gives GetFloat with kind 1, and
// "evalconditionlistformthree" gives Eval with kind 2. Kinds count from 0, one below the number
// word.
std::optional<ComposedConditionName> decode_condition_name(std::string_view name) {
  struct Prefix {
    std::string_view text;
    std::optional<ConditionOp> op;  // none: get or set, by suffix
    bool set = false;
  };
  static constexpr std::array<Prefix, 6> PREFIXES{{
      {"getconditionform", std::nullopt, false},
      {"setconditionform", std::nullopt, true},
      {"addconditionform", ConditionOp::Add},
      {"deleteconditionform", ConditionOp::Delete},
      {"swapconditionform", ConditionOp::Swap},
      {"evalconditionlistform", ConditionOp::Eval},
  }};
  // The shortest names have 19 letters: a prefix of 16, such as "addconditionform", and "one" or
  // "two".
  if (name.size() < 19) return std::nullopt;
  for (const Prefix& p : PREFIXES) {
    if (!name.starts_with(p.text) || name.size() < p.text.size() + 3) continue;
    std::string_view rest = name.substr(p.text.size());
    std::uint32_t kind = 0;
    if (rest.starts_with("one")) rest.remove_prefix(3);
    else if (rest.starts_with("two")) kind = 1, rest.remove_prefix(3);
    else if (rest.starts_with("three")) kind = 2, rest.remove_prefix(5);
    else return std::nullopt;
    if (p.op) {
      // These operations take no suffix, so the name must end with the number word.
      if (!rest.empty()) return std::nullopt;
      return ComposedConditionName{*p.op, kind};
    }
    if (rest == "int") return ComposedConditionName{p.set ? ConditionOp::SetInt : ConditionOp::GetInt, kind};
    if (rest == "float") return ComposedConditionName{p.set ? ConditionOp::SetFloat : ConditionOp::GetFloat, kind};
    if (rest == "form") return ComposedConditionName{p.set ? ConditionOp::SetForm : ConditionOp::GetForm, kind};
    // A count can only be read; "setconditionformonecount" is no command.
    if (rest == "count" && !p.set) return ComposedConditionName{ConditionOp::GetCount, kind};
    return std::nullopt;
  }
  return std::nullopt;
}

// Gives a copy and never creates an override, so reading leaves the game as it was.
std::optional<ConditionList> conditions_of(const Game& game, const ConditionKey& key) {
  const ConditionOverrides& overrides = condition_overrides(game);
  if (auto it = overrides.find(key); it != overrides.end()) return it->second;
  return data_conditions(game, key);
}

CommandResult condition_list_command(Game& game, const ComposedConditionName& name, Args args) {
  const ConditionOp op = name.op;
  const std::optional<ConditionKey> key = key_of(args, name.kind);
  if (!key) return failure(op);
  // The key takes kind + 1 arguments, and the operation's own start at s. For kind 1 these are
  // form and index, so s is 2. The slots stay fixed even where key_of skips the last one.
  const std::size_t s = name.kind + 1;
  switch (op) {
    case ConditionOp::GetCount: {
      const std::optional<ConditionList> list = conditions_of(game, *key);
      return number(list ? static_cast<double>(list->size()) : -1);
    }
    case ConditionOp::Add: {
      ConditionList* list = conditions_mut(game, *key);
      if (list == nullptr) return number(0);
      Condition fresh;
      fresh.function = PLACEHOLDER_FUNCTION;
      // A new condition compares the placeholder function with 1.
      fresh.operand = 1.0;
      const std::int64_t at = integer_arg(args, s).value_or(-1);
      // -1 or no index appends. Any other index must name an existing condition, and the new one
      // goes before it: in a list of two, 0 and 1 are accepted and 2 is refused.
      if (at == -1) list->push_back(std::move(fresh));
      else if (const std::optional<std::size_t> p = position(at, list->size()))
        list->insert(list->begin() + static_cast<std::ptrdiff_t>(*p), std::move(fresh));
      else
        return number(0);
      return number(1);
    }
    case ConditionOp::Delete: {
      ConditionList* list = conditions_mut(game, *key);
      if (list == nullptr) return number(0);
      const std::optional<std::size_t> p = position(integer_arg(args, s).value_or(-1), list->size());
      if (!p) return number(0);
      list->erase(list->begin() + static_cast<std::ptrdiff_t>(*p));
      return number(1);
    }
    case ConditionOp::Swap: {
      ConditionList* list = conditions_mut(game, *key);
      if (list == nullptr) return number(0);
      const std::optional<std::size_t> p = position(integer_arg(args, s).value_or(-1), list->size());
      const std::optional<std::size_t> q = position(integer_arg(args, s + 1).value_or(-1), list->size());
      if (!p || !q) return number(0);
      std::swap((*list)[*p], (*list)[*q]);
      return number(1);
    }
    case ConditionOp::Eval: {
      const std::optional<ConditionList> list = conditions_of(game, *key);
      if (!list) return number(0);
      // With no conditions nothing can fail, so an empty list passes, while a missing one answers
      // 0 above.
      if (list->empty()) return number(1);
      const std::vector<ConditionResult> results =
          evaluate_conditions(game, *list, arg_form_id(args, s), arg_form_id(args, s + 1), "EvalConditionList");
      return number(conditions_pass(results) ? 1 : 0);
    }
    default: break;
  }
  // The remaining getters and setters share one layout: the condition's position, then the field,
  // and for setters the value. A missing position or field becomes -1, which no list and no field
  // accepts.
  const std::int64_t c = integer_arg(args, s).value_or(-1);
  const std::int64_t f = integer_arg(args, s + 1).value_or(-1);
  if (op == ConditionOp::GetInt || op == ConditionOp::GetFloat || op == ConditionOp::GetForm) {
    const std::optional<ConditionList> list = conditions_of(game, *key);
    const std::optional<std::size_t> p = list ? position(c, list->size()) : std::nullopt;
    if (!p) return failure(op);
    const Condition& cond = (*list)[*p];
    if (op == ConditionOp::GetForm) {
      const std::optional<FormId> form = get_form(cond, f);
      return form ? reference(*form) : failure(op);
    }
    const std::optional<double> v = op == ConditionOp::GetInt ? get_int(game, cond, f) : get_float(game, cond, f);
    return v ? number(*v) : failure(op);
  }
  // The setters change a copy and write it back only when it was accepted.
  const std::optional<ConditionList> current = conditions_of(game, *key);
  // A missing list and a bad position both leave p empty, so one check covers both.
  const std::optional<std::size_t> p = current ? position(c, current->size()) : std::nullopt;
  if (!p) return number(0);
  Condition copy = (*current)[*p];
  bool ok = false;
  // A missing value counts as 0, so SetInt on field 3 without one clears both flags.
  if (op == ConditionOp::SetInt) ok = set_int(game, copy, f, integer_arg(args, s + 2).value_or(0));
  else if (op == ConditionOp::SetFloat) {
    // Only a number is taken; a value of another kind counts as 0 like a missing one.
    const double x = s + 2 < args.size() && args[s + 2].is_num() ? args[s + 2].as_num()->value : 0;
    ok = set_float(game, copy, f, x);
  } else {
    ok = set_form(game, copy, f, arg_form_id(args, s + 2));
  }
  if (!ok) return number(0);
  // Fetched only after the change was accepted, so a refused setter creates no override. The
  // pointer cannot be null and p still fits, because conditions_of has just found this same list
  // under the same key and nothing has changed it since.
  ConditionList* list = conditions_mut(game, *key);
  (*list)[*p] = std::move(copy);
  return number(1);
}

}  // namespace ziz::game
