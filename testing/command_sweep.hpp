#pragma once
// Calls of every extender command with arguments of the kinds its
// parameters take, over the written sample game: the value pools by kind
// (numbers, indexes, forms, texts, arrays), each command's parameter kinds,
// and the argument lists drawn from them. The command sweep and the command
// fuzz program share them, so that a list the sweep names can be replayed.
//
// Beside surviving a call, a command is judged by rules true of every
// command (the sweep's oracles): the game it leaves saves, loads back and
// saves again to the same text; called by opcode from a compiled script it
// answers what it answers by name; given a form of a record type its
// parameter does not take, it answers its failure value and changes nothing;
// a setter's getter reads back what it stored; a clone answers as its
// source; and a call changes no other actor's or reference's saved entries.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "testing/game_fixture.hpp"
#include "testing/host_fixture.hpp"
#include "ziz/base/result.hpp"
#include "ziz/script/ir/types.hpp"
#include "ziz/script/vm/host.hpp"
#include "ziz/snap/script_ir.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::testing {

using game::FormId;

// The kind of one parameter, as a letter of a command's shape: 'N' a number,
// 'I' an integer (an index, a count, a code), 'F' a form, 'T' a text (a
// name, a path, an expression), 'A' an array, 'X' anything. A built-in
// function's compiled call also carries 'V' an actor-value code, 'C' a code
// of another of the game's tables (a sex, an animation group, a misc stat)
// and 'Z' an axis letter. Lower case marks a parameter the command may go
// without.
enum class ArgKind : char {
  Number = 'N',
  Index = 'I',
  Form = 'F',
  Text = 'T',
  Array = 'A',
  ActorValue = 'V',
  Code = 'C',
  Axis = 'Z',
  Any = 'X'
};
inline constexpr std::size_t ARG_KIND_COUNT = 8;  // all but Any

// One entry of the shapes table (testing/command_shapes.inc, whose head
// gives the notation) as it stands there.
struct CommandShapeEntry {
  std::string_view name;
  std::string_view shape;
};
std::span<const CommandShapeEntry> command_shape_table();
// The built-in functions' shapes (testing/function_shapes.inc), by the
// lower-case name of each function of the game's registry.
std::span<const CommandShapeEntry> function_shape_table();

// An entry's shape read: the kind letters, the record types each form
// parameter and the receiver take (empty: any), and the failure value when
// it is a number other than the empty value of the answer's kind.
struct CommandShape {
  std::string kinds;
  std::vector<std::vector<std::string>> types;  // one list per parameter
  std::vector<std::string> receiver_types;
  std::optional<double> failure;
  // The command changes other actors' or references' entries than those it
  // is given, as its description says (a faction-wide change).
  bool touches_others = false;
  // Whether a form parameter or the receiver names its record types.
  bool typed() const;
};
// Fails with what is wrong with the text: a letter of no kind, a type that
// is not four characters, types after a parameter that is no form.
Result<CommandShape> parse_command_shape(std::string_view text);

// The parameter kinds of a registered command by its lower-case name: its
// own entry of the table, else that of another name of its opcode, else one
// guessed from the words of its name ("nth" an index, "matrix" arrays ...).
std::string command_shape(std::string_view name);
// The same entry read whole; a guessed shape names no types.
CommandShape typed_command_shape(std::string_view name);
// Whether the table names the command itself or through its opcode.
bool command_shape_known(std::string_view name);
// A built-in function's shape by its lower-case name; none for a name the
// table does not hold.
std::optional<CommandShape> function_shape(std::string_view name);

// One value of a pool and how a report names it. A code or an axis is held
// as its number (an axis as its letter's code point), its kind saying how a
// compiled call carries it.
struct PoolValue {
  script::ScriptValue value;
  std::string label;
  ArgKind kind = ArgKind::Any;
};

// A form of the written game with its record types: its own, and for a
// placed reference also its base's, which a command that takes a reference
// for its base sees.
struct TypedForm {
  PoolValue value;
  std::vector<std::string> types;
  bool of_any(const std::vector<std::string>& wanted) const;
};

// The sweep's written game: the host's sample game, an entry of the game's
// function table for every opcode the extender's command tables carry (so
// that a script calls those commands by opcode), and one form of each
// record type in SWEEP_FORM_TYPES.
std::unique_ptr<CookedGame> sweep_cooked_game();
// The function table entries alone: each opcode under its first name, a
// text parameter where the command's shape has one, a number elsewhere.
void add_extender_opcodes(snap::GameData& data);
// The record types the commands' parameters name, beyond those of the
// sample game; the sweep's game holds one form of each from SWEEP_FORM_FIRST.
extern const std::vector<std::string_view> SWEEP_FORM_TYPES;
inline constexpr FormId SWEEP_FORM_FIRST = 0x7E00;

