// Calls every registered extender command, every name the dispatcher
// answers itself and every built-in function of the game with argument
// lists of the kinds its parameters take, over the written sample game
// through the game's script host. Each command module runs in a child
// process on a stack of the nested-run worker's size, so that a crash, a
// stack overflow, a call past its processor time or the memory bound names
// the module, the command and its arguments; the sweep then goes on from
// the next call. Each call is a run of its own, as a script's is: its work
// is charged to the budget every run has, and a call past it is refused.
//
// Beside surviving, each call is judged by these rules:
// - the game stays whole: the array store keeps its rules after each
//   command's lists, and every so many calls and at the end the game saves,
//   writes and reads back as the game-state JSON, loads and saves again to
//   the same text; the call that broke either is found by replaying the
//   stretch since the game was last whole, halving it;
// - by opcode as by name: every opcode the extender's tables carry, called
//   from a compiled script, answers what its command answers by name;
// - a form of the wrong type changes nothing: where a command's shape names
//   the record types of a form parameter or the receiver, a form of each
//   other type the game holds gives the failure value and leaves the saved
//   game as it was;
// - set, then get: a setter's getter reads back what it stored, and again
//   after a save and load where the save keeps it;
// - a clone answers as its source: every getter of a form answers for a
//   clone of it what it answers for it, but for what is the clone's own
//   and for the getters whose type test takes the id as given, which
//   answer for a clone as for a form of no record;
// - the same call many times: N and 4N calls keep the time and the memory
//   of a call;
// - hostile numbers carried on: a setter given NaN, infinities and numbers
//   past a float's or an integer's range leaves getters of its form and
//   the save whole;
// - a call touches only what it was given: no other actor's or
//   reference's saved entries change.
//
//   ziz_game_command_sweep [--jobs N] [--only NAME] [--call-seconds S]
//                          [--memory-mb M] [--stack-kb K] [--verbose]
//                          [--list-unshaped]
//
// --only keeps the modules whose name or one of whose commands is NAME.
// --list-unshaped prints the names whose parameters are still guessed, the
// form parameters whose record types are not recorded and the typed forms
// of the written game, and ends. Faults already known (KNOWN_FAULTS) are
// reported and do not fail the sweep; any other finding does.

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <malloc.h>
#if defined(__has_include)
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#endif
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "testing/command_sweep.hpp"
#include "testing/cpu_time.hpp"
#include "testing/host_fixture.hpp"
#include "testing/step_time.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/overloaded.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/functions/vanilla_functions.hpp"
#include "ziz/game/host/game_host.hpp"

// One allocation of more than this is a finding: the address sanitizer stops
// the child with the allocation's stack.
extern "C" const char* __asan_default_options() {
  return "max_allocation_size_mb=512:allocator_may_return_null=0:quarantine_size_mb=32";
}

namespace {

using namespace ziz;
using testing::SweepCall;

// Faults known and being mended elsewhere: a finding of one of these
// commands is reported but does not fail the sweep. Each entry says what
// the fault is; an entry goes when its fault is mended.
struct KnownFault {
  std::string_view command;
  std::string_view in_call;  // a part of the call's description
  std::string_view what;
};
// An entry is {"command", "part of the call", "what"}.
constexpr std::array<KnownFault, 0> KNOWN_FAULTS{};

const KnownFault* known_fault(std::string_view command, std::string_view call) {
  for (const KnownFault& k : KNOWN_FAULTS)
    if (k.command == command && call.find(k.in_call) != std::string_view::npos) return &k;
  return nullptr;
}

// What a child does with its names: calls them round after round; calls
// each by opcode and by name; gives its typed parameters forms of the wrong
// type; sets what a getter reads and asks it; asks each getter of a clone
// and of its source; calls one list many times; gives a setter hostile
// numbers and asks the getters of its form; or watches what else a call
// changes.
enum class Work { Rounds, ByOpcode, WrongType, SetGet, Clone, Repeat, Hostile, Touches };

std::string_view work_rule(Work w) {
  switch (w) {
    case Work::Rounds: return "the game stays whole";
    case Work::ByOpcode: return "by opcode as by name";
    case Work::WrongType: return "a form of the wrong type";
    case Work::SetGet: return "set, then get";
    case Work::Clone: return "a clone answers as its source";
    case Work::Repeat: return "the same call many times";
    case Work::Hostile: return "hostile numbers carried on";
    case Work::Touches: return "a call touches only what it was given";
  }
  return "";
}

// A group of names called in one child: a command module, the names the
// dispatcher answers itself, or the built-in functions, which are called as
// compiled scripts call them, by opcode with arguments of their kinds.
struct Module {
  std::string name;
  std::vector<std::string> commands;
  bool built_in = false;
  Work work = Work::Rounds;
  std::vector<std::uint16_t> opcodes;  // ByOpcode: one a command
  std::vector<testing::SetGetPair> pairs;  // SetGet: one a command
  std::vector<std::vector<std::string>> getters;  // Hostile: the getters of each setter's form
};

// A name's parameters: a built-in function's from its table, a command's
// from the shapes table.
testing::CommandShape shape_of(const Module& m, const std::string& name) {
  if (m.built_in) return testing::function_shape(name).value_or(testing::CommandShape{});
  return testing::typed_command_shape(name);
}

std::string module_label(std::uint8_t entry) {
  if (entry < game::COMMAND_MODULES.size())
    return fmt::format("{} (entry {})", game::COMMAND_MODULES[entry].name, entry);
  return fmt::format("entry {}", entry);
}

std::vector<Module> sweep_modules() {
  std::vector<Module> out;
  std::set<std::string> listed;
  for (const game::ModuleNames& m : game::registered_module_names()) {
    Module module{module_label(m.entry), {}};
    for (std::string_view n : m.names) {
      module.commands.emplace_back(n);
      listed.emplace(n);
    }
    out.push_back(std::move(module));
  }
  Module own{"the dispatcher's own names", {}};
  for (const std::string& n : game::dispatcher_own_names())
    if (!listed.contains(n)) own.commands.push_back(n);
  out.push_back(std::move(own));
  Module built_in{"built-in functions", {}, true};
  for (const game::VanillaFunction& f : game::VANILLA_FUNCTIONS) built_in.commands.push_back(ascii_lowercase(f.name));
  out.push_back(std::move(built_in));
  return out;
}

// The oracles' own children: one for the calls by opcode, and one per
// module holding commands whose shapes name record types.
// Whether a name reads rather than changes: a getter a setter's value or a
// clone is judged by.
bool is_getter(std::string_view name) {
  return name.starts_with("get") || name.starts_with("is") || name.starts_with("has");
}

// Whether a name stores what it is given: a setter the hostile numbers go to.
bool is_setter(std::string_view name) {
  for (const std::string_view p : {"set", "mod", "add", "force", "damage", "restore", "reward"})
    if (name.starts_with(p)) return true;
  return false;
}

// The record types the first form parameter (else the receiver) of a shape
// takes: what "the getters of that form" share; empty when it names none.
std::vector<std::string> form_key(const testing::CommandShape& shape) {
  for (std::size_t i = 0; i < shape.kinds.size(); ++i)
    if ((shape.kinds[i] | 0x20) == 'f') return shape.types[i];
  return shape.receiver_types;
}

// The setter's name without its verb: the getters whose names hold it read
// what it stores (ModActorValue and GetBaseActorValue).
std::string setter_stem(std::string_view name) {
  for (const std::string_view p : {"set", "mod", "add", "force", "damage", "restore", "reward"})
    if (name.starts_with(p)) return std::string(name.substr(p.size()));
  return std::string(name);
}

// The getters of a setter's form in its module: those whose names hold its
// stem, then those whose first form takes the same record types, at most
// HOSTILE_GETTERS of them.
constexpr std::size_t HOSTILE_GETTERS = 24;
std::vector<std::string> getters_of(const Module& m, const std::string& setter) {
  const testing::CommandShape shape = shape_of(m, setter);
  const std::vector<std::string> key = form_key(shape);
  const std::string stem = setter_stem(setter);
  std::vector<std::string> out;
  for (const std::string& c : m.commands)
    if (is_getter(c) && stem.size() >= 3 && c.find(stem) != std::string::npos) out.push_back(c);
  for (const std::string& c : m.commands) {
    if (out.size() >= HOSTILE_GETTERS) break;
    if (!is_getter(c) || key.empty() || std::find(out.begin(), out.end(), c) != out.end()) continue;
    if (form_key(shape_of(m, c)) == key) out.push_back(c);
  }
  if (out.size() > HOSTILE_GETTERS) out.resize(HOSTILE_GETTERS);
  return out;
}

// The number parameters of a shape, required and optional.
std::vector<std::size_t> number_positions(const testing::CommandShape& shape) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < shape.kinds.size(); ++i)
    if ((shape.kinds[i] | 0x20) == 'n' || (shape.kinds[i] | 0x20) == 'i') out.push_back(i);
  return out;
}

