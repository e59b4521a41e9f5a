// The "cacheui" commands of table entry 86 over registered tiles.

#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "testing/menu_host.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/ui_hudbar/ui_cache_commands.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }

// One menu with three tiles that tell hits from misses: a has Alpha (capital A) and a child x with
// an alpha of its own, b has alpha, and c has only beta. The caller is a.esp, so registrations
// made through answer() belong to that mod until a test changes calling_source.name.
struct Cache : ::testing::Test {
  testing::DataGame g{testing::DataParts{}};
  ui::Ui& ui = *g.game.ui;
  // The root has to be in the tree before inject_text runs, since the injection finds its menu by
  // name.
  Cache() {
    ui.roots.push_back(ui::add_tile(ui, "menu", "StatsMenu", std::nullopt));
    testing::MenuHost host;
    EXPECT_TRUE(ui::inject_text(ui, host, "StatsMenu",
                                "<rect name=\"a\"><Alpha>1</Alpha><s>12</s><rect name=\"x\"><alpha>5</alpha></rect></rect>"
                                "<rect name=\"b\"><alpha>2</alpha></rect><rect name=\"c\"><beta>3</beta></rect>"));
    g.game.calling_source.name = "a.esp";
  }
  // Runs a command by name and flattens its result to text. Strings come back in quotes, so the
  // number 0 and the text "0" stay distinct, and a result that holds no script value gives <not a
  // value>.
  std::string answer(std::string_view name, std::vector<ScriptValue> args = {}) {
    const CommandResult r = call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
    const auto* v = std::get_if<ScriptValue>(&r.v);
    if (v == nullptr) return "<not a value>";
    if (const auto* x = v->as_num()) return ui::value_to_text(x->value);
    if (const auto* t = v->as_str()) return "\"" + t->text + "\"";
    return "<other>";
  }
  // Reads the tile tree directly, so a case can check a command's effect apart from its answer.
  // Texts carry no quotes here, unlike in answer().
  std::string trait(std::string_view path) {
    const ui::Trait* t = ui::trait_at_path(ui, path);
    return t ? ui::value_to_text(t->value) : "<none>";
  }
};

TEST(UiCacheNames, FifteenAndTheirAltForms) {
  std::size_t count = 0, alts = 0;
  for (std::string_view name : UI_CACHE_NAMES) {
    ++count;
    EXPECT_TRUE(name.starts_with("cacheui"));
    if (name.ends_with("alt")) ++alts;
  }
  // Fifteen commands under two names each make 30. A command added under one name only breaks the
  // total.
  EXPECT_EQ(count, 30u);
  EXPECT_EQ(alts, 15u);
}

