#include "ziz/game/extender/dispatch.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "testing/command_calls.hpp"
#include "testing/command_sweep.hpp"
#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

const CommandResult NOT_MINE{CommandResult::NotMine{}};
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }

// What the fake modules saw and how the one that may decline answers.
struct Fakes {
  std::array<int, 8> calls{};
  bool first_takes_flip = true;
};
Fakes fakes;

const CommandIndex* fake_index = nullptr;

template <int K>
CommandResult fake(Game& game, const DispatchCall& c) {
  ++fakes.calls[K];
  const std::string_view name = c.name;
  switch (K) {
    case 0:
      if (name == "alpha") return num(1);
      if (name == "both") return num(10);
      break;
    case 1:
      if (name == "both") return num(11);
      if (name == "boom") return CommandResult{CommandResult::Failed{"boom failed"}};
      break;
    case 2:
      if (name == "flip" && fakes.first_takes_flip) return num(2);
      // Any "n" and digits: names the module would take but does not list.
      if (name.size() > 1 && name[0] == 'n' && name.find_first_not_of("0123456789", 1) == std::string_view::npos)
        return num(3);
      break;
    case 3:
      if (name == "flip") return num(4);
      if (name == "receiver") return num(c.receiver.value_or(0));
      break;
    case 6:
      // Takes every name with its suffix, listed or not.
      if (name.ends_with("_alt")) return num(6);
      break;
    case 4:
      // Calls the dispatcher again from inside its own call.
      if (name == "outer") {
        const CommandResult inner = call_function_by_name(*fake_index, game, c.context, "alpha", false, 0, c.args);
        return num(std::get<ScriptValue>(inner.v).as_num()->value + 10);
      }
      break;
    default:
      break;
  }
  return NOT_MINE;
}

CommandResult listed_arg_count(Game&, const DispatchCall& c) {
  ++fakes.calls[5];
  return num(static_cast<double>(c.args.size()));
}
constexpr ModuleCommand LISTED[] = {{"argcount", listed_arg_count}};
std::span<const ModuleCommand> listed() { return LISTED; }

constexpr CommandNames ZERO_NAMES{"\x05" "alpha" "\x04" "both"};
constexpr CommandNames ONE_NAMES{"\x04" "both" "\x04" "boom"};
constexpr CommandNames TWO_NAMES{"\x04" "flip" "\x02" "n1"};
// The last module lists a name the dispatcher answers itself, and declines it.
constexpr CommandNames THREE_NAMES{"\x04" "flip" "\x08" "receiver" "\x10" "getnumloadedmods"};
constexpr CommandNames FOUR_NAMES{"\x05" "outer"};

constexpr CommandModuleEntry FAKE_TABLE[] = {
    {"zero", fake<0>, nullptr, {&ZERO_NAMES, 1}, {}},   {"one", fake<1>, nullptr, {&ONE_NAMES, 1}, {}},
    {"two", fake<2>, nullptr, {&TWO_NAMES, 1}, {}},     {"three", fake<3>, nullptr, {&THREE_NAMES, 1}, {}},
    {"four", fake<4>, nullptr, {&FOUR_NAMES, 1}, {}},   {"listed", nullptr, listed, {}, {}},
    {"suffixed", fake<6>, nullptr, {}, {}, "_alt"},
};
const std::vector<std::string> FAKE_OWN{"getnumloadedmods"};

class FakeDispatch : public ::testing::Test {
 protected:
  FakeDispatch() : g(testing::DataParts{}), index(FAKE_TABLE, FAKE_OWN) {
    fakes = Fakes{};
    fake_index = &index;
  }
  CommandResult call(std::string_view name, std::vector<ScriptValue> args = {}, bool explicit_receiver = false,
                     FormId receiver = 0, CommandContext context = {}) {
    return call_function_by_name(index, g.game, context, name, explicit_receiver, receiver, args);
  }
  void reset_calls() { fakes.calls = {}; }

  testing::DataGame g;
  CommandIndex index;
};

TEST_F(FakeDispatch, OnlyTheModulesListingANameAreAskedLowestFirst) {
  EXPECT_EQ(call("alpha"), num(1));
  EXPECT_EQ(fakes.calls, (std::array<int, 8>{1, 0, 0, 0, 0, 0}));
  reset_calls();
  EXPECT_EQ(call("flip"), num(2));
  EXPECT_EQ(fakes.calls, (std::array<int, 8>{0, 0, 1, 0, 0, 0}));
}

TEST_F(FakeDispatch, TheLowerEntryWinsAndAnErrorIsAnAnswerLikeAValue) {
  EXPECT_EQ(call("both"), num(10));
  EXPECT_EQ(fakes.calls, (std::array<int, 8>{1, 0, 0, 0, 0, 0}));
  reset_calls();
  EXPECT_EQ(call("boom"), (CommandResult{CommandResult::Failed{"boom failed"}}));
  EXPECT_EQ(fakes.calls, (std::array<int, 8>{0, 1, 0, 0, 0, 0}));
}

