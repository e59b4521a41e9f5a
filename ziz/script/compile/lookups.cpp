/*
 * Answers questions about names by asking the library, the context's variables and enumerations,
 * and the host's forms in turn. The order of these lookups decides which meaning wins when a name
 * has several. Declaring a script's variables beforehand matters, since is_extended_name treats a
 * declared variable differently from an unknown word.
 */
#include "ziz/script/compile/lookups.hpp"

#include <algorithm>

#include "ziz/base/ascii.hpp"
#include "ziz/script/compile/names.hpp"

namespace ziz::script {
namespace {

constexpr bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
constexpr bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

// A form without a script and a script without the variable both return false; has_script tells
// the two apart.
bool script_has_variable(const GenContext& c, std::uint32_t form_id, std::string_view variable, bool& has_script) {
  const auto vars = c.host->script_variables(form_id);
  has_script = vars.has_value();
  return vars && find_variable(*vars, variable) != nullptr;
}

}  // namespace

std::string param_type_name(const ScriptLibrary& library, std::uint16_t opcode, std::size_t position) {
  const FunctionEntry* def = library.function(opcode);
  if (!def) return {};
  // The numeric mark is looked up before the range check, so it wins over the parameter's own type
  // name.
  if (auto it = def->numeric_kinds.find(position); it != def->numeric_kinds.end())
    return it->second ? "float" : "int";
  if (position >= def->params.size()) return {};
  return def->params[position].type_name;
}

void declare_line_variables(GenContext& context, const std::vector<ParsedLine>& lines) {
  for (const ParsedLine& line : lines) {
    // Set before declaring, because declare_variable gets no line number of its own and its
    // diagnostics must point at this line.
    context.line = line.line;
    if (const auto* decl = std::get_if<LineForm::VarDecl>(&line.form.v)) {
      if (const auto kind = var_kind_of_type_code(decl->type_code))
        for (const std::string& name : decl->names) declare_variable(context, name, *kind);
    }
    for (const InlineDecl& d : line.inline_decls)
      if (const auto kind = var_kind_of_type_code(d.type_code)) declare_variable(context, d.name, *kind);
  }
}

bool is_extended_name(GenContext& context, std::string_view word) {
  const std::size_t last_dot = word.rfind('.');
  const bool has_prefix = last_dot != std::string_view::npos;
  const std::string_view prefix = has_prefix ? word.substr(0, last_dot) : std::string_view{};
  const std::string_view name = has_prefix ? word.substr(last_dot + 1) : word;
  if (name.empty() || !is_name_start(name.front()) || !std::ranges::all_of(name, is_name_char)) return false;

  const ScriptLibrary& library = *context.library;
  // Functions, commands and enumeration members stay classic whatever precedes the dot, so
  // MyQuest.list.GetPos returns false here.
  if (opcode_by_name(library, name) || extender_command(library, name)) return false;
  const std::string lower = ascii_lowercase(name);
  for (const auto& [enum_name, members] : context.enums())
    if (members.contains(lower)) return false;

  if (!has_prefix) {
    if (find_variable(context, name)) return false;
    return !resolve_reference_name(context, name);
  }
  bool has_script = false;
  if (const std::size_t dot = prefix.find('.'); dot != std::string_view::npos) {
    // ref.var.name: a member of a remote variable
    const std::string_view head = prefix.substr(0, dot);
    // Everything between the first and last dot: a.b.c.d looks for a variable named b.c in a's
    // script.
    const std::string_view middle = prefix.substr(dot + 1);
    if (find_variable(context, head)) return false;
    const auto facts = resolve_reference_name(context, head);
    return facts && script_has_variable(context, facts->form_id, middle, has_script);
  }
  // A variable wins over a reference of the same name, and any member of it is extended.
  if (find_variable(context, prefix)) return true;
  const auto facts = resolve_reference_name(context, prefix);
  if (!facts) return false;
  // A variable the script declares is classic; a missing one, or a form with no script, makes the
  // word extended.
  return !script_has_variable(context, facts->form_id, name, has_script);
}

std::optional<FormFacts> short_form_id(const GenContext& context, std::string_view word) {
  if (!context.lenient) return std::nullopt;
  const std::optional<std::uint32_t> id = hex_form_id(word, 1, 7);
  // Existence is checked first, so well-formed digits that name no form give no result.
  if (!id || !context.host->form_exists(*id)) return std::nullopt;
  return context.host->form_info(*id);
}

}  // namespace ziz::script
