#pragma once
// Script lookups over the game data and the game state: the text that names
// a form in messages, forms by editor id, the script of a base form, quest
// or reference, the compiled script of a script form, the owner a script
// reaches through one of its reference slots, the talking actor of a
// speaker, script variables by name and stored ones written with their
// declared type, and the text form of a script instance's owner.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/game/state/saved_records.hpp"

namespace ziz::snap {
struct GameData;
struct CompiledScript;
}  // namespace ziz::snap
namespace ziz::script {
class ScriptHost;
struct VarDecl;
}

namespace ziz::game {

struct Game;

// The editor id of a form, else "0x" and eight upper-case hexadecimal digits.
std::string form_label(const snap::GameData& data, FormId form);

// The form stored under the name lowered in A to Z only; exact match.
std::optional<FormId> form_by_editor_id(const snap::GameData& data, std::string_view name);

// The script a base form names, when the game data's script table holds it.
std::optional<FormId> base_script(const snap::GameData& data, FormId base);

// The script a base form runs in this game: a script edit of the form itself
// first (an edit to none means the form lost its script), else the game
// data's script of the form, or of the form a temporary clone was made from.
std::optional<FormId> base_script(const Game& game, FormId base);

// The compiled script of a script form of the game data, or null.
const snap::CompiledScript* script_by_id(const snap::GameData& data, FormId script);

// The declaration of a variable of a compiled script by its index; null when
// the script declares none (an index past 16 bits never matches).
const script::VarDecl* var_declaration(const snap::CompiledScript& script, std::uint32_t index);

// The script a reference runs: its current base (live, then placed, then
// the player's), the template that supplies the script aspect for actors,
// then the game's script overrides, then the base's own script.
std::optional<FormId> reference_script(const Game& game, FormId reference);

// The actor the load order's scripts name as the speaker's talking actor
// (SetTalkingActivatorActor); none when no script does or two name
// different actors.
std::optional<FormId> talking_activator_actor(const Game& game, FormId speaker);

// The form a script reaches and the script it runs.
struct ScriptOwner {
  std::uint32_t kind = 0;  // 0 a reference, 1 a quest
  FormId form = 0;
  FormId script = 0;
  friend bool operator==(const ScriptOwner&, const ScriptOwner&) = default;
};

// The instance that holds the owner's variables.
inline InstanceOwner script_owner_instance(const ScriptOwner& owner) {
  return owner.kind == 1 ? InstanceOwner::quest(owner.form) : InstanceOwner::ref(owner.form);
}

// A quest's own script (a quest is never taken as a reference), else the
// reference's script.
std::optional<ScriptOwner> quest_script(const Game& game, FormId id);

// None for the units "console" and "query", else the label itself.
std::optional<std::string> script_source_name(std::string_view label);

// The owner whose variables the running script reaches through one of its
// reference slots: a reference or a whole-number id the slot holds. Fails
// with "reference slot {} is empty" and "{} runs no script"; the host's
// error for the slot itself (past the list, unmapped) passes through.
Result<ScriptOwner> script_slot_target(script::ScriptHost& host, const Game& game, std::uint16_t slot);

// The full address of one script variable.
struct VarAddress {
  InstanceOwner owner;
  FormId script = 0;
  std::uint16_t index = 0;
  friend bool operator==(const VarAddress&, const VarAddress&) = default;
};

// The variable of `script` named `name` (only A to Z compared without
// case): a declared one first, else one added at run time, whose index is
// 0x8000 and its position.
std::optional<VarAddress> script_var_by_name(const Game& game, std::string_view name, const InstanceOwner& owner,
                                             FormId script);

// The priority of the quest that owns a dialogue info; 0 for an unknown
// info, one without a quest, or a quest the quest table lacks.
std::uint8_t info_quest_priority(const snap::GameData& data, FormId info);

// The topic's infos stably sorted by their quests' priority, highest
// first; empty for an unknown topic.
std::vector<FormId> topic_infos_by_priority(const snap::GameData& data, FormId topic);

// The load-order index of the last plugin that touches the form: the end of
// its override list, else the top byte of a known id below 0xFE000000.
std::optional<std::uint8_t> form_override_index(const snap::GameData& data, FormId form);

// Whether a plugin that loads after the named one (any ASCII case) overrides
// the form; false for an empty or unknown plugin name.
bool is_form_overridden(const snap::GameData& data, FormId form, std::string_view plugin);

// The quest's run-time record, made with its defaults when it has none.
QuestProgress& quest_state_mut(Game& game, FormId quest);

// "ref:0x…", "quest:0x…", "item:<item>@<holder>", "effect:<n>", "challenge:0x…".
std::string event_source_text(const InstanceOwner& owner);

}  // namespace ziz::game
