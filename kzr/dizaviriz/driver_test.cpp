#include "kzr/dizaviriz/driver.hpp"

#include <gtest/gtest.h>

#include "kzr/dizaviriz/report.hpp"
#include "kzr/dizaviriz/testing/example.hpp"
#include "testing/fos_writer.hpp"

namespace kzr::dizaviriz {
namespace {

struct Request {
  ziz::testing::Bytes save = testing::example_detail::pc_save();
  std::optional<ziz::testing::Bytes> cosave = testing::example_detail::cosave();

  ImportRequest operator()() const {
    ImportRequest r;
    r.save = save;
    if (cosave) r.cosave = std::span<const std::uint8_t>(*cosave);
    r.find_game_plugin = [](std::string_view plugin) -> std::uint64_t { return plugin.size() * 100; };
    return r;
  }
};

TEST(ImportStart, TheSaveLineThePluginWarningAndTheLoadOrder) {
  const Request request;
  const auto parsed = parse_save(request());
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(parsed->lines,
            (std::vector<std::string>{
                "save: Example Courier (level 4, Example Shack, played 3.25.10)",
                "warning: the save was made with plugins Quendar does not have; what they added is left out: "
                "[\"ExampleMod.esp\"]"}));
  ASSERT_TRUE(parsed->cosave);
  EXPECT_EQ(parsed->cosave->plugins.size(), 1u);
  ASSERT_EQ(parsed->load_order.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(parsed->load_order[i].first, PORT_PLUGINS[i]);
    EXPECT_EQ(parsed->load_order[i].second, PORT_PLUGINS[i].size() * 100);
  }
}

TEST(ImportStart, ACoSaveThatDoesNotReadIsLeftOutWithAWarning) {
  Request request;
  request.cosave->resize(request.cosave->size() - 3);
  const auto parsed = parse_save(request());
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parsed->cosave);
  ASSERT_EQ(parsed->lines.size(), 3u);
  EXPECT_TRUE(parsed->lines[2].starts_with("warning: the .nvse co-save did not read (NvseError(\"")) << parsed->lines[2];
  EXPECT_TRUE(parsed->lines[2].ends_with("\")); left out")) << parsed->lines[2];

  request.cosave.reset();
  const auto without = parse_save(request());
  ASSERT_TRUE(without);
  EXPECT_FALSE(without->cosave);
  EXPECT_EQ(without->lines.size(), 2u);
}

TEST(ImportStart, WhatIsNotASaveStopsTheImport) {
  Request request;
  request.save.resize(40);
  const auto parsed = parse_save(request());
  ASSERT_FALSE(parsed);
  EXPECT_TRUE(parsed.error().message.starts_with("not a save Quendar can read (")) << parsed.error().message;
  const auto imported = import_save(request());
  ASSERT_FALSE(imported);
  EXPECT_EQ(imported.error().message, parsed.error().message);
}

TEST(ImportStart, OnlyThePortsTenPluginsGiveNoWarning) {
  ziz::testing::FosWriter w;
  w.plugins.assign(PORT_PLUGINS.rbegin(), PORT_PLUGINS.rend());
  Request request;
  request.save = w.build();
  request.cosave.reset();
  const auto parsed = parse_save(request());
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->lines, std::vector<std::string>{"save: Courier (level 1, Goodsprings, played 1.02.03)"});
}

}  // namespace
}  // namespace kzr::dizaviriz