// Chunks of at most `size` of a module's names, each a child of its own.
template <class F>
void in_chunks(std::vector<Module>& out, const Module& whole, std::size_t size, F&& name_of) {
  for (std::size_t from = 0; from < whole.commands.size(); from += size) {
    Module part = whole;
    part.name = name_of(from / size);
    const auto cut = [&](auto& v) {
      if (v.empty()) return;
      using V = std::decay_t<decltype(v)>;
      V kept(v.begin() + static_cast<std::ptrdiff_t>(from),
             v.begin() + static_cast<std::ptrdiff_t>(std::min(v.size(), from + size)));
      v = std::move(kept);
    };
    cut(part.commands);
    cut(part.opcodes);
    cut(part.pairs);
    cut(part.getters);
    out.push_back(std::move(part));
  }
}

// The oracles' own children: the calls by opcode, one per module holding
// commands whose shapes name record types, the pairs of setters and
// getters, the clones, and per module the repeated calls, the hostile
// numbers and what else a call changes.
std::vector<Module> oracle_modules(const testing::SweepGame& pools, const std::vector<Module>& rounds) {
  std::vector<Module> out;
  Module by_opcode{"by opcode as by name", {}, false, Work::ByOpcode};
  for (const std::uint16_t op : testing::extender_opcodes()) {
    by_opcode.commands.push_back(testing::opcode_command_name(pools, op));
    by_opcode.opcodes.push_back(op);
  }
  in_chunks(out, by_opcode, 12, [](std::size_t k) { return fmt::format("by opcode as by name, part {}", k + 1); });
  std::vector<std::string> names;
  for (const Module& m : rounds) {
    Module typed{"wrong-type forms: " + m.name, {}, m.built_in, Work::WrongType};
    for (const std::string& c : m.commands)
      if (shape_of(m, c).typed()) typed.commands.push_back(c);
    if (!typed.commands.empty()) out.push_back(std::move(typed));
    if (!m.built_in) names.insert(names.end(), m.commands.begin(), m.commands.end());
  }
  std::sort(names.begin(), names.end());
  Module set_get{"set, then get", {}, false, Work::SetGet};
  for (testing::SetGetPair& p : testing::set_get_pairs(names)) {
    set_get.commands.push_back(p.setter + " > " + p.getter);
    set_get.pairs.push_back(std::move(p));
  }
  in_chunks(out, set_get, 24, [](std::size_t k) { return fmt::format("set, then get, part {}", k + 1); });
  Module clone{"a clone answers as its source", {}, false, Work::Clone};
  for (const std::string& n : names)
    if (is_getter(n) && !names.empty()) {
      const testing::CommandShape shape = testing::typed_command_shape(n);
      if (!shape.kinds.empty() && (shape.kinds[0] | 0x20) == 'f') clone.commands.push_back(n);
    }
  in_chunks(out, clone, 200, [](std::size_t k) { return fmt::format("a clone answers as its source, part {}", k + 1); });
  for (const Module& m : rounds) {
    Module repeat{"the same call many times: " + m.name, m.commands, m.built_in, Work::Repeat};
    out.push_back(std::move(repeat));
    Module hostile{"hostile numbers: " + m.name, {}, m.built_in, Work::Hostile};
    for (const std::string& c : m.commands)
      if (is_setter(c) && !number_positions(shape_of(m, c)).empty()) {
        hostile.commands.push_back(c);
        hostile.getters.push_back(getters_of(m, c));
      }
    if (!hostile.commands.empty()) out.push_back(std::move(hostile));
    Module touches{"touches only what it was given: " + m.name, m.commands, m.built_in, Work::Touches};
    out.push_back(std::move(touches));
  }
  return out;
}

constexpr std::uint64_t SWEEP_SEED = 0x5EED0F5EEDULL;
// Each module's names are called twice over, so that a command meets the
// state every other command of its module left (a list one grew, a map one
// filled).
constexpr std::uint32_t SWEEP_ROUNDS = 2;
// The argument lists of each opcode that are called both ways: all its
// lists a call by opcode can carry; the two games are saved and compared
// after every so many of them and after the last.
constexpr std::size_t OPCODE_LISTS = testing::SWEEP_LIST_LIMIT;
constexpr std::uint32_t OPCODE_SAVE_EVERY = 16;

// A child that finds the game broken ends with this status, so that the
// parent replays the module to find the call.
constexpr int BROKEN_STATUS = 4;

// Where a child stands, in memory the parent reads after the child ends.
struct Progress {
  std::atomic<std::uint32_t> command{0};
  std::atomic<std::uint32_t> call{0};
  std::atomic<std::uint64_t> calls{0};
  std::atomic<std::uint64_t> checks{0};
  std::atomic<std::uint32_t> done{0};
  // The call of a chain being made, after the list `call` names (a getter
  // after a setter given a hostile number); empty outside a chain.
  char step[384] = {};
  void set_step(std::string_view text) {
    const std::size_t n = std::min(text.size(), sizeof step - 1);
    std::memcpy(step, text.data(), n);
    step[n] = '\0';
  }
};

// A number field of a child's log line. The children write them, so one
// that does not read is a cut line: it counts as 0, and the finding it
// carries is still reported.
std::uint32_t log_number(const std::string& field) { return parse_unsigned<std::uint32_t>(field).value_or(0); }

struct Options {
  unsigned jobs = 4;
  std::string only;
  double call_seconds = 5;
  std::size_t memory_mb = 1536;
  std::size_t stack_kb = 1024;
  bool verbose = false;
  bool list_unshaped = false;
};

// A name's lists for its rounds: a built-in function's those a compiled
// call carries (no array).
std::vector<SweepCall> round_calls(const testing::SweepGame& pools, const Module& m, const std::string& name) {
  std::vector<SweepCall> lists = testing::sweep_calls(pools, name, shape_of(m, name).kinds, SWEEP_SEED);
  if (m.built_in) {
    const std::optional<std::uint16_t> opcode = testing::function_opcode(name);
    std::erase_if(lists, [&](const SweepCall& l) {
      return !opcode || !testing::compiled_call(pools.unit(), *opcode, l);
    });
  }
  return lists;
}

// The list a command is called with many times: its forms of the right
// types where its shape names them, else its plain list.
std::vector<SweepCall> repeat_calls(const testing::SweepGame& pools, const Module& m, const std::string& name) {
  const testing::CommandShape shape = shape_of(m, name);
  if (std::optional<SweepCall> right = testing::right_type_call(pools, shape)) {
    if (!m.built_in || testing::compiled_call(pools.unit(), *testing::function_opcode(name), *right)) return {*right};
  }
  std::vector<SweepCall> lists = round_calls(pools, m, name);
  if (lists.size() > 1) lists.resize(1);
  return lists;
}

// The numbers a setter is given beside its plain list: each carried on to
// the getters of its form and to the save.
const std::vector<testing::PoolValue>& hostile_numbers() {
  static const std::vector<testing::PoolValue> values = [] {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<testing::PoolValue> v;
    for (const auto& [x, label] : std::initializer_list<std::pair<double, const char*>>{
             {std::nan(""), "NaN"}, {inf, "inf"}, {-inf, "-inf"}, {1e39, "1e39"}, {-1e39, "-1e39"},
             {2147483648.0, "2^31"}, {4294967296.0, "2^32"}, {9223372036854775808.0, "2^63"}, {-0.0, "-0"}})
      v.push_back(testing::PoolValue{script::ScriptValue::num(x), label, testing::ArgKind::Number});
    return v;
  }();
  return values;
}

// A setter's plain list with forms of its types: each number parameter
// given each hostile number in turn. A built-in function is called on an
// actor.
std::vector<SweepCall> hostile_calls(const testing::SweepGame& pools, const Module& m, const std::string& name) {
  const testing::CommandShape shape = shape_of(m, name);
  std::vector<SweepCall> out;
  const std::optional<SweepCall> base = testing::plain_typed_call(pools, shape, m.built_in);
  if (!base) return out;
  for (const std::size_t at : number_positions(shape))
    for (const testing::PoolValue& h : hostile_numbers()) {
      SweepCall call = *base;
      while (call.args.size() <= at) call.args.push_back(&pools.pool(testing::ArgKind::Number).front());
      call.args[at] = &h;
      out.push_back(std::move(call));
    }
  return out;
}

// The lists of a command that give it a receiver or a form: the first
// TOUCH_LISTS of them.
constexpr std::size_t TOUCH_LISTS = 2;
std::vector<SweepCall> touch_calls(const testing::SweepGame& pools, const Module& m, const std::string& name) {
  std::vector<SweepCall> out;
  for (SweepCall& c : round_calls(pools, m, name)) {
    if (out.size() >= TOUCH_LISTS) break;
    const bool form = c.receiver || std::any_of(c.args.begin(), c.args.end(), [](const testing::PoolValue* p) {
                        const auto* r = p->value.as_ref();
                        return r != nullptr && r->id != 0;
                      });
    if (form) out.push_back(std::move(c));
  }
  return out;
}

