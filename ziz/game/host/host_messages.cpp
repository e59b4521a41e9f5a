// What a running script says to the player and to the game's records:
// console lines, script errors and warnings, statement traces, message
// boxes, the debug switches and the extender's event requests.

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/host/game_host.hpp"
#include "ziz/game/host/provenance.hpp"
#include "ziz/game/runs/event_commands.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/runs/messages.hpp"
#include "ziz/game/runs/script_variables.hpp"
#include "ziz/game/runs/shared_ops.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/print.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// The choice is made at compile time for each kind of owner: one with a quest member gives the
// quest, and the others must have a form_id. A new owner kind with neither does not compile.
FormId owner_form(const script::UnitOwner& owner) {
  return std::visit(
      [](const auto& o) -> FormId {
        if constexpr (requires { o.quest; }) return o.quest;
        else return o.form_id;
      },
      owner.v);
}

}  // namespace

// A label such as A.esp|rest puts [A.esp] before the console line. The event gets the full label
// and the bare text, whatever the prefix settings say.
void GameHost::print(std::string_view text) {
  const std::string& label = unit_label(unit);
  const std::size_t bar = label.find('|');
  // A label without a bar has no plugin part, so its text is printed bare even with a prefix
  // switched on.
  if (bar != std::string::npos && (game.config.print_prefix || game.tweaks.bModConsolePrintsIncludeName))
    game.console_output.push_back(fmt::format("[{}] {}", std::string_view(label).substr(0, bar), text));
  else
    game.console_output.emplace_back(text);
  record_event(game, event::ScriptPrinted{label, std::string(text)});
}

// Unlike print, this shows the whole label and does not look at the prefix settings.
void GameHost::script_error(std::string_view text) {
  const std::string& label = unit_label(unit);
  game.console_output.push_back(fmt::format("Script error in {}: {}", label, text));
  record_event(game, event::ScriptFailure{label, std::string(text)});
}

// Warnings go to the recorded events and add no console line.
void GameHost::warn(const script::VmError& error) {
  record_event(game, event::ScriptWarning{unit_label(unit), error.display()});
}

void GameHost::trace_statement(const script::Stmt& stmt) {
  script::PrintContext ctx;
  ctx.vars = unit.header.vars;
  ctx.refs = unit.header.refs;
  ctx.library = &game.data.script_library;
  // Names a variable that belongs to another form's script. A quest has its script in the quest
  // table, and any other form is looked up as a reference. Without a script there is no name to
  // give.
  ctx.remote_names = [this](std::uint32_t form, std::uint16_t index) -> std::optional<std::string> {
    const std::optional<FormId> script =
        game.data.quests.contains(form) ? game.data.quests.at(form).script : reference_script(game, form);
    if (!script) return std::nullopt;
    return script_var_name(game, *script, index);
  };
  record_event(game, event::StatementTraced{unit_label(unit), script::print_stmts(ctx, stmt)});
}

// Replaces whatever callback was pending, and an empty value clears it.
void GameHost::set_pending_callback(std::optional<ScriptValue> value) { game.pending_callback = std::move(value); }

// Without buttons the text is only a message. With buttons the new box replaces the one in
// game.message_box and is then either answered at once or queued.
void GameHost::host_show_message_box(std::string_view text, std::vector<std::string> buttons) {
  const GameCode game_code(*this);
  if (buttons.empty()) {
    record_event(game, event::MessageShown{{}, {}, std::string(text), 0});
    // A message without buttons is shown as ShowMessage shows one: it counts
    // among the shown messages, with no icon, for the default two seconds.
    count_shown_message(game, std::string(text), std::string(), 2.0);
    queue_message_box(game, text);
    return;
  }
  MessageBoxState box;
  box.buttons = buttons.size();
  // The box belongs to the running instance when there is one, and otherwise to the unit by its
  // label.
  const auto owner = instance_owner();
  box.owner = owner ? event_source_text(*owner) : unit_label(unit);
  // Taken now because the buttons are moved into the event before the count is needed again.
  const std::size_t count = buttons.size();
  game.message_box = std::move(box);
  record_event(game, event::MessageShown{std::move(buttons), {}, std::string(text), 0});
  // With exactly one button and both settings on, there is nothing to choose: button 0 counts as
  // pressed, unless an answer is already there, and the box is not queued.
  if (count == 1 && game.config.notify_single_button && game.config.message_boxes) {
    if (!game.message_box->pressed) game.message_box->pressed = 0;
    return;
  }
  enqueue_message_box(game, 0, count);
}

