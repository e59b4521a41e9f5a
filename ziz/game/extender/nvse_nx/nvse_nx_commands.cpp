/*
 * Keeps named number, form and text variables for each owning form in the game's nx store, and
 * answers a few queries on form lists, random numbers, model paths and dialogue. A call goes
 * through the command table to an nx wrapper, which turns it into an NxCall with the receiver and
 * the folded name, then runs the handler. The variable handlers are templates over Kind, so the
 * three value types share one set of steps. Variables are found by lower-cased name, and an
 * owner's entry is dropped once clearing leaves its three maps empty.
 */
#include "ziz/game/extender/nvse_nx/nvse_nx_commands.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/stored_number.hpp"

namespace ziz::game {

using script::CommandResult;
using script::ScriptValue;

namespace {

using answers::number;

// The three variable kinds share their steps; each knows its map and how a
// value goes in and out of a script value.
template <class T>
struct Kind;
// A missing argument, or one that is not a number, is taken as 0, the same value an unset variable
// reads as. A script therefore cannot tell "never set" from "set to 0" by reading, and the form
// and text kinds work alike with form 0 and the empty text.
template <>
struct Kind<double> {
  static auto& map(NxVars& v) { return v.fl; }
  static const auto& map(const NxVars& v) { return v.fl; }
  static double take(const ScriptValue* a) { return a != nullptr && a->as_num() ? a->as_num()->value : 0.0; }
  static ScriptValue give(double x) { return ScriptValue::num(x); }
  static ScriptValue none() { return ScriptValue::num(0); }
};
template <>
struct Kind<FormId> {
  static auto& map(NxVars& v) { return v.fo; }
  static const auto& map(const NxVars& v) { return v.fo; }
  static FormId take(const ScriptValue* a) { return a != nullptr && a->as_ref() ? a->as_ref()->id : 0; }
  static ScriptValue give(FormId x) { return ScriptValue::ref(x); }
  static ScriptValue none() { return ScriptValue::ref(0); }
};
template <>
struct Kind<std::string> {
  static auto& map(NxVars& v) { return v.st; }
  static const auto& map(const NxVars& v) { return v.st; }
  static std::string take(const ScriptValue* a) { return a != nullptr && a->as_str() ? a->as_str()->text : ""; }
  static ScriptValue give(const std::string& x) { return ScriptValue::str(x); }
  static ScriptValue none() { return ScriptValue::str({}); }
};

// What a handler needs from one call. The owner falls back to 0 without a receiver, so a handler
// that must have one checks caller instead. The args span borrows the dispatcher's values, so an
// NxCall must not outlive its call.
struct NxCall {
  Game& game;
  std::optional<FormId> caller;
  FormId owner = 0;
  std::string name;
  std::string key;
  std::span<const ScriptValue> args;
  const ScriptValue* arg(std::size_t i) const { return i < args.size() ? &args[i] : nullptr; }
};

// Answers 0 whether or not the value was kept. The checks come before the nx[] lookup because that
// lookup creates a missing owner, and a refused value would otherwise leave an empty entry behind.
template <class T>
CommandResult set_var(NxCall& c) {
  if (!c.caller || c.name.empty()) return number(0);
  T value = Kind<T>::take(c.arg(1));
  // A number the save cannot write is not kept.
  if constexpr (std::is_same_v<T, double>)
    if (!sim::storable_f64(value)) return number(0);
  // The map key is folded, while the spelling given is stored beside the value. Setting "Speed"
  // and then "SPEED" leaves one variable, listed as "SPEED".
  Kind<T>::map(c.game.nx[c.owner]).insert_or_assign(c.key, NxVar<T>{c.name, std::move(value)});
  return number(0);
}

template <class T>
CommandResult get_var(const NxCall& c) {
  // Uses find and not [], so reading from a form that has no variables does not create an entry
  // for it.
  const auto owner = c.game.nx.find(c.owner);
  if (owner == c.game.nx.end()) return CommandResult{Kind<T>::none()};
  const auto& map = Kind<T>::map(owner->second);
  const auto it = map.find(c.key);
  return CommandResult{it != map.end() ? Kind<T>::give(it->second.value) : Kind<T>::none()};
}

// A second argument of exactly 2 clears by prefix, and anything else clears the one exact name.
// With "hp", "hpmax" and "mp" stored, "hp" in mode 2 removes the first two. An empty name in mode
// 2 is a prefix of each key, so it empties the owner's map of that kind.
template <class T>
CommandResult clear_var(NxCall& c) {
  const auto owner = c.game.nx.find(c.owner);
  if (owner == c.game.nx.end()) return number(0);
  auto& map = Kind<T>::map(owner->second);
  const ScriptValue* mode = c.arg(1);
  if (mode != nullptr && mode->as_num() && mode->as_num()->value == 2.0) {
    // Keys are ordered, so those with the prefix stand together from it.
    auto it = map.lower_bound(c.key);
    while (it != map.end() && it->first.starts_with(c.key)) it = map.erase(it);
  } else {
    map.erase(c.key);
  }
  const NxVars& vars = owner->second;
  // Must stay the last use of the entry, since erasing the owner also ends the life of vars and
  // map.
  if (vars.fl.empty() && vars.fo.empty() && vars.st.empty()) c.game.nx.erase(owner);
  return number(0);
}

// Gathers the variables whose folded names start with the given one, so an empty name lists them
// all. The array comes in order of the folded keys but shows the stored spellings, and an owner
// without variables gives an empty array.
template <class T>
CommandResult list_vars(const NxCall& c) {
  std::vector<script::ArrayElement> elements;
  if (const auto owner = c.game.nx.find(c.owner); owner != c.game.nx.end()) {
    const auto& map = Kind<T>::map(owner->second);
    for (auto it = map.lower_bound(c.key); it != map.end() && it->first.starts_with(c.key); ++it)
      elements.emplace_back(it->second.key, Kind<T>::give(it->second.value));
  }
  return CommandResult{
      ScriptValue::array(script::new_array(c.game.arrays, script::ArrayKind::StringMap, std::move(elements)))};
}

// The form's base when it is another form than itself.
std::optional<FormId> other_base(const Game& game, FormId form) {
  const std::optional<FormId> base = resolve_form_id(game, form);
  if (base && *base != form) return base;
  return std::nullopt;
}

// Answers how close the match is, nearest first: 1 for the form itself, 2 for its base, 3 when the
// form is the base of a member, 4 when it shares a base with a member. Say two references R and S
// have base B. Asking for R gives 2 if the list holds B and 4 if it holds S, while asking for B in
// a list of S gives 3.
CommandResult is_in_list(const NxCall& c) {
  const ScriptValue* l = c.arg(0);
  const ScriptValue* f = c.arg(1);
  if (l == nullptr || f == nullptr || !l->as_ref() || !f->as_ref() || l->as_ref()->id == 0 || f->as_ref()->id == 0)
    return number(0);
  const FormId form = f->as_ref()->id;
  // The work is charged before the members are copied and resolved. A refused charge answers 0,
  // the same as no match.
  if (!charge_work(c.game, form_list_work(c.game, l->as_ref()->id))) return number(0);
  const std::vector<FormId> members = form_list_members(c.game, l->as_ref()->id);
  const std::optional<FormId> base = other_base(c.game, form);
  std::vector<FormId> member_bases;
  for (FormId m : members)
    if (const auto b = other_base(c.game, m)) member_bases.push_back(*b);
  const auto holds = [](const std::vector<FormId>& v, FormId x) { return std::ranges::find(v, x) != v.end(); };
  if (holds(members, form)) return number(1);
  if (base && holds(members, *base)) return number(2);
  if (holds(member_bases, form)) return number(3);
  if (base && holds(member_bases, *base)) return number(4);
  return number(0);
}

// Missing and non-number arguments count as 0. The saturating cast matters because a plain cast of
// a double outside the 64-bit range is undefined.
std::int64_t whole_arg(const ScriptValue* a) {
  return a != nullptr && a->as_num() ? saturate_cast<std::int64_t>(a->as_num()->value) : 0;
}

// Both bounds are included. For 3 and 7 the count is 5, so a word of 12 gives offset 2 and the
// answer 5. When the upper bound is not above the lower, the lower is answered and no word is
// drawn, so the generator does not move on.
CommandResult random_number(const NxCall& c) {
  const std::int64_t lo = whole_arg(c.arg(0));
  const std::int64_t hi = whole_arg(c.arg(1));
  if (hi <= lo) return number(static_cast<double>(lo));
  const std::uint64_t word = c.game.rng.next_u32();
  // The subtraction is done unsigned because hi - lo can overflow a signed 64-bit value. Wrapping
  // still gives the right count for negative bounds: -5 to 5 makes 11.
  const std::uint64_t count = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
  // The whole signed range has 2^64 values: the count wraps to 0, and the
  // word itself is already a fair offset.
  const std::uint64_t offset = count == 0 ? word : word % count;
  return number(static_cast<double>(static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + offset)));
}

// The pieces of the model path of a reference's base (through templates for
// the model), split at either slash, empty pieces dropped.
std::vector<std::string> model_pieces(const Game& game, std::optional<FormId> ref) {
  std::vector<std::string> pieces;
  if (!ref) return pieces;
  // A reference that does not resolve stands as its own base, and a template lookup that yields 0
  // falls back to that base below.
  const FormId base = resolve_form_id(game, *ref).value_or(*ref);
  const FormId model_base = template_source(game, base, *ref, TemplateAspect::Model).base;
  const std::optional<ScriptValue> path = get_form_field(game, model_base != 0 ? model_base : base, "MODL", "");
  if (!path || !path->as_str()) return pieces;
  std::string piece;
  for (char ch : path->as_str()->text) {
    if (ch == '\\' || ch == '/') {
      if (!piece.empty()) pieces.push_back(std::move(piece));
      // A moved-from string has an unspecified value, so it is cleared before the next piece is
      // gathered.
      piece.clear();
    } else {
      piece.push_back(ch);
    }
  }
  // The last piece has no slash after it and would be lost without this step.
  // "Characters\_Male\skeleton.nif" gives three pieces.
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

// Answers the folder that directly holds the model file, "_Male" for
// "Characters\_Male\skeleton.nif". A bare file name has no folder and gives the empty text.
CommandResult skeleton_path(const NxCall& c) {
  const std::vector<std::string> pieces = model_pieces(c.game, c.caller);
  return CommandResult{ScriptValue::str(pieces.size() >= 2 ? pieces[pieces.size() - 2] : std::string{})};
}

// The first argument is the folder name to look for, and a non-null reference as the second takes
// the receiver's place. A folder must match whole, ignoring letter case, at any depth of the path.
// "meshes" never matches, even when asked for by name.
CommandResult using_skeleton(const NxCall& c) {
  std::optional<FormId> actor = c.caller;
  if (const ScriptValue* a = c.arg(1); a != nullptr && a->as_ref() && a->as_ref()->id != 0) actor = a->as_ref()->id;
  std::vector<std::string> pieces = model_pieces(c.game, actor);
  if (!pieces.empty()) pieces.pop_back();  // the file name
  if (c.key.empty()) return number(0);
  for (const std::string& piece : pieces) {
    const std::string folded = unicode_lowercase(piece);
    if (folded != "meshes" && folded == c.key) return number(1);
  }
  return number(0);
}

// Ignores the receiver and the arguments: the answer comes from the game's one current dialogue,
// with "through" preferred over the actor when it is set.
CommandResult conversation_partner(const NxCall& c) {
  const auto& dialogue = c.game.dialogue;
  if (!dialogue) return CommandResult{ScriptValue::ref(0)};
  return CommandResult{ScriptValue::ref(dialogue->through.value_or(dialogue->actor))};
}

// Every command reads its first argument as a variable's name, its key
// that name lower-cased.
NxCall nx_call(Game& game, const DispatchCall& call) {
  NxCall c{game, call.receiver, call.receiver.value_or(0), {}, {}, call.args};
  // A first argument that is not text leaves the name and key empty. Handlers that take a list or
  // numbers there read args directly.
  if (!call.args.empty() && call.args[0].as_str()) c.name = call.args[0].as_str()->text;
  c.key = unicode_lowercase(c.name);
  return c;
}

// Taking the handler as a template argument makes each instance a plain function of the shape the
// table stores. The NxCall is a named local, so it binds to handlers that take it const as well as
// to those that do not.
template <auto F>
CommandResult nx(Game& game, const DispatchCall& call) {
  NxCall c = nx_call(game, call);
  return F(c);
}

// Both the dispatch and the packed names are made from this table, so a command added here is
// covered by both.
constexpr ModuleCommand COMMANDS[] = {
    {"nx_setevfl", nx<set_var<double>>},
    {"nx_setevfo", nx<set_var<FormId>>},
    {"nx_setevst", nx<set_var<std::string>>},
    {"nx_getevfl", nx<get_var<double>>},
    {"nx_getevfo", nx<get_var<FormId>>},
    {"nx_getevst", nx<get_var<std::string>>},
    {"nx_clrevfl", nx<clear_var<double>>},
    {"nx_clrevfo", nx<clear_var<FormId>>},
    {"nx_clrevst", nx<clear_var<std::string>>},
    {"nx_getevflar", nx<list_vars<double>>},
    {"nx_getevfoar", nx<list_vars<FormId>>},
    {"nx_getevstar", nx<list_vars<std::string>>},
    {"nx_isinlist", nx<is_in_list>},
    {"nx_getrandom", nx<random_number>},
    {"nx_getskeletonpath", nx<skeleton_path>},
    {"nx_isusingskeleton", nx<using_skeleton>},
    {"nx_getconversationpartner", nx<conversation_partner>},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes the compiler reject anything but constant initialisation, so the names are ready
// before any dynamic initialiser in another source file reads them.
constinit const CommandNames NVSE_NX_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_nx_command_list() { return COMMANDS; }

CommandResult nvse_nx_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