// The argument lists of every command of a module, made the same way in
// the parent and in the child.
std::vector<std::vector<SweepCall>> module_calls(const testing::SweepGame& pools, const Module& m) {
  std::vector<std::vector<SweepCall>> out;
  out.reserve(m.commands.size());
  for (std::size_t c = 0; c < m.commands.size(); ++c) {
    const std::string& name = m.commands[c];
    switch (m.work) {
      case Work::Rounds: out.push_back(round_calls(pools, m, name)); break;
      case Work::ByOpcode: out.push_back(testing::opcode_calls(pools, m.opcodes[c], OPCODE_LISTS)); break;
      case Work::WrongType: {
        std::vector<SweepCall> lists;
        for (testing::WrongTypeCall& w : testing::wrong_type_calls(pools, shape_of(m, name)))
          lists.push_back(std::move(w.call));
        out.push_back(std::move(lists));
        break;
      }
      case Work::SetGet:
      case Work::Clone: out.emplace_back(); break;
      case Work::Repeat: out.push_back(repeat_calls(pools, m, name)); break;
      case Work::Hostile: out.push_back(hostile_calls(pools, m, name)); break;
      case Work::Touches: out.push_back(touch_calls(pools, m, name)); break;
    }
  }
  return out;
}

std::uint32_t module_rounds(const Module& m) { return m.work == Work::Rounds ? SWEEP_ROUNDS : 1; }

// A line of the child's log; one reported field holds no tab or newline.
std::string field(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\n') c = ' ';
  return text;
}

void write_line(int fd, const std::string& line) {
  std::string text = line + "\n";
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n <= 0) return;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

// A call that took far more processor time than the steps its run was
// charged allow did work nothing pays for: the child ends as on a crash, and
// the parent names the call.
void check_paid_work(std::chrono::nanoseconds took, std::uint64_t steps) {
  const std::string over =
      testing::step_time_finding(std::chrono::duration<double>(took).count(), steps);
  if (over.empty()) return;
  write_line(2, "sweep: work past the step budget: the call " + over);
  std::abort();
}

// A child's part: the module's calls from the given one on, or the replay
// that finds which call of the commands `broken_from` to `broken_command`
// broke the game.
struct ChildJob {
  testing::SweepGame* pools;
  const Module* module;
  const std::vector<std::vector<SweepCall>>* calls;
  Progress* progress;
  std::uint32_t from_command;
  std::uint32_t from_call;
  const Options* options;
  std::optional<std::uint32_t> broken_command;
  std::uint32_t broken_from = 0;
};

// One call of a module's rounds, as a script makes it: a run of its own,
// within the budget every run has. Answers the steps the run was charged.
std::uint64_t call_once(testing::HostRun& run, const Module& module, const std::string& name, const SweepCall& call) {
  game::Game& g = run.host.game;
  const testing::WithinRun in_run(g);
  const script::CommandResult r = testing::call_swept(run, name, call, module.built_in);
  if (const auto* v = std::get_if<script::ScriptValue>(&r.v)) {
    script::retain_array(g.arrays, *v);
    script::release_value(g.arrays, *v);
  }
  script::sweep_new_arrays(g.arrays);
  return in_run.steps();
}

// The array store's rules are cheap to check, after every command; the
// save and load of the whole game (seconds for the sweep's game, whose
// pools hold large arrays) once the calls since the last check pass this
// many, and at the end.
constexpr std::uint64_t WHOLE_CHECK_CALLS = 20000;

// What is broken: the array store's rules, else (when `whole`) the game's
// save and load.
std::optional<std::string> broken(const testing::SweepGame& pools, game::Game& g, bool whole) {
  if (std::optional<std::string> store = testing::array_store_fault(g.arrays)) return "the array store: " + *store;
  if (!whole) return std::nullopt;
  if (std::optional<std::string> fault = testing::game_whole_fault(pools.cooked(), g))
    return "the game is not whole: " + *fault;
  return std::nullopt;
}

// Every call from the given one on. A call over its processor time is noted
// and the sweep goes on; one far over it is stopped by the profiling timer.
// When the game is found broken, the child says since which command it was
// last known whole and ends; the parent replays that stretch to find the
// call and goes on from the next command.
int run_rounds(const ChildJob& job) {
  game::Game& g = job.pools->game();
  testing::HostRun run(g, job.pools->unit());
  run.host.self_reference = game::PLAYER_REF;
  const auto bound = std::chrono::duration<double>(job.options->call_seconds);
  const std::uint32_t count = static_cast<std::uint32_t>(job.module->commands.size());
  const std::uint32_t end = SWEEP_ROUNDS * count;
  std::uint32_t whole_from = job.from_command;  // whole before this command
  std::uint64_t unchecked = 0;
  for (std::uint32_t c = job.from_command; c < end; ++c) {
    const std::string& name = job.module->commands[c % count];
    const std::vector<SweepCall>& lists = (*job.calls)[c % count];
    for (std::uint32_t i = c == job.from_command ? job.from_call : 0; i < lists.size(); ++i) {
      job.progress->command.store(c);
      job.progress->call.store(i);
      itimerval hard{};
      hard.it_value.tv_sec = saturate_cast<time_t>(job.options->call_seconds * 4) + 1;
      setitimer(ITIMER_PROF, &hard, nullptr);
      const auto start = testing::process_cpu_time();
      const std::uint64_t steps = call_once(run, *job.module, name, lists[i]);
      const auto took = testing::process_cpu_time() - start;
      itimerval off{};
      setitimer(ITIMER_PROF, &off, nullptr);
      check_paid_work(took, steps);
      job.progress->calls.fetch_add(1);
      ++unchecked;
      if (took > bound)
        write_line(2, fmt::format("sweep-slow\t{}\t{}\t{:.2f}", c, i,
                                  std::chrono::duration<double>(took).count()));
    }
    g.console_output.clear();
    const bool whole = unchecked >= WHOLE_CHECK_CALLS || c + 1 == end;
    if (whole) job.progress->checks.fetch_add(1);
    // A broken store is found at its command; a game that does not stay
    // whole somewhere since the last whole check.
    if (std::optional<std::string> fault = broken(*job.pools, g, whole)) {
      const bool store = fault->starts_with("the array store");
      write_line(2, fmt::format("sweep-broken\t{}\t{}\t{}", store ? c : whole_from, c, field(*fault)));
      return BROKEN_STATUS;
    }
    if (whole) {
      whole_from = c + 1;
      unchecked = 0;
    }
  }
  job.progress->done.store(1);
  return 0;
}

// The replay of a child whose game broke in its commands `broken_from` to
// `broken_command`: the calls before them as the child made them, then each
// prefix of their calls tried in a process of its own, halving, until the
// first call after which the game is broken is found.
int run_replay(const ChildJob& job) {
  game::Game& g = job.pools->game();
  testing::HostRun run(g, job.pools->unit());
  run.host.self_reference = game::PLAYER_REF;
  const std::uint32_t count = static_cast<std::uint32_t>(job.module->commands.size());
  const std::uint32_t from = std::max(job.broken_from, job.from_command);
  const std::uint32_t target = *job.broken_command;
  const auto first_call = [&](std::uint32_t c) { return c == job.from_command ? job.from_call : 0u; };
  for (std::uint32_t c = job.from_command; c < from; ++c) {
    const std::vector<SweepCall>& lists = (*job.calls)[c % count];
    for (std::uint32_t i = first_call(c); i < lists.size(); ++i) {
      job.progress->command.store(c);
      job.progress->call.store(i);
      call_once(run, *job.module, job.module->commands[c % count], lists[i]);
    }
    g.console_output.clear();
  }
  // The calls of the stretch, in order.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> stretch;
  for (std::uint32_t c = from; c <= target; ++c)
    for (std::uint32_t i = first_call(c); i < (*job.calls)[c % count].size(); ++i) stretch.emplace_back(c, i);
  // Whether the game is broken after the first n calls of the stretch.
  const auto broken_after = [&](std::size_t n) -> std::optional<std::optional<std::string>> {
    std::fflush(nullptr);
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
      close(pipe_fds[0]);
      for (std::size_t k = 0; k < n; ++k) {
        const auto [c, i] = stretch[k];
        call_once(run, *job.module, job.module->commands[c % count], (*job.calls)[c % count][i]);
        if (k + 1 == n || stretch[k + 1].first != c) g.console_output.clear();
      }
      const std::optional<std::string> fault = broken(*job.pools, g, true);
      if (fault) write_line(pipe_fds[1], field(*fault));
      _exit(fault ? 1 : 0);
    }
    close(pipe_fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return std::nullopt;
    if (WEXITSTATUS(status) == 0) return std::optional<std::string>();
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return std::optional<std::string>(text);
  };
  const std::size_t total = stretch.size();
  std::optional<std::optional<std::string>> whole = broken_after(total);
  if (!whole || !*whole) {
    write_line(2, fmt::format("sweep-cause\t{}\t-\t{}", target, whole ? "not broken on replay" : "the replay ended"));
    job.progress->done.store(1);
    return 0;
  }
  std::string what = **whole;
  std::size_t low = 0, high = total;  // broken after `high` calls, whole after `low`
  while (high - low > 1) {
    const std::size_t mid = low + (high - low) / 2;
    const std::optional<std::optional<std::string>> r = broken_after(mid);
    if (!r) break;
    if (*r) {
      high = mid;
      what = **r;
    } else {
      low = mid;
    }
  }
  if (high == 0) {
    write_line(2, fmt::format("sweep-cause\t{}\t-\tbroken before the stretch", target));
  } else {
    const auto [c, i] = stretch[high - 1];
    write_line(2, fmt::format("sweep-cause\t{}\t{}\t{}", c, i, field(what)));
  }
  job.progress->done.store(1);
  return 0;
}

