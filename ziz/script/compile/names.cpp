/*
 * Turns words of a script line into numbered operands, call targets and functions. A word is tried
 * as a number, then as one of the unit's variables, then as a form known to the host; a form that
 * is used gets a 16-bit slot, counted from 1, in the context's reference list. Two indexes mirror
 * the variable and reference lists: the first catches up whenever it is asked for, the second is
 * built once and then updated by hand. Changes made while a trial is open are logged, so that
 * undo_list_changes can roll lists and indexes back together.
 */
#include "ziz/script/compile/names.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/overloaded.hpp"
#include "ziz/script/compile/lookups.hpp"

namespace ziz::script {
namespace {

// A form that exists but has no info still resolves, with signature 0. Such a form can never match
// GLOB, so resolve_operand makes it a plain form reference.
std::optional<FormFacts> existing_form(const GenContext& c, std::uint32_t id) {
  if (!c.host->form_exists(id)) return std::nullopt;
  return c.host->form_info(id).value_or(FormFacts{id, 0});
}

// A lone quote mark is both the first and the last character; the length check keeps it from
// passing as a pair.
bool is_quoted(std::string_view t) { return t.size() >= 2 && t.front() == '"' && t.back() == '"'; }

std::optional<FormFacts> resolve_plain_name(GenContext& c, std::string_view text) {
  const std::string lower = ascii_lowercase(text);
  // Settled before the lists and the host are asked, so no editor id or listed name can take over
  // these two words.
  if (lower == "player" || lower == "playerref") return FormFacts{PLAYER_REF, record_signature("REFR")};
  // The keys are in lower case, hence the lookup by `lower`. A hit spares the host an editor id
  // search; only the signature is still asked for, and 0 stands in when there is none.
  if (auto it = c.ref_names.find(lower); it != c.ref_names.end()) {
    const auto info = c.host->form_info(it->second);
    return FormFacts{it->second, info ? info->signature : 0};
  }
  if (auto found = c.host->find_by_editor_id(text)) return found;
  // Tried after the editor id, so a form whose editor id happens to be eight hex digits wins over
  // the form with that number. Unquoted ids need all eight digits: 0001A2B3 resolves, 1A2B3 does
  // not.
  if (auto id = hex_form_id(text, 8, 8)) return existing_form(c, *id);
  return std::nullopt;
}

// All that is not Int counts, so string_var and array_var variables are reported as floats too.
bool is_float_type(const VarType& t) { return !std::holds_alternative<VarType::Int>(t.v); }

// Text for the ReferenceAdded diagnostic. Ids print in decimal: form 0xAB0 reads Form(2736).
std::string slot_label(const RefSlot& slot) {
  return std::visit(
      [](const auto& s) -> std::string {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, RefSlot::Form>) return fmt::format("Form({})", s.form_id);
        else if constexpr (std::is_same_v<S, RefSlot::Local>) {
          return fmt::format("Local({})", s.var);
        } else {
          return fmt::format("Unmapped({})", s.form_id);
        }
      },
      slot.v);
}

// A slot as a key: its kind and number.
std::string slot_key(const RefSlot& slot) {
  return std::visit(
      [&](const auto& s) {
        using S = std::decay_t<decltype(s)>;
        // The alternative's index comes first because the numbers overlap: without it, form 3 and
        // local variable 3 would share a key and so a slot.
        if constexpr (std::is_same_v<S, RefSlot::Local>) return fmt::format("{}:{}", slot.v.index(), s.var);
        else return fmt::format("{}:{}", slot.v.index(), s.form_id);
      },
      slot.v);
}

std::string type_label(const VarType& t) {
  return std::visit(Overloaded{
                        [](const VarType::Int&) -> std::string { return "Int"; },
                        [](const VarType::FloatOrRef&) -> std::string { return "FloatOrRef"; },
                        [](const VarType::Other& o) { return fmt::format("Other(\"{}\")", o.name); },
                    },
                    t.v);
}

// Gives the declared kind in the VariableTypeDiffers message, where Float and Ref must stay apart
// although both are stored as FloatOrRef.
constexpr std::string_view kind_label(VarKind k) {
  switch (k) {
    case VarKind::Int: return "Int";
    case VarKind::Float: return "Float";
    case VarKind::Ref: return "Ref";
    case VarKind::String: return "String";
    case VarKind::Array: return "Array";
  }
  return "";
}

}  // namespace

bool is_variadic_label(std::string_view label) { return label.size() >= 3 && label.starts_with("..."); }

