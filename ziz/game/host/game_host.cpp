// The host object, its frames and the variable and run-state operations.

#include "ziz/game/host/game_host.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/overloaded.hpp"
#include "ziz/game/data/orders.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/host/jip/jip.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/globals.hpp"
#include "ziz/game/runs/script_variables.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/helpers.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/stored_number.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/script_ir.hpp"

namespace ziz::game {

using script::HostResult;
using script::RefSlot;
using script::Value;
using script::VarRead;
using script::VarRef;
using script::VarSlot;
using script::VarWrite;

namespace {

// For a global this is a position in the unit's reference list, not a form id; global_form turns
// it into one.
std::uint16_t var_index(const VarRef& var) {
  return std::visit(Overloaded{
                        [](const VarSlot::Global& g) -> std::uint16_t { return g.index; },
                        [](const VarSlot::Local& l) -> std::uint16_t { return l.index; },
                    },
                    var.var.v);
}

bool is_global(const VarRef& var) { return std::holds_alternative<VarSlot::Global>(var.var.v); }

// True only for a local slot with the Float letter; a global gives false.
bool written_as_float(const VarRef& var) {
  const auto* l = std::get_if<VarSlot::Local>(&var.var.v);
  return l != nullptr && l->letter == script::VarLetter::Float;
}

// A reference counts as its form id, which a double holds exactly because the id has 32 bits.
double number_of(const Value& v) { return v.is_ref() ? static_cast<double>(v.form_id) : v.number; }

// The slot's entry as an error text shows it.
std::string slot_text(const snap::CompiledScript& unit, std::uint16_t n) {
  // Slots count from 1, so slot 0 and any slot past the list's end show as None, and slot n lies
  // at n - 1.
  if (n < 1 || n > unit.header.refs.size()) return "None";
  return std::visit(Overloaded{
                        [](const RefSlot::Local& l) { return fmt::format("Some(Local({}))", l.var); },
                        [](const RefSlot::Unmapped& u) { return fmt::format("Some(Unmapped({}))", u.form_id); },
                        [](const RefSlot::Form& f) { return fmt::format("Some(Form({}))", f.form_id); },
                    },
                    unit.header.refs[n - 1u].v);
}

// The form of global slot n, or the error that names the slot's entry.
HostResult<FormId> global_form(const snap::CompiledScript& unit, std::uint16_t n) {
  if (const std::optional<FormId> form = ref_list_form(unit.header.refs, n)) return *form;
  return std::unexpected(fmt::format("global slot {} is {}", n, slot_text(unit, n)));
}

}  // namespace

// The frame is moved in. No block of variables is built here: that waits for the first call of
// var_frame, so a host that is never asked for one reads and writes the frame directly.
GameHost::GameHost(Game& g, const snap::CompiledScript& u, LocalFrame f, const RunContext& context,
                   std::optional<double> seconds)
    : seconds_passed(seconds),
      self_reference(context.self_reference),
      action_reference(context.action_reference),
      quest(context.third_reference),
      frame(std::move(f)),
      game(g),
      unit(u) {}

// Values written into the block may not have reached the game yet; without this last store they
// would be lost with the host.
GameHost::~GameHost() { store_block(); }

// The host lives only for this call, and its destructor stores the block after the body returns.
// The body must not keep the host or the frame it is handed.
void run_in_game_host(Game& game, const snap::CompiledScript& unit, LocalFrame frame, const RunContext& context,
                      std::optional<double> seconds_passed, HostRunBody body) {
  GameHost host(game, unit, std::move(frame), context, seconds_passed);
  body.run(body.state, host, host.frame);
}

// A run on the global frame or on its own locals has no owner and gives nothing.
std::optional<InstanceOwner> GameHost::instance_owner() const {
  if (const InstanceOwner* owner = frame.as_instance()) return *owner;
  return std::nullopt;
}

// ---- variables ---------------------------------------------------------------------

HostResult<GameHost::RemoteTarget> GameHost::remote_target(std::uint16_t slot) {
  auto target = script_slot_target(*this, game, slot);
  if (!target) return std::unexpected(target.error().message);
  return RemoteTarget{script_owner_instance(*target), target->script};
}

// A local never written reads as 0 without gaining an entry. This looks past the block, so a
// caller that may have unsaved writes there must go through read_own or store the block first.
Value GameHost::read_stored(std::uint16_t index) const {
  if (const InstanceOwner* owner = frame.as_instance()) return find_script_var(game, *owner, index);
  const LocalsMap& locals = frame.is_global() ? game.global_frame : *frame.as_own();
  auto it = locals.find(index);
  return it == locals.end() ? Value::num(0) : it->second;
}

// The block comes first because it can hold a value newer than the stored one.
HostResult<Value> GameHost::read_own(std::uint16_t index) {
  if (const Value* held = block_slot(index)) return *held;
  return read_stored(index);
}

// For an instance the integer flag is handed on to set_script_var. For the other frames it decides
// only when the unit does not declare the variable; otherwise the declared type does.
void GameHost::store_own(std::uint16_t n, Value value, bool integer) {
  const std::string& label = unit_label(unit);
  if (const InstanceOwner* owner = frame.as_instance()) {
    std::optional<FormId> script;
    // The script stays empty when the game holds no such instance, and the event below then
    // carries an empty name.
    if (auto it = game.instances.find(*owner); it != game.instances.end()) script = it->second.script;
    set_script_var(game, *owner, script, n, value, label, integer);
    if (game.config.trace_var_writes) {
      std::optional<std::string> name;
      if (script) name = script_var_name(game, *script, n);
      // The value is read back after the store, so the event shows what the game kept, not what
      // was passed in.
      record_event(game, event::ScriptVariableSet{event_source_text(*owner), name.value_or(""),
                                                  find_script_var(game, *owner, n), n});
    }
    return;
  }
  const script::VarDecl* d = var_declaration(unit, n);
  const bool integral = d != nullptr ? std::holds_alternative<script::VarType::Int>(d->kind.v) : integer;
  if (integral) value = script::integer_value(value);
  LocalsMap& map = frame.is_global() ? game.global_frame : *frame.as_own();
  map.insert_or_assign(n, value);
}

// ---- the block of the run's own variables --------------------------------------------

namespace {

// Declared indices from here on are left to the frame: the block stays small.
constexpr std::size_t BLOCK_LIMIT = 0x8000;

}  // namespace

// The scripts are compared by address: the instance must run this very unit object, not one with
// equal contents. A frame without an instance always passes.
bool GameHost::instance_runs_unit() const {
  const InstanceOwner* owner = frame.as_instance();
  if (owner == nullptr) return true;
  auto it = game.instances.find(*owner);
  return it != game.instances.end() && it->second.script && compiled_script(game, *it->second.script) == &unit;
}

// Lays the unit's declared variables out by index so that a run can use them without a lookup in
// the game. False means every variable goes through the frame.
bool GameHost::build_block() {
  // Each traced write is noted as it happens; an instance of another script
  // stores by that script's declarations.
  if (frame.as_instance() != nullptr && (game.config.trace_var_writes || !instance_runs_unit())) return false;
  // The size is the highest accepted index plus one: variables 1, 2 and 5 give six slots, of which
  // 0, 3 and 4 stay FRAME_BY_HOST and are left to the frame.
  std::size_t size = 0;
  for (const script::VarDecl& d : unit.header.vars) {
    if (d.index < BLOCK_LIMIT) size = std::max<std::size_t>(size, d.index + 1);
  }
  if (size == 0) return false;
  block_values_.assign(size, Value::num(0));
  block_kinds_.assign(size, script::FRAME_BY_HOST);
  block_written_.assign(size, 0);
  std::vector<bool> seen(size, false);
  for (const script::VarDecl& d : unit.header.vars) {
    if (d.index >= size || seen[d.index]) continue;  // the first declaration of an index holds
    seen[d.index] = true;
    block_kinds_[d.index] = std::holds_alternative<script::VarType::Int>(d.kind.v)
                                ? script::FRAME_INTEGER
                                : static_cast<std::uint8_t>(kind_of_type(d.kind));
  }
  block_ = script::VarFrame{block_values_, block_kinds_, block_written_};
  // The slots are still all 0 here; this brings in what the game already stores for them.
  reload_block();
  return true;
}

// The attempt is marked before it is made, so a refusal is final too: the answer holds for the
// host's life, and the block vectors keep their size once built.
script::VarFrame* GameHost::var_frame() {
  if (!block_built_) {
    block_built_ = true;
    has_block_ = build_block();
  }
  return has_block_ ? &block_ : nullptr;
}

// Null sends the caller to the stored value. That happens without a block, for an index the block
// does not carry, and while game code runs, when the store may be ahead of the block.
Value* GameHost::block_slot(std::uint16_t index) {
  if (!has_block_ || game_code_depth_ > 0 || index >= block_values_.size() ||
      block_kinds_[index] == script::FRAME_BY_HOST)
    return nullptr;
  return &block_values_[index];
}

// Only slots marked as written go back, so an untouched slot cannot overwrite what the game holds.
// Clearing the mark keeps a later call from storing the same value again over a newer one.
void GameHost::store_block() {
  for (std::size_t i = 0; i < block_written_.size(); ++i) {
    if (block_written_[i] == 0) continue;
    block_written_[i] = 0;
    store_own(static_cast<std::uint16_t>(i), block_values_[i], block_kinds_[i] == script::FRAME_INTEGER);
  }
}

void GameHost::store_var_frame() { store_block(); }

// Written slots must be stored before this is called, since the values here are replaced by the
// game's. A withdrawn block stays withdrawn, even if the instance later runs this unit again.
void GameHost::reload_block() {
  if (block_values_.empty() || block_.withdrawn) return;
  if (!instance_runs_unit()) {
    // Game code gave the instance another script or dropped it: from here
    // on every read and write goes by what the game holds now.
    std::ranges::fill(block_kinds_, script::FRAME_BY_HOST);
    block_.withdrawn = true;
    return;
  }
  // The store has no entry for a variable never set or since removed; without the zeros such a
  // slot would keep its old value.
  std::ranges::fill(block_values_, Value::num(0));
  const LocalsMap* stored = nullptr;
  if (const InstanceOwner* owner = frame.as_instance()) {
    if (auto it = game.instances.find(*owner); it != game.instances.end()) stored = &it->second.vars;
  } else {
    stored = frame.is_global() ? &game.global_frame : frame.as_own();
  }
  if (stored == nullptr) return;
  for (const auto& [index, value] : *stored) {
    // Stopping at the first index past the block relies on the map giving its indices in rising
    // order.
    if (index >= block_values_.size()) break;
    if (block_kinds_[index] != script::FRAME_BY_HOST) block_values_[index] = value;
  }
}

// Takes over a single value just stored, which may differ from the one written because of the
// variable's type. Dropping the mark keeps store_block from writing it a second time; other slots
// keep their pending writes.
void GameHost::reload_slot(std::uint16_t index) {
  if (index >= block_values_.size() || block_kinds_[index] == script::FRAME_BY_HOST) return;
  block_values_[index] = read_stored(index);
  block_written_[index] = 0;
}

// Without a block nothing is held back, so the answer is false and callers skip bringing the two
// into step.
bool GameHost::is_own_instance(const InstanceOwner& owner) const {
  const InstanceOwner* own = frame.as_instance();
  return has_block_ && own != nullptr && *own == owner;
}

// Scopes may nest, and only the outermost one acts: going from depth 0 to 1 stores the block, so
// game code sees the run's latest values, while 1 to 2 does nothing.
GameHost::GameCode::GameCode(GameHost& host) : host_(host) {
  if (host_.game_code_depth_++ == 0) host_.store_block();
}

// Leaving the outermost scope picks up whatever game code changed; from depth 2 to 1 the block is
// still out of use.
GameHost::GameCode::~GameCode() {
  if (--host_.game_code_depth_ == 0) host_.reload_block();
}

VarRead GameHost::get_var(const VarRef& var) {
  HostResult<Value> got = read_var(var);
  if (!got) return var_read_failed(std::move(got.error()));
  return *got;
}

VarWrite GameHost::set_var(const VarRef& var, Value value) {
  if (HostResult<void> set = write_var(var, value); !set) return var_write_failed(std::move(set.error()));
  return VarWrite::stored();
}

// A global is read from the simulation, a variable with a reference from that target's instance,
// and any other from the run's own block or frame.
HostResult<Value> GameHost::read_var(const VarRef& var) {
  const std::uint16_t n = var_index(var);
  if (is_global(var)) {
    const FormId id = ZIZ_TRY(global_form(unit, n));
    auto value = sim::global_value(game.sim, id);
    if (!value) return std::unexpected(fmt::format("{}", value.error()));
    return Value::num(static_cast<double>(*value));
  }
  if (var.on) {
    const RemoteTarget target = ZIZ_TRY(remote_target(*var.on));
    // An undeclared variable is only noted; the read still goes on and gives what the store
    // answers.
    if (!script_var_name(game, target.script, n))
      record_event(game, event::ScriptVariableNote{unit_label(unit), event_source_text(target.owner), n});
    // In a co-op guest's game, a script on a reference that reads a quest's variable gets the
    // value held in coop_quest_vars, if there is one. Scripts on other owners, and variables
    // without such a value, read the local game.
    if (target.owner.kind == OwnerKind::Quest && frame.as_instance() != nullptr &&
        frame.as_instance()->kind == OwnerKind::Ref && game.coop_guest) {
      if (auto it = game.coop_quest_vars.find({target.owner.id, n}); it != game.coop_quest_vars.end())
        return it->second;
    }
    // The run's own instance, named by a reference: what the block took is
    // stored before the instance is read.
    if (is_own_instance(target.owner)) store_block();
    return find_script_var(game, target.owner, n);
  }
  return read_own(n);
}

// Unlike a write through the block, each path here stores at once, then brings the matching block
// slot into step where the run's own variables are concerned.
HostResult<void> GameHost::write_var(const VarRef& var, Value value) {
  const std::uint16_t n = var_index(var);
  const bool integer = !written_as_float(var);
  if (is_global(var)) {
    const FormId id = ZIZ_TRY(global_form(unit, n));
    // A reference keeps every bit of its form id; a number is the global's
    // 32-bit float, and a change of GameHour is tracked for jumps. The event
    // carries what the global then holds. A number the save cannot write
    // leaves the global as it was.
    const std::optional<float> storable = sim::storable_f32(number_of(value));
    // This counts as success and records no event, because nothing changed.
    if (!value.is_ref() && !storable) return {};
    // The fallback 0 can arise only for a reference, which does not use this number.
    const float narrowed = storable.value_or(0);
    auto set = value.is_ref() ? sim::set_global_form_id(game.sim, id, value.form_id)
                              : set_global_tracked(game, id, narrowed);
    if (!set) return std::unexpected(fmt::format("{}", set.error()));
    const double stored = value.is_ref() ? static_cast<double>(value.form_id) : static_cast<double>(narrowed);
    record_event(game, event::GlobalSet{id, stored});
    return {};
  }
  const std::string& label = unit_label(unit);
  if (var.on) {
    const RemoteTarget target = ZIZ_TRY(remote_target(*var.on));
    // An undeclared variable is reported by the store itself.
    set_script_var(game, target.owner, target.script, n, value, label, integer);
    record_event(game, event::ScriptVariableSet{event_source_text(target.owner),
                                                script_var_name(game, target.script, n).value_or(""),
                                                find_script_var(game, target.owner, n), n});
    // The target may be the run's own instance under another name; its block slot would otherwise
    // keep the old value, and later reads without a reference would return it.
    if (is_own_instance(target.owner)) reload_slot(n);
    return {};
  }
  // Stored where the frame keeps it at once, so that whoever reads the
  // frame next sees it; the block keeps what was stored.
  store_own(n, value, integer);
  // Rereading is needed because the store may have turned the value into an integer.
  if (has_block_) reload_slot(n);
  return {};
}

// Slots count from 1. A slot that names a local gives that variable's present value as it stands,
// which need not be a reference.
HostResult<Value> GameHost::ref_slot(std::uint16_t n) {
  if (n < 1 || n > unit.header.refs.size())
    return std::unexpected(fmt::format("reference slot {} is not in the list", n));
  return std::visit(Overloaded{
                        [](const RefSlot::Form& f) -> HostResult<Value> { return Value::ref(f.form_id); },
                        [&](const RefSlot::Local& l) -> HostResult<Value> {
                          return read_own(static_cast<std::uint16_t>(l.var));
                        },
                        [&](const RefSlot::Unmapped& u) -> HostResult<Value> {
                          return std::unexpected(
                              fmt::format("reference slot {} holds unmapped FormID 0x{:08X}", n, u.form_id));
                        },
                    },
                    unit.header.refs[n - 1u].v);
}

// The answer is 0 for a global, a target that cannot be resolved, a script that is not found and
// an undeclared variable, so 0 does not tell these apart.
std::uint32_t GameHost::var_kind(const VarRef& var) {
  if (is_global(var)) return 0;
  const std::uint16_t n = var_index(var);
  if (var.on) {
    auto target = remote_target(*var.on);
    if (!target) return 0;
    const snap::CompiledScript* script = nullptr;
    // A script in the game's own compiled_scripts hides the one of the same form in the loaded
    // data, so its declarations are the ones consulted.
    if (auto it = game.compiled_scripts.find(target->script); it != game.compiled_scripts.end()) script = &it->second;
    else script = snap::indexed_script(game.data.scripts, game.data.script_index, target->script);
    if (script == nullptr) return 0;
    const script::VarDecl* d = var_declaration(*script, n);
    return d != nullptr ? kind_of_type(d->kind) : 0;
  }
  const script::VarDecl* d = var_declaration(unit, n);
  return d != nullptr ? kind_of_type(d->kind) : 0;
}

// Case is ignored, and the first declaration wins when several share a name.
std::optional<std::uint16_t> GameHost::local_var_index(std::string_view name) {
  for (const script::VarDecl& d : unit.header.vars) {
    if (iequals(d.name, name)) return static_cast<std::uint16_t>(d.index);
  }
  return std::nullopt;
}

std::optional<std::string> GameHost::local_var_name(const VarRef& var) {
  if (is_global(var) || var.on) return std::nullopt;
  const script::VarDecl* d = var_declaration(unit, var_index(var));
  if (d == nullptr) return std::nullopt;
  return d->name;
}

// Finds the binding or appends it, and gives its position. Asking again for the same variable
// gives the same number, which holds as long as entries are neither removed nor reordered.
std::optional<std::uint64_t> GameHost::binding_position(const VarBinding& binding, bool global) {
  auto& list = game.var_bindings;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const VarBinding& b = list[i];
    if (b.kind != binding.kind || b.id != binding.id) continue;
    // A global matches by kind and form alone. Its index is just its slot in one unit's list, so a
    // global at slot 2 in one unit and slot 5 in another still shares one position.
    if (global) return i;
    if (b.index != binding.index) continue;
    // The second id separates owners only for items; for the other kinds a difference there is
    // ignored.
    if (binding.kind == static_cast<std::int32_t>(OwnerKind::Item) && b.second != binding.second) continue;
    return i;
  }
  list.push_back(binding);
  return list.size() - 1;
}