// Each opcode's lists, by name and by opcode, over a fresh pair of games:
// each answer is compared as it comes, the two games every
// OPCODE_SAVE_EVERY lists and after the last. Games that part are replayed
// from fresh ones, halving the stretch, to find the list after which they do.
int run_by_opcode(const ChildJob& job) {
  const std::uint32_t count = static_cast<std::uint32_t>(job.module->commands.size());
  for (std::uint32_t c = job.from_command; c < count; ++c) {
    const std::vector<SweepCall>& lists = (*job.calls)[c];
    if (lists.empty()) continue;
    const std::uint16_t opcode = job.module->opcodes[c];
    const std::uint32_t first = c == job.from_command ? job.from_call : 0;
    testing::OpcodeOracle oracle(*job.pools, opcode);
    std::uint32_t alike_to = first;  // the games saved alike after the lists before this one
    std::optional<std::pair<std::uint32_t, std::string>> parted;
    for (std::uint32_t i = first; i < lists.size() && !parted; ++i) {
      job.progress->command.store(c);
      job.progress->call.store(i);
      if (std::optional<std::string> fault = oracle.answers(lists[i]))
        write_line(2, fmt::format("sweep-oracle\t{}\t{}\tby opcode as by name\t{}", c, i, field(*fault)));
      job.progress->calls.fetch_add(1);
      job.progress->checks.fetch_add(1);
      if ((i + 1 - first) % OPCODE_SAVE_EVERY != 0 && i + 1 != lists.size()) continue;
      if (std::optional<std::string> differ = oracle.games_differ()) parted.emplace(i + 1, *differ);
      else alike_to = i + 1;
    }
    if (!parted) continue;
    // The games part after `high` lists, not after `low`.
    std::uint32_t low = alike_to, high = parted->first;
    std::string what = parted->second;
    while (high - low > 1) {
      const std::uint32_t mid = low + (high - low) / 2;
      testing::OpcodeOracle replay(*job.pools, opcode);
      for (std::uint32_t i = first; i < mid; ++i) (void)replay.answers(lists[i]);
      if (std::optional<std::string> differ = replay.games_differ()) {
        high = mid;
        what = *differ;
      } else {
        low = mid;
      }
    }
    write_line(2, fmt::format("sweep-oracle\t{}\t{}\tby opcode as by name\t{}", c, high - 1, field(what)));
  }
  job.progress->done.store(1);
  return 0;
}

std::string answer_text(const game::Game& g, const script::CommandResult& r) {
  return std::visit(
      Overloaded{
          [](const script::CommandResult::Failed& f) { return "the failure \"" + f.text + "\""; },
          [](const script::CommandResult::NotMine&) -> std::string { return "not-mine"; },
          [&](const script::ScriptValue& v) {
            if (const auto* n = v.as_num()) return fmt::format("{}", n->value);
            if (const auto* ref = v.as_ref()) return fmt::format("ref {:#x}", ref->id);
            if (const auto* s = v.as_str()) return fmt::format("\"{}\"", s->text.substr(0, 40));
            const script::ArrayEntry* e = script::array_get(g.arrays, v.as_array()->id);
            return fmt::format("an array of {}", e != nullptr ? e->entries.size() : 0);
          },
      },
      r.v);
}

// Each typed command given forms of the wrong types: the answer must be the
// failure value and the saved game the one before the call. Saving the
// sweep's game takes a while, so each command's calls run together in a
// process of their own and the game is saved once after them; only when it
// changed are prefixes of them replayed, halving, to find the call. The
// game before is the one after the command's call with forms of the right
// types: what a first call works out (an actor's equipment, a placed
// reference taken live) is not the wrong form's doing.
int run_wrong_types(const ChildJob& job) {
  game::Game& g = job.pools->game();
  testing::HostRun run(g, job.pools->unit());
  run.host.self_reference = game::PLAYER_REF;
  const std::uint32_t count = static_cast<std::uint32_t>(job.module->commands.size());
  const auto save_text = [&] {
    const Result<std::string> saved = testing::saved_game_text(g);
    return saved ? *saved : "the save fails: " + saved.error().message;
  };
  const auto call = [&](const std::string& name, const SweepCall& list) {
    const testing::WithinRun in_run(g);
    return testing::call_swept(run, name, list, job.module->built_in);
  };
  for (std::uint32_t c = job.from_command; c < count; ++c) {
    const std::string& name = job.module->commands[c];
    const testing::CommandShape shape = shape_of(*job.module, name);
    const std::vector<testing::WrongTypeCall> calls = testing::wrong_type_calls(*job.pools, shape);
    const std::optional<SweepCall> right = testing::right_type_call(*job.pools, shape);
    const std::uint32_t first = c == job.from_command ? job.from_call : 0;
    if (first >= calls.size()) continue;
    const auto where = [&](std::uint32_t i) {
      return fmt::format("{} given {}",
                         calls[i].position ? fmt::format("parameter {}", *calls[i].position + 1) : std::string("the receiver"),
                         calls[i].form->value.label);
    };
    // Whether the saved game differs from the one before after the calls
    // [first, first + n); the answers are judged on the way when `judge`.
    const auto changed_after = [&](std::uint32_t n, bool judge) -> std::optional<bool> {
      std::fflush(nullptr);
      const pid_t pid = fork();
      if (pid < 0) return std::nullopt;
      if (pid == 0) {
        job.progress->command.store(c);
        if (right) {
          (void)call(name, *right);
          script::sweep_new_arrays(g.arrays);
        }
        const std::string before = save_text();
        const std::uint32_t next_id = g.arrays.next;
        for (std::uint32_t i = first; i < first + n; ++i) {
          job.progress->call.store(i);
          const script::CommandResult r = call(name, calls[i].call);
          if (judge && !testing::is_failure_value(g, r, shape))
            write_line(2, fmt::format("sweep-oracle\t{}\t{}\ta form of the wrong type\t{} answers {}, not its "
                                      "failure value",
                                      c, i, where(i), field(answer_text(g, r))));
          script::sweep_new_arrays(g.arrays);
        }
        // An array answered and let go leaves only the ids handed out.
        const auto below = [&](const auto& by_id) { return by_id.empty() || by_id.rbegin()->first <= next_id; };
        if (below(g.arrays.arrays) && below(g.arrays.strings)) g.arrays.next = next_id;
        _exit(save_text() == before ? 0 : 1);
      }
      int status = 0;
      waitpid(pid, &status, 0);
      if (!WIFEXITED(status)) return std::nullopt;
      return WEXITSTATUS(status) != 0;
    };
    const std::uint32_t total = static_cast<std::uint32_t>(calls.size()) - first;
    const std::optional<bool> changed = changed_after(total, true);
    job.progress->calls.fetch_add(total);
    job.progress->checks.fetch_add(total);
    if (!changed) {
      write_line(2, fmt::format("sweep-oracle\t{}\t{}\ta form of the wrong type\tthe calls did not end", c, first));
      continue;
    }
    if (!*changed) continue;
    std::uint32_t low = 0, high = total;  // changed after `high` calls, not after `low`
    while (high - low > 1) {
      const std::uint32_t mid = low + (high - low) / 2;
      const std::optional<bool> r = changed_after(mid, false);
      if (!r) break;
      (*r ? high : low) = mid;
    }
    const std::uint32_t i = first + high - 1;
    write_line(2, fmt::format("sweep-oracle\t{}\t{}\ta form of the wrong type\t{} changes the saved game", c, i,
                              where(i)));
  }
  job.progress->done.store(1);
  return 0;
}

// A finding an oracle names in full: the command, the call and what it broke.
void write_finding(const std::string& command, const std::string& call, Work work, const std::string& what) {
  write_line(2, fmt::format("sweep-finding\t{}\t{}\t{}\t{}", field(command), field(call), work_rule(work), field(what)));
}

// A run of the sweep's unit whose own reference is the player's.
testing::HostRun& as_player(testing::HostRun& run) {
  run.host.self_reference = game::PLAYER_REF;
  return run;
}

// Each pair's setter and getter on a fresh game of its own.
int run_set_get(const ChildJob& job) {
  for (std::uint32_t c = job.from_command; c < job.module->pairs.size(); ++c) {
    job.progress->command.store(c);
    const testing::SetGetPair& pair = job.module->pairs[c];
    if (std::optional<std::string> fault = testing::set_get_fault(*job.pools, pair))
      write_finding(pair.setter, job.module->commands[c], Work::SetGet, *fault);
    job.progress->calls.fetch_add(2 * pair.values.size() + 1);
    job.progress->checks.fetch_add(pair.values.size() + 1);
  }
  job.progress->done.store(1);
  return 0;
}