TEST_F(Cache, RegisterThenChangeByNumber) {
  struct Case {
    const char* name;
    std::vector<ScriptValue> args;
    const char* want;
    const char* path = nullptr;
    const char* trait_want = nullptr;
  };
  // The rows share one fixture and run in order, so later ones rely on earlier ones. After the
  // first four, numbers 7, 2 and 3 are registered and 8 is not, because its path found no tile.
  // The range 0 to 10 therefore meets three tiles but answers 2 for alpha, as c has none. Under
  // the key Shared, 7 is unknown until cacheuialt registers it, and SHARED then finds the same
  // entry.
  const Case cases[] = {
      {"cacheui", {n(7), s("StatsMenu/a")}, "1"},
      {"cacheui", {n(8), s("StatsMenu/none")}, "0"},
      {"cacheui", {n(2), s("StatsMenu/b")}, "1"},
      {"cacheui", {n(3), s("StatsMenu/c")}, "1"},
      {"cacheuifloat", {n(7), s("alpha"), n(128)}, "1", "StatsMenu/a/Alpha", "128"},
      {"cacheuifloat", {n(7), s("gamma"), n(1)}, "0", "StatsMenu/a/gamma", "<none>"},
      {"cacheuifloat", {n(7), s("x/alpha"), n(6)}, "1", "StatsMenu/a/x/alpha", "6"},
      {"cacheuimodfloat", {n(7), s("s"), n(1)}, "1", "StatsMenu/a/s", "13"},
      {"cacheuistring", {n(2), s("alpha"), s("t")}, "1", "StatsMenu/b/alpha", "t"},
      {"cacheuigetfloat", {n(7), s("ALPHA")}, "128"},
      {"cacheuigetfloat", {n(9), s("alpha")}, "-999"},
      {"cacheuigetstring", {n(2), s("alpha")}, "\"t\""},
      {"cacheuigetstring", {n(9), s("alpha")}, "\"\""},
      {"cacheuirange", {s("alpha"), n(0), n(10), n(255)}, "2", "StatsMenu/b/alpha", "255"},
      {"cacheuirange", {n(0), n(10), s("alpha"), n(254)}, "2", "StatsMenu/a/Alpha", "254"},
      {"cacheuirangemod", {n(2), n(2), s("alpha"), n(1)}, "1", "StatsMenu/b/alpha", "255"},
      {"cacheuigradual", {n(7), s("alpha"), n(0), n(50), n(0)}, "1", "StatsMenu/a/Alpha", "50"},
      {"cacheuigradual", {n(7), s("alpha"), n(0), n(50), n(2), n(4)}, "0"},
      {"cacheuirangegradual", {n(0), n(10), s("alpha"), n(0), n(60), n(0)}, "2", "StatsMenu/b/alpha", "60"},
      {"cacheuistringreveal", {n(3), s("beta"), s("hello"), n(0)}, "1", "StatsMenu/c/beta", "hello"},
      {"cacheuifloatalt", {s("Shared"), n(7), s("alpha"), n(1)}, "0"},
      {"cacheuialt", {s("Shared"), n(7), s("StatsMenu/b")}, "1"},
      {"cacheuifloatalt", {s("SHARED"), n(7), s("alpha"), n(3)}, "1", "StatsMenu/b/alpha", "3"},
      {"cacheuinosuch", {}, "<not a value>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(answer(c.name, c.args), c.want) << c.name;
    if (c.path) { EXPECT_EQ(trait(c.path), c.trait_want) << c.name << " " << c.path; }
  }
}

TEST_F(Cache, DumpEraseAndMods) {
  // Registered as 10, 2, 5 and dumped as 2, 5, 10: the order is numeric, where text order would
  // put 10 first.
  for (double id : {10, 2, 5}) EXPECT_EQ(answer("cacheui", {n(id), s("StatsMenu/a")}), "1");
  EXPECT_EQ(answer("cacheuidump", {n(-1)}), "0");
  EXPECT_EQ(g.game.console_output, (std::vector<std::string>{"CacheUI [2] StatsMenu/a", "CacheUI [5] StatsMenu/a",
                                                             "CacheUI [10] StatsMenu/a"}));
  g.game.console_output.clear();
  EXPECT_EQ(answer("cacheuidump"), "0");
  EXPECT_TRUE(g.game.console_output.empty());  // only registration 0
  g.game.calling_source.name = "b.esp";
  EXPECT_EQ(answer("cacheui", {n(5), s("StatsMenu/b")}), "1");
  // A range that runs backwards from a positive number erases nothing, so 5 still reads 2 from
  // tile b. With a negative first number, as two lines below, 5 goes although it lies outside -1
  // to 0.
  EXPECT_EQ(answer("cacheuierase", {n(5), n(3)}), "0");
  EXPECT_EQ(answer("cacheuigetfloat", {n(5), s("alpha")}), "2");
  EXPECT_EQ(answer("cacheuierase", {n(-1), n(0)}), "0");
  EXPECT_EQ(answer("cacheuigetfloat", {n(5), s("alpha")}), "-999");
  g.game.calling_source.name = "a.esp";
  EXPECT_EQ(answer("cacheuigetfloat", {n(5), s("alpha")}), "1");  // the other mod's erase left it
  // Both ends of the range count: 5 goes and 10 stays.
  EXPECT_EQ(answer("cacheuierase", {n(2), n(5)}), "0");
  EXPECT_EQ(answer("cacheuigetfloat", {n(5), s("alpha")}), "-999");
  EXPECT_EQ(answer("cacheuigetfloat", {n(10), s("alpha")}), "1");
  // Registration 10 outlives its tile. Setting through it then answers 0.
  ui::unload_tile(ui, *ui::find_tile(ui, "StatsMenu/a"));
  EXPECT_EQ(answer("cacheuifloat", {n(10), s("alpha"), n(3)}), "0");
}

// Erasing one mod's registrations walks only that mod's range, however many
// registrations other mods keep.
TEST_F(Cache, OneModsEraseLeavesTheOthersUnwalked) {
  const ui::TileId a = *ui::find_tile(ui, "StatsMenu/a");
  ui::TileRegistry& tiles = menu_ui(g.game).ui_cache.tiles;
  // Fills the registry directly under b.esp's key, so the cost of registering stays out of the
  // measurement. The caller a.esp owns nothing here, so each timed erase does the same work.
  const auto per_erase = [&](std::int64_t others) {
    tiles.clear();
    for (std::int64_t i = 0; i < others; ++i) tiles.emplace(std::pair{std::string("mod:b.esp"), i}, a);
    return testing::cpu_time_per_call([&] { EXPECT_EQ(answer("cacheuierase", {n(7)}), "0"); });
  };
  const auto small = per_erase(1000);
  const auto large = per_erase(100000);
  // The registry grows a hundredfold, so a walk over all of it would cost about 100 times as much.
  // The limit of 20 leaves room for noise and for a deeper map lookup.
  EXPECT_LT(large, small * 20) << "1,000 others: " << small.count() << " ns, 100,000: " << large.count() << " ns";
  // The ranges themselves are kept: the other mod's registrations stay.
  EXPECT_EQ(tiles.size(), 100000u);
  // One negative and one positive number: the erase from -1 must remove both, which brings the
  // size back to b.esp's 100,000.
  EXPECT_EQ(answer("cacheui", {n(-5), s("StatsMenu/a")}), "1");
  EXPECT_EQ(answer("cacheui", {n(9), s("StatsMenu/a")}), "1");
  EXPECT_EQ(answer("cacheuierase", {n(-1), n(-9)}), "0");
  EXPECT_EQ(tiles.size(), 100000u);
  EXPECT_EQ(answer("cacheui", {n(4), s("StatsMenu/a")}), "1");
  EXPECT_EQ(answer("cacheuierase", {n(4), n(4)}), "0");
  EXPECT_EQ(answer("cacheuigetfloat", {n(4), s("alpha")}), "-999");
}

}  // namespace
}  // namespace ziz::game
