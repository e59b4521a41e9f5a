#pragma once
// The interface through which tests stand in for the subsystems that run
// scripts, answer built-in functions, drive dialogue and apply magic. The
// game holds one when a test installs it (`Game::runs`); the seams that
// consult it are the run machinery's own (runs/machinery.hpp).

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/game/state/saved_player.hpp"
#include "ziz/game/state/saved_records.hpp"
#include "ziz/snap/args.hpp"

namespace ziz::game {

struct Game;
struct ScriptCall;
enum class InfoMode : std::uint8_t;  // runs/perform_info.hpp

// A run of a script of the game data's script list.
struct ScriptRunContext {
  std::optional<FormId> own_reference;
  std::optional<FormId> running_quest;
};

// The owner of a block run: an active effect, an item in a container, or a
// reference's own script (the reference in `container`).
struct BlockOwner {
  enum class Kind : std::uint8_t { Effect, Item, Reference };
  Kind kind = Kind::Effect;
  std::uint32_t effect_id = 0;
  FormId container = 0;
  FormId item = 0;
};

// One cast of a magic item (a spell, an ingestible, an enchantment, an
// ability): the item, the actor casting it (none for an ability or an
// enchantment nobody cast) and the actor it lands on.
struct MagicCast {
  FormId item = 0;
  std::optional<FormId> caster;
  FormId target = 0;
};

// What applying one effect of a magic item gave.
struct CastEffect {
  std::uint32_t effect_id = 0;
  std::optional<std::uint16_t> actor_value;  // none for effects without one
  bool not_applied = false;
  FormId magic_effect = 0;  // the base effect
  // The change as it stood once the effect started, and its duration: an
  // effect of no duration has ended by the time the cast returns.
  std::optional<EffectChange> change;
  double duration = 0;
};

// The multipliers of a cast, and its further settings (none set by default).
struct MagicOptions {
  double magnitude_mult = 1.0;
  double duration_mult = 1.0;
  double third_mult = 1.0;
  double fourth_mult = 1.0;
};

// A dialogue info as the dialogue code gives it, with the game's edits.
struct DialogueInfoRecord {
  std::optional<std::size_t> begin_script;  // positions in the game data's script list
  std::optional<std::size_t> end_script;
  std::vector<std::string> responses;  // texts, in the order the dialogue code says them
  std::optional<FormId> quest;
  std::uint16_t flags = 0;
  std::size_t first_response = 0;  // where the first said response is stored in the info
};

class RunMachinery {
 public:
  virtual ~RunMachinery() = default;

  virtual void script_index_entry(Game& game, std::size_t script_index, const ScriptRunContext& context) = 0;
  virtual bool run_block_scripts(Game& game, const BlockOwner& owner, FormId script, std::uint16_t block_type,
                                 std::span<const ScriptValue> extra) = 0;
  virtual void run_conversation(Game& game, std::size_t speech_position) = 0;
  // A call made in the core's earlier form that the machinery answers
  // itself; none lets it run as any other call.
  virtual std::optional<Result<std::optional<ScriptValue>>> answer_call(Game&, const ScriptValue& /*callable*/,
                                                                        const std::vector<ScriptValue>& /*args*/) {
    return std::nullopt;
  }
  // Sees each extender event (`jip` false) and JIP LN event the core raises
  // in its earlier form, before the handlers run.
  virtual void event_raised(Game&, std::string_view /*name*/, std::span<const ScriptValue> /*values*/, bool /*jip*/) {}

  // The function registry: whether it has a handler for the opcode, and its
  // value for one call (a number, or a reference as its id).
  virtual bool has_vanilla_function(std::uint16_t opcode) const = 0;
  virtual Result<double> call_vanilla_function(Game& game, const ScriptCall& call,
                                               std::span<const snap::ArgValue> params) = 0;
  // The extender's commands for a condition's opcode, by name; none when no
  // command answered.
  // A magic item cast by the caller's values: one result per effect.
  virtual std::vector<CastEffect> apply_magic_item(Game& game, const MagicCast& cast, const MagicOptions& options) = 0;
  // Undoes an active effect's actor-value change when it is not finished.
  virtual void revert_effect_value(Game& game, std::uint32_t effect_id) = 0;
  // Dialogue: the info, the said-info bookkeeping, the spoken lengths and
  // the speaker's and listener's idles.
  virtual std::optional<DialogueInfoRecord> dialogue_info_lookup(const Game& game, FormId info) = 0;
  virtual void book_info_said(Game& game, FormId speaker, FormId info, std::uint32_t flag) = 0;
  virtual double info_spoken_length(Game& game, FormId speaker, FormId info) = 0;
  virtual double first_response_length(Game& game, FormId speaker, FormId info) = 0;
  virtual void play_dialogue_idles(Game& game, FormId speaker, std::optional<FormId> listener, FormId info,
                                   std::size_t response) = 0;
  // The consequences of the player's reputation changes made by an OnEquip
  // or OnUnequip block, against the map as it was before.
  virtual void reputation_after_equip(Game& game, const std::map<FormId, FloatPair>& before) = 0;
  virtual std::optional<double> extender_condition_value(Game& game, const ScriptCall& call,
                                                         std::optional<FormId> run_on,
                                                         std::span<const snap::ArgValue> params) = 0;
  // The say path: the speaker's line of the topic for the target, chosen
  // and performed as a line of its kind (Say or SayTo); the info said, or
  // none when no line was said.
  virtual std::optional<FormId> say_topic(Game& /*game*/, FormId /*speaker*/, std::optional<FormId> /*target*/,
                                          FormId /*topic*/, InfoMode /*kind*/) {
    return std::nullopt;
  }
};

}  // namespace ziz::game
