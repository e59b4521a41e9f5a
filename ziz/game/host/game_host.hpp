#pragma once
// The game's script host: one per run of a script block, event handler,
// user-defined function or lambda. It borrows the game for the whole run
// and answers every question the interpreter asks of the game; a nested run
// builds a host of its own while this one waits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/game/data/form_names.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/runs/host_run.hpp"
#include "ziz/game/runs/units.hpp"
#include "ziz/game/state/handlers.hpp"
#include "ziz/game/state/lambdas.hpp"
#include "ziz/game/state/saved_records.hpp"
#include "ziz/script/vm/host.hpp"

namespace ziz::snap {
struct CompiledScript;
}

namespace ziz::game {

struct Game;
struct VarBinding;

class GameHost final : public script::ScriptHost {
 public:
  GameHost(Game& game, const snap::CompiledScript& unit, LocalFrame frame, const RunContext& context = {},
           std::optional<double> seconds_passed = std::nullopt);
  // Stores what the block still holds unstored.
  ~GameHost() override;
  GameHost(const GameHost&) = delete;
  GameHost& operator=(const GameHost&) = delete;

  std::optional<double> seconds_passed;  // for GetSecondsPassed
  std::optional<FormId> self_reference;  // the run's own reference
  std::optional<FormId> action_reference;  // what caused the run
  std::optional<FormId> quest;           // on whose behalf it runs
  LocalFrame frame;
  Game& game;
  const snap::CompiledScript& unit;

  RunContext context() const { return {self_reference, action_reference, quest}; }

  // ---- variables and run state ----
  script::VarRead get_var(const script::VarRef& var) override;
  script::VarWrite set_var(const script::VarRef& var, script::Value value) override;
  script::HostResult<script::Value> ref_slot(std::uint16_t slot) override;
  std::uint32_t var_kind(const script::VarRef& var) override;
  std::optional<std::uint16_t> local_var_index(std::string_view name) override;
  std::optional<std::string> local_var_name(const script::VarRef& var) override;
  std::optional<std::uint64_t> var_binding_index(const script::VarRef& var) override;
  script::HostResult<void> set_function_value(ScriptValue value) override;
  std::optional<FormId> udf_caller_ref() override;
  std::optional<FormId> self_ref() override { return self_reference; }
  std::optional<FormId> unit_owner_ref() override;
  std::optional<std::string> unit_mod_key() override;
  std::uint64_t* shared_step_counter() override;
  bool take_stop_request() override;
  std::optional<std::uint32_t> take_pending_jump() override;
  std::optional<std::uint32_t> take_pending_wait() override;
  std::optional<script::PendingRequests> pending_requests() override;
  script::ArrayStore* arrays() override;
  // The unit's declared variables in one block, read from the frame when
  // the run starts; none in an instance of another script's or when the
  // game traces each write.
  script::VarFrame* var_frame() override;
  void store_var_frame() override;

  // While game code runs from a call of the script, the run's variables are
  // the game's to read and write where it keeps them: what the block took
  // is stored first, and the block reads them back after.
  class GameCode {
   public:
    explicit GameCode(GameHost& host);
    ~GameCode();
    GameCode(const GameCode&) = delete;
    GameCode& operator=(const GameCode&) = delete;

   private:
    GameHost& host_;
  };

  // ---- calls ----
  script::HostResult<ScriptValue> call_vanilla(std::uint16_t opcode, const script::CallReceiver& receiver,
                                               const std::vector<script::CallArg>& args) override;
  script::CommandResult call_command(std::string_view name, const script::CallReceiver& receiver,
                                     std::vector<ScriptValue> args) override;
  bool runs_without_reference(std::string_view name) override;
  void trace_call_context(std::string_view name, const script::CallReceiver& receiver,
                          const script::XCall& call) override;
  void record_call(std::string_view name, std::string_view argument, double answer) override;
  script::HostResult<ScriptValue> call_function_value(const ScriptValue& callee, const script::CallReceiver& receiver,
                                                      std::vector<ScriptValue> args) override;
  script::HostResult<ScriptValue> new_lambda_handle(const script::XExpr& lambda) override;

