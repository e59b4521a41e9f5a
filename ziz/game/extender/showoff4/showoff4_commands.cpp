#include "ziz/game/extender/showoff4/showoff4_commands.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/actors/enable_state.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/extender/showoff4/gun_spread.hpp"
#include "ziz/game/extender/showoff4/matrices.hpp"
#include "ziz/game/functions/reference_cells.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/game/runs/handler_reports.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using answers::failed;

using script::CommandResult;
using script::ScriptValue;

enum class Cmd : std::uint8_t {
  IsMatrix, Transpose, Dump, ScalarOp, MatrixOp, QuatToMatrix, MatrixToQuat,
  EnableAlt, DisableAlt, EnableParent, OwnershipTemp, ResetInterior, SayTopic, SayTopicInfo,
  ToggleQuestMessages, ClearQueue, GetPickpocket, SetPickpocket, FreezeAmmoRegen,
  GetHotkeyIcon, SetHotkeyIcon, ClearSavedData, CornerHandler, FadeState, NoOp, GunSpread,
};

// By the name's place in SHOWOFF4_NAMES; aliases share their command.
constexpr std::array<Cmd, 42> COMMAND_OF{
    Cmd::IsMatrix, Cmd::IsMatrix, Cmd::Transpose, Cmd::Transpose, Cmd::Dump, Cmd::Dump,
    Cmd::ScalarOp, Cmd::ScalarOp, Cmd::MatrixOp, Cmd::MatrixOp, Cmd::QuatToMatrix, Cmd::QuatToMatrix,
    Cmd::MatrixToQuat, Cmd::MatrixToQuat,
    Cmd::EnableAlt, Cmd::DisableAlt, Cmd::EnableAlt, Cmd::DisableAlt,
    Cmd::EnableParent, Cmd::EnableParent, Cmd::OwnershipTemp, Cmd::ResetInterior, Cmd::ResetInterior,
    Cmd::SayTopic, Cmd::SayTopicInfo, Cmd::ToggleQuestMessages, Cmd::ClearQueue, Cmd::ClearQueue,
    Cmd::GetPickpocket, Cmd::GetPickpocket, Cmd::SetPickpocket, Cmd::SetPickpocket, Cmd::FreezeAmmoRegen,
    Cmd::GetHotkeyIcon, Cmd::SetHotkeyIcon, Cmd::ClearSavedData, Cmd::CornerHandler, Cmd::CornerHandler,
    Cmd::FadeState, Cmd::NoOp, Cmd::NoOp, Cmd::GunSpread,
};

CommandResult value(ScriptValue v) { return CommandResult{std::move(v)}; }
using answers::number;

const ScriptValue* arg(std::span<const ScriptValue> args, std::size_t i) {
  return i < args.size() ? &args[i] : nullptr;
}
const double* arg_num(std::span<const ScriptValue> args, std::size_t i) {
  const ScriptValue* v = arg(args, i);
  const ScriptValue::Num* n = v ? v->as_num() : nullptr;
  return n ? &n->value : nullptr;
}
// The operator argument, trimmed of white space; empty when it is no text.
std::string_view arg_operator(std::span<const ScriptValue> args, std::size_t i) {
  const ScriptValue* v = arg(args, i);
  const ScriptValue::Str* s = v ? v->as_str() : nullptr;
  return s ? trim_white_space(s->text) : std::string_view{};
}

// ---- matrices ----

