#pragma once
// The run machinery of a real game: the core's run seams, with no test's
// stand-in in the game, call the subsystems through it. Result scripts and
// block scripts run through the block runner, built-in functions through
// the registry's dispatcher, a condition's extender commands through the
// dispatcher by name; dialogue infos come from the game data with the
// game's edits, with their said records and spoken lengths; equip blocks'
// reputation changes are noted, magic items are cast and effects taken back
// for real, a topic is said through the say path and a response's idles are
// requested. A conversation's step does nothing.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "ziz/game/state/run_machinery.hpp"

namespace ziz::game {

class SubsystemRuns final : public RunMachinery {
 public:
  void script_index_entry(Game& game, std::size_t script_index, const ScriptRunContext& context) override;
  bool run_block_scripts(Game& game, const BlockOwner& owner, FormId script, std::uint16_t block_type,
                         std::span<const ScriptValue> extra) override;
  void run_conversation(Game& game, std::size_t speech_position) override;
  bool has_vanilla_function(std::uint16_t opcode) const override;
  Result<double> call_vanilla_function(Game& game, const ScriptCall& call,
                                       std::span<const snap::ArgValue> params) override;
  std::vector<CastEffect> apply_magic_item(Game& game, const MagicCast& cast, const MagicOptions& options) override;
  void revert_effect_value(Game& game, std::uint32_t effect_id) override;
  std::optional<DialogueInfoRecord> dialogue_info_lookup(const Game& game, FormId info) override;
  void book_info_said(Game& game, FormId speaker, FormId info, std::uint32_t flag) override;
  double info_spoken_length(Game& game, FormId speaker, FormId info) override;
  double first_response_length(Game& game, FormId speaker, FormId info) override;
  void play_dialogue_idles(Game& game, FormId speaker, std::optional<FormId> listener, FormId info,
                           std::size_t response) override;
  void reputation_after_equip(Game& game, const std::map<FormId, FloatPair>& before) override;
  std::optional<double> extender_condition_value(Game& game, const ScriptCall& call, std::optional<FormId> run_on,
                                                 std::span<const snap::ArgValue> params) override;
  std::optional<FormId> say_topic(Game& game, FormId speaker, std::optional<FormId> target, FormId topic,
                                  InfoMode kind) override;
};

}  // namespace ziz::game
