#include "ziz/game/runs/blocks.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <variant>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/combat_style.hpp"
#include "ziz/game/data/coop_player_scripts.hpp"
#include "ziz/game/data/form_lists.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/runs/compile.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/host_run.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/runs/quests.hpp"
#include "ziz/game/runs/units.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// The menu codes of the inventory, stats, map and other Pip-Boy pages: a
// MenuMode 1 block runs while any of them is shown.
constexpr std::array<std::uint16_t, 5> PIP_BOY_MENUS{1002, 1003, 1023, 1035, 1061};
constexpr double MAX_FORM_ID = 4294967295.0;

// A number clamped to 0..65535 and truncated; none for a not-a-number,
// which names no menu.
std::optional<std::uint16_t> clamp_code(double x) {
  if (std::isnan(x)) return std::nullopt;
  return saturate_cast<std::uint16_t>(x);
}

// A number that can stand for a form id: integral and in 1..0xFFFFFFFF.
std::optional<FormId> number_id(double x) {
  // Written as a negated range test so that a not-a-number, which fails both comparisons, is
  // turned away along with 0 and negatives. A fraction such as 2.5 passes here and is refused by
  // the exact cast.
  if (!(x >= 1.0 && x <= MAX_FORM_ID)) return std::nullopt;
  return exact_cast<FormId>(x);
}

// The form id a value stands for, so the number 7 and a reference to form 7 compare alike. The
// null reference has no id and is left to the number comparison.
std::optional<FormId> value_id(const script::Value& v) {
  if (v.is_ref()) return v.form_id != 0 ? std::optional<FormId>(v.form_id) : std::nullopt;
  return number_id(v.number);
}

double value_number(const script::Value& v) { return v.is_ref() ? static_cast<double>(v.form_id) : v.number; }

// Looks in the world's placed references, so an id that is not placed there counts as no actor.
bool is_placed_actor(const Game& game, FormId reference) {
  const snap::PlacedRef* placed = game.sim.world_data->placed_ref(reference);
  return placed != nullptr && placed->is_actor();
}

// A reference is tested by its own id and then by the id it resolves to, so an entry for a base
// form covers its references. An item owner is tested by the item form, not by its holder. Other
// owner kinds are not filtered here.
bool blocks_disabled(const Game& game, const InstanceOwner& owner, std::uint16_t block_type) {
  if (game.force_blocks || game.disabled_blocks.empty()) return false;
  auto listed = [&](FormId id) {
    auto it = game.disabled_blocks.find(id);
    return it != game.disabled_blocks.end() && it->second.contains(block_type);
  };
  switch (owner.kind) {
    case OwnerKind::Ref:
      return listed(owner.id) || listed(resolve_form_id(game, owner.id).value_or(owner.id));
    case OwnerKind::Item:
      return listed(owner.item);
    default:
      return false;
  }
}

// The event's argument as the blocks compare it.
struct PreparedArg {
  BlockArg::Kind kind = BlockArg::Kind::None;
  double number = 0;                   // U: a reference as its id
  std::optional<std::uint16_t> menu;   // the menu code U names
  std::optional<FormId> id;            // when the argument counts as an id
};

// Converts the argument once, before the block loop, since it is compared with several blocks. The
// number 2.5 gives number 2.5, menu code 2 and no id. The null reference gives number 0 and no id.
PreparedArg prepare(const BlockArg& a) {
  PreparedArg p;
  p.kind = a.kind;
  switch (a.kind) {
    case BlockArg::Kind::Reference:
      p.number = static_cast<double>(a.reference);
      if (a.reference != 0) p.id = a.reference;
      break;
    case BlockArg::Kind::Number:
      p.number = a.number;
      p.id = number_id(a.number);
      break;
    case BlockArg::Kind::None:
      break;
  }
  p.menu = clamp_code(p.number);
  return p;
}