CommandResult matrix_command(Game& game, Cmd cmd, std::span<const ScriptValue> args) {
  // Reading a matrix walks its elements, and an answer made from one builds
  // (or prints) as many again: the run pays for both, and a call past what
  // it has left makes nothing and answers 0.
  std::uint64_t read = 0;
  const std::optional<Matrix> a = args.empty() ? std::nullopt : parse_matrix(game, args[0], read);
  const auto paid = [&](std::uint64_t made) { return charge_work(game, read + made); };
  switch (cmd) {
    case Cmd::IsMatrix:
      if (!paid(0)) return number(0);
      return number(a ? 1 : 0);
    case Cmd::Transpose:
      if (!paid(a ? matrix_elements(*a) : 0) || !a) return number(0);
      return value(matrix_to_array(game, transpose_matrix(*a)));
    case Cmd::Dump: {
      if (!paid(a ? matrix_elements(*a) : 0)) return number(0);
      const ScriptValue::Array* id = args.empty() ? nullptr : args[0].as_array();
      for (std::string& line : matrix_dump_lines(id ? id->id : 0, a)) game.console_output.push_back(std::move(line));
      return number(0);
    }
    case Cmd::ScalarOp: {
      if (!paid(a ? 2 * matrix_elements(*a) : 0) || !a) return number(0);
      const double* s = arg_num(args, 2);
      const std::optional<Matrix> r = matrix_scalar_op(*a, arg_operator(args, 1), s ? *s : 0);
      return r ? value(matrix_to_array(game, *r)) : number(0);
    }
    case Cmd::MatrixOp: {
      const std::optional<Matrix> b = args.size() >= 3 ? parse_matrix(game, args[2], read) : std::nullopt;
      if (!a || !b) {
        (void)paid(0);
        return number(0);
      }
      const std::string_view op = arg_operator(args, 1);
      // A product walks rows x columns x the inner length and builds rows x
      // columns; the other operators walk and build the elements of A.
      std::uint64_t work = 2 * matrix_elements(*a);
      if (op == "*") {
        const std::optional<std::uint64_t> product = matrix_product_work(*a, *b);
        work = product ? *product + a->rows.size() * b->rows.front().size() : 0;
      }
      if (!paid(work)) return number(0);
      const std::optional<Matrix> r = matrix_matrix_op(*a, *b, op);
      return r ? value(matrix_to_array(game, *r)) : number(0);
    }
    case Cmd::QuatToMatrix: {
      if (!paid(0) || !a || a->rows.size() != 1 || a->rows[0].size() != 4) return number(0);
      const auto& q = a->rows[0];
      const std::optional<std::array<double, 9>> m = quaternion_to_matrix({q[0], q[1], q[2], q[3]});
      if (!m) return number(0);
      Matrix out;
      for (std::size_t r = 0; r < 3; ++r) out.rows.emplace_back(m->begin() + 3 * r, m->begin() + 3 * r + 3);
      return value(matrix_to_array(game, out));
    }
    case Cmd::MatrixToQuat: {
      if (!paid(0) || !a || a->rows.size() != 3 || a->rows[0].size() != 3) return number(0);
      std::array<double, 9> m{};
      for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c) m[r * 3 + c] = a->rows[r][c];
      const std::array<double, 4> q = matrix_to_quaternion(m);
      return value(matrix_to_array(game, Matrix{{{q[0], q[1], q[2], q[3]}}, true}));
    }
    default: return number(0);
  }
}

// ---- enabled state ----

struct EnabledState {
  bool effective = false;
  bool own = false;
};

Result<EnabledState> read_enabled(Game& game, FormId reference) {
  auto effective = sim::ref_enabled(game.sim, reference);
  if (!effective) return fail_text(effective.error().message());
  auto state = sim::ref_mut(game.sim, reference);
  if (!state) return fail_text(state.error().message());
  return EnabledState{*effective, (*state)->enabled};
}

// The enable and disable rules raise their own events when the reference's
// own flag changes; a change that only the enable parent made is raised here.
Result<void> raise_parent_change_events(Game& game, FormId reference, const EnabledState& before) {
  const EnabledState after = ZIZ_TRY(read_enabled(game, reference));
  if (after.effective == before.effective || after.own != before.own) return {};
  if (after.effective) {
    record_event(game, event::ReferenceEnabled{reference, 0});
    run_event_handler(game, "OnEnable", {ScriptValue::ref(reference), ScriptValue::num(0)}, std::nullopt);
  } else {
    record_event(game, event::ReferenceDisabled{reference, 0});
    run_event_handler(game, "OnDisable", {ScriptValue::ref(reference), ScriptValue::num(0)}, std::nullopt);
  }
  return {};
}

Result<void> enable_alt(Game& game, FormId reference, bool enable, std::span<const ScriptValue> args) {
  const double* n = arg_num(args, 0);
  const bool fade = n ? *n != 0 : enable;
  const EnabledState before = ZIZ_TRY(read_enabled(game, reference));
  // From here the reference's own flag is final: it no longer follows its
  // enable parent, so enabling a child of a disabled parent shows it.
  sim::mark_state_explicit(game.sim, reference);
  if (enable) ZIZ_TRY(enable_reference(game, reference, fade));
  else ZIZ_TRY(disable_reference(game, reference, fade));
  return raise_parent_change_events(game, reference, before);
}

Result<void> enable_parent(Game& game, FormId reference, std::span<const ScriptValue> args) {
  std::optional<FormId> parent;
  if (const ScriptValue* v = arg(args, 0)) {
    if (const ScriptValue::Ref* r = v->as_ref(); r && r->id != 0) parent = r->id;
    else if (v->is_num()) parent = value_form_id(v);
  }
  const EnabledState before = ZIZ_TRY(read_enabled(game, reference));
  sim::set_enable_parent(game.sim, reference, parent && *parent != reference ? parent : std::nullopt);
  return raise_parent_change_events(game, reference, before);
}