// What a clone names as its own: its id (and what answers the form itself
// by its id: its raw id text, its static form, a weapon's base), its
// plugin's index and slot, its editor id, its name, and whether it is a
// clone.
bool clone_own_getter(std::string_view name) {
  for (const std::string_view own :
       {"isclonedform", "isformclone", "getformid", "getrawformidstring", "getmodindex", "getsourcemodindex",
        "getlocalrefindex", "getformoverrideindex", "geteditorid", "getformmods", "getformfrommod", "getstaticform",
        "getweaponbase", "getname"})
    if (name.starts_with(own)) return true;
  return false;
}

// What a clone of a form of one record type answers as its own: a quest's
// run (running, completed, failed, its objectives shown, the time since its
// script ran) is kept by the quest's id, and a clone starts with none; the
// sweep asks GetQuestFlag for flag 0, whether the quest runs.
bool clone_own_answer(std::string_view getter, std::string_view source_type) {
  return source_type == "QUST" && getter == "getquestflag";
}

// The getters whose record-type test takes the id as given, so that a clone,
// which has no record of its own, fails the test its source passes; each
// with the reason in the game's words. Such a getter answers for a clone
// what it answers for a form of no record; every other getter answers for
// a clone as for its source.
struct TypeAsGiven {
  std::string_view getter;
  std::string_view why;
};
constexpr std::string_view BASE_FORM_TYPE =
    "the base-form getters read the record type of the form as given: a clone is in no form-type map, so it is of "
    "no type to them";
constexpr std::string_view FORM_KIND_TYPE =
    "its form-kind test reads the record type of the resolved form as given: a clone is in no form-type map, so it "
    "is no actor, item, weapon or creature";
constexpr std::string_view BASE_RECORD_TYPE =
    "its test is of the base's own record type: a clone has no record and is no creature, item or actor base";
constexpr std::array<TypeAsGiven, 24> TYPE_AS_GIVEN{{
    {"isarmoraddon", "its ARMA test takes the id as given: a clone of an armour addon has no record and is no addon"},
    {"getbasescale", BASE_FORM_TYPE},
    {"getbasedscale", BASE_FORM_TYPE},
    {"getbookflags", BASE_FORM_TYPE},
    {"getbookskill", BASE_FORM_TYPE},
    {"getmusictypepath", BASE_FORM_TYPE},
    {"getmusictypedb", BASE_FORM_TYPE},
    {"getfactionflags", BASE_FORM_TYPE},
    {"getcreaturecombatskill", BASE_FORM_TYPE},
    {"getcontainersound", BASE_FORM_TYPE},
    {"getcontaineropensound", BASE_FORM_TYPE},
    {"getcontainerclosesound", BASE_FORM_TYPE},
    {"getracebodymodelpath", BASE_FORM_TYPE},
    {"getraceheadmodelpath", BASE_FORM_TYPE},
    {"getlightingtemplatetraitnumeric", BASE_FORM_TYPE},
    {"isactoralt", FORM_KIND_TYPE},
    {"getitemcanhavehealth", FORM_KIND_TYPE},
    {"isweaponmelee", FORM_KIND_TYPE},
    {"getcreaturefootweight", FORM_KIND_TYPE},
    {"getcreatureturningspeed", FORM_KIND_TYPE},
    {"getcreaturetype", BASE_RECORD_TYPE},
    {"getbodypartdata", BASE_RECORD_TYPE},
    {"getisitem", BASE_RECORD_TYPE},
    {"ismobile", BASE_RECORD_TYPE},
}};

const TypeAsGiven* type_as_given(std::string_view getter) {
  for (const TypeAsGiven& t : TYPE_AS_GIVEN)
    if (t.getter == getter) return &t;
  return nullptr;
}

// The clones the game makes of one form of each record type that is not a
// placed reference, by each clone command; each getter of the child then
// answers for the clone what it answers for the source.
int run_clone(const ChildJob& job) {
  game::Game g = testing::whole_new_game(job.pools->cooked());
  testing::HostRun run(g, job.pools->unit());
  as_player(run);
  struct Made {
    const testing::TypedForm* source;
    testing::PoolValue clone;
    std::string command;
  };
  std::vector<Made> made;
  for (const std::string_view command : {"tempcloneform", "cloneform"})
    for (const testing::TypedForm& f : job.pools->typed_forms()) {
      if (f.types.size() != 1) continue;
      const std::string& t = f.types.front();
      if (t == "REFR" || t == "ACHR" || t == "ACRE" || t == "PGRE" || t == "PMIS" || t == "CELL" || t == "WRLD") continue;
      const testing::WithinRun in_run(g);
      const script::CommandResult r =
          run.host.call_command(command, script::CallReceiver{}, {f.value.value});
      const auto* v = std::get_if<script::ScriptValue>(&r.v);
      if (v == nullptr || v->as_ref() == nullptr || v->as_ref()->id == 0) continue;
      made.push_back(Made{&f, testing::PoolValue{*v, fmt::format("ref {:#x} (a clone of {})", v->as_ref()->id,
                                                                 f.value.label), testing::ArgKind::Form},
                          std::string(command)});
    }
  const testing::PoolValue no_record{script::ScriptValue::ref(0), "ref 0 (no record)", testing::ArgKind::Form};
  // The clones are counted once, by the first part.
  if (job.from_command == 0 && job.module->name.ends_with("part 1"))
    write_line(2, fmt::format("sweep-count\tclone types\t{}", made.size()));
  for (std::uint32_t c = job.from_command; c < job.module->commands.size(); ++c) {
    const std::string& getter = job.module->commands[c];
    job.progress->command.store(c);
    if (clone_own_getter(getter)) continue;
    const TypeAsGiven* as_given = type_as_given(getter);
    const testing::CommandShape shape = testing::typed_command_shape(getter);
    for (std::uint32_t k = 0; k < made.size(); ++k) {
      const Made& m = made[k];
      if (!shape.types[0].empty() && !m.source->of_any(shape.types[0])) continue;
      if (clone_own_answer(getter, m.source->types.front())) continue;
      job.progress->call.store(k);
      SweepCall with_source;
      with_source.args.push_back(&m.source->value);
      for (std::size_t i = 1; i < shape.kinds.size() && shape.kinds[i] < 'a'; ++i) {
        const testing::ArgKind kind = static_cast<testing::ArgKind>(shape.kinds[i]);
        with_source.args.push_back(
            &job.pools->pool(kind == testing::ArgKind::Any ? testing::ArgKind::Number : kind).front());
      }
      SweepCall with_clone = with_source;
      with_clone.args[0] = &m.clone;
      if (as_given != nullptr) with_source.args[0] = &no_record;
      job.progress->set_step(testing::describe_call(getter, with_clone));
      const auto ask = [&](const SweepCall& l) {
        const testing::WithinRun in_run(g);
        script::CommandResult r = testing::call_swept(run, getter, l, false);
        return r;
      };
      const script::CommandResult a = ask(with_source);
      const script::CommandResult b = ask(with_clone);
      job.progress->calls.fetch_add(2);
      job.progress->checks.fetch_add(1);
      const bool same = a.v.index() == b.v.index() &&
                        (!std::holds_alternative<script::ScriptValue>(a.v) ||
                         testing::same_value(g, std::get<script::ScriptValue>(a.v), g, std::get<script::ScriptValue>(b.v))) &&
                        (!std::holds_alternative<script::CommandResult::Failed>(a.v) ||
                         std::get<script::CommandResult::Failed>(a.v).text == std::get<script::CommandResult::Failed>(b.v).text);
      if (!same)
        write_finding(getter, testing::describe_call(getter, with_clone), Work::Clone,
                      as_given != nullptr
                          ? fmt::format("the clone (by {}) answers {}, a form of no record {}, where {}", m.command,
                                        answer_text(g, b), answer_text(g, a), as_given->why)
                          : fmt::format("the clone (by {}) answers {}, its source {}", m.command, answer_text(g, b),
                                        answer_text(g, a)));
      script::sweep_new_arrays(g.arrays);
    }
  }
  job.progress->set_step("");
  job.progress->done.store(1);
  return 0;
}

