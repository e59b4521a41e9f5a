/*
 * Checks the world shapes of world_shape.hpp by writing values to text and comparing that text
 * exactly, or by parsing it again and holding the tree against the value it came from. full_state
 * builds one state that most tests share, with values picked to break a careless writer. The
 * remaining tests build small inventories and references, where one member at a time decides what
 * is written.
 */
#include "ziz/game/json/world_shape.hpp"

#include "testing/json_read.hpp"
#include "testing/json_shape_check.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace sim;

// Goes through Rec, as a nested record does, so any type with a Shape can be passed, from a whole
// SimState down to one ItemExtra.
template <class T>
std::string text_of(const T& v) {
  JsonOut o;
  shape::Rec::put(o, v);
  return std::string(o.view());
}

// A world state with every member set, some to their edge values.
SimState full_state() {
  SimState s;
  // The seed is 2^53 + 1, which a double cannot hold, so a writer that passed it through one would
  // print ...992 in place of ...993. The infinite respawn_hours has no JSON number and comes out
  // as null.
  s.config = {.seed = 9007199254740993u, .player_level = 30, .hardcore = true,
              .respawn_hours = std::numeric_limits<float>::infinity()};
  // This is 2^128 - 1, too large for a 64-bit integer, which the Text codec carries as plain
  // digits.
  s.rng_word_pos = "340282366920938463463374607431768211455";
  s.next_dynamic = 0xFF000123;
  RefState& r = s.refs[0xFF000001];
  r.base = 0x1234;
  r.cell = 0xC1;
  r.pos = {0.1f, -2.5f, 1e13f};
  r.rot = {std::numeric_limits<float>::quiet_NaN(), 0, -0.0f};
  r.enabled = false;
  r.deleted = true;
  r.count = -3;
  Inventory inv;
  inv.items[0x10] = {{5, {}}};
  ItemExtra worn;
  worn.equipped = true;
  // One stack, but worn, so it is not plain and must be written with its groups, unlike the bare 5
  // of item 0x10.
  inv.items[0x11] = {{5, worn}};
  inv.items[0x12] = {{2, {}}, {3, {}}};
  // An item with no stacks keeps its key and is written with a count of 0 and an empty list of
  // groups.
  inv.items[0x13] = {};
  ItemExtra all;
  all.condition = 0.75f;
  all.owner = 0x14;
  all.equipped = true;
  all.mods = 7;
  all.live = true;
  // A magazine of 0 is a set value and is written; only an absent one is left out.
  all.magazine = 0;
  inv.items[0x14] = {{std::numeric_limits<std::int32_t>::max(), all}, {1, {}}};
  r.inventory = inv;
  r.lock = RefLock{100, 0xBEEF, false};
  r.open = true;
  r.extra.mods = 2;
  // The map sorts by bytes, capitals before small letters, so the keys come out as Health, Zeta,
  // agility.
  r.rare.edit().actor_values = {{"Health", 50}, {"agility", 0.5f}, {"Zeta", -1}};
  r.rare.edit().last_restock = 12.25f;
  r.outfitted = true;
  r.scale = 1.5f;
  r.rare.edit().equip_locks = {{0x10, EquipLock::NoUnequip}, {0x11, EquipLock::NoEquip}};
  r.rare.edit().dropped_by = 0x14;
  r.player_drop = true;
  r.rare.edit().made_at = MadeAt{0xC1, Vec3{1, 2, 3}};
  r.rare.edit().made_rot = Vec3{0, 0, 3.14159f};
  r.shot = true;
  // The inventory is present but empty, which must stay distinct from having none.
  s.refs[0x14] = RefState{.base = 7, .inventory = Inventory{}};
  // 16821197 is odd and above 2^24, where 32-bit floats are two apart, so narrowing it would lose
  // the id. It is therefore written as an integer, while 13.0 keeps its fraction and stays a
  // float.
  s.globals = {{0x38, 13.0f}, {0x39, -1e-7f}, {0x3A, 16821197.0}};  // the last a form id stored whole
  s.clock_hour = "13";
  s.clock_days_passed = "7.5";
  s.detached_cells = {{0xC1, 96.5f}};
  s.quest_objects = {{0x20, true}, {0x21, false}};
  // The entries are deliberately not sorted by level, since a list keeps its own order. The first
  // has no condition and the second has one.
  s.leveled_added[0x30] = {{3, 0x10, 1, std::nullopt}, {1, 0x11, 2, 0.25f}};
  s.zone_levels = {{0x40, 65535}};
  s.zone_respawns = {{0x40, false}};
  s.ref_levels = {{0x14, {4, false}}, {0x15, {5, true}}};
  s.death_items = {{0x50, 0x51}};
  s.deleted_created = {{0xFF000002, 0x1234}};
  s.created_inventory_sources = {{0xFF000001, 0x60}};
  s.power_armor_training = true;
  s.carry_bonus = {{0x14, 25.0}};
  s.weight_rules[0x14] = {.light = std::pair{1.0f, 2.0f}, .weightless = 3, .ammo_weight = false};
  s.weight_rules[0x15] = {.weightless_worn_armor = true, .weightless_worn_power_armor = true};
  s.default_open = {{0x70, true}};
  return s;
}

