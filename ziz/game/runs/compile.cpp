/*
 * Turns script text into units the game can run, along two paths that share compile_text and
 * assemble_compiled_unit. compile_script_text stores its unit in the game under a new form id for
 * later calls, while console_eval compiles through compile_unit, caches the outcome by source text
 * and runs it at once. Names in the text are resolved by DataNameHost together with name tables
 * built on first use. The tables, the cache, the id counter and the event log all live in Game.
 */
#include "ziz/game/runs/compile.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/log.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/globals.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/compile/console.hpp"
#include "ziz/script/compile/generate.hpp"
#include "ziz/script/decode/decoder.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/game_data_lookups.hpp"

namespace ziz::game {

namespace {

// The first character lands in the lowest byte: 'R', 'E', 'F', 'R' gives 0x52464552.
std::uint32_t packed(const snap::Signature& s) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(s[i]) << (8 * i);
  return v;
}

// Skips warnings that come before the first error. The pointer leads into `compiled`, so it is
// valid only while that object lives.
const script::Diagnostic* first_error(const script::CompiledScript& compiled) {
  auto it = std::ranges::find_if(compiled.diagnostics, [](const script::Diagnostic& d) { return d.error; });
  return it == compiled.diagnostics.end() ? nullptr : &*it;
}

script::CompiledScript compile_text(Game& game, std::string_view source, bool console) {
  const CompileTables& tables = compile_tables(game);
  const DataNameHost names(game);
  if (console) return script::compile_script(source, tables.names, names);
  return script::compile_source(script::new_gen_context(tables.names, names, script::UnitLists{}), source);
}

}  // namespace

// Keeps a reference and a pointer into `game`, so the host must not outlive it. A set game_ is
// also what switches script_variables to the run-time lookup.
DataNameHost::DataNameHost(const Game& game) : data_(game.data), game_(&game) {}

std::optional<script::FormFacts> DataNameHost::find_by_editor_id(std::string_view name) const {
  const std::optional<snap::FormMatch> match = snap::lookup_editor_id(data_, name);
  if (!match) return std::nullopt;
  return script::FormFacts{match->form, packed(match->signature)};
}

std::optional<script::FormFacts> DataNameHost::form_info(std::uint32_t form_id) const {
  const std::optional<snap::FormMatch> match = snap::lookup_form_id(data_, form_id);
  if (!match) return std::nullopt;
  return script::FormFacts{match->form, packed(match->signature)};
}

std::optional<std::string> DataNameHost::editor_id_of(std::uint32_t form_id) const {
  return snap::editor_id_of(data_, form_id);
}

bool DataNameHost::form_exists(std::uint32_t form_id) const { return snap::is_known_form(data_, form_id); }

std::optional<std::vector<script::VarDecl>> DataNameHost::script_variables(std::uint32_t form_id) const {
  if (game_ != nullptr) {
    // The script that holds the variables at run time, so that what
    // compiles is what the run then finds.
    const std::optional<ScriptOwner> owner = quest_script(*game_, form_id);
    // No fallback to the form itself: in a running game, naming a script form directly yields no
    // variables unless quest_script finds an owner for it.
    if (!owner) return std::nullopt;
    return snap::script_vars_of(data_, game_->jip10.added_vars, owner->script);
  }
  const snap::CompiledScript* script = script_by_id(data_, form_id);
  // The form is tried as a script first; its base's script is looked up only when that finds
  // nothing.
  if (script == nullptr) {
    if (auto base = base_script(data_, form_id)) script = script_by_id(data_, *base);
  }
  if (script == nullptr) return std::nullopt;
  return script->header.vars;
}

const CompileTables& compile_tables(Game& game) {
  // Built from the script library on the first call and reused afterwards, so later changes to the
  // library would not show up in the names.
  if (!game.compile_tables) {
    auto tables = std::make_shared<CompileTables>();
    tables->names = script::build_name_tables(game.data.script_library);
    game.compile_tables = std::move(tables);
  }
  return *game.compile_tables;
}

std::string diagnostic_kind_text(std::string_view kind) {
  std::string out(kind);
  std::ranges::replace(out, '_', ' ');
  return out;
}

// The compiler's lists are copied because `compiled` is const, while `decoded` and `source` are
// taken over by the unit.
snap::CompiledScript assemble_compiled_unit(const script::CompiledScript& compiled, script::DecodedScript decoded,
                                            std::string_view name, std::string_view label, std::string source) {
  snap::CompiledScript unit;
  unit.header.unit_name = std::string(name);
  unit.header.owner = script::UnitOwner::Other{std::string(label), 0, 0};
  unit.header.vars = compiled.variables;
  unit.header.refs = compiled.references;
  unit.header.compiled = compiled.bytecode;
  unit.header.source = std::move(source);
  unit.body = script::to_script_body(std::move(decoded));
  // The unit names itself in messages by its name and its label.
  unit.display_name = std::make_shared<const std::string>(fmt::format("{}|{}", name, label));
  return unit;
}