// A parameter of 1 also accepts the listed Pip-Boy pages, so menu 1035 matches both 1 and 1035.
// With the menu_mode_4 flag set, menu 1013 also answers to a parameter of 4. Both sides are
// clamped to 16 bits before they are compared.
bool menu_block_matches(const Game& game, double p, const PreparedArg& arg) {
  if (game.menu_mode_4 && p == 4 && arg.number == 1013) return true;
  const std::optional<std::uint16_t> code = clamp_code(p);
  if (!code || !arg.menu) return false;
  if (*code == *arg.menu) return true;
  return *code == 1 && std::ranges::find(PIP_BOY_MENUS, *arg.menu) != PIP_BOY_MENUS.end();
}

bool value_matches(const Game& game, const script::Value& p, const PreparedArg& arg) {
  const std::optional<FormId> p_id = value_id(p);
  // When both sides have an id, the ids decide alone: equal, or the parameter is a form list that
  // holds the argument. Numbers are compared when either side has no id, which is how a parameter
  // of 0 matches the null reference.
  if (p_id && arg.id) return *p_id == *arg.id || form_list_contains(game, *p_id, *arg.id);
  return value_number(p) == arg.number;  // a not-a-number never matches
}

// Whether a block's `begin` parameter lets it run for the argument.
bool parameter_matches(Game& game, const snap::CompiledScript& unit, const script::ScriptBlock& block,
                       std::uint16_t block_type, const PreparedArg& arg, const InstanceOwner& owner,
                       const RunContext& context) {
  // This test comes before the one for a missing argument, so a block without a parameter also
  // runs for an event that carries no argument.
  if (!block.params || block.params->empty()) return true;
  if (arg.kind == BlockArg::Kind::None) return false;
  const script::Arg& first = block.params->front();
  std::optional<double> number;
  if (const auto* i = std::get_if<script::Arg::Int>(&first.v)) number = i->value;
  else if (const auto* f = std::get_if<script::Arg::Float>(&first.v)) number = f->value;
  else if (const auto* e = std::get_if<script::Arg::Enum>(&first.v)) number = e->value;
  else if (const auto* r = std::get_if<script::Arg::Ref>(&first.v)) {
    // A reference parameter is a slot number, so it is read through a script host set up with the
    // owner's instance and this run's context. A slot that does not resolve matches nothing.
    return with_script_host(game, unit, LocalFrame::instance(owner), context, std::nullopt,
                            [&](script::ScriptHost& host, LocalFrame&) {
                              const auto slot = host.ref_slot(r->value);
                              if (!slot) return false;
                              return value_matches(game, *slot, arg);
                            });
  } else {
    // A first parameter of any other kind does not restrict the block.
    return true;
  }
  // The number is set by now, because the reference and fallback branches have returned.
  if (block_type == BLOCK_MENU_MODE) return menu_block_matches(game, *number, arg);
  return value_matches(game, script::Value::num(*number), arg);
}

}  // namespace

