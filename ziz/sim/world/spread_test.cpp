/*
 * Checks what weapon_spread returns for a sample world while plain tables stand in for the game.
 * Each test sets up what it needs in the fixture's FakeHost, calls weapon_spread and compares the
 * spread, the minimum spread or the weapon conditions the host was asked about. gtest builds the
 * fixture anew for each test, so the world and the tables start fresh there, but calls within one
 * test share them.
 */
#include "ziz/sim/world/spread.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "testing/sim_world_fixtures.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing::sample;

constexpr FormId CLONE = 0xFF800001, CLONE_OF_CLONE = 0xFF800002;

// The game's side as plain tables.
struct FakeHost : WeaponHost {
  std::optional<FormId> weapon = PISTOL;
  std::map<FormId, FormId> clones;
  std::map<FormId, double> overrides;  // min spread by source weapon
  std::map<std::string, double> dnam;
  std::optional<Movement> move;
  bool scope = false;
  std::map<std::uint16_t, double> values;
  mutable std::vector<double> conditions_asked;

  std::optional<FormId> equipped_weapon(FormId) const override { return weapon; }
  std::optional<FormId> resolve_form_id(FormId) const override { return std::nullopt; }
  std::optional<FormId> clone_source(FormId id) const override {
    auto it = clones.find(id);
    return it == clones.end() ? std::nullopt : std::optional<FormId>(it->second);
  }
  std::optional<double> damage_calc_override(FormId w, int kind, double c) const override {
    // Logged before the kind and the table are looked at, so a query that gets no answer counts
    // too.
    conditions_asked.push_back(c);
    auto it = overrides.find(w);
    if (kind != 2 || it == overrides.end()) return std::nullopt;
    return it->second;
  }
  std::optional<double> form_field_number(FormId, std::string_view sub,
                                          std::string_view field) const override {
    // The weapon's id is ignored: a clone and its source read the same record fields.
    auto it = dnam.find(std::string(field));
    if (sub != "DNAM" || it == dnam.end()) return std::nullopt;
    return it->second;
  }
  std::optional<Movement> movement(FormId) const override { return move; }
  bool player_using_scope() const override { return scope; }
  std::optional<double> actor_value(FormId, std::uint16_t code) const override {
    auto it = values.find(code);
    return it == values.end() ? std::nullopt : std::optional<double>(it->second);
  }
};

class Spread : public ::testing::Test {
 protected:
  testing::SnapWorld snap = testing::sample_snap_world();
  World w = new_world(snap.sim, snap.world, {});
  FakeHost host;
};

TEST_F(Spread, PenaltiesScaledBySkill) {
  // The skill is found in two steps: the record's skill field gives this code, and the code is
  // looked up among the actor values.
  constexpr std::uint16_t GUNS = 41;
  struct Case {
    const char* what;
    FormId actor;
    bool scope;
    std::optional<Movement> move;
    double skill;
    double strength;
    double strength_req;
    double want;
  };
  // Skill 100 halves the sum: scoped 0.1 * 0.5 = 0.05, unscoped (0.2 + 0.1) * 0.5 = 0.15. Skill 0
  // leaves it whole. Strength above 10 counts as 10, so 50 against a requirement of 12 is 2 short:
  // 0.3 + 2 * 0.025 = 0.35.
  const Case cases[] = {
      {"player scoped", PLAYER_REF, true, std::nullopt, 100, 10, 0, 0.05},
      {"player unscoped", PLAYER_REF, false, std::nullopt, 100, 10, 0, 0.15},
      {"scope is the player's only", RAIDER_REF, true, std::nullopt, 100, 10, 0, 0.15},
      {"running", RAIDER_REF, false, Movement{true, true, false}, 0, 10, 0, 0.5},
      {"walking", RAIDER_REF, false, Movement{true, false, false}, 0, 10, 0, 0.4},
      {"too weak", RAIDER_REF, false, std::nullopt, 0, 5, 7, 0.2 + 0.1 + 2 * 0.025},
      {"strength counts up to 10", RAIDER_REF, false, std::nullopt, 0, 50, 12, 0.35},
      {"raised to the floor", PLAYER_REF, true, Movement{false, false, true}, 100, 10, 0, 0.01},
  };
  for (const Case& c : cases) {
    host.scope = c.scope;
    host.move = c.move;
    host.dnam = {{"skill", GUNS}, {"strength_req", c.strength_req}};
    host.values = {{GUNS, c.skill}, {5, c.strength}};
    auto [spread, min_spread] = weapon_spread(w, host, c.actor);
    EXPECT_NEAR(spread, c.want, 1e-6) << c.what;
    EXPECT_EQ(min_spread, 0.0) << c.what;
  }
}

TEST_F(Spread, SkillRequirementsAndSettings) {
  host.dnam = {{"skill_req", 50}};
  host.values = {{0, 30}};  // no skill field: code 0
  // (0.2 + 0.1 + 20 * 0.01) * (1 - 30 * 0.5 / 100)
  EXPECT_NEAR(weapon_spread(w, host, RAIDER_REF).first, 0.5 * 0.85, 1e-6);
  // A conversion of 1 instead of 0.5 gives 1 - 30 * 1 / 100 = 0.7. The other setting holds text,
  // not a number, so the standing penalty stays 0.1 and the sum 0.5.
  w.setting_overrides["fwobbletoskillconversion"] = snap::Setting(std::in_place_index<1>, 1);
  w.setting_overrides["fstandingspreadpenalty"] = snap::Setting(std::in_place_index<2>, "x");
  EXPECT_NEAR(weapon_spread(w, host, RAIDER_REF).first, 0.5 * 0.7, 1e-6);
}

TEST_F(Spread, MinimumSpreadFromTheSourceOverrideOrTheRecord) {
  host.weapon = CLONE_OF_CLONE;
  host.clones = {{CLONE_OF_CLONE, CLONE}, {CLONE, PISTOL}};
  host.dnam = {{"min_spread", 3.5}};
  EXPECT_EQ(weapon_spread(w, host, RAIDER_REF).second, 3.5);
  // The table knows only the pistol, so this answer shows that both clone links were followed from
  // the equipped form.
  host.overrides[PISTOL] = 1.25;
  EXPECT_EQ(weapon_spread(w, host, RAIDER_REF).second, 1.25);
  // A clone cycle ends: the override of neither clone answers.
  host.clones = {{CLONE_OF_CLONE, CLONE}, {CLONE, CLONE_OF_CLONE}};
  EXPECT_EQ(weapon_spread(w, host, RAIDER_REF).second, 3.5);
  host.weapon.reset();
  EXPECT_EQ(weapon_spread(w, host, RAIDER_REF), (std::pair{0.0, 0.0}));
}

TEST_F(Spread, TheHeldConditionReachesTheOverride) {
  Inventory& inv = *(*ref_mut(w, RAIDER_REF))->inventory;
  inv = Inventory{};
  ItemExtra broken;
  broken.condition = 0.0f;
  insert_items(inv, PISTOL, 1, broken);
  // The host calls the pistol equipped while its stack in the inventory is not marked so; the
  // stack's condition 0 is expected all the same.
  weapon_spread(w, host, RAIDER_REF);
  equip_one_unit(inv, PISTOL, {});
  weapon_spread(w, host, RAIDER_REF);
  weapon_spread(w, host, ROCK_REF);  // no inventory
  EXPECT_EQ(host.conditions_asked, (std::vector<double>{0.0, 0.0, 1.0}));
}

}  // namespace
}  // namespace ziz::sim