TEST_F(FakeDispatch, AModuleDecliningANameItListsHandsItToTheNextThatListsIt) {
  fakes.first_takes_flip = false;
  EXPECT_EQ(call("flip"), num(4));
  EXPECT_EQ(fakes.calls, (std::array<int, 8>{0, 0, 1, 1, 0, 0}));
}

TEST_F(FakeDispatch, AModuleMayDispatchAgainFromInsideItsCall) {
  EXPECT_EQ(call("outer"), num(11));
  EXPECT_EQ(call("outer"), num(11));
}

TEST_F(FakeDispatch, NamesNoEntryListsAreNotMineWithoutAskingAnyModule) {
  for (const char* name : {"", "ALPHA", "Alpha", "nothing", "n2"}) {
    EXPECT_EQ(call(name), NOT_MINE) << name;
    EXPECT_FALSE(index.find(name)) << name;
  }
  EXPECT_EQ(fakes.calls, (std::array<int, 8>{}));
}

TEST_F(FakeDispatch, TheDispatchersOwnCommandsAnswerWhatTheListingModulesDecline) {
  EXPECT_EQ(call("getnumloadedmods"), num(static_cast<double>(g.game.data.plugin_names.size())));
  EXPECT_EQ(fakes.calls, (std::array<int, 8>{0, 0, 0, 1, 0, 0}));
}

TEST_F(FakeDispatch, AListedCommandIsCalledStraightFromTheIndex) {
  EXPECT_EQ(call("argcount", {ScriptValue::num(1), ScriptValue::num(2)}), num(2));
  EXPECT_EQ(fakes.calls, (std::array<int, 8>{0, 0, 0, 0, 0, 1}));
  const CommandContext context;
  const DispatchCall other{context, "argcounts", false, 0, std::nullopt, {}};
  EXPECT_EQ(run_listed_command(LISTED, g.game, other), NOT_MINE);
}

