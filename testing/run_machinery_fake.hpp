#pragma once
// A run machinery for the game-state tests: it stands in for the script
// blocks, dialogue and built-in functions not built yet, records what the
// core asks of it and answers from tables the test fills.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::testing {

struct FakeRuns : game::RunMachinery {
  struct IndexRun {
    std::size_t script_index = 0;
    game::ScriptRunContext context;
    std::optional<std::pair<game::FormId, std::int32_t>> stage_context;  // as the run saw it
  };
  struct BlockRun {
    game::BlockOwner owner;
    game::FormId script = 0;
    std::uint16_t block_type = 0;
    std::vector<script::ScriptValue> extra;
  };

  std::vector<IndexRun> index_runs;
  std::vector<BlockRun> block_runs;
  // Calls made in the core's earlier form, answered here: recorded, and
  // failing with the text given for their callable.
  struct Call {
    script::ScriptValue callable;
    std::vector<script::ScriptValue> args;
  };
  std::vector<Call> calls;
  std::map<game::FormId, std::string> failing_callables;  // callable id -> error text
  bool answers_calls = true;  // false: such calls run the real functions
  std::optional<Result<std::optional<script::ScriptValue>>> answer_call(
      game::Game&, const script::ScriptValue& callable, const std::vector<script::ScriptValue>& args) override {
    if (!answers_calls) return std::nullopt;
    calls.push_back({callable, args});
    if (const auto* r = callable.as_ref(); r != nullptr && failing_callables.contains(r->id))
      return Result<std::optional<script::ScriptValue>>(fail_text(failing_callables.at(r->id)));
    return Result<std::optional<script::ScriptValue>>(std::optional<script::ScriptValue>());
  }
  // Extender and JIP LN events the core raised, in order.
  struct Event {
    std::string name;
    std::vector<script::ScriptValue> values;
  };
  std::vector<Event> events;
  std::vector<Event> jip_events;
  void event_raised(game::Game&, std::string_view name, std::span<const script::ScriptValue> values,
                    bool jip) override {
    (jip ? jip_events : events).push_back({std::string(name), {values.begin(), values.end()}});
  }
  std::vector<std::size_t> conversations;
  bool blocks_run = true;
  std::map<std::uint16_t, double> vanilla;    // opcode -> value
  std::map<std::uint16_t, double> extender;   // opcode -> value
  std::vector<game::ScriptCall> function_calls;

  // Called by every script run, as the script would act.
  std::function<void(game::Game&, std::size_t)> on_index_run;
  void script_index_entry(game::Game& g, std::size_t index, const game::ScriptRunContext& c) override {
    index_runs.push_back({index, c, g.stage_context});
    if (on_index_run) on_index_run(g, index);
  }
  // Called by every block run, as the blocks' scripts would act.
  std::function<void(game::Game&, const BlockRun&)> on_block_run;
  bool run_block_scripts(game::Game& g, const game::BlockOwner& owner, game::FormId script, std::uint16_t type,
                         std::span<const script::ScriptValue> extra) override {
    block_runs.push_back({owner, script, type, {extra.begin(), extra.end()}});
    if (on_block_run) on_block_run(g, BlockRun(block_runs.back()));
    return blocks_run;
  }
  void run_conversation(game::Game&, std::size_t position) override { conversations.push_back(position); }
  std::vector<game::CastEffect> applied;  // what every cast gives
  std::vector<std::uint32_t> reverted;
  std::vector<game::CastEffect> apply_magic_item(game::Game&, const game::MagicCast&,
                                                 const game::MagicOptions&) override {
    return applied;
  }
  void revert_effect_value(game::Game&, std::uint32_t id) override { reverted.push_back(id); }
  std::map<game::FormId, game::DialogueInfoRecord> infos;
  std::vector<std::pair<game::FormId, game::FormId>> said;  // speaker, info
  double spoken_length = 4.0;
  double first_length = 1.5;
  std::vector<std::pair<game::FormId, std::size_t>> idles;  // info, response
  std::optional<game::DialogueInfoRecord> dialogue_info_lookup(const game::Game&, game::FormId info) override {
    auto it = infos.find(info);
    if (it == infos.end()) return std::nullopt;
    return it->second;
  }
  void book_info_said(game::Game&, game::FormId speaker, game::FormId info, std::uint32_t) override {
    said.emplace_back(speaker, info);
  }
  double info_spoken_length(game::Game&, game::FormId, game::FormId) override { return spoken_length; }
  double first_response_length(game::Game&, game::FormId, game::FormId) override { return first_length; }
  void play_dialogue_idles(game::Game&, game::FormId, std::optional<game::FormId>, game::FormId info,
                           std::size_t response) override {
    idles.emplace_back(info, response);
  }
  // The say path: every topic asked for, and the info each topic says
  // (a topic without one says nothing).
  struct Say {
    game::FormId speaker = 0;
    std::optional<game::FormId> target;
    game::FormId topic = 0;
    game::InfoMode kind = game::InfoMode::Plain;
    friend bool operator==(const Say&, const Say&) = default;
  };
  std::vector<Say> says;
  std::map<game::FormId, game::FormId> topic_infos;
  std::optional<game::FormId> say_topic(game::Game&, game::FormId speaker, std::optional<game::FormId> target,
                                        game::FormId topic, game::InfoMode kind) override {
    says.push_back({speaker, target, topic, kind});
    auto it = topic_infos.find(topic);
    if (it == topic_infos.end()) return std::nullopt;
    return it->second;
  }
  std::vector<std::map<game::FormId, game::FloatPair>> reputation_checks;
  void reputation_after_equip(game::Game&, const std::map<game::FormId, game::FloatPair>& before) override {
    reputation_checks.push_back(before);
  }
  bool has_vanilla_function(std::uint16_t opcode) const override { return vanilla.contains(opcode); }
  // Answers built-in functions the tests act out (a Kill reaching the death
  // path), ahead of the table of plain values.
  std::function<std::optional<Result<double>>(game::Game&, const game::ScriptCall&, std::span<const snap::ArgValue>)>
      acted;
  Result<double> call_vanilla_function(game::Game& g, const game::ScriptCall& call,
                                       std::span<const snap::ArgValue> params) override {
    function_calls.push_back(call);
    if (acted)
      if (auto r = acted(g, call, params)) return *r;
    if (!vanilla.contains(call.opcode)) return fail_text("no built-in function answers this opcode");
    return vanilla.at(call.opcode);
  }
  std::optional<double> extender_condition_value(game::Game&, const game::ScriptCall& call, std::optional<game::FormId>,
                                                 std::span<const snap::ArgValue>) override {
    function_calls.push_back(call);
    auto it = extender.find(call.opcode);
    if (it == extender.end()) return std::nullopt;
    return it->second;
  }
};

// Installs a fake in the game and gives it back for inspection.
inline FakeRuns& install_fake_runs(game::Game& g) {
  auto runs = std::make_unique<FakeRuns>();
  FakeRuns& out = *runs;
  g.runs = std::move(runs);
  return out;
}

}  // namespace ziz::testing