CommandResult result_of(const Result<void>& r) { return r ? number(0) : failed(r.error().message); }

// ---- the rest ----

CommandResult reset_interior(Game& game, std::span<const ScriptValue> args) {
  const std::optional<FormId> cell = arg_form_id(args, 0);
  if (!cell || record_type(game.data, *cell) != "CELL") return number(0);
  if (game.sim.world_data->cell_worldspaces.contains(*cell)) return number(0);
  game.cells_to_reset.insert(*cell);
  return number(1);
}

// The topic, or the info, of the first line the receiver is speaking.
CommandResult speech_topic(const Game& game, std::optional<FormId> receiver, bool info) {
  if (receiver)
    for (const SpeechLine& line : game.speech)
      if (line.speaker == *receiver) return value(ScriptValue::ref(info ? line.info : line.topic));
  return value(ScriptValue::ref(0));
}

// The owner a temporary change gives: the player's base for none or the
// player, an actor base for a reference to an actor, else the form given.
FormId temporary_owner(const Game& game, std::optional<FormId> given) {
  if (!given || *given == PLAYER_REF) return PLAYER_BASE;
  const std::optional<FormId> base = resolve_form_id(game, *given);
  if (base && is_actor_base_form(*base, game.data).is) return *base;
  return *given;
}

PriorOwnership ownership_of(std::optional<FormId> owner) {
  return owner ? PriorOwnership{1, *owner} : PriorOwnership{};
}

// Only the first temporary change records what the saved game keeps.
CommandResult ownership_temp(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const FormId owner = temporary_owner(game, arg_form_id(args, 0));
  if (const std::optional<FormId> cell = arg_form_id(args, 1)) {
    auto it = game.forms.cell_owners.find(*cell);
    game.prior_ownership.try_emplace(
        *cell, ownership_of(it != game.forms.cell_owners.end() ? std::optional(it->second) : std::nullopt));
    game.forms.cell_owners.insert_or_assign(*cell, owner);
    game.owner_overrides.erase(*cell);
    return number(1);
  }
  if (!receiver) return number(0);
  auto state = sim::ref_mut(game.sim, *receiver);
  if (!state) return number(0);
  std::optional<FormId> before = (*state)->extra.owner;
  if (auto it = game.owner_overrides.find(*receiver); it != game.owner_overrides.end()) {
    before = it->second;
    game.owner_overrides.erase(it);
  }
  game.prior_ownership.try_emplace(*receiver, ownership_of(before));
  (*state)->extra.owner = owner;
  return number(1);
}

CommandResult toggle_quest_messages(Game& game, std::span<const ScriptValue> args) {
  const double* n = arg_num(args, 0);
  if (!n || *n == -1) return number(game.quest_messages_off ? 0 : 1);
  const bool off = *n == 0;
  const bool changed = off != game.quest_messages_off;
  game.quest_messages_off = off;
  return number(changed ? 1 : 0);
}

CommandResult freeze_ammo_regen(Game& game, std::span<const ScriptValue> args) {
  const bool before = game.ammo_regen_frozen;
  if (const double* n = arg_num(args, 0)) game.ammo_regen_frozen = *n != 0;
  return number(before ? 1 : 0);
}

CommandResult hotkey_icon_path(const Game& game, std::span<const ScriptValue> args) {
  const std::optional<FormId> item = arg_form_id(args, 0);
  if (!item) return value(ScriptValue::str(""));
  if (auto it = game.hotkey_icon_paths.find(*item); it != game.hotkey_icon_paths.end())
    return value(ScriptValue::str(it->second));
  if (const double* n = arg_num(args, 1); n && *n != 0) return value(ScriptValue::str(""));
  const std::optional<ScriptValue> icon = get_form_field(game, *item, "ICON", "");
  const ScriptValue::Str* text = icon ? icon->as_str() : nullptr;
  return value(ScriptValue::str(text ? text->text : std::string{}));
}

CommandResult set_hotkey_icon_path(Game& game, std::span<const ScriptValue> args) {
  const std::optional<FormId> item = arg_form_id(args, 0);
  if (!item) return number(0);
  const ScriptValue* v = arg(args, 1);
  const ScriptValue::Str* text = v ? v->as_str() : nullptr;
  if (text && !text->text.empty()) game.hotkey_icon_paths.insert_or_assign(*item, text->text);
  else game.hotkey_icon_paths.erase(*item);
  return number(0);
}