std::optional<std::size_t> game_function_arg_limit(const FunctionEntry& def) {
  // A stated count wins even when a parameter is a "..." tail.
  if (def.arg_count) return static_cast<std::size_t>(*def.arg_count);
  if (std::ranges::any_of(def.params, [](const ParamSpec& p) { return is_variadic_label(p.label); }))
    return std::nullopt;
  // Either list may be the longer one: two encodings and three parameters give 3. When both are
  // empty the limit is 0, not "any number".
  return std::max(def.param_encodings.size(), def.params.size());
}

std::optional<VarKind> parse_variable_kind(std::string_view word) {
  const std::string w = ascii_lowercase(word);
  if (w == "short" || w == "long" || w == "int") return VarKind::Int;
  if (w == "float") return VarKind::Float;
  if (w == "ref" || w == "reference") return VarKind::Ref;
  if (w == "string_var") return VarKind::String;
  if (w == "array_var") return VarKind::Array;
  return std::nullopt;
}

std::optional<VarKind> var_kind_of_type_code(std::uint8_t code) {
  // The cast below relies on the order of the enumerators, Int = 0 to Array = 4. Reordering
  // VarKind would change what existing codes mean.
  if (code > 4) return std::nullopt;
  return static_cast<VarKind>(code);
}

// Float and Ref fall together here, so the type alone can't tell a ref variable from a float;
// declare_variable notes refs in ref_variable_names for that reason.
VarType var_type_of(VarKind kind) {
  switch (kind) {
    case VarKind::Int: return VarType::Int{};
    case VarKind::Float:
    case VarKind::Ref: return VarType::FloatOrRef{};
    case VarKind::String: return VarType::Other{"string_var"};
    case VarKind::Array: return VarType::Other{"array_var"};
  }
  return VarType::Int{};
}

std::optional<std::uint32_t> hex_form_id(std::string_view text, std::size_t min_len, std::size_t max_len) {
  // The length counts leading zeros as well. With a maximum of 8 the value always fits 32 bits.
  if (text.size() < min_len || text.size() > max_len || text.starts_with('+')) return std::nullopt;
  return parse_hex_u32(text);
}