std::optional<std::uint64_t> GameHost::var_binding_index(const VarRef& var) {
  const std::uint16_t n = var_index(var);
  if (is_global(var)) {
    auto form = global_form(unit, n);
    if (!form) return std::nullopt;
    // The kind -1 marks a global, where the other bindings carry their owner's kind.
    return binding_position(VarBinding{-1, *form, 0, n}, true);
  }
  std::optional<InstanceOwner> owner;
  if (var.on) {
    auto target = remote_target(*var.on);
    if (!target) return std::nullopt;
    owner = target->owner;
  } else {
    owner = instance_owner();
  }
  // A run on its own locals or the global frame has no instance to bind to, so its plain variables
  // get no position.
  if (!owner) return std::nullopt;
  return binding_position(VarBinding{static_cast<std::int32_t>(owner->kind), owner->id, owner->item, n}, false);
}

// The value goes to the innermost function running. The new value is retained before the old one
// is released: when both are the same array, the reverse order could drop its last reference.
script::HostResult<void> GameHost::set_function_value(ScriptValue value) {
  if (game.udf_frames.empty()) return std::unexpected(std::string("SetFunctionValue outside a user-defined function"));
  UdfFrame& top = game.udf_frames.back();
  script::retain_array(game.arrays, value);
  if (top.value) script::release_value(game.arrays, *top.value);
  top.value = std::move(value);
  return {};
}

