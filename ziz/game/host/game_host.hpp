#pragma once
// The game's implementation of the interpreter's host: one per run of a
// script block, event handler, user-defined function or lambda, built by
// the game's script-run entry points and dropped after the run. The run's
// own variables live in its frame; everything else it reaches lives in the
// game.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/game/runs/handlers.hpp"
#include "ziz/script/vm/host.hpp"

namespace ziz::snap {
struct CompiledScript;
}

namespace ziz::game {

struct Game;

class GameHost final : public script::ScriptHost {
 public:
  GameHost(Game& game, const snap::CompiledScript& unit, LocalFrame frame, const RunContext& context,
           std::optional<double> seconds_passed);

  std::optional<double> seconds_passed;
  std::optional<FormId> self_reference;
  std::optional<FormId> action_reference;
  std::optional<FormId> quest;
  LocalFrame frame;
  Game& game;
  const snap::CompiledScript& unit;

  RunContext context() const { return {self_reference, action_reference, quest}; }

  script::HostResult<script::Value> get_var(const script::VarRef& var) override;
  script::HostResult<void> set_var(const script::VarRef& var, script::Value value) override;
  script::HostResult<script::Value> ref_slot(std::uint16_t slot) override;
  script::HostResult<script::Value> call_vanilla(std::uint16_t opcode, const script::CallReceiver& receiver,
                                                 const std::vector<script::CallArg>& args) override;
  void warn(const script::VmError& error) override;
  void trace_call_context(std::string_view name, const script::CallReceiver& receiver,
                          const script::XCall& call) override;
  bool runs_without_reference(std::string_view name) override;
  void trace_statement(const script::Stmt& stmt) override;
  bool take_stop_request() override;
  std::uint64_t* shared_step_counter() override;
  std::uint32_t var_kind(const script::VarRef& var) override;
  script::ArrayStore* arrays() override;
  std::optional<std::string> form_name(FormId id) override;
  std::optional<std::string> form_component_text(FormId id, std::int32_t index) override;
  std::string pronoun(FormId id, char32_t kind) override;
  void print(std::string_view text) override;
  void record_call(std::string_view name, std::string_view argument, double answer) override;
  void script_error(std::string_view text) override;
  script::CommandResult call_command(std::string_view name, const script::CallReceiver& receiver,
                                     std::vector<ScriptValue> args) override;
  std::optional<FormId> unit_owner_ref() override;
  std::optional<std::uint16_t> local_var_index(std::string_view name) override;
  std::optional<std::string> local_var_name(const script::VarRef& var) override;
  std::optional<std::uint64_t> var_binding_index(const script::VarRef& var) override;
  void host_show_message_box(std::string_view text, std::vector<std::string> buttons) override;
  bool debug_mode(std::optional<bool> set, std::uint32_t mode, std::uint32_t index) override;
  script::HostResult<ScriptValue> call_function_value(const ScriptValue& callee,
                                                      const script::CallReceiver& receiver,
                                                      std::vector<ScriptValue> args) override;
  script::HostResult<void> set_function_value(ScriptValue value) override;
  std::optional<FormId> udf_caller_ref() override;
  std::optional<std::vector<FormId>> items_of(FormId id) override;
  double random_unit() override;
  std::optional<std::string> form_type(FormId id) override;
  std::optional<FormId> resolve_form(FormId id) override;
  std::optional<std::uint32_t> mod_index(std::string_view plugin) override;
  std::optional<FormId> self_ref() override;
  bool first_time(bool restarted) override;
  script::HostResult<ScriptValue> event_request(script::EventRequest request) override;
  script::HostResult<ScriptValue> new_lambda_handle(const script::XExpr& lambda) override;
  std::optional<std::uint32_t> take_pending_jump() override;
  std::optional<std::uint32_t> take_pending_wait() override;

 private:
  script::HostResult<script::Value> own_var(std::uint16_t index) const;
  script::HostResult<FormId> global_slot(std::uint16_t index) const;
};

// The unit's name as messages and script-error events give it.
std::string unit_label(const snap::CompiledScript& unit);

}  // namespace ziz::game
