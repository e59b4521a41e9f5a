#pragma once
// Calls of every extender command with arguments of the kinds its
// parameters take, over the written sample game: the value pools by kind
// (numbers, indexes, forms, texts, arrays), each command's parameter kinds,
// and the argument lists drawn from them. The command sweep and the command
// fuzz program share them, so that a list the sweep names can be replayed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/game_fixture.hpp"
#include "ziz/script/ir/types.hpp"
#include "ziz/snap/script_ir.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::testing {

using game::FormId;

// The kind of one parameter, as a letter of a command's shape: 'N' a number,
// 'I' an integer (an index, a count, a code), 'F' a form, 'T' a text (a
// name, a path, an expression), 'A' an array, 'X' anything. Lower case marks
// a parameter the command may go without.
enum class ArgKind : char { Number = 'N', Index = 'I', Form = 'F', Text = 'T', Array = 'A', Any = 'X' };
inline constexpr std::size_t ARG_KIND_COUNT = 5;  // all but Any

// The parameter kinds of a registered command by its lower-case name: its
// own entry of the table, else that of another name of its opcode, else one
// guessed from the words of its name ("nth" an index, "matrix" arrays ...).
std::string command_shape(std::string_view name);
// Whether the table names the command itself or through its opcode.
bool command_shape_known(std::string_view name);

// One value of a pool and how a report names it.
struct PoolValue {
  script::ScriptValue value;
  std::string label;
};

// The sample game as the importer's verification loads it, and the pools
// whose forms and arrays live in it. Arrays of the pools are retained, so a
// sweep of new arrays after each call keeps them.
class SweepGame {
 public:
  // `texts_from` are names the text pool builds "_old" chains from.
  explicit SweepGame(const std::vector<std::string>& names);
  game::Game& game() { return game_; }
  const game::Game& game() const { return game_; }

  const std::vector<PoolValue>& pool(ArgKind kind) const;
  // Every value of every pool, in kind order.
  const std::vector<PoolValue>& any_pool() const { return any_; }
  FormId clone_id() const { return clone_; }

 private:
  std::unique_ptr<CookedGame> cooked_;
  game::Game game_;
  std::vector<PoolValue> pools_[ARG_KIND_COUNT];
  std::vector<PoolValue> any_;
  FormId clone_ = 0;
  std::uint32_t list(std::vector<script::ArrayElement> elements, script::ArrayKind kind = script::ArrayKind::List);
};

// One call: its arguments and the explicit receiver, when it has one.
struct SweepCall {
  std::vector<const PoolValue*> args;
  std::optional<FormId> receiver;
  std::vector<script::ScriptValue> values() const;
};

// Distinct values of one kind the design runs through: every three values
// of any three parameters meet in one list of the design (a matrix, an
// operator and another matrix; an index, a form and a flag) for a command
// whose parameters are known or that takes an array, every two values of
// any two parameters for the others.
inline constexpr std::size_t SWEEP_DESIGN_VALUES = 11;
// The argument lists of one command: the plain list (the first value of
// each kind), the design over its parameters (those it lists as optional
// included), and lists of other lengths drawn at random from a fixed seed:
// at most this many, fewer for a command of fewer than three parameters.
inline constexpr std::size_t SWEEP_RANDOM_LISTS = 8;
inline constexpr std::size_t SWEEP_LIST_LIMIT =
    1 + SWEEP_DESIGN_VALUES * SWEEP_DESIGN_VALUES * SWEEP_DESIGN_VALUES + SWEEP_RANDOM_LISTS;
std::vector<SweepCall> sweep_calls(const SweepGame& pools, std::string_view name, std::string_view shape,
                                   std::uint64_t seed);

// "name(1, ref 0x14, "text", array of 3)" for a report.
std::string describe_call(std::string_view name, const SweepCall& call);

// The unit the command fuzz program's statements run in: the host unit's
// variables, and a reference list of the sample game's forms (slot 1 the
// player, then an actor, a weapon, a placed item, a quest, a faction, an
// actor base, a leveled list and a form that does not exist).
snap::CompiledScript command_fuzz_unit();
inline constexpr std::uint16_t FUZZ_UNIT_REFS = 9;

// One statement per command, each calling it by name with the plain value
// of each parameter it needs (an array built by "Ar_List 1, 2, 3").
std::vector<script::Stmt> plain_calls(const std::vector<std::string>& names);

// Aborts with a message when the store breaks its rules: an array under id
// 0, a list whose keys are not 0 to n-1, a map whose keys do not ascend.
void check_array_store(const script::ArrayStore& store);

}  // namespace ziz::testing