// The bytes the process holds allocated, as the allocator counts them.
std::size_t allocated_bytes() {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZIZ_SWEEP_ASAN_ALLOCATOR 1
#endif
#endif
#ifdef ZIZ_SWEEP_ASAN_ALLOCATOR
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// The same call N and then 4N times in all on one game, N fitted to what a
// call costs (REPEAT_SECONDS for the 4N calls, N at most REPEAT_MOST): the
// last N calls take at most REPEAT_FACTOR times the first N's processor
// time, and the memory held grows by at most REPEAT_BYTES a call over the
// last 3N.
constexpr double REPEAT_SECONDS = 0.1;
constexpr std::uint32_t REPEAT_MOST = 25000;
constexpr std::uint32_t REPEAT_LEAST = 32;
constexpr double REPEAT_FACTOR = 3;
constexpr std::size_t REPEAT_BYTES = 4096;
int run_repeat(const ChildJob& job) {
  game::Game g = testing::whole_new_game(job.pools->cooked());
  testing::HostRun run(g, job.pools->unit());
  as_player(run);
  for (std::uint32_t c = job.from_command; c < job.module->commands.size(); ++c) {
    const std::vector<SweepCall>& lists = (*job.calls)[c];
    if (lists.empty()) continue;
    job.progress->command.store(c);
    job.progress->call.store(0);
    const std::string& name = job.module->commands[c];
    // The event log only grows, by design, and is no part of what the game
    // holds or saves: it is emptied after each call (its room kept), so
    // that the memory measured is the game's own.
    const auto timed = [&](game::Game& on, testing::HostRun& host, std::uint32_t n) {
      const auto start = testing::process_cpu_time();
      for (std::uint32_t i = 0; i < n; ++i) {
        (void)call_once(host, *job.module, name, lists[0]);
        on.console_output.clear();
        on.event_log.clear();
      }
      return std::chrono::duration<double>(testing::process_cpu_time() - start).count();
    };
    const double probe = timed(g, run, 8) / 8;
    const std::uint32_t n = saturate_cast<std::uint32_t>(
        std::clamp(REPEAT_SECONDS / (4 * std::max(probe, 1e-7)), double(REPEAT_LEAST), double(REPEAT_MOST)));
    double first = timed(g, run, n);
    const std::size_t held_n = allocated_bytes();
    (void)timed(g, run, 2 * n);
    double last = timed(g, run, n);
    const std::size_t held_4n = allocated_bytes();
    job.progress->calls.fetch_add(8 + 4ull * n);
    job.progress->checks.fetch_add(2);
    const std::string call = testing::describe_call(name, lists[0]);
    // A few microseconds a call are the clock's and the allocator's noise.
    const auto slower = [&] { return last > REPEAT_FACTOR * first + n * 5e-6; };
    // A machine busy beside the sweep slows a stretch of calls for a while
    // (their processor time too, through the shared caches): the 4N calls
    // are made once more on a new game, where a cost that grows with the
    // calls made shows again.
    if (slower()) {
      game::Game again = testing::whole_new_game(job.pools->cooked());
      testing::HostRun again_run(again, job.pools->unit());
      as_player(again_run);
      first = timed(again, again_run, n);
      (void)timed(again, again_run, 2 * n);
      last = timed(again, again_run, n);
      job.progress->calls.fetch_add(4ull * n);
    }
    if (slower())
      write_finding(name, call, Work::Repeat,
                    fmt::format("the last {} of {} calls took {:.1f} us a call, the first {} {:.1f} us", n, 4 * n,
                                last / n * 1e6, n, first / n * 1e6));
    if (held_4n > held_n && held_4n - held_n > REPEAT_BYTES * 3 * static_cast<std::size_t>(n) &&
        held_4n - held_n > (1u << 20))
      write_finding(name, call, Work::Repeat,
                    fmt::format("the game's memory grew by {} bytes a call over calls {} to {}",
                                (held_4n - held_n) / (3 * static_cast<std::size_t>(n)), n, 4 * n));
  }
  job.progress->done.store(1);
  return 0;
}

// Each setter given each hostile number, then each getter of its form asked
// and the whole game saved and loaded: a conversion the number reaches in
// either, undefined in the sanitizer build, ends the child with the chain
// named; a game that no longer saves is named with the setter's call.
int run_hostile(const ChildJob& job) {
  std::optional<game::Game> game(testing::whole_new_game(job.pools->cooked()));
  std::optional<testing::HostRun> run;
  as_player(run.emplace(*game, job.pools->unit()));
  for (std::uint32_t c = job.from_command; c < job.module->commands.size(); ++c) {
    const std::string& setter = job.module->commands[c];
    const std::vector<SweepCall>& lists = (*job.calls)[c];
    const std::vector<std::string>& getters = job.module->getters[c];
    for (std::uint32_t i = c == job.from_command ? job.from_call : 0; i < lists.size(); ++i) {
      job.progress->command.store(c);
      job.progress->call.store(i);
      job.progress->set_step("");
      (void)call_once(*run, *job.module, setter, lists[i]);
      for (const std::string& getter : getters) {
        const std::optional<SweepCall> get =
            testing::plain_typed_call(*job.pools, shape_of(*job.module, getter), job.module->built_in);
        if (!get) continue;
        job.progress->set_step(testing::describe_call(getter, *get));
        (void)call_once(*run, *job.module, getter, *get);
        job.progress->calls.fetch_add(1);
      }
      job.progress->set_step("the save and load");
      game->console_output.clear();
      if (std::optional<std::string> fault = testing::game_whole_fault(job.pools->cooked(), *game)) {
        write_finding(setter, testing::describe_call(setter, lists[i]), Work::Hostile,
                      "the game is not whole: " + *fault);
        // On from a game that is whole.
        run.reset();
        game.reset();
        game.emplace(testing::whole_new_game(job.pools->cooked()));
        as_player(run.emplace(*game, job.pools->unit()));
      }
      job.progress->calls.fetch_add(1);
      job.progress->checks.fetch_add(1 + getters.size());
    }
  }
  job.progress->set_step("");
  job.progress->done.store(1);
  return 0;
}

// Each call with a receiver or a form changes the saved entries of no other
// actor or reference than those, the calling script's own (the player) and
// those it makes, unless its shape says it changes others.
int run_touches(const ChildJob& job) {
  game::Game g = testing::whole_new_game(job.pools->cooked());
  testing::HostRun run(g, job.pools->unit());
  as_player(run);
  Result<std::map<game::FormId, std::string>> before = testing::saved_entries_by_owner(g);
  for (std::uint32_t c = job.from_command; c < job.module->commands.size(); ++c) {
    const std::string& name = job.module->commands[c];
    const std::vector<SweepCall>& lists = (*job.calls)[c];
    const bool may_touch_others = shape_of(*job.module, name).touches_others;
    for (std::uint32_t i = c == job.from_command ? job.from_call : 0; i < lists.size(); ++i) {
      job.progress->command.store(c);
      job.progress->call.store(i);
      const SweepCall& call = lists[i];
      (void)call_once(run, *job.module, name, call);
      g.console_output.clear();
      Result<std::map<game::FormId, std::string>> after = testing::saved_entries_by_owner(g);
      job.progress->calls.fetch_add(1);
      if (!before || !after || may_touch_others) {
        before = std::move(after);
        continue;
      }
      job.progress->checks.fetch_add(1);
      std::set<game::FormId> given{game::PLAYER_REF};
      if (call.receiver) given.insert(*call.receiver);
      for (const testing::PoolValue* p : call.args)
        if (const auto* r = p->value.as_ref()) given.insert(r->id);
      std::vector<game::FormId> others;
      for (const game::FormId id : testing::changed_owners(*before, *after))
        if (!given.contains(id) && before->contains(id)) others.push_back(id);
      if (!others.empty()) {
        std::string ids;
        for (const game::FormId id : others) ids += fmt::format("{}{:#x}", ids.empty() ? "" : ", ", id);
        const std::string& was = before->at(others.front());
        const auto now = after->find(others.front());
        write_finding(name, testing::describe_call(name, call), Work::Touches,
                      fmt::format("it changes the saved entries of {}: {} became {}", ids, was.substr(0, 300),
                                  now == after->end() ? std::string("nothing") : now->second.substr(0, 300)));
      }
      before = std::move(after);
    }
  }
  job.progress->done.store(1);
  return 0;
}

int run_child(const ChildJob& job) {
  if (job.broken_command) return run_replay(job);
  switch (job.module->work) {
    case Work::Rounds: return run_rounds(job);
    case Work::ByOpcode: return run_by_opcode(job);
    case Work::WrongType: return run_wrong_types(job);
    case Work::SetGet: return run_set_get(job);
    case Work::Clone: return run_clone(job);
    case Work::Repeat: return run_repeat(job);
    case Work::Hostile: return run_hostile(job);
    case Work::Touches: return run_touches(job);
  }
  return 3;
}

// Runs the child's calls on a thread with the stack the nested-run worker
// has, so that a recursion that needs more overflows here too.
[[noreturn]] void child_main(const ChildJob& job) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, job.options->stack_kb * 1024);
  pthread_t thread;
  struct Run {
    const ChildJob* job;
    int status = 0;
  } state{&job};
  auto body = [](void* p) -> void* {
    auto* s = static_cast<Run*>(p);
    s->status = run_child(*s->job);
    return nullptr;
  };
  if (pthread_create(&thread, &attr, body, &state) != 0) _exit(3);
  pthread_join(thread, nullptr);
  std::fflush(nullptr);
  _exit(state.status);
}

