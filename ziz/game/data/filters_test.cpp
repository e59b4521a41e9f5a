#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/filters.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CallArg;

TEST(Filters, DialogueInfosAndTopics) {
  snap::GameData data;
  // Each id sits in just one table, so asking the other filter for it shows that the two tables
  // are not mixed up.
  data.dialogue_entries.emplace(0x10, snap::DialogueInfo{});
  data.dialogue_records.emplace(0x20, snap::TopicData{});
  EXPECT_EQ(dialogue_info_id(data, 0x10), 0x10u);
  EXPECT_EQ(dialogue_info_id(data, 0x20), std::nullopt);
  EXPECT_EQ(dialogue_info_id(data, std::nullopt), std::nullopt);
  EXPECT_EQ(dialogue_topic_id(data, 0x20), 0x20u);
  EXPECT_EQ(dialogue_topic_id(data, 0x10), std::nullopt);
}

TEST(Filters, ConditionParametersByTypeName) {
  auto resolve = [](std::uint32_t raw) -> std::optional<FormId> {
    if (raw == 0xDEAD) return std::nullopt;
    // Adding one makes a resolved id differ from its raw value: 0x100 must come out as 0x101. It
    // also means a raw 0 wrongly passed to the resolver would show up as 1.
    return raw + 1;
  };
  auto number = [](double v) { return CallArg{CallArg::Number{false, 0, v}}; };
  auto ref = [](FormId id) { return CallArg{CallArg::Number{true, id, static_cast<double>(id)}}; };
  struct Case {
    std::optional<std::string_view> type;
    std::uint32_t raw;
    CallArg arg;
  };
  // The high bits set in the code rows must be dropped, as 0x10005 becomes 5.
  const Case cases[] = {
      {std::nullopt, 0xFFFFFFFF, number(-1)},
      {"ptInteger", 0xFFFFFFFF, number(-1)},
      {"ptQuestStage", 10, number(10)},
      {"ptVATSValueParam", 3, number(3)},
      {"ptActorValue", 0xABCD0012, CallArg{CallArg::Code{0x12}}},
      {"ptVATSValueFunction", 0x10005, CallArg{CallArg::Code{5}}},
      {"ptactorvalue", 0x12, ref(0x13)},  // names compare with their case
      {"ptActor", 0, ref(0)},             // the null reference, the resolver not asked
      {"ptActor", 0xDEAD, ref(0)},        // refused
      {"ptInventoryObject", 0x100, ref(0x101)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(condition_param_arg(c.type, c.raw, resolve), c.arg) << c.type.value_or("none") << " " << c.raw;
}

}  // namespace
}  // namespace ziz::game