// Mode 1 means the plugin at the given index, and other modes mean the running unit. Without a
// value to set this only reads the switch, and with one it returns the new state. Names are
// lowercased, so spellings that differ in case share one switch.
bool GameHost::debug_mode(std::optional<bool> set, std::uint32_t mode, std::uint32_t index) {
  std::string name;
  if (mode == 1) {
    if (index < game.data.plugin_names.size()) name = ascii_lowercase(game.data.plugin_names[index]);
  } else {
    name = ascii_lowercase(unit.header.unit_name);
  }
  if (set) {
    if (*set) game.debug_set.insert(name);
    else game.debug_set.erase(name);
  }
  return game.debug_set.contains(name);
}

// Sorts the running unit into one kind, tested in this order: compiled during the game, owned by
// the script runner, a query or console unit, and otherwise a unit from a record.
HandlerProvenance handler_provenance(GameHost& host) {
  const snap::CompiledScript& unit = host.unit;
  HandlerProvenance p;
  for (const auto& [id, script] : host.game.compiled_scripts) {
    // Units are matched by address, not by content, so host.unit has to refer to the object inside
    // the map. An equal copy would be taken for one of the other kinds.
    if (&script != &unit) continue;
    p.compiled = true;
    p.compiled_id = id;
  }
  p.self_ref = host.self_reference;
  p.action_ref = host.action_reference;
  p.quest = host.quest;
  // The label, the mod key and the runner's file name are each cut to 192, while the file of a
  // compiled source is kept whole.
  p.label = std::string(utf8_prefix(unit_label(unit), 192));
  if (auto key = host.unit_mod_key()) p.mod_key = std::string(utf8_prefix(*key, 192));
  const std::string& name = unit.header.unit_name;
  constexpr std::string_view RUNNER = "ScriptRunner\\";
  if (p.compiled) {
    // A compiled unit can lack its source entry altogether, or have one that names no file. The
    // two are reported differently.
    auto source = host.game.compile_sources.find(p.compiled_id);
    if (source == host.game.compile_sources.end()) {
      p.source_label = "compiled_unavailable";
      p.file_label = "not_retained";
    } else if (source->second.file) {
      p.source_label = "compiled_file";
      p.file_label = "file";
      p.detail = *source->second.file;
    } else {
      p.source_label = "compiled_source";
      p.file_label = "no_file";
    }
  } else if (unit_owned_by_script_runner(unit)) {
    p.source_label = "script_runner";
    // A unit named ScriptRunner\a.txt gets a.txt as its detail.
    if (name.starts_with(RUNNER)) {
      p.file_label = "unit_label";
      p.detail = std::string(utf8_prefix(std::string_view(name).substr(RUNNER.size()), 192));
    } else {
      p.file_label = "unavailable";
    }
  } else if (name == "query" || name == "console") {
    p.source_label = name;
    p.file_label = "no_file";
  } else {
    p.source_label = "record_unit";
    p.file_label = "no_file";
  }
  p.owner = owner_form(unit.header.owner);
  return p;
}

// The registration context the event registry keeps beside a JIP LN
// handler or main-loop callback: the registering unit's provenance.
SharedRegistration registration_context(const HandlerProvenance& p) {
  RegistrationContext r;
  r.kind = p.source_label;
  r.unit = p.label;
  r.plugin = p.mod_key;
  r.source = p.detail;
  r.source_status = p.file_label;
  // Other units leave the field at its default, so an id that was not found is not passed on as
  // one.
  if (p.compiled) r.compiled_id = p.compiled_id;
  r.owner_form = p.owner;
  r.self_reference = p.self_ref;
  r.action_reference = p.action_ref;
  r.quest = p.quest;
  // Shared and const, so holders can keep one context between them without changing it under each
  // other.
  return std::make_shared<const RegistrationContext>(std::move(r));
}

script::HostResult<ScriptValue> GameHost::event_request(script::EventRequest request) {
  const GameCode game_code(*this);
  const std::string name = unit.header.unit_name;
  SharedRegistration registration;
  // Both pointers are null for the other kinds of request. They point into the request, so they
  // have to be read before it is moved below.
  const auto* jip = std::get_if<script::EventRequest::JipHandler>(&request.v);
  const auto* loop = std::get_if<script::EventRequest::MainLoopCallback>(&request.v);
  // The provenance is gathered only when something is being registered. Removals and other
  // requests pass an empty registration.
  if ((jip != nullptr && jip->add) || (loop != nullptr && loop->add))
    registration = registration_context(handler_provenance(*this));
  return event_command(game, std::move(request), name, std::move(registration));
}

}  // namespace ziz::game