// With functions nested, this is the caller of the innermost one.
std::optional<FormId> GameHost::udf_caller_ref() {
  if (game.udf_frames.empty()) return std::nullopt;
  return game.udf_frames.back().caller;
}

std::optional<FormId> GameHost::unit_owner_ref() { return unit_owner_reference(unit); }

// Units under these names, or owned by the script runner, have no mod key. The names are matched
// with case, while the key given for any other unit is in lower case.
std::optional<std::string> GameHost::unit_mod_key() {
  const std::string& name = unit.header.unit_name;
  if (name == "CompileScript" || name == "console" || name == "query" || name.starts_with("ScriptRunner\\") ||
      unit_owned_by_script_runner(unit))
    return std::nullopt;
  return ascii_lowercase(name);
}

// The counter belongs to the game, not to this host, so nested runs that use it add to the same
// count.
std::uint64_t* GameHost::shared_step_counter() { return &game.run_steps; }

// Reading clears the request, so one request stops one run; the two calls below consume theirs in
// the same way.
bool GameHost::take_stop_request() { return std::exchange(game.stop_requested, false); }

std::optional<std::uint32_t> GameHost::take_pending_jump() { return std::exchange(game.pending_jump, std::nullopt); }

std::optional<std::uint32_t> GameHost::take_pending_wait() { return std::exchange(game.pending_wait, std::nullopt); }

// These point at the same three fields that the take calls empty, so a request can be noticed
// without being consumed. The pointers hold only while the game lives.
std::optional<script::PendingRequests> GameHost::pending_requests() {
  return script::PendingRequests{&game.stop_requested, &game.pending_jump, &game.pending_wait};
}

script::ArrayStore* GameHost::arrays() { return &game.arrays; }

// ---- the JIP LN families -------------------------------------------------------

FamilyAnswer GameHost::jip_functions(script::VmContext& ctx, std::string_view lower_name, const script::XCall& call) {
  // The namespace is needed in these forwarding methods: the bare name would find the member
  // itself, which would then call itself without end.
  return game::jip_functions(ctx, lower_name, call);
}

FamilyAnswer GameHost::regex_functions(script::VmContext& ctx, std::string_view lower_name,
                                       const script::XCall& call) {
  return game::regex_functions(ctx, lower_name, call);
}

FamilyAnswer GameHost::aux_string_map_functions(script::VmContext& ctx, std::string_view lower_name,
                                                const script::XCall& call) {
  return game::aux_string_map_functions(ctx, lower_name, call);
}

}  // namespace ziz::game
