#include "ziz/game/actors/equipping.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;

class Equipping : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  Equipping() {
    parts.add_script_library();
    parts.name_sample_items();
    parts.name(sample::RAIDER_REF, "RaiderRef", "ACHR");
    parts.name(0x14, "PlayerRef", "ACHR");
    for (const char* f : {"EquipItem", "UnequipItem"}) parts.declare(f, {"form", "Integer", "Integer"});
    parts.declare("GetEquipped", {"form"});
    parts.declare("AddItem", {"form", "Integer"});
  }

  using Case = testing::ConsoleCase;
  void run(const Case& c) const { testing::run_console_case(parts, c); }
  static sim::RefState& live(Game& g, FormId ref) { return **sim::ref_mut(g.sim, ref); }
  static std::function<void(Game&)> lock_is(FormId item, std::optional<sim::EquipLock> want) {
    return [item, want](Game& g) {
      const auto& locks = live(g, sample::RAIDER_REF).rare->equip_locks;
      const auto it = locks.find(item);
      EXPECT_EQ(it == locks.end() ? std::nullopt : std::optional(it->second), want);
    };
  }
};

TEST_F(Equipping, EquipAndUnequipWithTheirLocks) {
  using sample::HAT, sample::PISTOL;
  using L = sim::EquipLock;
  const Case cases[] = {
      // Not held: a refusal the script cannot act on.
      {"RaiderRef.EquipItem Hat\nset ActorsResult to RaiderRef.GetEquipped Hat", 0},
      {"RaiderRef.AddItem Hat 1\nRaiderRef.EquipItem Hat\nset ActorsResult to RaiderRef.GetEquipped Hat", 1, {},
       lock_is(HAT, std::nullopt)},
      {"RaiderRef.EquipItem Pistol 1\nset ActorsResult to RaiderRef.GetEquipped Pistol", 1, {},
       lock_is(PISTOL, L::NoUnequip)},
      {"RaiderRef.EquipItem Pistol 1\nRaiderRef.UnequipItem Pistol\nset ActorsResult to RaiderRef.GetEquipped Pistol", 0, {},
       lock_is(PISTOL, std::nullopt)},
      // Unequipping what is not worn succeeds and may lock it.
      {"RaiderRef.AddItem Hat 1\nRaiderRef.UnequipItem Hat 1\nRaiderRef.EquipItem Hat\n"
       "set ActorsResult to RaiderRef.GetEquipped Hat",
       1, {}, lock_is(HAT, std::nullopt)},
      {"RaiderRef.AddItem Hat 1\nRaiderRef.UnequipItem Hat 1", 0, {}, lock_is(HAT, L::NoEquip)},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(Equipping, ThePlayersRecordsAndConsumedItems) {
  using sample::HAT, sample::PISTOL, sample::STIMPAK;
  // Stimpaks become an item that is used up when equipped.
  std::get<snap::BaseItem>(parts.sim.bases.at(STIMPAK).data).kind = snap::ItemKind::Kind3;
  const Case cases[] = {
      {"PlayerRef.AddItem Hat 1\nPlayerRef.EquipItem Hat 1", 0, {},
       [](Game& g) { EXPECT_EQ(g.player_script_equipped, (std::map<FormId, bool>{{HAT, true}})); }},
      {"PlayerRef.AddItem Hat 1\nPlayerRef.EquipItem Hat 1\nPlayerRef.UnequipItem Hat", 0, {},
       [](Game& g) { EXPECT_TRUE(g.player_script_equipped.empty()); }},
      // A drawn weapon is the only weapon the player has equipped; armour is asked of the list.
      {"PlayerRef.AddItem Pistol 1\nPlayerRef.EquipItem Pistol\nset ActorsResult to PlayerRef.GetEquipped Pistol", 0,
       [](Game& g) { g.player_weapon_override = 0x999; }},
      {"set ActorsResult to PlayerRef.GetEquipped Pistol", 1, [](Game& g) { g.player_weapon_override = PISTOL; }},
      {"PlayerRef.AddItem Hat 1\nPlayerRef.EquipItem Hat\nset ActorsResult to PlayerRef.GetEquipped Hat", 1,
       [](Game& g) { g.player_weapon_override = PISTOL; }},
      // A chem is used up: one leaves the inventory, and it is never recorded as worn.
      {"PlayerRef.AddItem Stimpak 2\nPlayerRef.EquipItem Stimpak 0 1", 0, {},
       [](Game& g) {
         EXPECT_EQ(sim::item_count(g.sim, PLAYER_REF, STIMPAK).value_or(-1), 4);  // 3 of the player's own, 2 given
         EXPECT_TRUE(g.player_script_equipped.empty());
         std::vector<event::ItemsRemoved> removed;
         for (const auto& e : g.event_log)
           if (const auto* r = e.event.as<event::ItemsRemoved>()) removed.push_back(*r);
         EXPECT_EQ(removed, (std::vector<event::ItemsRemoved>{{PLAYER_REF, STIMPAK, 1, true}}));
       }},
  };
  for (const Case& c : cases) run(c);
}

// Power armour the player is not trained for stays off without an error;
// the game says why once, while the box is up.
TEST_F(Equipping, UntrainedPowerArmourShowsTheMessage) {
  using sample::HAT;
  constexpr FormId MESSAGE = 0x6950;
  const auto power_armour = [](Game& g) { g.sim.base_overrides[HAT].power_armour = true; };
  const auto shown = [](const Game& g) {
    std::vector<event::MessageShown> out;
    for (const auto& e : g.event_log)
      if (const auto* m = e.event.as<event::MessageShown>()) out.push_back(*m);
    return out;
  };
  const char* equip = "PlayerRef.AddItem Hat 1\nPlayerRef.EquipItem Hat\nset ActorsResult to PlayerRef.GetEquipped Hat";
  // A game without the message refuses all the same.
  run({equip, 0, power_armour, [&](Game& g) { EXPECT_TRUE(shown(g).empty()); }});

  parts.name(MESSAGE, "PowerArmorMessage", "MESG");
  snap::MessageData message;
  message.shown_text = "You haven't been trained to use Power Armor.";
  parts.data.messages.insert_or_assign(MESSAGE, message);
  const Case cases[] = {
      {equip, 0, power_armour,
       [&](Game& g) {
         EXPECT_EQ(shown(g), (std::vector{event::MessageShown{{}, {}, message.shown_text, MESSAGE}}));
         EXPECT_EQ(g.boxes, std::vector<std::uint32_t>{MESSAGE});
         EXPECT_EQ(g.menu, std::optional<std::uint16_t>(MESSAGE_MENU));
       }},
      {"PlayerRef.AddItem Hat 1\nPlayerRef.EquipItem Hat\nPlayerRef.EquipItem Hat", 0,
       power_armour,
       [&](Game& g) {
         EXPECT_EQ(shown(g).size(), 1u);
         EXPECT_EQ(g.boxes, std::vector<std::uint32_t>{MESSAGE});
       }},
      // Trained, or on anyone else, it goes on.
      {equip, 1,
       [&](Game& g) {
         power_armour(g);
         g.sim.power_armor_training = true;
       },
       [&](Game& g) { EXPECT_TRUE(shown(g).empty()); }},
      {"RaiderRef.AddItem Hat 1\nRaiderRef.EquipItem Hat\nset ActorsResult to RaiderRef.GetEquipped Hat", 1,
       power_armour},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(Equipping, TheEquippedWeaponFollowsClones) {
  testing::DataGame g(parts);
  constexpr FormId CLONE = 0xFF000100;
  sim::RefState& raider = live(g.game, sample::RAIDER_REF);
  ASSERT_TRUE(raider.inventory);
  raider.inventory->equipped_index = {sample::HAT, CLONE};
  EXPECT_EQ(has_equipped_weapon(g.game, sample::RAIDER_REF), std::nullopt);

  g.game.instance_parents.insert_or_assign(CLONE, sample::PISTOL);
  EXPECT_EQ(has_equipped_weapon(g.game, sample::RAIDER_REF), CLONE);

  // A chain of clones leads to the weapon however long it is: sixteen
  // hops, seventeen, forty.
  FormId link = CLONE;
  for (FormId i = 1; i <= 15; ++i, ++link) g.game.instance_parents.insert_or_assign(link, link + 1);
  g.game.instance_parents.insert_or_assign(link, sample::PISTOL);
  EXPECT_EQ(has_equipped_weapon(g.game, sample::RAIDER_REF), CLONE);
  for (FormId i = 16; i <= 39; ++i, ++link) g.game.instance_parents.insert_or_assign(link, link + 1);
  g.game.instance_parents.insert_or_assign(link, sample::PISTOL);
  EXPECT_EQ(has_equipped_weapon(g.game, sample::RAIDER_REF), CLONE);
  // A loop of clone entries ends the walk short of any weapon.
  g.game.instance_parents.insert_or_assign(link, CLONE);
  EXPECT_EQ(has_equipped_weapon(g.game, sample::RAIDER_REF), std::nullopt);
  // So does a clone naming itself.
  g.game.instance_parents.insert_or_assign(CLONE, CLONE);
  EXPECT_EQ(has_equipped_weapon(g.game, sample::RAIDER_REF), std::nullopt);
}

}  // namespace
}  // namespace ziz::game