bool run_script_blocks(Game& game, const InstanceOwner& owner, FormId script, std::uint16_t block_type,
                       const BlockArg& argument, const RunContext& context) {
  const snap::CompiledScript* unit = script_by_id(game.data, script);
  if (unit == nullptr) return false;
  if (game.disabled_scripts.contains(script)) return false;
  // The three early returns come before any state is touched, so an event refused here does not
  // count down a suspension.
  if (blocks_disabled(game, owner, block_type)) return false;

  const PreparedArg arg = prepare(argument);
  bool ran = false;
  const std::vector<script::ScriptBlock>& blocks = unit->body.blocks;
  for (std::uint64_t index = 0; index < blocks.size(); ++index) {
    const script::ScriptBlock& block = blocks[index];
    if (block.event != block_type) continue;
    if (!parameter_matches(game, *unit, block, block_type, arg, owner, context)) continue;

    std::optional<ResumePath> resume;
    // There is one suspension per owner. It applies when both the script and the block index
    // agree, so other blocks of the same owner run as usual.
    if (auto it = game.suspended_blocks.find(owner);
        it != game.suspended_blocks.end() && it->second.script == script && it->second.block == index) {
      // A count of 3 skips two events, going 3 to 2 to 1, and the third event resumes the block.
      if (it->second.remaining > 1) {
        --it->second.remaining;
        continue;
      }
      // The path is moved out before the entry is erased, and the entry goes before the run, so
      // the block can suspend again and store a new one.
      resume = std::move(it->second.resume);
      game.suspended_blocks.erase(it);
    }

    // An instance kept without a script (its variables written while it had
    // none) takes the script that runs for it.
    if (auto [it, inserted] = game.instances.try_emplace(owner); inserted || !it->second.script)
      it->second.script = script;
    if (game.script_trace) game.traced_blocks.emplace(form_label(game.data, script), index);

    // Marks the handler level the block body will run at, one above the present depth. The
    // previous marker is put back afterwards, so an outer block still in progress finds its own.
    const std::optional<std::uint32_t> marker = game.running_block;
    game.running_block = game.handler_depth + 1;
    HandlerOutcome outcome =
        run_handler_nested(game, *unit, block.body, LocalFrame::instance(owner), context, std::move(resume));
    game.running_block = marker;

    // A stop path means the body suspended. The count is raised to at least 1, so a wait of 0
    // resumes on the next event.
    if (outcome.label_path) {
      game.suspended_blocks.insert_or_assign(
          owner, SuspendedBlock{script, index, std::max<std::uint32_t>(outcome.label_word, 1),
                                std::move(*outcome.label_path)});
    }
    ran = true;
    // A return in one block also ends the search through the later blocks of this event.
    if (outcome.returned) break;
  }
  return ran;
}

bool run_ref_block(Game& game, FormId reference, std::uint16_t block_type, const BlockArg& argument,
                   bool has_action_reference, FormId action_reference) {
  // A copy, because a co-op guest in it may be replaced by the player below.
  BlockArg arg = argument;
  std::optional<FormId> script = reference_script(game, reference);
  if (!game.coop_players.empty() && script && coop_player_scripts(game).contains(*script)) {
    if (arg.kind == BlockArg::Kind::Reference && game.coop_players.contains(arg.reference)) arg.reference = PLAYER_REF;
    if (has_action_reference && game.coop_players.contains(action_reference)) action_reference = PLAYER_REF;
  }
  // Done before the script checks, so a reference without a script or a load block also leaves
  // both lists.
  if (block_type == BLOCK_ON_LOAD_EVENT) {
    game.pending_onload.remove(reference);
    game.restored_onload.remove(reference);
  }
  if (!script) return false;
  const snap::CompiledScript* unit = script_by_id(game.data, *script);
  if (unit == nullptr ||
      std::ranges::none_of(unit->body.blocks, [&](const script::ScriptBlock& b) { return b.event == block_type; }))
    return false;

  // With the guest flag set, a placed actor must be a living teammate to go on. Activation, the
  // player and references that are no placed actor skip this test.
  if (reference != PLAYER_REF && block_type != BLOCK_ON_ACTIVATE && game.coop_guest &&
      is_placed_actor(game, reference)) {
    if (!is_living_teammate(game, reference)) return false;
  }

  RunContext context;
  context.self_reference = reference;
  if (has_action_reference) context.action_reference = action_reference;
  if (!run_block_scripts(game, InstanceOwner::ref(reference), *script, block_type, arg, context)) return false;

  // The script is looked up again after the run, and the label is empty if it is not found.
  const std::string label = script_by_id(game.data, *script) != nullptr ? form_label(game.data, *script) : "";
  const auto& names = game.data.script_library.block_names;
  auto name = names.find(block_type);
  record_event(game, event::ScriptBlockRun{label, name != names.end() ? name->second : "?", reference});
  return true;
}