// Mode 2 drops the timers whose names start with "_"; mode 1 the plain
// timers (no "*" or "_" in front) that the calling script started.
CommandResult clear_saved_data(Game& game, std::span<const ScriptValue> args) {
  const double* n = arg_num(args, 1);
  const std::int64_t mode = n ? saturate_cast<std::int64_t>(*n) : 0;
  if (mode != 1 && mode != 2) return number(0);
  const std::map<AuxTimerKey, std::string> owners = game.aux_timer_owners;
  const std::string caller = ascii_lowercase(game.calling_source.name.value_or(""));
  const auto selected = [&](const AuxTimerKey& key) {
    if (mode == 2) return !key.name.empty() && key.name.front() == '_';
    if (!key.name.empty() && (key.name.front() == '*' || key.name.front() == '_')) return false;
    auto it = owners.find(key);
    return it != owners.end() && it->second == caller;
  };
  std::erase_if(game.aux_timers, [&](const auto& entry) { return selected(entry.first); });
  std::erase_if(game.aux_timer_settings, [&](const auto& entry) { return selected(entry.first); });
  std::erase_if(game.aux_timer_owners, [&](const auto& entry) { return selected(entry.first); });
  return number(0);
}

// A handler is registered once, at the end of the list; the set flag 0 drops it.
CommandResult corner_handler(Game& game, std::span<const ScriptValue> args) {
  if (args.size() < 2) return number(0);
  CornerMessageHandler handler{args[1]};
  game.corner_message_handlers.erase_twins(handler, [&](const CornerMessageHandler& h) { return h == handler; });
  const double* set = arg_num(args, 0);
  if (!set || *set != 0) add_handler(game, game.corner_message_handlers, std::move(handler), "corner-message handlers");
  return number(0);
}

double fade_state(const Game& game, std::optional<FormId> receiver) {
  if (!receiver) return -1;
  if (*receiver == PLAYER_REF) return 0;
  const std::optional<FormId> base = resolve_form_id(game, *receiver);
  if (!base) return -1;
  const FormId source = clone_source(game, *base);
  const TemplateAnswer t = template_source(game, source, *receiver, TemplateAspect::BaseData);
  const bool actor_base = t.base != 0;
  return actor_base && ref_is_enabled(game, *receiver) && in_loaded_cell(game, *receiver) ? 0 : -1;
}

}  // namespace

CommandResult nvse_showoff4_commands(Game& game, const CommandContext&, std::string_view name, bool, FormId,
                                     std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  if (name.size() < 5 || name.size() > 37) return CommandResult{CommandResult::NotMine{}};
  const std::optional<std::size_t> which = SHOWOFF4_NAMES.find(name);
  if (!which) return CommandResult{CommandResult::NotMine{}};
  const Cmd cmd = COMMAND_OF[*which];
  switch (cmd) {
    case Cmd::IsMatrix:
    case Cmd::Transpose:
    case Cmd::Dump:
    case Cmd::ScalarOp:
    case Cmd::MatrixOp:
    case Cmd::QuatToMatrix:
    case Cmd::MatrixToQuat: return matrix_command(game, cmd, args);
    case Cmd::EnableAlt:
    case Cmd::DisableAlt:
      if (!receiver) return number(0);
      return result_of(enable_alt(game, *receiver, cmd == Cmd::EnableAlt, args));
    case Cmd::EnableParent:
      if (!receiver) return number(0);
      return result_of(enable_parent(game, *receiver, args));
    case Cmd::ResetInterior: return reset_interior(game, args);
    case Cmd::ClearQueue: ++game.kill_quest_updates; return number(0);
    case Cmd::FadeState: return number(fade_state(game, receiver));
    case Cmd::NoOp: return number(0);
    case Cmd::GunSpread: return number(receiver ? actor_gun_spread(game, *receiver) : 0);
    case Cmd::SayTopic: return speech_topic(game, receiver, false);
    case Cmd::SayTopicInfo: return speech_topic(game, receiver, true);
    case Cmd::OwnershipTemp: return ownership_temp(game, receiver, args);
    case Cmd::ToggleQuestMessages: return toggle_quest_messages(game, args);
    case Cmd::GetPickpocket: return number(game.pickpocket_equipped_allowed ? 1 : 0);
    case Cmd::SetPickpocket: {
      const double* n = arg_num(args, 0);
      game.pickpocket_equipped_allowed = n && *n != 0;
      return number(0);
    }
    case Cmd::FreezeAmmoRegen: return freeze_ammo_regen(game, args);
    case Cmd::GetHotkeyIcon: return hotkey_icon_path(game, args);
    case Cmd::SetHotkeyIcon: return set_hotkey_icon_path(game, args);
    case Cmd::CornerHandler: return corner_handler(game, args);
    case Cmd::ClearSavedData: return clear_saved_data(game, args);
  }
  return number(0);
}

}  // namespace ziz::game
