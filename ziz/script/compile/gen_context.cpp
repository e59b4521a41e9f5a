/*
 * Prepares the lower-cased lookup tables of a library and the context that one compile works on,
 * and collects its diagnostics. The tables are built first and then shared; a context stores their
 * address along with the host's, so both must stay alive while it is used. At the end the lists
 * are moved out of the context.
 */
#include "ziz/script/compile/gen_context.hpp"

#include <array>
#include <set>

#include "ziz/base/actor_values.hpp"
#include "ziz/base/ascii.hpp"

namespace ziz::script {
namespace {

// Drops spaces only and lowers the rest: "Action Points" becomes "actionpoints".
std::string without_spaces_lower(std::string_view name) {
  std::string out;
  for (char c : name)
    if (c != ' ') out += ascii_lower(c);
  return out;
}

}  // namespace

std::vector<std::pair<std::string, std::uint16_t>> builtin_actor_values() {
  std::vector<std::pair<std::string, std::uint16_t>> out;
  // The code is the position in the table, so the order of the names there must not change.
  for (std::size_t i = 0; i < ACTOR_VALUE_NAMES.size(); ++i)
    out.emplace_back(without_spaces_lower(ACTOR_VALUE_NAMES[i]), static_cast<std::uint16_t>(i));
  for (const auto& alias : ACTOR_VALUE_ALIASES) out.emplace_back(ascii_lowercase(alias.name), alias.code);
  return out;
}

NameTables build_name_tables(const ScriptLibrary& library) {
  NameTables t;
  // Keeps the address, not a copy: the library must outlive the tables.
  t.library = &library;
  for (const auto& [code, name] : library.block_names) t.block_names.insert_or_assign(ascii_lowercase(name), code);
  // The package-end block is also known by its older name.
  if (auto it = t.block_names.find("onpackagedone"); it != t.block_names.end())
    t.block_names.insert_or_assign("onpackageend", it->second);

  // Besides the enumerations that parameters name: the group names of the
  // play-group handler's fourth argument, which no parameter of the library
  // needs to name.
  std::set<std::string_view> enum_names{"anim_group"};
  // The set holds views into the library's strings, which stay put while it is read here, and it
  // keeps a shared enumeration from being built twice.
  for (const auto& [opcode, f] : library.functions)
    for (const ParamEnc& e : f.param_encodings)
      if (const auto* en = std::get_if<ParamEnc::Enum>(&e.v)) enum_names.insert(en->name);
  for (std::string_view name : enum_names) {
    auto members = library.script_var_names.find(std::string(name));
    // An enumeration without a name table gets no entry, so a lookup in enums has to expect a
    // miss.
    if (members == library.script_var_names.end()) continue;
    LowerMap lowered;
    for (const auto& [value, member] : members->second) lowered.insert_or_assign(ascii_lowercase(member), value);
    t.enums.insert_or_assign(std::string(name), std::move(lowered));
  }
  LowerMap& actor_values = t.enums["actor_value"];
  // Runs after the library's own members are in place, and try_emplace leaves those alone: if the
  // library gives Health the value 99, 99 stays.
  for (auto& [name, code] : builtin_actor_values()) actor_values.try_emplace(std::move(name), code);
  return t;
}

GenContext new_gen_context(const NameTables& tables, const ScriptNameHost& host,
                           std::optional<UnitLists> unit_lists) {
  GenContext c;
  c.library = tables.library;
  c.host = &host;
  c.tables = &tables;
  if (unit_lists) {
    c.variables = std::move(unit_lists->variables);
    c.references = std::move(unit_lists->references);
    for (const RefSlot& r : c.references) {
      const auto* form = std::get_if<RefSlot::Form>(&r.v);
      if (!form) continue;
      // The first reference with a given editor id keeps the name; a later form with the same
      // lowered id stays in the list but cannot be found here by name.
      if (auto id = host.editor_id_of(form->form_id)) c.ref_names.try_emplace(ascii_lowercase(*id), form->form_id);
    }
    c.lists_given = true;
    c.lenient = unit_lists->lenient;
  }
  return c;
}

CompiledScript take_compiled(GenContext&& context) {
  return CompiledScript{std::move(context.bytecode), std::move(context.variables), std::move(context.references),
                        std::move(context.diagnostics)};
}

void push_diagnostic(GenContext& context, DiagnosticCode code, bool error, std::string message) {
  // Copies the current line number, so context.line must be set before anything on that line is
  // reported.
  context.diagnostics.push_back(Diagnostic{std::move(message), code_text(code), context.line, error});
}

void push_diagnostic(GenContext& context, DiagnosticCode code, std::string message) {
  push_diagnostic(context, code, is_error_severity(code, context.lenient), std::move(message));
}

// An error even in a lenient compile. The returned nullopt converts to whichever optional the
// caller returns.
std::nullopt_t give_up(GenContext& context, DiagnosticCode code, std::string message) {
  push_diagnostic(context, code, true, std::move(message));
  return std::nullopt;
}

}  // namespace ziz::script