TEST_F(FakeDispatch, ANameNoEntryListsGoesToTheModuleTakingItsSuffix) {
  EXPECT_EQ(call("alpha_alt"), num(6));
  EXPECT_EQ(fakes.calls, (std::array<int, 8>{0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(call("_alt"), num(6));
  EXPECT_EQ(call("alpha_alts"), NOT_MINE);
}

TEST_F(FakeDispatch, TheReceiverIsTheExplicitOneElseTheScriptsOwn) {
  EXPECT_EQ(call("receiver", {}, true, 0x77, CommandContext{0x14, {}, {}}), num(0x77));
  EXPECT_EQ(call("receiver", {}, false, 0x77, CommandContext{0x14, {}, {}}), num(0x14));
  EXPECT_EQ(call("receiver", {}, false, 0x77, CommandContext{}), num(0));
}

TEST(CommandModules, TheTableNamesEveryEntryOnce) {
  ASSERT_EQ(COMMAND_MODULES.size(), 91u);
  std::set<std::string_view> names;
  for (const CommandModuleEntry& e : COMMAND_MODULES) {
    EXPECT_TRUE(e.call != nullptr || e.commands != nullptr) << e.name;
    names.insert(e.name);
  }
  EXPECT_EQ(names.size(), 91u);
  EXPECT_EQ(COMMAND_MODULES[62].name, "extender_builtin_call");
  EXPECT_EQ(COMMAND_MODULES[90].name, "opcode_debug_commands");
}

// Every name a module lists lands on the lowest entry that lists it.
TEST(CommandModules, EachRegisteredNameLandsOnTheLowestEntryListingIt) {
  std::map<std::string, std::uint8_t> lowest;
  for (const ModuleNames& m : registered_module_names()) {
    ASSERT_TRUE(m.names.well_formed());
    for (std::string_view name : m.names) lowest.try_emplace(std::string(name), m.entry);
  }
  ASSERT_FALSE(lowest.empty());
  testing::DataGame g(testing::DataParts{});
  // The short names of SetArmorArmorRating hand on what the full name
  // answers, which is nothing without arguments, and RefillPlayerAmmo what
  // "refillammo" answers, which no module answers yet.
  const std::set<std::string> passes_on_not_mine{"setarmoraralt", "setarmorarmorratingalt", "refillplayerammo"};
  for (const auto& [name, entry] : lowest) {
    const CommandResult r = call_function_by_name(g.game, CommandContext{}, name, false, 0, {});
    if (passes_on_not_mine.contains(name)) continue;
    EXPECT_FALSE(std::holds_alternative<CommandResult::NotMine>(r.v)) << name;
    EXPECT_EQ(command_entry_of(name), entry) << name;
  }
}

// Every entry of the module table lists its names, so that the sweep, the
// fuzz seeds and the dictionaries reach them all.
TEST(CommandModules, EveryEntryListsItsNames) {
  std::set<std::uint8_t> listed;
  for (const ModuleNames& m : registered_module_names()) listed.insert(m.entry);
  for (std::size_t k = 0; k < COMMAND_MODULES.size(); ++k)
    EXPECT_TRUE(listed.contains(static_cast<std::uint8_t>(k))) << COMMAND_MODULES[k].name;
}

// A name two modules list is answered by the lower one alone; each such
// name is named, with the module that answers it, so that a module that
// takes over another's name by accident shows.
TEST(CommandModules, NoTwoModulesListANameTheSharedListDoesNotName) {
  std::map<std::string_view, const SharedCommandName*> shared;
  for (const SharedCommandName& s : shared_command_names()) {
    EXPECT_TRUE(shared.emplace(s.name, &s).second) << s.name << " named twice";
    EXPECT_FALSE(s.why.empty()) << s.name;
  }
  std::set<std::string_view> seen;
  command_index().for_each([&](std::string_view name, const CommandIndex::Names& names) {
    if (names.claims.size() < 2) return;
    seen.insert(name);
    std::string modules;
    for (const CommandIndex::Claim& c : names.claims) modules += " " + std::string(COMMAND_MODULES[c.entry].name);
    const auto it = shared.find(name);
    if (it == shared.end()) {
      ADD_FAILURE() << name << " is listed by" << modules;
      return;
    }
    EXPECT_EQ(it->second->answered_by, COMMAND_MODULES[names.claims.front().entry].name) << name << ":" << modules;
  });
  for (const auto& [name, s] : shared) EXPECT_TRUE(seen.contains(name)) << name << " is no longer shared";
}

// The names the sweep enumerates are the names the dispatcher answers: each
// is answered, given a value to set (SetBaseItemValue takes it second),
// and a name beside each is not.
TEST(CommandModules, EveryEnumeratedNameIsAnsweredAndNoOther) {
  const std::vector<std::string> names = testing::every_command_name();
  testing::DataGame g(testing::DataParts{});
  // As above, names that hand on what another answers with nothing to act on.
  const std::set<std::string> passes_on_not_mine{"setarmoraralt", "setarmorarmorratingalt", "refillplayerammo"};
  const std::vector<ScriptValue> value{ScriptValue::num(1), ScriptValue::num(1)};
  std::size_t answered = 0;
  for (const std::string& name : names) {
    const CommandResult r = call_function_by_name(g.game, CommandContext{}, name, false, 0, value);
    if (!std::holds_alternative<CommandResult::NotMine>(r.v)) ++answered;
    else EXPECT_TRUE(passes_on_not_mine.contains(name)) << name;
    const CommandResult beside = call_function_by_name(g.game, CommandContext{}, name + "zq", false, 0, value);
    EXPECT_TRUE(std::holds_alternative<CommandResult::NotMine>(beside.v)) << name << "zq";
  }
  EXPECT_GE(answered + passes_on_not_mine.size(), names.size());
  // The names are those of the modules' tables and the dispatcher's own,
  // most of which no module's table lists.
  std::set<std::string> in_tables;
  for (const ModuleNames& m : registered_module_names())
    for (std::string_view n : m.names) in_tables.emplace(n);
  std::size_t own_only = 0;
  for (const std::string& n : dispatcher_own_names()) own_only += in_tables.contains(n) ? 0 : 1;
  EXPECT_EQ(names.size(), in_tables.size() + own_only);
  EXPECT_GT(own_only, 100u);
  std::printf("%zu names: %zu in the modules' tables, %zu the dispatcher's own\n", names.size(), in_tables.size(),
              own_only);
}

// The two iteration modules answer their names when a script calls them by
// name, each from its own entry.
TEST(CommandModules, TheIterationModulesAnswerTheirNames) {
  testing::DataGame g(testing::DataParts{});
  std::size_t names = 0;
  for (const ModuleNames& m : registered_module_names()) {
    if (m.entry != 59 && m.entry != 60) continue;
    for (std::string_view n : m.names) {
      ++names;
      const CommandResult r = call_function_by_name(g.game, CommandContext{}, n, false, 0, {});
      EXPECT_FALSE(std::holds_alternative<CommandResult::NotMine>(r.v)) << n;
      EXPECT_EQ(command_entry_of(n), m.entry) << n;
    }
  }
  EXPECT_EQ(names, 118u);
}

TEST(CommandModules, NamesTablesReadWithoutAllocating) {
  constexpr CommandNames names{"\x02" "ab" "\x03" "cde"};
  static_assert(names.well_formed() && names.size() == 2 && names.find("cde") == 1 && !names.find("cd"));
  static_assert(!CommandNames{"\x03" "ab"}.well_formed());
  static_assert(!CommandNames{"\x02" "aB"}.well_formed());
  EXPECT_EQ(*++names.begin(), "cde");
}

}  // namespace
}  // namespace ziz::game