// The sample game as the importer's verification loads it, and the pools
// whose forms and arrays live in it. Arrays of the pools are retained, so a
// sweep of new arrays after each call keeps them.
class SweepGame {
 public:
  // `texts_from` are names the text pool builds "_old" chains from.
  explicit SweepGame(const std::vector<std::string>& names);
  game::Game& game() { return game_; }
  const game::Game& game() const { return game_; }
  const CookedGame& cooked() const { return *cooked_; }

  const std::vector<PoolValue>& pool(ArgKind kind) const;
  // Every value of every pool, in kind order.
  const std::vector<PoolValue>& any_pool() const { return any_; }
  FormId clone_id() const { return clone_; }
  // One form of each record type the written game holds, and one placed
  // reference of each kind and base type, by id.
  const std::vector<TypedForm>& typed_forms() const { return typed_; }
  // The unit the sweep's calls run in (`sweep_unit`).
  const snap::CompiledScript& unit() const { return unit_; }

 private:
  std::unique_ptr<CookedGame> cooked_;
  game::Game game_;
  std::vector<PoolValue> pools_[ARG_KIND_COUNT];
  std::vector<PoolValue> any_;
  std::vector<TypedForm> typed_;
  snap::CompiledScript unit_;
  FormId clone_ = 0;
  std::uint32_t list(std::vector<script::ArrayElement> elements, script::ArrayKind kind = script::ArrayKind::List);
};

// A call made as an outermost script run makes it: its work is charged to
// the budget every compiled run has (the game's step limit), from 0, and a
// call past it is refused as in the game. Outside a run work is counted and
// never refused, so a file the calls grow would be read and rewritten whole
// by every later call whatever its size.
class WithinRun {
 public:
  explicit WithinRun(game::Game& game);
  ~WithinRun();
  WithinRun(const WithinRun&) = delete;
  WithinRun& operator=(const WithinRun&) = delete;
  // The steps charged since the run began, its nested runs' included.
  std::uint64_t steps() const { return game_.run_steps; }

 private:
  game::Game& game_;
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

// ---- the built-in functions, called as compiled scripts call them ----

// Each built-in function's entry of the game's function table declares its
// parameters by its shape (an actor value, an axis, a text, a number or a
// form), as the game's own table does.
void add_function_parameters(snap::GameData& data);

// The unit the sweep's compiled calls run in: the host unit's variables and
// a reference list of every form the pools and the typed forms name.
snap::CompiledScript sweep_unit(const SweepGame& pools);
// A built-in function's call as a compiled script holds it: the receiver
// and each form through the unit's reference list, a number as a float, a
// code as its table's code, an axis as its letter, a text as a string;
// none when the list holds an array or a form the list does not name.
std::optional<script::Call> compiled_call(const snap::CompiledScript& unit, std::uint16_t opcode,
                                          const SweepCall& call);
// The call run through the interpreter on the run's unit (one made by
// `sweep_unit`), answered as a command's: the failure text the function
// reported, else its value.
script::CommandResult call_compiled(HostRun& run, const script::Call& call);
// A swept name called: a built-in function compiled, by its opcode; an
// extender command by name, as the host takes it. A list a compiled call
// cannot carry is not made and answers not-mine.
script::CommandResult call_swept(HostRun& run, std::string_view name, const SweepCall& call, bool built_in);
// The opcode of a built-in function by its lower-case name.
std::optional<std::uint16_t> function_opcode(std::string_view name);

// ---- the game stays whole ----

// A new game of the written game as its own save loads back: what the load
// does once to a game that was never saved (the quests that start with the
// game are started) is done, so that a save of it loads to the same text.
game::Game whole_new_game(const CookedGame& cooked);

// The game saved and written as the game-state JSON text.
Result<std::string> saved_game_text(const game::Game& game);
// The game saved, written as the game-state JSON, read back against the
// saved state (every number a number the file holds, not NaN or an
// infinity), loaded, validated and saved again: none when each step
// succeeds and the second text equals the first, else what failed. The
// load's own repairs are made on the game first: a state the load repairs
// by design (an enmity no script of the game data can end) is what the
// game would hold after any save and load, not a value lost.
std::optional<std::string> game_whole_fault(const CookedGame& cooked, game::Game& game);

// The game saved, its world built from the save and the save loaded: the
// game a player gets back.
Result<game::Game> saved_and_loaded(const CookedGame& cooked, const game::Game& game);

// What breaks the array store's rules: an array under id 0, a list whose
// keys are not 0 to n-1, a map whose keys do not ascend; none when it holds.
std::optional<std::string> array_store_fault(const script::ArrayStore& store);
// Aborts with that message.
void check_array_store(const script::ArrayStore& store);

// ---- by opcode as by name ----

// The opcodes the extender's command tables carry, each once, in table order.
std::vector<std::uint16_t> extender_opcodes();

// One opcode's command called on two games in the same state, by name as
// the host takes a call by name, and by opcode from a compiled script
// through the interpreter, for a few of the command's argument lists
// (those a call by opcode can carry: no array, a text only where the
// function table takes one). Each game is a fresh one of the written game.
// The name is the function table's; the lists are the first `lists` of
// its argument lists that a call by opcode can carry.
std::string opcode_command_name(const SweepGame& pools, std::uint16_t opcode);
std::vector<SweepCall> opcode_calls(const SweepGame& pools, std::uint16_t opcode, std::size_t lists);
class OpcodeOracle {
 public:
  OpcodeOracle(const SweepGame& pools, std::uint16_t opcode);
  // The list run on both games: none when the answers agree (a failure by
  // name being the number 0 by opcode, with the same failure reported).
  std::optional<std::string> answers(const SweepCall& call);
  // None when the two games save alike. Saving takes longer than a call,
  // so a run of lists may be judged by one save of each game at its end.
  std::optional<std::string> games_differ() const;
  // Both, for one list.
  std::optional<std::string> check(const SweepCall& call);

