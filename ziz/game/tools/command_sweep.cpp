// Calls every registered extender command and every built-in function of
// the game with argument lists of the kinds its parameters take, over the
// written sample game through the game's script host. Each command module
// runs in a child process on a stack of the nested-run worker's size, so
// that a crash, a stack overflow, a call past its processor time or the
// memory bound names the module, the command and its arguments; the sweep
// then goes on from the next call.
//
//   ziz_game_command_sweep [--jobs N] [--only NAME] [--call-seconds S]
//                          [--memory-mb M] [--stack-kb K] [--verbose]
//
// --only keeps the modules whose name or one of whose commands is NAME.
// Faults already known (KNOWN_FAULTS) are reported and do not fail the
// sweep; any other finding does.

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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <optional>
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
// None is known now; an entry is {"command", "part of the call", "what"}.
constexpr std::array<KnownFault, 0> KNOWN_FAULTS{};

const KnownFault* known_fault(std::string_view command, std::string_view call) {
  for (const KnownFault& k : KNOWN_FAULTS)
    if (k.command == command && call.find(k.in_call) != std::string_view::npos) return &k;
  return nullptr;
}

// A group of names called in one child: a command module, or the built-in
// functions, which are called by name with their arguments as texts.
struct Module {
  std::string name;
  std::vector<std::string> commands;
  bool built_in = false;
};

std::vector<Module> sweep_modules() {
  std::vector<Module> out;
  for (const game::ModuleNames& m : game::registered_module_names()) {
    Module module;
    for (const game::CommandModuleEntry& e : game::COMMAND_MODULES)
      if (e.entry == m.entry) module.name = fmt::format("{} (entry {})", e.name, e.entry);
    if (module.name.empty()) module.name = fmt::format("entry {}", m.entry);
    for (std::string_view n : m.names) module.commands.emplace_back(n);
    out.push_back(std::move(module));
  }
  Module built_in{"built-in functions", {}, true};
  for (const game::VanillaFunction& f : game::VANILLA_FUNCTIONS) built_in.commands.push_back(ascii_lowercase(f.name));
  out.push_back(std::move(built_in));
  return out;
}

constexpr std::uint64_t SWEEP_SEED = 0x5EED0F5EEDULL;
// Each module's names are called twice over, so that a command meets the
// state every other command of its module left (a list one grew, a map one
// filled).
constexpr std::uint32_t SWEEP_ROUNDS = 2;

// Where a child stands, in memory the parent reads after the child ends.
struct Progress {
  std::atomic<std::uint32_t> command{0};
  std::atomic<std::uint32_t> call{0};
  std::atomic<std::uint64_t> calls{0};
  std::atomic<std::uint32_t> done{0};
};

struct Options {
  unsigned jobs = 4;
  std::string only;
  double call_seconds = 5;
  std::size_t memory_mb = 1536;
  std::size_t stack_kb = 1024;
  bool verbose = false;
};

// The argument lists of every command of a module, made the same way in
// the parent and in the child.
std::vector<std::vector<SweepCall>> module_calls(const testing::SweepGame& pools, const Module& m) {
  std::vector<std::vector<SweepCall>> out;
  out.reserve(m.commands.size());
  for (const std::string& c : m.commands)
    out.push_back(testing::sweep_calls(pools, c, testing::command_shape(c), SWEEP_SEED));
  return out;
}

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

// A call that took far more processor time than the steps it was charged
// allow did work nothing pays for: the child ends as on a crash, and the
// parent names the call. A built-in function called by name may start a
// run of its own, which counts its steps from 0.
void check_paid_work(std::chrono::nanoseconds took, std::uint64_t steps_before, std::uint64_t steps_after) {
  const std::uint64_t steps = steps_after >= steps_before ? steps_after - steps_before : steps_after;
  const std::string over =
      testing::step_time_finding(std::chrono::duration<double>(took).count(), steps);
  if (over.empty()) return;
  write_line(2, "sweep: work past the step budget: the call " + over);
  std::abort();
}