bool is_number_literal(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  if (text.empty()) return false;
  // A leading point has its own branch because digits must follow it: ".5" passes, while "." and
  // "..5" fail. The loop below may accept a trailing point, since by then a digit has come first.
  if (text.front() == '.') {
    text.remove_prefix(1);
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
  }
  int dots = 0;
  for (char c : text) {
    if (c == '.') {
      // The second point ends it, so "1.2.3" is refused at the point after the 2.
      if (++dots > 1) return false;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

std::optional<FormFacts> resolve_reference_name(GenContext& context, std::string_view text) {
  // Without quotes there is no second try, so a short hex word such as 1A2B3 stays unresolved.
  if (!is_quoted(text)) return resolve_plain_name(context, text);
  // Quotes may nest; only the innermost text can be a name or a hex id.
  while (is_quoted(text)) text = text.substr(1, text.size() - 2);
  if (auto found = resolve_plain_name(context, text)) return found;
  // Quoted ids may have one to eight digits, so "1A2B3" in quotes gives 0x1A2B3. An empty
  // innermost text fails the minimum of 1 and resolves to nothing.
  if (auto id = hex_form_id(text, 1, 8)) return existing_form(context, *id);
  return std::nullopt;
}

std::optional<ClassicOperand> resolve_operand(GenContext& context, const LineToken& token) {
  auto as_form = [&](std::string_view name) -> std::optional<ClassicOperand> {
    const auto facts = resolve_reference_name(context, name);
    if (!facts) return std::nullopt;
    // The slot is keyed by the word as written as well as by the form, so a form named in two ways
    // takes two slots. Globals share this list with other forms; only the kind of operand differs.
    const std::uint16_t slot = add_reference(context, RefSlot::Form{facts->form_id}, token.text);
    if (facts->signature == record_signature("GLOB")) return ClassicOperand::GlobalVar{slot};
    return ClassicOperand::FormRef{slot};
  };
  // Quoted text goes straight to the forms: it is never read as a number or a variable.
  if (token.kind == LineTokenKind::Quoted) return as_form(token.text);
  if (token.kind != LineTokenKind::Word) return std::nullopt;

  const std::string& text = token.text;
  // Must come before the split at the point, or 1.5 would be taken for variable 5 of a reference
  // named 1.
  if (is_number_literal(text)) return ClassicOperand::Number{text};
  // Splits at the first point, so a.b.c looks for variable "b.c" of a. A word that begins with a
  // point has no reference part and is looked up whole.
  if (const std::size_t dot = text.find('.'); dot != std::string::npos && dot != 0)
    return resolve_remote_variable(context, std::string_view(text).substr(0, dot),
                                   std::string_view(text).substr(dot + 1));
  // A local variable hides a form of the same name; quoting the word reaches the form.
  if (const VarDecl* v = find_variable(context, text))
    return ClassicOperand::LocalVar{static_cast<std::uint16_t>(v->index), is_float_type(v->kind)};
  return as_form(text);
}

std::optional<ClassicOperand> resolve_remote_variable(GenContext& context, std::string_view reference,
                                                      std::string_view variable) {
  // The local variable hides a form here too: the line is refused even if a form with that name
  // exists.
  if (find_variable(context, reference))
    return give_up(context, DiagnosticCode::RemoteVariableOnLocalRef, fmt::format("{}.{}", reference, variable));
  const auto facts = resolve_reference_name(context, reference);
  if (!facts) return give_up(context, DiagnosticCode::UnresolvedName, std::string(reference));
  // A form without script variables and a script that lacks this one end in the same diagnostic
  // below.
  if (const auto vars = context.host->script_variables(facts->form_id)) {
    if (const VarDecl* v = find_variable(*vars, variable)) {
      // The slot is taken only once the variable is found, so a failed lookup leaves the reference
      // list as it was.
      const std::uint16_t slot = add_reference(context, RefSlot::Form{facts->form_id}, reference);
      return ClassicOperand::RemoteVar{slot, static_cast<std::uint16_t>(v->index), is_float_type(v->kind)};
    }
  }
  return give_up(context, DiagnosticCode::UnresolvedRemoteVariable, fmt::format("{}.{}", reference, variable));
}

std::optional<std::uint16_t> resolve_call_target(GenContext& context, std::string_view text) {
  // The slot holds the variable's number, not a form, so the call goes through whatever the
  // variable refers to.
  if (const VarDecl* v = find_variable(context, text)) return add_reference(context, RefSlot::Local{v->index}, text);
  if (const auto facts = resolve_reference_name(context, text))
    return add_reference(context, RefSlot::Form{facts->form_id}, text);
  // Only words of exactly five characters are tried as short form ids, and last, so that a
  // variable or an editor id of that length wins.
  if (text.size() == 5) {
    if (const auto facts = short_form_id(context, text)) return add_reference(context, RefSlot::Form{facts->form_id}, text);
  }
  return std::nullopt;
}

std::optional<std::uint16_t> function_opcode(const ScriptLibrary& library, std::string_view name) {
  const auto opcode = opcode_by_name(library, name);
  // Names without an opcode and opcodes below 0xF000 return at once; the withholding flag matters
  // only from 0xF000 up.
  if (!opcode || *opcode < 0xF000) return opcode;
  const NamedSignature* command = extender_command(library, name);
  if (command && excluded_from_classic_calls(*command)) return std::nullopt;
  return opcode;
}

std::optional<FunctionRef> resolve_function(GenContext& context, const LineToken& token) {
  if (token.kind != LineTokenKind::Word) return std::nullopt;
  std::string_view text = token.text;
  FunctionRef f;
  // Only the text before the first point becomes `on`, and it is not resolved here. ".GetPos"
  // leaves `on` empty and looks up GetPos; "a.b.c" looks up "b.c".
  if (const std::size_t dot = text.find('.'); dot != std::string_view::npos) {
    if (dot > 0) f.on = std::string(text.substr(0, dot));
    text = text.substr(dot + 1);
  }
  // A variable hides a function of the same name unless a reference stands before it. This runs
  // after the split so that ".Disable" is checked like "Disable".
  if (!f.on && find_variable(context, text)) return std::nullopt;
  const auto opcode = function_opcode(*context.library, text);
  if (!opcode) return std::nullopt;
  // A name can have an opcode without a definition; it is then no function for classic lines.
  const FunctionEntry* def = context.library->function(*opcode);
  if (!def) return std::nullopt;
  f.opcode = *opcode;
  f.max_args = game_function_arg_limit(*def);
  // An explicit flag decides, even against listed parameters. Otherwise any of the three is
  // enough, and a stated count of 0 is enough too, since only its presence is tested.
  f.has_params = def->optional_flag_17.value_or(def->arg_count.has_value() || !def->params.empty() ||
                                                !def->trailer_encodings.empty());
  return f;
}

const VarDecl* find_variable(const std::vector<VarDecl>& variables, std::string_view name) {
  // With duplicate names the first one wins, as it does in the index. The pointer goes into the
  // vector and dies when the vector grows.
  for (const VarDecl& v : variables)
    if (iequals(v.name, name)) return &v;
  return nullptr;
}

const VarDecl* find_variable(const GenContext& context, std::string_view name) {
  const NameIndexes& x = index_variables(context);
  const auto it = x.variables.find(ascii_lowercase(name));
  // Points into the context's list, so use it before the next declare_variable, whose push_back
  // may move the entries.
  return it == x.variables.end() ? nullptr : &context.variables[it->second];
}

std::uint16_t add_reference(GenContext& context, RefSlot slot, std::string_view written) {
  const std::string lower = ascii_lowercase(written);
  // Entries that came without names get empty ones. The two lists then have equal lengths, and a
  // name appended below lands at its reference's position.
  context.reference_names.resize(context.references.size());
  NameIndexes& x = index_references(context);
  // The first entry of this slot under this name, else the first of this
  // slot without a name, which takes the name.
  const std::string of_slot = slot_key(slot);
  std::string named = of_slot + '|' + lower;
  if (const auto it = x.named_references.find(named); it != x.named_references.end())
    return static_cast<std::uint16_t>(it->second + 1);
  // A claimed entry leaves the queue but an emptied queue stays in the map, hence the test for
  // empty. Taking from the front claims the earliest entry first.
  if (const auto it = x.unnamed_references.find(of_slot); it != x.unnamed_references.end() && !it->second.empty()) {
    const std::size_t i = it->second.front();
    it->second.pop_front();
    context.reference_names[i] = lower;
    x.named_references.try_emplace(std::move(named), i);
    record_change(context, ListChange{ListChange::Kind::ReferenceNamed, i});
    return static_cast<std::uint16_t>(i + 1);
  }
  // Compiled code numbers the entries in 16 bits, from 1: one more would
  // wrap to an entry that names another reference.
  if (context.references.size() >= 0xFFFF) {
    push_diagnostic(context, DiagnosticCode::Syntax, true, fmt::format("more than 65535 references: {}", written));
    // Entries count from 1, so 0 names none of them.
    return 0;
  }
  if (context.lists_given)
    push_diagnostic(context, DiagnosticCode::ReferenceAdded, false, fmt::format("{} as {}", slot_label(slot), written));
  context.references.push_back(slot);
  context.reference_names.emplace_back(lower);
  // index_references won't rebuild once it has run, so each change to the list must update the
  // maps itself.
  x.named_references.try_emplace(std::move(named), context.references.size() - 1);
  record_change(context, ListChange{ListChange::Kind::ReferenceAdded, context.references.size() - 1});
  return static_cast<std::uint16_t>(context.references.size());
}

void declare_variable(GenContext& context, std::string_view name, VarKind kind) {
  const std::string lower = ascii_lowercase(name);
  if (extender_command(*context.library, lower))
    push_diagnostic(context, DiagnosticCode::VariableNamedLikeAFunction, std::string(name));
  VarType type = var_type_of(kind);
  // Logged only when the name is new to the set; otherwise undoing a trial would drop a name noted
  // before it began.
  if (kind == VarKind::Ref && context.ref_variable_names.insert(lower).second)
    record_change(context, ListChange{ListChange::Kind::RefVariableNamed, 0, {}, 0, lower});

  NameIndexes& x = index_variables(context);
  if (const auto it = x.variables.find(lower); it != x.variables.end()) {
    VarDecl& v = context.variables[it->second];
    const bool was_plain = !std::holds_alternative<VarType::Other>(v.kind.v);
    // An Int or FloatOrRef variable turns into a string or array variable without a diagnostic.
    // Any other clash keeps the type it already has: string_var redeclared as array_var stays
    // string_var.
    if ((kind == VarKind::String || kind == VarKind::Array) && was_plain) {
      record_change(context, ListChange{ListChange::Kind::VariableRetyped, it->second, v.kind});
      v.kind = std::move(type);
      return;
    }
    if (v.kind != type)
      push_diagnostic(context, DiagnosticCode::VariableTypeDiffers, false,
                      fmt::format("{}: declared {}, the unit's variable list says {}", name, kind_label(kind),
                                  type_label(v.kind)));
    return;
  }
  // Compiled code numbers variables in 16 bits: a higher number would wrap
  // to another variable's.
  if (x.highest_variable >= 0xFFFF)
    push_diagnostic(context, DiagnosticCode::Syntax, true, fmt::format("more than 65535 variables: {}", name));
  if (context.lists_given) push_diagnostic(context, DiagnosticCode::VariableAdded, false, std::string(name));
  // Logged before the push, while the size is still the new variable's position and the highest
  // number is still the old one.
  record_change(context, ListChange{ListChange::Kind::VariableAdded, context.variables.size(), {}, x.highest_variable});
  // Numbers follow the highest in use, not the count: after variables 5 and 2 the next is 6. The
  // index picks the entry up on its next use.
  context.variables.push_back(VarDecl{x.highest_variable + 1, std::string(name), std::move(type)});
}

NameIndexes& index_variables(const GenContext& context) {
  NameIndexes& x = context.indexes;
  // Only a shorter list forces a rebuild. Entries already indexed must therefore keep their names
  // and positions.
  if (x.variables_indexed > context.variables.size()) {
    x.variables.clear();
    x.variables_indexed = 0;
    x.highest_variable = 0;
  }
  for (; x.variables_indexed < context.variables.size(); ++x.variables_indexed) {
    const VarDecl& v = context.variables[x.variables_indexed];
    x.variables.try_emplace(ascii_lowercase(v.name), x.variables_indexed);
    x.highest_variable = std::max(x.highest_variable, v.index);
  }
  return x;
}

NameIndexes& index_references(const GenContext& context) {
  NameIndexes& x = context.indexes;
  if (x.references_indexed) return x;
  x.named_references.clear();
  x.unnamed_references.clear();
  for (std::size_t i = 0; i < context.references.size(); ++i) {
    // The name list may be shorter than the reference list; entries past its end count as unnamed.
    const std::optional<std::string>& name =
        i < context.reference_names.size() ? context.reference_names[i] : std::optional<std::string>();
    if (name) x.named_references.try_emplace(slot_key(context.references[i]) + '|' + *name, i);
    else x.unnamed_references[slot_key(context.references[i])].push_back(i);
  }
  x.references_indexed = true;
  return x;
}

void record_change(GenContext& context, ListChange change) {
  // Outside a trial nothing can be put back, so the log stays as it is.
  if (context.open_trials > 0) context.list_changes.push_back(std::move(change));
}

void undo_list_changes(GenContext& context, std::size_t back_to) {
  // Both indexes must be current before the first pop: the loop sets variables_indexed to the
  // remaining size, which is true only if those entries were indexed already.
  NameIndexes& vars = index_variables(context);
  NameIndexes& refs = index_references(context);
  auto forget = [](HashMap<std::string, std::size_t>& index, const std::string& key, std::size_t at) {
    // Erases only the key that points at this position; with duplicate names the key belongs to
    // the earlier entry and must stay.
    if (const auto it = index.find(key); it != index.end() && it->second == at) index.erase(it);
  };
  // Going backwards makes each added entry the last of its list again when its turn comes, so
  // pop_back removes the right one.
  while (context.list_changes.size() > back_to) {
    ListChange c = std::move(context.list_changes.back());
    context.list_changes.pop_back();
    switch (c.kind) {
      case ListChange::Kind::VariableAdded:
        forget(vars.variables, ascii_lowercase(context.variables.back().name), c.at);
        context.variables.pop_back();
        vars.variables_indexed = context.variables.size();
        vars.highest_variable = c.old_highest;
        break;
      case ListChange::Kind::VariableRetyped: context.variables[c.at].kind = std::move(c.old_type); break;
      case ListChange::Kind::ReferenceAdded: {
        // The key is built from the entries, so it must be forgotten before they are popped. An
        // added reference always has a name, which makes the dereference valid.
        forget(refs.named_references, slot_key(context.references.back()) + '|' + *context.reference_names.back(),
               c.at);
        context.references.pop_back();
        context.reference_names.pop_back();
        break;
      }
      case ListChange::Kind::ReferenceNamed: {
        const std::string of_slot = slot_key(context.references[c.at]);
        forget(refs.named_references, of_slot + '|' + *context.reference_names[c.at], c.at);
        context.reference_names[c.at].reset();
        // Goes back to the front, where it was taken from. If entries 1 and 4 were named in that
        // order, undoing puts back 4 and then 1, which restores the queue 1, 4.
        refs.unnamed_references[of_slot].push_front(c.at);
        break;
      }
      case ListChange::Kind::RefVariableNamed: context.ref_variable_names.erase(c.name); break;
    }
  }
}

}  // namespace ziz::script