 private:
  std::uint16_t opcode_;
  std::string name_;
  game::Game by_name_;
  game::Game by_opcode_;
  snap::CompiledScript unit_;
};

// ---- a form of the wrong type changes nothing ----

// One call with a form of a type its parameter (or the receiver) does not take.
struct WrongTypeCall {
  SweepCall call;
  std::optional<std::size_t> position;  // none: the receiver
  const TypedForm* form = nullptr;
};
// Every such call of a command whose shape names types: for each typed
// parameter and a typed receiver, each form of `typed_forms` of none of its
// types, the other parameters given their plain values (a typed one a form
// of its first type; none when the game holds no such form).
std::vector<WrongTypeCall> wrong_type_calls(const SweepGame& pools, const CommandShape& shape);
// The same command's list with every typed parameter and a typed receiver
// given a form of its own types: what the wrong-type calls are judged
// against, once it has brought up to date what the command's first call
// works out (an actor's equipment, a placed reference taken live); none when
// the game holds no such form.
std::optional<SweepCall> right_type_call(const SweepGame& pools, const CommandShape& shape);
// Whether an answer is the failure value the shape gives: a failure text,
// or the empty value of its kind (0, the null reference, the empty text,
// an empty array) unless the shape names another number.
bool is_failure_value(const game::Game& game, const script::CommandResult& answer, const CommandShape& shape);

// ---- set, then get ----

// A setter and the getter that reads what it stores. The getter's
// parameters are the setter's but for the value; `value_at` is where the
// setter takes it. After the set, the getter answers: '=' the value; '+'
// what it answered before plus the value; '1' not 0.
struct SetGetPair {
  std::string setter;
  std::string getter;
  bool built_in = false;
  char rule = '=';
  CommandShape common;
  std::size_t value_at = 0;
  std::vector<double> values;
  std::optional<FormId> receiver;
};
// The built-in functions' pairs, as their descriptions pair them, and every
// pair of the commands' names Set<X> or Mod<X> and Get<X> (or Is<X>, and
// Add<X> with Has<X>) whose getter's parameters are the setter's but one
// number.
std::vector<SetGetPair> set_get_pairs(const std::vector<std::string>& command_names);
// The pair run on a fresh game of the written game, each of its values in
// turn, the getter asked after each set and again after the game is saved
// and loaded: none when each answer is what the rule says. A setter that
// fails stores nothing and is not judged; nor is a getter that fails.
std::optional<std::string> set_get_fault(const SweepGame& pools, const SetGetPair& pair);

// The plain list of a shape's required parameters with a form of its types
// where a parameter or the receiver names them; a built-in function is
// called on an actor where no receiver type is named. None when the game
// holds no form of a named type.
std::optional<SweepCall> plain_typed_call(const SweepGame& pools, const CommandShape& shape, bool built_in);

// ---- a call touches only what it was given ----

// Each actor's and reference's entries of a saved game (its actor entry,
// its reference state, the active effects on it), as texts, by its id.
Result<std::map<FormId, std::string>> saved_entries_by_owner(const game::Game& game);
// The ids whose entries differ between two such maps.
std::vector<FormId> changed_owners(const std::map<FormId, std::string>& before,
                                   const std::map<FormId, std::string>& after);

// ---- the command fuzz program ----

// The unit the command fuzz program's statements run in: the host unit's
// variables, and a reference list of the sample game's forms (slot 1 the
// player, then an actor, a weapon, a placed item, a quest, a faction, an
// actor base, a leveled list and a form that does not exist).
snap::CompiledScript command_fuzz_unit();
inline constexpr std::uint16_t FUZZ_UNIT_REFS = 9;

// One statement per command, each calling it by name with the plain value
// of each parameter it needs (an array built by "Ar_List 1, 2, 3").
std::vector<script::Stmt> plain_calls(const std::vector<std::string>& names);

// Every name the extender's dispatcher answers, sorted: the modules' name
// tables and the dispatcher's own names.
std::vector<std::string> every_command_name();

// Two games' values are equal, arrays by what they hold (NaN equal to NaN).
bool same_value(const game::Game& a, const script::ScriptValue& x, const game::Game& b,
                const script::ScriptValue& y, int depth = 0);

}  // namespace ziz::testing