struct ChildJob {
  testing::SweepGame* pools;
  const Module* module;
  const std::vector<std::vector<SweepCall>>* calls;
  Progress* progress;
  std::uint32_t from_command;
  std::uint32_t from_call;
  const Options* options;
};

// Every call from the given one on. A call over its processor time is noted
// and the sweep goes on; one far over it is stopped by the profiling timer.
void run_child(const ChildJob& job) {
  game::Game& g = job.pools->game();
  testing::HostRun run(g);
  run.host.self_reference = game::PLAYER_REF;
  const auto bound = std::chrono::duration<double>(job.options->call_seconds);
  const std::uint32_t count = static_cast<std::uint32_t>(job.module->commands.size());
  for (std::uint32_t c = job.from_command; c < SWEEP_ROUNDS * count; ++c) {
    const std::string& name = job.module->commands[c % count];
    const std::vector<SweepCall>& lists = (*job.calls)[c % count];
    for (std::uint32_t i = c == job.from_command ? job.from_call : 0; i < lists.size(); ++i) {
      job.progress->command.store(c);
      job.progress->call.store(i);
      const SweepCall& call = lists[i];
      itimerval hard{};
      hard.it_value.tv_sec = static_cast<time_t>(job.options->call_seconds * 4) + 1;
      setitimer(ITIMER_PROF, &hard, nullptr);
      const std::uint64_t steps_before = g.run_steps;
      const auto start = testing::process_cpu_time();
      if (job.module->built_in) {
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
      const auto took = testing::process_cpu_time() - start;
      itimerval off{};
      setitimer(ITIMER_PROF, &off, nullptr);
      check_paid_work(took, steps_before, g.run_steps);
      script::sweep_new_arrays(g.arrays);
      job.progress->calls.fetch_add(1);
      if (took > bound)
        write_line(2, fmt::format("sweep-slow\t{}\t{}\t{:.2f}", c, i,
                                  std::chrono::duration<double>(took).count()));
    }
    testing::check_array_store(g.arrays);
    g.console_output.clear();
  }
  job.progress->done.store(1);
}

// Runs the child's calls on a thread with the stack the nested-run worker
// has, so that a recursion that needs more overflows here too.
[[noreturn]] void child_main(const ChildJob& job) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, job.options->stack_kb * 1024);
  pthread_t thread;
  auto body = [](void* p) -> void* {
    run_child(*static_cast<const ChildJob*>(p));
    return nullptr;
  };
  if (pthread_create(&thread, &attr, body, const_cast<ChildJob*>(&job)) != 0) _exit(3);
  pthread_join(thread, nullptr);
  std::fflush(nullptr);
  _exit(0);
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
    if (line.starts_with("sweep-slow\t")) continue;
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