void dispatch_block_event(Game& game, std::uint16_t block_type, FormId reference, const BlockArg& value) {
  if (game.event_handlers.empty()) return;
  if (block_type == 0 || block_type == BLOCK_MENU_MODE || block_type == BLOCK_ON_ACTIVATE ||
      block_type == BLOCK_ON_DEATH)
    return;
  const auto& names = game.data.script_library.block_names;
  auto name = names.find(block_type);
  if (name == names.end()) return;
  // The number 0 stands for an event without a value and for the null reference.
  ScriptValue second = ScriptValue::num(0);
  if (block_type == BLOCK_ON_LOAD_EVENT) {
    second = ScriptValue::ref(reference);
  } else if (value.kind == BlockArg::Kind::Reference) {
    if (value.reference != 0) second = ScriptValue::ref(value.reference);
  } else if (value.kind == BlockArg::Kind::Number) {
    // An integral number in the id range is passed as a reference, so 7 becomes form 7 while 7.5
    // stays a number.
    const std::optional<FormId> id = number_id(value.number);
    second = id ? ScriptValue::ref(*id) : ScriptValue::num(value.number);
  }
  std::vector<ScriptValue> args{ScriptValue::ref(reference), std::move(second)};
  // The equip event goes out under a fixed name and without a receiver; the others use the block
  // type's name, with the reference as receiver.
  if (block_type == BLOCK_ON_ACTOR_EQUIP) (void)run_event_handler(game, "onactorequip", std::move(args), false, 0);
  else (void)run_event_handler(game, name->second, std::move(args), true, reference);
}

namespace {

// The quest a script belongs to: the first quest its reference list names.
std::optional<FormId> script_quest(const Game& game, FormId script) {
  // Slots that hold no form, or a form that is no quest, are passed over, so the order of the
  // reference list decides between several quests.
  const snap::CompiledScript* unit = script_by_id(game.data, script);
  if (unit == nullptr) return std::nullopt;
  for (const script::RefSlot& slot : unit->header.refs)
    if (const auto* form = std::get_if<script::RefSlot::Form>(&slot.v); form && game.data.quests.contains(form->form_id))
      return form->form_id;
  return std::nullopt;
}

// The quest scope a block run opens for the notes it adds: the quest the
// owner is, or the quest the script names, at the stage the quest stands.
std::optional<RecorderQuestScope> run_quest_scope(const Game& game, const InstanceOwner& owner, FormId script) {
  std::optional<FormId> quest;
  if (owner.kind == OwnerKind::Quest) {
    quest = owner.id;
  } else if (owner.kind == OwnerKind::Ref || owner.kind == OwnerKind::Item) {
    if (script_by_id(game.data, script) == nullptr) return std::nullopt;
    quest = script_quest(game, script);
    // Marker 2 means that no quest was found. The scope still opens, which keeps nested runs from
    // opening their own, and its notes are dropped on closing.
    if (!quest) return RecorderQuestScope{0, 2, 0, {}};
  } else {
    return std::nullopt;
  }
  auto progress = game.quests.find(*quest);
  const bool staged = progress != game.quests.end() &&
                      (progress->second.current_stage || !progress->second.stages_done.empty() ||
                       progress->second.stage_override);
  // Marker 0 names a quest without a stage, and marker 1 one whose stage is filled in.
  if (!staged) return RecorderQuestScope{*quest, 0, 0, {}};
  return RecorderQuestScope{*quest, 1, static_cast<std::uint32_t>(quest_stage(game, *quest)), {}};
}

void close_quest_scope(Game& game, RecorderQuestScope scope) {
  if (scope.marker == 2 || scope.notes.empty()) return;
  // One number is taken per closed scope and shared by its notes. A scope without notes has
  // returned above and uses none.
  const std::uint64_t sequence = ++game.note_attribution_sequence;
  const std::optional<std::uint32_t> stage = scope.marker == 1 ? std::optional(scope.stage) : std::nullopt;
  for (FormId note : scope.notes) game.note_attributions.push_back({note, scope.quest, stage, sequence});
}

}  // namespace

