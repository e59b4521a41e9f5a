#pragma once
// Run-time compilation: script text compiled into units while the game
// runs (CompileScript, text conditions, script-runner files) and console
// statements compiled once per text, cached and run.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/game/state/handlers.hpp"
#include "ziz/script/compile/gen_context.hpp"

namespace ziz::snap {
struct CompiledScript;
struct GameData;
}  // namespace ziz::snap

namespace ziz::script {
struct DecodedScript;
}

namespace ziz::game {

struct Game;

inline constexpr std::string_view CONSOLE_LABEL = "CONS";
inline constexpr std::string_view SCRIPT_LABEL = "SCPT";
inline constexpr std::size_t CONSOLE_SOURCE_LIMIT = 16384;  // bytes
inline constexpr std::size_t CONSOLE_CACHE_LIMIT = 256;     // distinct sources per game
inline constexpr std::uint32_t RUNTIME_SCRIPT_END = 0xFE400000;

// The forms of the game data as the compiler asks about them.
class DataNameHost final : public script::ScriptNameHost {
 public:
  // Over the game data alone (the cook's scripts): a form's variables are
  // those of the script it names itself or through its base.
  explicit DataNameHost(const snap::GameData& data) : data_(data) {}
  // In a running game: a form's variables are those of the script its quest
  // or reference runs, with the names added to that script at run time.
  explicit DataNameHost(const Game& game);
  std::optional<script::FormFacts> find_by_editor_id(std::string_view name) const override;
  std::optional<script::FormFacts> form_info(std::uint32_t form_id) const override;
  std::optional<std::string> editor_id_of(std::uint32_t form_id) const override;
  bool form_exists(std::uint32_t form_id) const override;
  std::optional<std::vector<script::VarDecl>> script_variables(std::uint32_t form_id) const override;

 private:
  const snap::GameData& data_;
  const Game* game_ = nullptr;
};

// The compiler's name tables of the game data's script library.
struct CompileTables {
  script::NameTables names;
};
const CompileTables& compile_tables(Game& game);

// Compiles `source` as console statements (label "CONS") or as a whole
// script (any other label) and assembles the unit; the first error
// diagnostic is the error text, the others become warnings.
UnitOutcome compile_unit(Game& game, std::string_view source, std::string_view name, std::string_view label);

// The unit of a compile: its name, label and source, the compiler's lists
// and the decoded statements.
snap::CompiledScript assemble_compiled_unit(const script::CompiledScript& compiled, script::DecodedScript decoded,
                                            std::string_view name, std::string_view label, std::string source);

// Compiles text into a run-time function script with an id of its own; none
// (with a script-warning event naming `caller`, its text cut to
// `message_chars` characters) when it does not compile or no id is left.
std::optional<std::uint32_t> compile_script_text(Game& game, std::string_view caller, std::string source,
                                                 std::size_t message_chars = SIZE_MAX);

// Runs console statements, compiled at most once per text and game; answers
// the compile's warnings, or what failed.
[[nodiscard]] std::expected<std::vector<std::string>, std::string> console_eval(Game& game, const std::string& source,
                                                                  const RunContext& context);

// The diagnostic kind as messages show it: words apart, not joined by "_".
std::string diagnostic_kind_text(std::string_view kind);

}  // namespace ziz::game