struct Running {
  pid_t pid = 0;
  std::size_t module = 0;
  std::string log;
  bool over_memory = false;
  std::size_t peak_mb = 0;
};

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
    if (a == "--jobs") options.jobs = static_cast<unsigned>(std::max(1, std::atoi(value().c_str())));
    else if (a == "--only") options.only = ascii_lowercase(value());
    else if (a == "--call-seconds") options.call_seconds = std::atof(value().c_str());
    else if (a == "--memory-mb") options.memory_mb = static_cast<std::size_t>(std::atoll(value().c_str()));
    else if (a == "--stack-kb") options.stack_kb = static_cast<std::size_t>(std::atoll(value().c_str()));
    else if (a == "--verbose") options.verbose = true;
    else {
      std::fprintf(stderr, "sweep: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  const auto wall_start = std::chrono::steady_clock::now();

  std::vector<Module> modules = sweep_modules();
  if (!options.only.empty())
    std::erase_if(modules, [&](const Module& m) {
      return m.name.find(options.only) == std::string::npos &&
             std::find(m.commands.begin(), m.commands.end(), options.only) == m.commands.end();
    });
  std::vector<std::string> all_names;
  for (const Module& m : modules)
    for (const std::string& c : m.commands) all_names.push_back(c);
  std::sort(all_names.begin(), all_names.end());

  testing::SweepGame pools(all_names);
  std::vector<std::vector<std::vector<SweepCall>>> calls;
  std::size_t names = 0, known_shapes = 0, lists = 0, most = 0;
  for (const Module& m : modules) {
    calls.push_back(module_calls(pools, m));
    for (std::size_t c = 0; c < m.commands.size(); ++c) {
      ++names;
      if (testing::command_shape_known(m.commands[c])) ++known_shapes;
      lists += calls.back()[c].size();
      most = std::max(most, calls.back()[c].size());
    }
  }

  void* shared = mmap(nullptr, sizeof(Progress) * modules.size(), PROT_READ | PROT_WRITE,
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
    for (const std::vector<SweepCall>& l : calls[m]) module_lists[m] += l.size();
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return module_lists[a] > module_lists[b]; });
  std::deque<std::tuple<std::size_t, std::uint32_t, std::uint32_t>> queue;  // module, command, call
  for (std::size_t m : order) queue.emplace_back(m, 0, 0);
  std::vector<std::size_t> restarts(modules.size(), 0);
  std::vector<std::map<std::uint32_t, std::uint32_t>> failures(modules.size());
  std::vector<Running> running;
  std::vector<Finding> findings;
  std::uint64_t total_calls = 0;
  std::size_t launched = 0;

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
      const auto [m, c, i] = queue.front();
      queue.pop_front();
      new (&progress[m]) Progress{};
      progress[m].command.store(c);
      progress[m].call.store(i);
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
        const ChildJob job{&pools, &modules[m], &calls[m], &progress[m], c, i, &options};
        child_main(job);
      }
      running.push_back(Running{pid, m, log});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (std::size_t r = 0; r < running.size();) {
      Running& run = running[r];
      int status = 0;
      const pid_t ended = waitpid(run.pid, &status, WNOHANG);
      if (ended == 0) {
        const std::size_t mb = resident_mb(run.pid);
        if (options.verbose && mb / 256 > run.peak_mb / 256) {
          const Progress& now = progress[run.module];
          std::printf("sweep: %s past %zu MB resident at %s\n", modules[run.module].name.c_str(), mb,
                      describe(run.module, now.command.load(), now.call.load()).c_str());
        }
        run.peak_mb = std::max(run.peak_mb, mb);
        if (mb > options.memory_mb && !run.over_memory) {
          run.over_memory = true;
          kill(run.pid, SIGKILL);
        }
        ++r;
        continue;
      }
      const std::size_t m = run.module;
      const Progress& p = progress[m];
      total_calls += p.calls.load();
      // Calls past their time that still ended.
      {
        std::ifstream in(run.log);
        for (std::string line; std::getline(in, line);) {
          if (!line.starts_with("sweep-slow\t")) continue;
          std::istringstream fields(line.substr(11));
          std::uint32_t c = 0, i = 0;
          double seconds = 0;
          fields >> c >> i >> seconds;
          findings.push_back(Finding{modules[m].name, command_of(m, c), describe(m, c, i),
                                     fmt::format("took {:.2f} s of processor time (bound {} s)", seconds,
                                                 options.call_seconds),
                                     {}});
        }
      }
      const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0 && p.done.load() == 1;
      if (!clean) {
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
          if (i + 1 < lists_here && per_command < 3) queue.emplace_front(m, c, i + 1);
          else if (c + 1 < SWEEP_ROUNDS * modules[m].commands.size()) queue.emplace_front(m, c + 1, 0);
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
    const std::string kind = f.what.substr(0, f.what.find(' ', f.what.find(' ') + 1));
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
              "(at most %zu a name), %llu calls made, %.0f s, %zu findings (%zu not known)\n",
              names, modules.size(), known_shapes, lists, most, static_cast<unsigned long long>(total_calls), wall,
              findings.size(), failing);
  return failing == 0 ? 0 : 1;
}