TEST(GameJsonWorld, GlobalsAreTheirFloatOrTheWholeFormId) {
  const std::string text = text_of(full_state());
  EXPECT_NE(text.find(R"("globals":{"0x00000038":13.0,"0x00000039":-1e-7,"0x0000003A":16821197})"),
            std::string::npos)
      << text;
}

TEST(GameJsonWorld, ReadBackMatchesFieldByField) {
  const SimState s = full_state();
  auto tree = ziz::testing::parse_json(text_of(s));
  ASSERT_TRUE(tree) << tree.error().message;
  // The checker gathers faults instead of stopping at the first, so a failure shows every mismatch
  // at once.
  shape::Checker k;
  shape::check<shape::Rec>(k, *tree, s);
  EXPECT_EQ(k.faults, std::vector<std::string>{});

  // The checker itself notices a changed value, a missing key and a changed order.
  SimState other = s;
  // The tree still holds the text of `s`, so each of these three edits to the copy must give one
  // fault: a count of 1 against 2, a global found only in the tree, and a Health of 50 against 51.
  other.refs.at(0x14).count = 2;
  other.globals.erase(0x38);
  other.refs.at(0xFF000001).rare.edit().actor_values["Health"] = 51;
  shape::Checker k2;
  shape::check<shape::Rec>(k2, *tree, other);
  EXPECT_EQ(k2.faults.size(), 3u) << fmt::format("{}", fmt::join(k2.faults, "\n"));
}

// An item of one plain stack is its bare count, a negative one too; any other
// its total, held at the ends of the 32-bit range instead of wrapping, and a
// sum that comes back inside the range exact.
TEST(GameJsonWorld, InventoryTotalsHoldToTheirRange) {
  constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
  ItemExtra full;
  full.condition = 100.0f;
  Inventory inv;
  inv.items[0x50] = {{-2, {}}};
  // A single stack of one, yet its condition rules out the bare form, even at 100.
  inv.items[0x60] = {{1, full}};
  inv.items[0x70] = {{MAX, {}}, {1, {}}};
  inv.items[0x80] = {{MIN, {}}, {-5, {}}};
  // The sum passes the upper limit midway and ends at 2147483647 + 2147483647 - 2147483648 =
  // 2147483646. Clamping after each stack would give -1 instead, so the limit may be applied only
  // to the final total.
  inv.items[0x90] = {{MAX, {}}, {MAX, {}}, {MIN, {}}};
  EXPECT_EQ(text_of(inv),
            R"({"0x00000050":-2,"0x00000060":{"count":1,"groups":[{"count":1,"condition":100.0}]},)"
            R"("0x00000070":{"count":2147483647,"groups":[{"count":2147483647},{"count":1}]},)"
            R"("0x00000080":{"count":-2147483648,"groups":[{"count":-2147483648},{"count":-5}]},)"
            R"("0x00000090":{"count":2147483646,"groups":[{"count":2147483647},{"count":2147483647},)"
            R"({"count":-2147483648}]}})");
}