UnitOutcome compile_unit(Game& game, std::string_view source, std::string_view name, std::string_view label) {
  const bool console = label == CONSOLE_LABEL;
  const script::CompiledScript compiled = compile_text(game, source, console);
  // One error refuses the whole text, whatever warnings came with it. Console errors carry no line
  // number; those of other labels begin with "line N: ".
  if (const script::Diagnostic* e = first_error(compiled)) {
    if (console) return std::unexpected(fmt::format("{}: {}", diagnostic_kind_text(e->code), e->message));
    return std::unexpected(fmt::format("line {}: {}: {}", e->line, diagnostic_kind_text(e->code), e->message));
  }
  CompiledUnit out;
  // No errors are left past the return above, so each remaining diagnostic is a warning.
  for (const script::Diagnostic& d : compiled.diagnostics)
    out.warnings.push_back(fmt::format("{}: {}", diagnostic_kind_text(d.code), d.message));
  script::DecodedScript decoded = script::decode_bytecode(compiled.bytecode, game.data.script_library);
  out.unit = std::make_shared<const snap::CompiledScript>(
      assemble_compiled_unit(compiled, std::move(decoded), name, label, std::string(source)));
  return out;
}

namespace {

}  // namespace

std::optional<std::uint32_t> compile_script_text(Game& game, std::string_view caller, std::string source,
                                                 std::size_t message_chars) {
  // Looked up before compiling, so when the ids run out the text is not compiled at all and the
  // event reports that instead of any error in the text.
  const std::optional<std::uint32_t> id = free_form_id(game, game.next_script_id, RUNTIME_SCRIPT_END);
  if (!id) {
    record_event(game, event::ScriptWarning{"CompileScript", fmt::format("{}: no compiled-script ID left", caller)});
    return std::nullopt;
  }
  const script::CompiledScript compiled = compile_text(game, source, false);
  if (const script::Diagnostic* e = first_error(compiled)) {
    std::string text =
        fmt::format("{}: line {}: {}: {}", caller, e->line, diagnostic_kind_text(e->code), e->message);
    // The limit covers the whole message, caller and line number included. Resizing to the length
    // of the UTF-8 prefix cuts between characters, not inside one.
    text.resize(utf8_prefix(text, message_chars).size());
    // Logged before the event is recorded, because the event takes the text over by move.
    log::info("ziz_game::game", fmt::format("compile script: {}", text));
    record_event(game, event::ScriptWarning{"CompileScript", std::move(text)});
    return std::nullopt;
  }
  script::DecodedScript decoded = script::decode_bytecode(compiled.bytecode, game.data.script_library);
  // The counter moves on only after a successful compile, so a refused text uses up no id: if it
  // was offered 12, the next text can still get 12.
  game.next_script_id = *id + 1;
  game.compiled_scripts.insert_or_assign(
      *id, assemble_compiled_unit(compiled, std::move(decoded), "CompileScript", SCRIPT_LABEL, std::move(source)));
  game.compiled_sources.insert_or_assign(*id, std::nullopt);
  return id;
}

[[nodiscard]] std::expected<std::vector<std::string>, std::string> console_eval(Game& game, const std::string& source,
                                                                  const RunContext& context) {
  // Checked ahead of the cache, so an oversized text takes up no entry. 16384 bytes pass, 16385
  // are refused.
  if (source.size() > CONSOLE_SOURCE_LIMIT)
    return std::unexpected(std::string("script Console source exceeds the 16 KiB safety budget"));
  auto cached = game.console_sources.find(source);
  if (cached == game.console_sources.end()) {
    // Only new texts are turned away when the cache is full; those already in it still run. Failed
    // compiles count towards the limit too, and nothing here evicts an entry.
    if (game.console_sources.size() >= CONSOLE_CACHE_LIMIT)
      return std::unexpected(std::string("script Console exceeds 256 distinct compiled sources in one game"));
    // Stores a failure as well as a unit. A text that failed once therefore answers the same error
    // on each later call, even if the name it lacked has been added since.
    cached = game.console_sources.emplace(source, compile_unit(game, source, "console", CONSOLE_LABEL)).first;
  }
  if (!cached->second) return std::unexpected(cached->second.error());
  // The cache keeps the unit alive for the game's whole life; the run holds
  // its own share in case the cache grows meanwhile.
  const std::shared_ptr<const snap::CompiledScript> unit = cached->second->unit;
  // Copied before the run, so nothing after it has to read `cached` again.
  std::vector<std::string> warnings = cached->second->warnings;

  // Remembers where the log ends now, so that the search below passes over failures logged by
  // earlier runs.
  const std::size_t mark = game.event_log.size();
  if (run_compiled_unit(game, *unit, context)) return warnings;
  // The first failure of the run says why, whichever unit it names.
  std::optional<std::string> first_message;
  // Stops at the first failure. With a step limit of 1000, an endless loop answers its own source
  // followed by ": step budget of 1000 statements exceeded"; if the run logged no failure, the
  // general text stands in.
  for (std::size_t i = mark; i < game.event_log.size() && !first_message; ++i)
    if (const auto* failure = game.event_log[i].event.as<event::ScriptFailure>()) first_message = failure->message;
  return std::unexpected(fmt::format("{}: {}", source, first_message.value_or("statement evaluation failed")));
}

}  // namespace ziz::game
