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
// Beside surviving, each call is judged by three rules:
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
//   game as it was.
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
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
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
// each by opcode and by name; or gives its typed parameters forms of the
// wrong type.
enum class Work { Rounds, ByOpcode, WrongType };

// A group of names called in one child: a command module, the names the
// dispatcher answers itself, or the built-in functions, which are called by
// name with their arguments as texts.
struct Module {
  std::string name;
  std::vector<std::string> commands;
  bool built_in = false;
  Work work = Work::Rounds;
  std::vector<std::uint16_t> opcodes;  // ByOpcode: one a command
};

std::string module_label(std::uint8_t entry) {
  for (const game::CommandModuleEntry& e : game::COMMAND_MODULES)
    if (e.entry == entry) return fmt::format("{} (entry {})", e.name, entry);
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
std::vector<Module> oracle_modules(const testing::SweepGame& pools, const std::vector<Module>& rounds) {
  std::vector<Module> out;
  Module by_opcode{"by opcode as by name", {}, false, Work::ByOpcode};
  for (const std::uint16_t op : testing::extender_opcodes()) {
    by_opcode.commands.push_back(testing::opcode_command_name(pools, op));
    by_opcode.opcodes.push_back(op);
  }
  out.push_back(std::move(by_opcode));
  for (const Module& m : rounds) {
    if (m.built_in) continue;
    Module typed{"wrong-type forms: " + m.name, {}, false, Work::WrongType};
    for (const std::string& c : m.commands)
      if (testing::typed_command_shape(c).typed()) typed.commands.push_back(c);
    if (!typed.commands.empty()) out.push_back(std::move(typed));
  }
  return out;
}

constexpr std::uint64_t SWEEP_SEED = 0x5EED0F5EEDULL;
// Each module's names are called twice over, so that a command meets the
// state every other command of its module left (a list one grew, a map one
// filled).
constexpr std::uint32_t SWEEP_ROUNDS = 2;
// The argument lists of each opcode that are called both ways.
constexpr std::size_t OPCODE_LISTS = 4;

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

// The argument lists of every command of a module, made the same way in
// the parent and in the child.
std::vector<std::vector<SweepCall>> module_calls(const testing::SweepGame& pools, const Module& m) {
  std::vector<std::vector<SweepCall>> out;
  out.reserve(m.commands.size());
  for (std::size_t c = 0; c < m.commands.size(); ++c) {
    const std::string& name = m.commands[c];
    switch (m.work) {
      case Work::Rounds: out.push_back(testing::sweep_calls(pools, name, testing::command_shape(name), SWEEP_SEED)); break;
      case Work::ByOpcode: out.push_back(testing::opcode_calls(pools, m.opcodes[c], OPCODE_LISTS)); break;
      case Work::WrongType: {
        std::vector<SweepCall> lists;
        for (testing::WrongTypeCall& w : testing::wrong_type_calls(pools, testing::typed_command_shape(name)))
          lists.push_back(std::move(w.call));
        out.push_back(std::move(lists));
        break;
      }
    }
  }
  return out;
}

std::uint32_t module_rounds(const Module& m) { return m.work == Work::Rounds ? SWEEP_ROUNDS : 1; }

// A built-in function takes its arguments as texts, as the console gives them.
std::vector<std::string> as_texts(const SweepCall& call) {
  std::vector<std::string> out;
  for (const testing::PoolValue* p : call.args) {
    const script::ScriptValue& v = p->value;
    if (const auto* n = v.as_num()) out.push_back(fmt::format("{}", n->value));
    else if (const auto* r = v.as_ref()) out.push_back(fmt::format("{:08X}", r->id));
    else if (const auto* s = v.as_str()) out.push_back(s->text);
    else out.push_back("0");
  }
  return out;
}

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
  if (module.built_in) {
    (void)game::run_vanilla_command_by_name(g, call.receiver, name, as_texts(call), "sweep");
  } else {
    script::CallReceiver receiver;
    if (call.receiver) receiver.v = script::CallReceiver::Ref{*call.receiver};
    const script::CommandResult r = run.host.call_command(name, receiver, call.values());
    if (const auto* v = std::get_if<script::ScriptValue>(&r.v)) {
      script::retain_array(g.arrays, *v);
      script::release_value(g.arrays, *v);
    }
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
  testing::HostRun run(g);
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
  testing::HostRun run(g);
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

// Each opcode's lists, by name and by opcode, over a fresh pair of games.
int run_by_opcode(const ChildJob& job) {
  const std::uint32_t count = static_cast<std::uint32_t>(job.module->commands.size());
  for (std::uint32_t c = job.from_command; c < count; ++c) {
    const std::vector<SweepCall>& lists = (*job.calls)[c];
    if (lists.empty()) continue;
    testing::OpcodeOracle oracle(*job.pools, job.module->opcodes[c]);
    for (std::uint32_t i = c == job.from_command ? job.from_call : 0; i < lists.size(); ++i) {
      job.progress->command.store(c);
      job.progress->call.store(i);
      if (std::optional<std::string> fault = oracle.check(lists[i]))
        write_line(2, fmt::format("sweep-oracle\t{}\t{}\tby opcode as by name\t{}", c, i, field(*fault)));
      job.progress->calls.fetch_add(1);
      job.progress->checks.fetch_add(1);
    }
  }
  job.progress->done.store(1);
  return 0;
}

std::string answer_text(const game::Game& g, const script::CommandResult& r) {
  if (const auto* f = std::get_if<script::CommandResult::Failed>(&r.v)) return "the failure \"" + f->text + "\"";
  if (std::holds_alternative<script::CommandResult::NotMine>(r.v)) return "not-mine";
  const script::ScriptValue& v = std::get<script::ScriptValue>(r.v);
  if (const auto* n = v.as_num()) return fmt::format("{}", n->value);
  if (const auto* ref = v.as_ref()) return fmt::format("ref {:#x}", ref->id);
  if (const auto* s = v.as_str()) return fmt::format("\"{}\"", s->text.substr(0, 40));
  const script::ArrayEntry* e = script::array_get(g.arrays, v.as_array()->id);
  return fmt::format("an array of {}", e != nullptr ? e->entries.size() : 0);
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
  testing::HostRun run(g);
  run.host.self_reference = game::PLAYER_REF;
  const std::uint32_t count = static_cast<std::uint32_t>(job.module->commands.size());
  const auto save_text = [&] {
    const Result<std::string> saved = testing::saved_game_text(g);
    return saved ? *saved : "the save fails: " + saved.error().message;
  };
  const auto call = [&](const std::string& name, const SweepCall& list) {
    script::CallReceiver receiver;
    if (list.receiver) receiver.v = script::CallReceiver::Ref{*list.receiver};
    const testing::WithinRun in_run(g);
    return run.host.call_command(name, receiver, list.values());
  };
  for (std::uint32_t c = job.from_command; c < count; ++c) {
    const std::string& name = job.module->commands[c];
    const testing::CommandShape shape = testing::typed_command_shape(name);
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

int run_child(const ChildJob& job) {
  if (job.broken_command) return run_replay(job);
  switch (job.module->work) {
    case Work::Rounds: return run_rounds(job);
    case Work::ByOpcode: return run_by_opcode(job);
    case Work::WrongType: return run_wrong_types(job);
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
    if (m.built_in) continue;
    std::vector<std::string> names, forms;
    for (const std::string& c : m.commands) {
      if (!testing::command_shape_known(c)) {
        names.push_back(c);
        continue;
      }
      const testing::CommandShape shape = testing::typed_command_shape(c);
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
  std::size_t names = 0, known_shapes = 0, lists = 0, most = 0;
  std::size_t opcodes = 0, opcode_lists = 0, typed_commands = 0, wrong_type_lists = 0;
  for (const Module& m : modules) {
    calls.push_back(module_calls(pools, m));
    for (std::size_t c = 0; c < m.commands.size(); ++c) {
      const std::size_t here = calls.back()[c].size();
      switch (m.work) {
        case Work::Rounds:
          ++names;
          if (testing::command_shape_known(m.commands[c])) ++known_shapes;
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
      }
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
  return failing == 0 ? 0 : 1;
}
