/*
 * Fills the tables of a small game with two actors, then compiles and runs console text against a
 * game. A form can live in several tables at once, the world's under sim and the game data's under
 * data, so adding an actor base writes both sides together. The script library has to be added
 * before parameter types are declared, since declaring edits entries that must already exist. A
 * run hands back its answer through the result global, and its function errors and warnings
 * through the game's event log.
 */
#include "testing/actors_fixture.hpp"

#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/actor_values.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/functions/opcodes.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/compile.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handlers.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::testing {

using namespace actors_sample;

ActorParts::ActorParts() {
  add_actor_base(SETTLER, "NPC_", std::array<std::uint8_t, 7>{5, 5, 5, 5, 5, 5, 5});
  add_actor_base(DOG, "CREA", std::array<std::uint8_t, 7>{4, 4, 4, 4, 4, 4, 4});
  place(SETTLER_REF, SETTLER, "ACHR", sample::CELL);
  place(DOG_REF, DOG, "ACRE", sample::CELL);
  // The player's base: attributes in the world, no game-data stats record.
  auto& player = std::get<snap::BaseActor>(sim.bases.at(0x7).data);
  // Both at() and std::get above throw unless the sample game already holds form 0x7 as a
  // BaseActor.
  player.special = std::array<std::uint8_t, 7>{6, 5, 4, 5, 7, 6, 7};
}

// The reference returned points at the stored game-data record, so a test can go on filling it in.
// Changes made through it do not reach the attributes copied into sim.bases.
snap::ActorBaseData& ActorParts::add_actor_base(std::uint32_t id, std::string_view signature,
                                                std::optional<std::array<std::uint8_t, 7>> attributes) {
  snap::BaseRecord b;
  b.form_id = id;
  b.signature = sig(signature);
  b.data = snap::BaseActor{{}, attributes};
  sim.bases.insert_or_assign(id, b);
  sim.form_types.insert_or_assign(id, sig(signature));
  set_type(id, signature);
  snap::ActorBaseData r;
  r.signature = sig(signature);
  r.attributes = attributes;
  return data.actor_bases.insert_or_assign(id, r).first->second;
}

// Settings are keyed in lower case while setting_names keeps the spelling given: "fSample" is
// stored under "fsample". The value goes in as the variant's first alternative, whatever the name
// looks like.
void ActorParts::set_setting(std::string_view name, float value) {
  std::string key;
  for (char c : name) key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  sim.settings.insert_or_assign(key, snap::Setting(std::in_place_index<0>, value));
  sim.setting_names.insert_or_assign(key, std::string(name));
}

// A form that already has a record type keeps it, so `signature` counts only for one not typed
// before. Naming a form again leaves its earlier lower-case key in place, and both then lead to
// the same id.
void ActorParts::name(std::uint32_t id, std::string_view editor_id, std::string_view signature) {
  data.editor_ids.insert_or_assign(id, std::string(editor_id));
  data.forms_by_editor_id.insert_or_assign(ascii_lowercase(editor_id), id);
  if (!data.record_types.contains(id)) set_type(id, signature);
}

void ActorParts::name_sample_items() {
  name(sample::STIMPAK, "Stimpak", "ALCH");
  name(sample::PISTOL, "Pistol", "WEAP");
  name(sample::HAT, "Hat", "ARMO");
  name(sample::ROCK, "Rock", "STAT");
  name(sample::LOOT_LIST, "Loot", "LVLI");
  name(sample::CHEST_REF, "ChestRef", "REFR");
  name(sample::ROCK_REF, "RockRef", "REFR");
}

void ActorParts::add_script_library() {
  add_function_table(data);
  // A name's position in ACTOR_VALUE_NAMES is its code, so the order of that array decides what
  // compiled script text refers to.
  for (std::size_t code = 0; code < ACTOR_VALUE_NAMES.size(); ++code)
    data.script_library.script_var_names["actor_value"].insert_or_assign(static_cast<std::uint16_t>(code),
                                                                         std::string(ACTOR_VALUE_NAMES[code]));
  name(RESULT_GLOBAL, "ActorsResult", "GLOB");
  // name() covers only the data side; the world needs the global's lower-case id, type and
  // starting value as well.
  sim.global_ids.insert_or_assign("actorsresult", RESULT_GLOBAL);
  sim.form_types.insert_or_assign(RESULT_GLOBAL, sig("GLOB"));
  sim.global_values.insert_or_assign(RESULT_GLOBAL, 0.0f);
  name(SETTLER_REF, "SettlerRef", "ACHR");
  name(DOG_REF, "DogRef", "ACRE");
  name(SETTLER, "Settler", "NPC_");
  name(DOG, "Dog", "CREA");
}

