/*
 * Checks the choice of ammunition against a table of cases, each on a game of its own. A helper
 * cooks base data in which the sample pistol names a given ammunition form or none. The test then
 * writes the player's inventory directly, sets the deleted flag, and compares both the counted
 * answer and the form alone.
 */
#include "ziz/game/runs/equipped_ammo.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "testing/data_fixture.hpp"
#include "testing/game_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;

// The list without members is a form of its own, so that a weapon naming an empty list can be told
// apart from one naming nothing.
constexpr FormId SLUGS = 0x7110, PELLETS = 0x7111, SHELLS = 0x7112, SHELL_LIST = 0x7140, NO_SHELLS = 0x7141;

// The sample pistol names `ammo` (none: no "NAM0"); the shell list holds
// pellets, then slugs.
std::unique_ptr<testing::CookedGame> cooked(std::optional<FormId> ammo) {
  snap::GameData data = testing::sample_game_data();
  for (FormId id : {SLUGS, PELLETS, SHELLS}) data.record_types.insert_or_assign(id, testing::sig("AMMO"));
  for (FormId id : {SHELL_LIST, NO_SHELLS}) data.record_types.insert_or_assign(id, testing::sig("FLST"));
  // Pellets come first although slugs have the smaller id (0x7110 against 0x7111), so an answer
  // picked by id order would fail the cases.
  data.form_lists.insert_or_assign(SHELL_LIST, snap::IdList{PELLETS, SLUGS});
  data.form_lists.insert_or_assign(NO_SHELLS, snap::IdList{});
  std::vector<testing::StoredRecord> records = testing::sample_records(1);
  // This field is present in either case, so the pistol still has a record when it names no
  // ammunition.
  std::vector<std::pair<std::string, std::string>> fields{{"DNAM", R"({"flags2":0})"}};
  // The form is written as a quoted hexadecimal string: 0x7140 becomes "0x7140", quotes included.
  if (ammo) fields.emplace_back("NAM0", fmt::format(R"("0x{:X}")", *ammo));
  const esm::RecordHeader h{esm::make_signature("WEAP"), 0, 0, sample::PISTOL, 0, 15, 0};
  records.push_back(testing::StoredRecord{sample::PISTOL, h, {}, 0, std::move(fields)});
  return testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(), data,
                                      records);
}

TEST(EquippedAmmo, TheFirstAmmunitionCarriedElseTheFirstNamed) {
  struct Case {
    const char* what;
    std::optional<FormId> named;  // by the pistol
    bool equipped;
    std::vector<std::pair<FormId, std::int32_t>> carried;
    bool deleted;
    std::optional<EquippedAmmo> answer;
  };
  // With slugs and pellets both carried, pellets win with 2 although there are 5 slugs: list order
  // decides, not quantity. With 0 pellets and 1 slug the search passes over the empty stack and
  // answers slugs.
  const Case cases[] = {
      {"nothing equipped", SHELL_LIST, false, {{SLUGS, 5}}, false, std::nullopt},
      {"a list, none carried: its first", SHELL_LIST, true, {}, false, EquippedAmmo{PELLETS, 0}},
      {"a list: the first carried in list order", SHELL_LIST, true, {{SLUGS, 5}}, false, EquippedAmmo{SLUGS, 5}},
      {"a list: both carried", SHELL_LIST, true, {{SLUGS, 5}, {PELLETS, 2}}, false, EquippedAmmo{PELLETS, 2}},
      {"no units left count as none", SHELL_LIST, true, {{PELLETS, 0}, {SLUGS, 1}}, false, EquippedAmmo{SLUGS, 1}},
      {"a deleted actor carries nothing", SHELL_LIST, true, {{SLUGS, 5}}, true, EquippedAmmo{PELLETS, 0}},
      {"one ammunition", SHELLS, true, {{SHELLS, 3}}, false, EquippedAmmo{SHELLS, 3}},
      {"an empty list", NO_SHELLS, true, {{SLUGS, 5}}, false, std::nullopt},
      {"a weapon that names none", std::nullopt, true, {{SLUGS, 5}}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The named ammunition is part of the cooked data, so each case needs its own. It is held in a
    // local that outlives the game made from it.
    const std::unique_ptr<testing::CookedGame> game_data = cooked(c.named);
    Game g = game_data->new_game();
    auto player = sim::ref_mut(g.sim, PLAYER_REF);
    // The following lines write through this state, so the test stops here if the player has none.
    ASSERT_TRUE(player);
    (*player)->inventory = sim::Inventory{};
    // The pistol goes into both the equipped list and the items. In the unequipped case it is in
    // neither, so no weapon is found even though ammunition is carried.
    if (c.equipped) {
      (*player)->inventory->equipped_index = {sample::PISTOL};
      (*player)->inventory->items[sample::PISTOL] = {snap::ItemStack{1, {}}};
    }
    // A count of 0 is stored as a real stack, which is what the case without units left needs.
    for (auto [ammo, count] : c.carried) (*player)->inventory->items[ammo] = {snap::ItemStack{count, {}}};
    (*player)->deleted = c.deleted;
    EXPECT_EQ(equipped_ammo_count(g, PLAYER_REF), c.answer);
    // The form alone must agree with the counted answer, including being absent when that is.
    EXPECT_EQ(equipped_ammo_form(g, PLAYER_REF),
              c.answer ? std::optional<FormId>(c.answer->ammo) : std::nullopt);
  }
}

}  // namespace
}  // namespace ziz::game
