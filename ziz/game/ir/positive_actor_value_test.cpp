/*
 * Runs the cursor walk against a fake actor and checks its answer, the codes it reads and where it
 * leaves the cursor. The fake logs the codes it is asked for, so a walk that gives the right
 * answer but reads too far still fails.
 */
#include "ziz/game/ir/positive_actor_value.hpp"

#include <cmath>
#include <map>
#include <vector>

#include <gtest/gtest.h>

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr std::uint16_t INVISIBILITY = 56;
constexpr std::uint16_t CHAMELEON = 55;

// An actor's values by code; a code it lacks fails to read, as for a
// reference that is no actor.
struct FakeActor {
  std::map<std::uint16_t, double> values;
  std::vector<std::uint16_t> reads;

  auto reader() {
    // Captures `this`, so the actor must outlive the reader and stay where it is.
    return [this](std::uint16_t code) -> Result<double> {
      // Logged before the lookup, so a failed read counts too: the "not an actor" row expects both
      // codes.
      reads.push_back(code);
      auto it = values.find(code);
      if (it == values.end()) return fail("not an actor");
      return it->second;
    };
  }
};

TEST(AnyActorValuePositive, DecidesOnTheFirstPositiveValue) {
  const std::optional<std::uint16_t> BOTH[] = {INVISIBILITY, CHAMELEON};
  struct Case {
    const char* name;
    std::map<std::uint16_t, double> values;
    bool hidden;
    std::vector<std::uint16_t> reads;
  };
  const Case CASES[] = {
      {"chameleon only", {{INVISIBILITY, 0}, {CHAMELEON, 0.5}}, true, {INVISIBILITY, CHAMELEON}},
      {"invisibility stops the walk", {{INVISIBILITY, 1}, {CHAMELEON, 1}}, true, {INVISIBILITY}},
      {"neither", {{INVISIBILITY, 0}, {CHAMELEON, 0}}, false, {INVISIBILITY, CHAMELEON}},
      {"negative", {{INVISIBILITY, -3}, {CHAMELEON, -0.5}}, false, {INVISIBILITY, CHAMELEON}},
      {"not a number", {{INVISIBILITY, std::nan("")}, {CHAMELEON, 0}}, false, {INVISIBILITY, CHAMELEON}},
      {"not an actor", {}, false, {INVISIBILITY, CHAMELEON}},
  };
  for (const auto& c : CASES) {
    FakeActor actor{c.values, {}};
    // Made anew for each row, because the call consumes it; BOTH itself is unchanged.
    std::span<const std::optional<std::uint16_t>> cursor(BOTH);
    EXPECT_EQ(any_actor_value_positive(cursor, actor.reader()), c.hidden) << c.name;
    EXPECT_EQ(actor.reads, c.reads) << c.name;
  }
}

TEST(AnyActorValuePositive, AbsentCodesAreNeverRead) {
  const std::optional<std::uint16_t> NONE[] = {std::nullopt, std::nullopt};
  // The value is positive, so a walk that read this code unasked would return true.
  FakeActor actor{{{INVISIBILITY, 1}}, {}};
  std::span<const std::optional<std::uint16_t>> cursor(NONE);
  EXPECT_FALSE(any_actor_value_positive(cursor, actor.reader()));
  EXPECT_TRUE(actor.reads.empty());
  EXPECT_TRUE(cursor.empty());
}

TEST(AnyActorValuePositive, CursorStopsJustPastTheHit) {
  const std::optional<std::uint16_t> CODES[] = {std::nullopt, INVISIBILITY, CHAMELEON};
  FakeActor actor{{{INVISIBILITY, 2}, {CHAMELEON, 0}}, {}};
  std::span<const std::optional<std::uint16_t>> cursor(CODES);
  EXPECT_TRUE(any_actor_value_positive(cursor, actor.reader()));
  // Of three codes the absent one and INVISIBILITY are taken, which leaves 3 - 2 = 1.
  ASSERT_EQ(cursor.size(), 1u);
  EXPECT_EQ(cursor.front(), CHAMELEON);
}

}  // namespace
}  // namespace ziz::game