// Replaces whatever parameters the function had; at() throws when the function table holds no
// entry for the opcode. The two lists run in parallel, so each word pushes exactly one entry to
// both.
void ActorParts::declare(std::string_view function, std::vector<std::string_view> params) {
  const std::optional<std::uint32_t> opcode = game::opcode_by_name(function);
  if (!opcode) std::abort();  // a test names a function of the registry
  script::FunctionEntry& e = data.script_library.functions.at(static_cast<std::uint16_t>(*opcode));
  e.params.clear();
  e.param_encodings.clear();
  for (std::string_view p : params) {
    if (p == "anim_group") {
      e.params.push_back(script::ParamSpec{"Animation Group", std::nullopt, "anim_group", false});
      e.param_encodings.push_back(script::ParamEnc::Enum{"anim_group"});
      continue;
    }
    const bool value_name = p == "actor_value";
    if (p == "axis") {
      e.params.push_back(script::ParamSpec{"Axis", std::nullopt, "Axis", false});
      e.param_encodings.push_back(script::ParamEnc::Axis{});
      continue;
    }
    if (p == "string") {
      e.params.push_back(script::ParamSpec{"String", std::nullopt, "String", false});
      e.param_encodings.push_back(script::ParamEnc::String{});
      continue;
    }
    // Words without a branch of their own, "form" among them, become the type name as written and
    // are encoded as plain operands.
    e.params.push_back(script::ParamSpec{std::string(value_name ? "Actor Value" : p), std::nullopt,
                                         std::string(value_name ? "actor_value" : p), false});
    e.param_encodings.push_back(value_name ? script::ParamEnc(script::ParamEnc::Enum{"actor_value"})
                                           : script::ParamEnc(script::ParamEnc::Operand{}));
  }
}

ScriptOutcome run_console(game::Game& game, const std::string& source, std::optional<std::uint32_t> self) {
  game::RunContext context;
  context.self_reference = self;
  return run_console(game, source, context);
}

// Presence is passed apart from the value, so a receiver of form 0 still differs from no receiver.
script::CommandResult call_by_name(game::Game& game, std::string_view name, std::vector<script::ScriptValue> args,
                                   std::optional<std::uint32_t> receiver, std::optional<std::uint32_t> self) {
  return game::call_function_by_name(game, game::CommandContext{self, {}, {}}, name, receiver.has_value(),
                                     receiver.value_or(0), args);
}

ScriptOutcome run_console(game::Game& game, const std::string& source, const game::RunContext& context) {
  ScriptOutcome out;
  // Only events logged by this run are collected: with 12 events before and 3 added, the loop
  // reads 12 to 14. It runs after a failed evaluation too, so errors logged before the failure are
  // kept.
  const std::size_t mark = game.event_log.size();
  const auto r = game::console_eval(game, source, context);
  if (!r) out.error = r.error();
  for (std::size_t i = mark; i < game.event_log.size(); ++i)
    if (const auto* f = game.event_log[i].event.as<game::event::FunctionFailed>()) out.function_errors.push_back(f->error);
    else if (const auto* w = game.event_log[i].event.as<game::event::ScriptWarning>()) out.warnings.push_back(w->message);
  // A result global without a value reads as -999, which a test can tell from the 0 it starts at.
  out.result = sim::global_value(game.sim, RESULT_GLOBAL).value_or(-999.0f);
  return out;
}

game::ScriptCall call_on(std::optional<std::uint32_t> receiver, std::uint16_t opcode) {
  game::ScriptCall c;
  c.receiver = receiver;
  c.opcode = opcode;
  return c;
}

}  // namespace ziz::testing