TEST(GameJsonWorld, InventoryEntriesAndSmallRecords) {
  const SimState s = full_state();
  const std::string inv = text_of(*s.refs.at(0xFF000001).inventory);
  EXPECT_EQ(inv,
            R"({"0x00000010":5,)"
            R"("0x00000011":{"count":5,"groups":[{"count":5,"equipped":true}]},)"
            R"("0x00000012":{"count":5,"groups":[{"count":2},{"count":3}]},)"
            R"("0x00000013":{"count":0,"groups":[]},)"
            R"("0x00000014":{"count":2147483647,"groups":[)"
            R"({"count":2147483647,"condition":0.75,"owner":"0x00000014","equipped":true,"mods":7,)"
            R"("live":true,"magazine":0},{"count":1}]}})");
  // An empty inventory is written, an absent one left out.
  EXPECT_EQ(text_of(s.refs.at(0x14)),
            R"({"base":"0x00000007","cell":null,"pos":[0.0,0.0,0.0],"rot":[0.0,0.0,0.0],)"
            R"("enabled":true,"deleted":false,"count":1,"inventory":{},"open":false})");
  EXPECT_EQ(text_of(RefState{}).find("inventory"), std::string::npos);

  ItemExtra mods;
  mods.mods = 2;
  EXPECT_EQ(text_of(mods), R"({"mods":2})");
  EXPECT_EQ(text_of(ItemExtra{}), "{}");
  // The unset pairs and ammo_weight are written as null and not dropped, because their keys are
  // under Always.
  EXPECT_EQ(text_of(s.weight_rules.at(0x15)),
            R"({"light":null,"heavy_weapons":null,"weightless":0,"weightless_worn_armor":true,)"
            R"("weightless_worn_power_armor":true,"ammo_weight":null})");
  EXPECT_EQ(text_of(s.config),
            R"({"seed":9007199254740993,"player_level":30,"hardcore":true,"respawn_hours":null})");
  // The false all_levels is left out, as WhenSet treats a plain false as unset.
  EXPECT_EQ(text_of(RefLevel{4, false}), R"({"level":4})");
}

// A reference's packed and boxed members are written by what they hold: an
// absent packed value as null or left out, a box of rare fields that holds
// nothing as no box, and one rare field set as that field alone.
TEST(GameJsonWorld, PackedAndBoxedReferenceMembersAreWrittenByWhatTheyHold) {
  // The text is cut around "cell", which sits between the two parts and differs between cases, so
  // each case supplies it along with whatever follows "count".
  const std::string head = R"({"base":"0x00000007",)";
  const std::string plain = R"("pos":[0.0,0.0,0.0],"rot":[0.0,0.0,0.0],"enabled":true,"deleted":false,"count":1,)";
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below cannot capture anything.
    void (*edit)(RefState&);
    std::string text;
  };
  const Case cases[] = {
      {"nothing set", [](RefState&) {}, R"("cell":null,)" + plain + R"("open":false})"},
      {"an empty box of rare fields", [](RefState& r) { r.rare.edit(); }, R"("cell":null,)" + plain + R"("open":false})"},
      {"a rare field emptied again",
       [](RefState& r) {
         r.rare.edit().equip_locks[0x10] = EquipLock::NoEquip;
         // Clearing the map leaves the box itself in place, now holding nothing, and the text must
         // not show it.
         r.rare.edit().equip_locks.clear();
       },
       R"("cell":null,)" + plain + R"("open":false})"},
      {"one rare field", [](RefState& r) { r.rare.edit().made_rot = Vec3{0, 0, 1}; },
       R"("cell":null,)" + plain + R"("open":false,"made_rot":[0.0,0.0,1.0]})"},
      {"every member of the extra data, a magazine of none too",
       [](RefState& r) { r.extra = ItemExtra{0.75f, 0x14, true, 7, true, 0}; },
       R"("cell":null,)" + plain +
           R"("open":false,"extra":{"condition":0.75,"owner":"0x00000014","equipped":true,"mods":7,)"
           R"("live":true,"magazine":0}})"},
      {"a cell, a lock without a key and a scale",
       [](RefState& r) {
         // In the text the lock comes before "open" and the scale after it, following the shape's
         // list and not the order of assignment. The absent key of the lock is null, as it is
         // under Always.
         r.cell = 0xC1;
         r.lock = RefLock{20, std::nullopt, true};
         r.scale = 0.5f;
       },
       R"("cell":"0x000000C1",)" + plain + R"("lock":{"level":20,"key":null,"locked":true},"open":false,"scale":0.5})"},
      {"values set and taken away again",
       [](RefState& r) {
         r.cell = 0xC1;
         r.rare.edit().dropped_by = 0x14;
         r.rare.edit().last_restock = 3.0f;
         // Each value is taken away by a different route: assigning nullopt, calling reset, and
         // assigning an empty optional. All three must end in the same absent state.
         r.cell = std::nullopt;
         r.rare.edit().dropped_by.reset();
         r.rare.edit().last_restock = std::optional<float>();
       },
       R"("cell":null,)" + plain + R"("open":false})"},
  };
  const RefState none{.base = 7};
  for (const Case& c : cases) {
    RefState r{.base = 7};
    c.edit(r);
    EXPECT_EQ(text_of(r), head + c.text) << c.what;
    // What writes the same text compares equal, and only that.
    EXPECT_EQ(r == none, text_of(r) == text_of(none)) << c.what;
  }
}

}  // namespace
}  // namespace ziz::game