bool run_block_scripts(Game& game, const InstanceOwner& owner, FormId script, std::uint16_t block_type,
                       const BlockArg& argument, const RunContext& context) {
  const std::optional<InstanceOwner> outer = std::exchange(game.current_block_owner, owner);
  bool opened = false;
  // A scope opens when neither a conversation nor an outer run holds one, so a nested run's notes
  // go to the scope already open.
  if (game.recorder_attribution && !game.recorder_dialogue_scope && !game.recorder_quest_scope) {
    game.recorder_quest_scope = run_quest_scope(game, owner, script);
    opened = game.recorder_quest_scope.has_value();
  }
  const bool ran = run_script_blocks(game, owner, script, block_type, argument, context);
  // The run that opened the scope closes it. The exchange empties the field before the notes are
  // attributed.
  if (opened && game.recorder_quest_scope) close_quest_scope(game, *std::exchange(game.recorder_quest_scope, {}));
  game.current_block_owner = outer;
  return ran;
}

namespace {

constexpr FormId CURRENCY_FORM = 0xF;  // the caps

// The caps the player carries: every stack of the currency form.
std::int32_t player_caps(const Game& game) {
  const sim::RefState* player = game.sim.live_ref(PLAYER_REF);
  // A missing player or inventory counts as 0 caps.
  if (player == nullptr || !player->inventory) return 0;
  return sim::item_units(*player->inventory, CURRENCY_FORM);
}

}  // namespace

void run_script_top(Game& game, std::size_t index, const RunContext& context) {
  if (index >= game.data.scripts.size()) return;
  const snap::CompiledScript& unit = game.data.scripts[index];
  if (game.script_trace) game.traced_tops.insert(unit_label(unit));
  const std::optional<FormId> saved = game.running_quest;
  game.running_quest = context.third_reference;
  const bool watch = game.currency_watch;
  const std::int32_t caps_before = watch ? player_caps(game) : 0;
  (void)run_handler_nested(game, unit, unit.body.top, LocalFrame::own(), context, std::nullopt);
  // A run entered while no quest was running settles the pending records. Going from 100 caps to
  // 75 marks them all as spent; an equal or higher count marks them as not spent.
  if (!saved && game.currency_watch) {
    const bool spent = player_caps(game) < caps_before;
    for (CurrencyWatchRecord& record : game.currency_watch_pending) record.spent = spent;
  }
  game.running_quest = saved;
}

[[nodiscard]] std::expected<std::shared_ptr<const snap::CompiledScript>, std::string> run_console_text(Game& game,
                                                                                        std::string_view text,
                                                                                        const RunContext& context) {
  UnitOutcome compiled = compile_unit(game, text, "console", CONSOLE_LABEL);
  // A compile error returns before any statement has run.
  if (!compiled) return std::unexpected(std::move(compiled.error()));
  std::shared_ptr<const snap::CompiledScript> unit = compiled->unit;
  const std::size_t lambdas_before = game.lambdas.size();
  (void)run_handler_nested(game, *unit, unit->body.top, LocalFrame::own(), context, std::nullopt);
  // A lambda defined here runs in this unit whenever it is called later, and
  // its site is keyed by the unit's address: its expression shares the
  // ownership of the unit, so the unit lives as long as the lambda entry.
  for (std::size_t i = lambdas_before; i < game.lambdas.size(); ++i) {
    LambdaEntry& entry = game.lambdas[i];
    // Entries that belong to another unit, or have no expression, are left alone.
    if (entry.script != unit.get() || !entry.expr) continue;
    using Held = std::pair<std::shared_ptr<const snap::CompiledScript>, std::shared_ptr<const XExpr>>;
    // The pair owns both the unit and the expression. The pointer made from it points at the
    // expression but counts as an owner of the pair, so it keeps both alive after the caller drops
    // the unit.
    const auto held = std::make_shared<const Held>(unit, entry.expr);
    entry.expr = std::shared_ptr<const XExpr>(held, held->second.get());
  }
  return unit;
}

}  // namespace ziz::game