  // ---- messages, diagnostics and event requests ----
  void warn(const script::VmError& error) override;
  void trace_statement(const script::Stmt& stmt) override;
  void print(std::string_view text) override;
  void script_error(std::string_view text) override;
  void set_pending_callback(std::optional<ScriptValue> value) override;
  void host_show_message_box(std::string_view text, std::vector<std::string> buttons) override;
  bool debug_mode(std::optional<bool> set, std::uint32_t mode, std::uint32_t index) override;
  script::HostResult<ScriptValue> event_request(script::EventRequest request) override;

  // ---- game queries ----
  std::optional<std::string> form_name(FormId id) override;
  std::optional<std::string> form_component_text(FormId id, std::int32_t index) override;
  std::string pronoun(FormId id, char32_t kind) override;
  std::optional<std::vector<FormId>> items_of(FormId id) override;
  double random_unit() override;
  std::optional<std::string> form_type(FormId id) override;
  std::optional<FormId> resolve_form(FormId id) override;
  std::optional<std::uint32_t> mod_index(std::string_view plugin) override;
  std::optional<std::string> mod_name(std::uint32_t index) override;
  std::optional<ScriptValue> form_field(FormId id, std::string_view tag, std::string_view path) override;
  std::optional<ScriptValue> last_hit(FormId actor, std::string_view field, std::uint64_t index) override;
  std::optional<std::string> body_part_name(FormId id, std::int64_t part) override;
  std::optional<ScriptValue> host_game_setting(std::string_view name) override;
  std::optional<std::string> indexed_text(FormId quest, std::int32_t index) override;
  std::optional<std::uint16_t> actor_value_code(std::string_view text) override;
  bool first_time(bool restarted) override;

  // ---- the JIP LN families ----
  FamilyAnswer jip_functions(script::VmContext& ctx, std::string_view lower_name, const script::XCall& call) override;
  FamilyAnswer regex_functions(script::VmContext& ctx, std::string_view lower_name,
                               const script::XCall& call) override;
  FamilyAnswer aux_string_map_functions(script::VmContext& ctx, std::string_view lower_name,
                                        const script::XCall& call) override;

  // The frame's owner in an instance frame.
  std::optional<InstanceOwner> instance_owner() const;

 private:
  // The target of another reference's variable: its owner and script.
  struct RemoteTarget {
    InstanceOwner owner;
    FormId script = 0;
  };
  script::HostResult<RemoteTarget> remote_target(std::uint16_t slot);
  script::HostResult<script::Value> read_own(std::uint16_t index);
  // What get_var and set_var do, with the failure's text as the value.
  script::HostResult<script::Value> read_var(const script::VarRef& var);
  script::HostResult<void> write_var(const script::VarRef& var, script::Value value);
  // The run's own variable where the frame keeps it, and a write of it there.
  script::Value read_stored(std::uint16_t index) const;
  void store_own(std::uint16_t index, script::Value value, bool integer);
  // The index's place in the block; null when the block leaves it to the frame.
  script::Value* block_slot(std::uint16_t index);
  // The frame is not an instance's, or the instance still runs this unit.
  bool instance_runs_unit() const;
  bool build_block();
  void store_block();
  void reload_block();
  void reload_slot(std::uint16_t index);
  bool is_own_instance(const InstanceOwner& owner) const;
  // What an extender command reads of its caller, by name or by opcode: the
  // calling source and the calling script.
  void set_up_command_call();

  std::vector<script::Value> block_values_;
  std::vector<std::uint8_t> block_kinds_;
  std::vector<std::uint8_t> block_written_;
  script::VarFrame block_;
  bool block_built_ = false;
  bool has_block_ = false;
  std::uint32_t game_code_depth_ = 0;  // open GameCode sections
  std::optional<std::uint64_t> binding_position(const VarBinding& binding, bool global);
};

// The runs' way to their host (installed at start-up): a host of the run on
// the stack while the body runs.
void run_in_game_host(Game& game, const snap::CompiledScript& unit, LocalFrame frame, const RunContext& context,
                      std::optional<double> seconds_passed, HostRunBody body);

}  // namespace ziz::game