std::size_t resident_mb(pid_t pid) {
  std::ifstream statm(fmt::format("/proc/{}/statm", pid));
  std::size_t pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

std::string log_tail(const std::string& path, std::size_t lines) {
  std::ifstream in(path);
  std::deque<std::string> tail;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("sweep-")) continue;
    tail.push_back(line);
    if (tail.size() > lines) tail.pop_front();
  }
  std::string out;
  for (const std::string& l : tail) out += "    " + l + "\n";
  return out;
}

struct Finding {
  std::string module;
  std::string command;
  std::string call;
  std::string what;
  std::string log;
};

// One child to start: its module, the call it starts from and, for a
// replay, the commands in whose lists the game broke.
struct Queued {
  std::size_t module = 0;
  std::uint32_t command = 0;
  std::uint32_t call = 0;
  std::optional<std::uint32_t> broken_command;
  std::uint32_t broken_from = 0;
  std::string broken_what;
};

struct Running {
  pid_t pid = 0;
  std::size_t slot = 0;
  Queued job;
  std::string log;
  bool over_memory = false;
  std::size_t peak_mb = 0;
};

// The tab-separated fields of a line after its tag.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> out;
  std::size_t from = line.find('\t');
  while (from != std::string::npos) {
    const std::size_t to = line.find('\t', from + 1);
    out.push_back(line.substr(from + 1, to == std::string::npos ? std::string::npos : to - from - 1));
    from = to;
  }
  return out;
}

