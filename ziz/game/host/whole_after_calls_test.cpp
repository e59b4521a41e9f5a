// Commands called by name as a script calls them leave a game that saves,
// reads back, loads and saves again to the same text.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testing/command_sweep.hpp"
#include "testing/host_fixture.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::testing {
namespace ZIZ_FILE_LOCAL {

using script::CallReceiver;
using script::ScriptValue;

constexpr double INF = std::numeric_limits<double>::infinity();

struct Whole {
  std::unique_ptr<CookedGame> cooked = host_cooked_game();
  game::Game game = whole_new_game(*cooked);

  void call(std::string_view name, std::vector<ScriptValue> args) {
    HostRun run(game);
    run.host.self_reference = game::PLAYER_REF;
    (void)run.host.call_command(name, CallReceiver{}, std::move(args));
  }
  std::optional<std::string> fault() { return game_whole_fault(*cooked, game); }
};

// An infinite change through the built-in it forwards to is not kept, so
// the save holds no infinity.
TEST(WholeAfterCalls, AnInfiniteActorValueChangeIsNotKept) {
  for (const double amount : {INF, -INF}) {
    Whole w;
    ASSERT_EQ(w.fault(), std::nullopt);
    const double before = game::permanent_of(w.game, game::PLAYER_REF, 0);
    w.call("modactorvaluealt", {ScriptValue::num(0), ScriptValue::num(amount)});
    EXPECT_EQ(game::permanent_of(w.game, game::PLAYER_REF, 0), before);
    EXPECT_EQ(w.fault(), std::nullopt);
    w.call("modavalt", {ScriptValue::num(0), ScriptValue::num(2.5)});
    EXPECT_EQ(game::permanent_of(w.game, game::PLAYER_REF, 0), before + 2.5);
    EXPECT_EQ(w.fault(), std::nullopt);
  }
}

// A text of bytes that are not UTF-8 (as a script's byte operations can
// make) is kept read as windows-1252, so the game-state file reads back; a
// text that is UTF-8 is kept as it stands.
TEST(WholeAfterCalls, TextsThatAreNotUtf8AreKeptAsTheGameReadsThem) {
  const std::string bad = "\xFF\xC9\x81 \xC3(";
  const std::string read = "\xC3\xBF\xC3\x89\xEF\xBF\xBD \xC3\x83(";  // "ÿÉ\uFFFD Ã("
  {
    Whole w;
    w.call("createforminstance", {ScriptValue::ref(sample::PISTOL), ScriptValue::str(bad)});
    w.call("createforminstance", {ScriptValue::ref(sample::ROCK), ScriptValue::str("\xC3\x89t\xC3\xA9")});
    std::vector<std::string> keys;
    for (const auto& [id, instance] : w.game.form_instances) keys.push_back(instance.key);
    EXPECT_EQ(keys, (std::vector<std::string>{read, "\xC3\x89t\xC3\xA9"}));
    EXPECT_EQ(w.fault(), std::nullopt);
  }
  {
    Whole w;
    w.call("initextramiscstat", {ScriptValue::str("Caps " + bad)});
    w.call("modextramiscstat", {ScriptValue::str("CAPS " + bad), ScriptValue::num(3)});
    ASSERT_EQ(w.game.extra_misc_stats.size(), 1u);
    EXPECT_EQ(w.game.extra_misc_stats.begin()->first, "caps " + read);
    EXPECT_EQ(w.game.extra_misc_stats.begin()->second, 3);
    EXPECT_EQ(w.fault(), std::nullopt);
  }
}

// The console makes the player an enemy of a faction no script of the game
// data names: the load ends that enmity by design (no script could), so the
// game is whole as the load leaves it, and the check holds the load's end.
TEST(WholeAfterCalls, AnEnmityNoScriptCanEndIsEndedAsTheLoadEndsIt) {
  Whole w;
  const std::string faction = fmt::format("{:08X}", game_sample::FACTION);
  ASSERT_TRUE(game::run_vanilla_command_by_name(w.game, std::nullopt, "setpcenemyoffaction", {faction, "1"}, "test"));
  ASSERT_TRUE(w.game.player.enemy_of_script.contains(game_sample::FACTION));
  EXPECT_EQ(w.fault(), std::nullopt);
  EXPECT_FALSE(w.game.player.enemy_of.contains(game_sample::FACTION));
  EXPECT_FALSE(w.game.player.enemy_of_script.contains(game_sample::FACTION));
}

}  // namespace
}  // namespace ziz::testing