// What is still to shape: the names whose parameters are guessed, the form
// parameters with no record types, and the forms a typed parameter meets.
int list_unshaped(const testing::SweepGame& pools, const std::vector<Module>& modules) {
  std::size_t guessed = 0, untyped = 0, typed = 0;
  for (const Module& m : modules) {
    std::vector<std::string> names, forms;
    for (const std::string& c : m.commands) {
      if (m.built_in ? !testing::function_shape(c) : !testing::command_shape_known(c)) {
        names.push_back(c);
        continue;
      }
      const testing::CommandShape shape = shape_of(m, c);
      if (shape.typed()) ++typed;
      for (std::size_t i = 0; i < shape.kinds.size(); ++i)
        if ((shape.kinds[i] | 0x20) == 'f' && shape.types[i].empty())
          forms.push_back(fmt::format("{} parameter {} ({})", c, i + 1, shape.kinds));
    }
    guessed += names.size();
    untyped += forms.size();
    if (names.empty() && forms.empty()) continue;
    std::printf("%s:\n", m.name.c_str());
    for (const std::string& n : names) std::printf("  guessed: %s (%s)\n", n.c_str(), testing::command_shape(n).c_str());
    for (const std::string& f : forms) std::printf("  form with no types: %s\n", f.c_str());
  }
  std::printf("forms a typed parameter meets:\n");
  for (const testing::TypedForm& f : pools.typed_forms()) std::printf("  %s\n", f.value.label.c_str());
  std::printf("unshaped: %zu names guessed, %zu form parameters with no types, %zu commands typed\n", guessed,
              untyped, typed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "sweep: %s needs a value\n", argv[i]);
        std::exit(2);
      }
      return argv[++i];
    };
    // A count or a time that does not read stops the sweep rather than
    // running it with a bound nobody asked for.
    const auto whole = [&](const char* option) -> std::uint64_t {
      const std::string text = value();
      const std::optional<std::uint64_t> n = ziz::parse_unsigned<std::uint64_t>(text);
      if (!n) {
        std::fprintf(stderr, "sweep: %s takes a whole number, not %s\n", option, text.c_str());
        std::exit(2);
      }
      return *n;
    };
    if (a == "--jobs") options.jobs = static_cast<unsigned>(std::clamp<std::uint64_t>(whole(argv[i]), 1, 256));
    else if (a == "--only") options.only = ascii_lowercase(value());
    else if (a == "--call-seconds") {
      const std::string text = value();
      const std::optional<double> seconds = ziz::parse_f64(text);
      if (!seconds || !(*seconds > 0) || !std::isfinite(*seconds)) {
        std::fprintf(stderr, "sweep: --call-seconds takes a positive number, not %s\n", text.c_str());
        return 2;
      }
      options.call_seconds = *seconds;
    } else if (a == "--memory-mb") options.memory_mb = static_cast<std::size_t>(whole(argv[i]));
    else if (a == "--stack-kb") options.stack_kb = static_cast<std::size_t>(whole(argv[i]));
    else if (a == "--verbose") options.verbose = true;
    else if (a == "--list-unshaped") options.list_unshaped = true;
    else {
      std::fprintf(stderr, "sweep: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  const auto wall_start = std::chrono::steady_clock::now();

  std::vector<Module> modules = sweep_modules();
  std::vector<std::string> all_names;
  for (const Module& m : modules)
    for (const std::string& c : m.commands) all_names.push_back(c);
  std::sort(all_names.begin(), all_names.end());
  testing::SweepGame pools(all_names);
  if (options.list_unshaped) return list_unshaped(pools, modules);

  for (Module& m : oracle_modules(pools, modules)) modules.push_back(std::move(m));
  if (!options.only.empty())
    std::erase_if(modules, [&](const Module& m) {
      return ascii_lowercase(m.name).find(options.only) == std::string::npos &&
             std::find(m.commands.begin(), m.commands.end(), options.only) == m.commands.end();
    });

  std::vector<std::vector<std::vector<SweepCall>>> calls;
  // Per oracle: the commands (pairs, getters) it covers, their argument
  // lists, the calls its children made and the checks they judged.
  struct Tally {
    std::size_t commands = 0, lists = 0;
    std::uint64_t calls = 0, checks = 0;
    std::map<std::string, std::uint64_t> counts;  // what a child counted besides
  };
  std::map<Work, Tally> tallies;
  std::size_t names = 0, known_shapes = 0, lists = 0, most = 0;
  std::size_t opcodes = 0, opcode_lists = 0, typed_commands = 0, wrong_type_lists = 0;
  for (const Module& m : modules) {
    calls.push_back(module_calls(pools, m));
    for (std::size_t c = 0; c < m.commands.size(); ++c) {
      const std::size_t here = calls.back()[c].size();
      switch (m.work) {
        case Work::Rounds:
          ++names;
          if (m.built_in ? testing::function_shape(m.commands[c]).has_value()
                         : testing::command_shape_known(m.commands[c]))
            ++known_shapes;
          lists += here;
          most = std::max(most, here);
          break;
        case Work::ByOpcode:
          if (here > 0) ++opcodes;
          opcode_lists += here;
          break;
        case Work::WrongType:
          if (here > 0) ++typed_commands;
          wrong_type_lists += here;
          break;
        default: break;
      }
      Tally& t = tallies[m.work];
      if (m.work == Work::SetGet || m.work == Work::Clone || here > 0) ++t.commands;
      t.lists += here;
    }
  }

  // One progress block for each child that may run at once.
  void* shared = mmap(nullptr, sizeof(Progress) * options.jobs, PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    std::perror("sweep: mmap");
    return 2;
  }
  auto* progress = static_cast<Progress*>(shared);
  char dir_template[] = "/tmp/command-sweep-XXXXXX";
  const char* dir = mkdtemp(dir_template);
  if (dir == nullptr) {
    std::perror("sweep: mkdtemp");
    return 2;
  }

  // The modules of the most argument lists first: the sweep lasts as long as
  // its last module, and one begun late would run on alone.
  std::vector<std::size_t> order(modules.size());
  std::vector<std::size_t> module_lists(modules.size(), 0);
  for (std::size_t m = 0; m < modules.size(); ++m) {
    order[m] = m;
    for (const std::vector<SweepCall>& l : calls[m]) module_lists[m] += l.size() * module_rounds(modules[m]);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return module_lists[a] > module_lists[b]; });
  std::deque<Queued> queue;
  for (std::size_t m : order) queue.push_back(Queued{m});
  std::vector<std::size_t> restarts(modules.size(), 0);
  std::vector<std::map<std::uint32_t, std::uint32_t>> failures(modules.size());
  std::vector<Running> running;
  std::vector<Finding> findings;
  std::uint64_t total_calls = 0, total_checks = 0;
  std::size_t launched = 0;
  std::vector<bool> slot_used(options.jobs, false);

  const auto describe = [&](std::size_t m, std::uint32_t c, std::uint32_t i) {
    c %= static_cast<std::uint32_t>(modules[m].commands.size());
    if (i >= calls[m][c].size()) return std::string("?");
    return testing::describe_call(modules[m].commands[c], calls[m][c][i]);
  };
  const auto command_of = [&](std::size_t m, std::uint32_t c) {
    return modules[m].commands[c % modules[m].commands.size()];
  };

  std::fflush(nullptr);
  while (!queue.empty() || !running.empty()) {
    while (!queue.empty() && running.size() < options.jobs) {
      const Queued job = queue.front();
      queue.pop_front();
      const std::size_t m = job.module;
      const std::size_t slot = static_cast<std::size_t>(std::find(slot_used.begin(), slot_used.end(), false) -
                                                        slot_used.begin());
      slot_used[slot] = true;
      new (&progress[slot]) Progress{};
      progress[slot].command.store(job.command);
      progress[slot].call.store(job.call);
      const std::string log = fmt::format("{}/{}.log", dir, launched++);
      const pid_t pid = fork();
      if (pid < 0) {
        std::perror("sweep: fork");
        return 2;
      }
      if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
          dup2(fd, 1);
          dup2(fd, 2);
          close(fd);
        }
        // Whatever a command writes on its own lands in the sweep's folder.
        if (chdir(dir) != 0) _exit(3);
        const ChildJob child{&pools,   &modules[m], &calls[m], &progress[slot], job.command,
                             job.call, &options,    job.broken_command, job.broken_from};
        child_main(child);
      }
      running.push_back(Running{pid, slot, job, log});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (std::size_t r = 0; r < running.size();) {
      Running& run = running[r];
      const std::size_t m = run.job.module;
      int status = 0;
      const pid_t ended = waitpid(run.pid, &status, WNOHANG);
      if (ended == 0) {
        const std::size_t mb = resident_mb(run.pid);
        if (options.verbose && mb / 256 > run.peak_mb / 256) {
          const Progress& now = progress[run.slot];
          std::printf("sweep: %s past %zu MB resident at %s\n", modules[m].name.c_str(), mb,
                      describe(m, now.command.load(), now.call.load()).c_str());
        }
        run.peak_mb = std::max(run.peak_mb, mb);
        if (mb > options.memory_mb && !run.over_memory) {
          run.over_memory = true;
          kill(run.pid, SIGKILL);
        }
        ++r;
        continue;
      }
      slot_used[run.slot] = false;
      const Progress& p = progress[run.slot];
      total_calls += run.job.broken_command ? 0 : p.calls.load();
      total_checks += run.job.broken_command ? 0 : p.checks.load();
      if (!run.job.broken_command) {
        tallies[modules[m].work].calls += p.calls.load();
        tallies[modules[m].work].checks += p.checks.load();
      }
      struct Broke {
        std::uint32_t from = 0, command = 0;
        std::string what;
      };
      std::optional<Broke> broke;
      {
        std::ifstream in(run.log);
        for (std::string line; std::getline(in, line);) {
          const std::vector<std::string> f = fields_of(line);
          if (line.starts_with("sweep-slow\t") && f.size() >= 3) {
            // A call past its time that still ended.
            const auto c = log_number(f[0]);
            const auto i = log_number(f[1]);
            findings.push_back(Finding{modules[m].name, command_of(m, c), describe(m, c, i),
                                       fmt::format("took {} s of processor time (bound {} s)", f[2],
                                                   options.call_seconds),
                                       {}});
          } else if (line.starts_with("sweep-oracle\t") && f.size() >= 4) {
            const auto c = log_number(f[0]);
            const auto i = log_number(f[1]);
            findings.push_back(Finding{modules[m].name, command_of(m, c), describe(m, c, i),
                                       fmt::format("breaks the rule \"{}\": {}", f[2], f[3]), {}});
          } else if (line.starts_with("sweep-finding\t") && f.size() >= 4) {
            findings.push_back(Finding{modules[m].name, f[0], f[1], fmt::format("breaks the rule \"{}\": {}", f[2], f[3]), {}});
          } else if (line.starts_with("sweep-count\t") && f.size() >= 2) {
            tallies[modules[m].work].counts[f[0]] += std::stoull(f[1]);
          } else if (line.starts_with("sweep-broken\t") && f.size() >= 3) {
            broke = Broke{log_number(f[0]), log_number(f[1]),
                          f[2]};
          } else if (line.starts_with("sweep-cause\t") && f.size() >= 3) {
            const auto c = log_number(f[0]);
            const std::string call =
                f[1] == "-" ? fmt::format("{} (one of its calls; {})", command_of(m, c), f[2])
                            : describe(m, c, log_number(f[1]));
            findings.push_back(Finding{modules[m].name, command_of(m, c), call,
                                       fmt::format("breaks the rule \"the game stays whole\": {}",
                                                   f[1] == "-" ? run.job.broken_what : f[2]),
                                       {}});
          }
        }
      }
      const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0 && p.done.load() == 1;
      if (run.job.broken_command) {
        if (!clean)
          findings.push_back(Finding{modules[m].name, command_of(m, *run.job.broken_command),
                                     fmt::format("{} (one of its calls; the replay did not end)",
                                                 command_of(m, *run.job.broken_command)),
                                     "breaks the rule \"the game stays whole\": " + run.job.broken_what,
                                     log_tail(run.log, 24)});
      } else if (broke && WIFEXITED(status) && WEXITSTATUS(status) == BROKEN_STATUS) {
        // Find the call on a replay; go on from the next command on a
        // fresh game.
        queue.push_front(Queued{m, run.job.command, run.job.call, broke->command, broke->from, broke->what});
        if (broke->command + 1 < module_rounds(modules[m]) * modules[m].commands.size())
          queue.push_back(Queued{m, broke->command + 1, 0});
      } else if (!clean) {
        const std::uint32_t c = p.command.load(), i = p.call.load();
        std::string what;
        if (run.over_memory) what = fmt::format("passed the memory bound ({} MB resident)", options.memory_mb);
        else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGPROF)
          what = fmt::format("still ran after {} s of processor time", options.call_seconds * 4 + 1);
        else if (WIFSIGNALED(status)) what = fmt::format("ended by signal {} ({})", WTERMSIG(status), strsignal(WTERMSIG(status)));
        else what = fmt::format("exited with status {}", WEXITSTATUS(status));
        if (p.step[0] != '\0') what += fmt::format(" (in the chain after it, at {})", p.step);
        if (modules[m].work != Work::Rounds) what += fmt::format(" (oracle \"{}\")", work_rule(modules[m].work));
        findings.push_back(Finding{modules[m].name, command_of(m, c), describe(m, c, i), what, log_tail(run.log, 24)});
        // On from the next call; a command that failed three times is left
        // for its next round, and a module that keeps failing is left.
        const std::uint32_t per_command = ++failures[m][c];
        if (++restarts[m] <= 200) {
          const std::size_t lists_here = calls[m][c % modules[m].commands.size()].size();
          if (i + 1 < lists_here && per_command < 3) queue.push_front(Queued{m, c, i + 1});
          else if (c + 1 < module_rounds(modules[m]) * modules[m].commands.size())
            queue.push_front(Queued{m, c + 1, 0});
        } else {
          findings.push_back(Finding{modules[m].name, "", "", "stopped after 200 failures", {}});
        }
      } else if (options.verbose) {
        std::printf("sweep: %s done at %.0f s (peak %zu MB)\n", modules[m].name.c_str(),
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count(), run.peak_mb);
        std::fflush(stdout);
      }
      std::remove(run.log.c_str());
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(r));
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);

  // One report per command and kind of failure: its first call in full,
  // with how many more lists failed the same way.
  std::size_t failing = 0;
  std::map<std::pair<std::string, std::string>, std::size_t> repeats;
  for (const Finding& f : findings) {
    const std::size_t second_space = f.what.find(' ', f.what.find(' ') + 1);
    const std::string kind =
        f.what.starts_with("breaks the rule") ? f.what.substr(0, f.what.find('"', 17) + 1) : f.what.substr(0, second_space);
    const KnownFault* k = known_fault(f.command, f.call);
    if (k == nullptr) ++failing;
    if (repeats[{f.command, kind}]++ > 0) continue;
    std::printf("%s: %s: %s %s\n", k != nullptr ? "known fault" : "FINDING", f.module.c_str(), f.call.c_str(),
                f.what.c_str());
    if (k != nullptr) std::printf("    known: %s\n", std::string(k->what).c_str());
    if (!f.log.empty() && k == nullptr) std::printf("%s", f.log.c_str());
  }
  for (const auto& [key, n] : repeats)
    if (n > 1) std::printf("    %s: %zu argument lists failed as above (%s)\n", key.first.c_str(), n, key.second.c_str());
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  std::printf("sweep: %zu names in %zu modules (%zu with their parameters' kinds known), %zu argument lists "
              "(at most %zu a name), %llu calls made, %llu checks; by opcode %zu opcodes (%zu lists); wrong-type "
              "forms %zu commands (%zu lists); %.0f s, %zu findings (%zu not known)\n",
              names, modules.size(), known_shapes, lists, most, static_cast<unsigned long long>(total_calls),
              static_cast<unsigned long long>(total_checks), opcodes, opcode_lists, typed_commands, wrong_type_lists,
              wall, findings.size(), failing);
  for (const auto& [work, t] : tallies) {
    std::string extra;
    for (const auto& [what, n] : t.counts) extra += fmt::format(", {} {}", n, what);
    std::printf("sweep: oracle \"%s\": %zu commands, %zu argument lists, %llu calls, %llu checks%s\n",
                std::string(work_rule(work)).c_str(), t.commands, t.lists, static_cast<unsigned long long>(t.calls),
                static_cast<unsigned long long>(t.checks), extra.c_str());
  }
  return failing == 0 ? 0 : 1;
}
