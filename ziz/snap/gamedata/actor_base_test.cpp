#include "ziz/snap/gamedata/actor_base.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "testing/snap_gamedata2_writer.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::read_all;
using testing::SnapWriter;

template <class F>
std::string error_of(const Bytes& in, F&& read) {
  auto res = read_all(in, read);
  return res ? "ok" : res.error().message;
}

// Every value set to something other than its default, each distinct from
// its neighbours, so a field read into the wrong place shows.
ActorBaseData full_base() {
  ActorBaseData a;
  a.signature = NPC_SIGNATURE;
  a.factions = {{0x1B2A4, 0}, {0xFFFFFFFF, 0xFF}};
  a.template_factions = true;
  a.voice_type = 0x13;
  a.female = true;
  a.race = 0x19;
  a.class_id = 0x1A;
  a.packages = {0x100, 0x101};
  a.template_id = 0x200;
  a.creature_type = -3;
  a.energy = 50;
  a.base_health = -7;
  a.attributes = std::array<std::uint8_t, 7>{5, 6, 7, 8, 9, 10, 1};
  a.skill_values = std::array<std::uint8_t, 14>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  a.skill_offsets = std::array<std::uint8_t, 14>{0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
  a.combat_skill = 60;
  a.aux_opt_i64 = INT64_MIN;
  a.aux_text_1 = "Ghoul";
  a.aux_i64_1 = 11;
  a.aux_i64_2 = -12;
  a.karma = -250.5;
  a.disposition_base = 35;
  a.aggression = 2;
  a.responsibility = -1;
  a.assistance = 1;
  a.aux_flag_1 = true;
  a.aux_u32_1 = 0xFFFFFFFF;
  a.aux_u32_2 = 1;
  a.template_traits = true;
  a.template_inventory = true;
  a.combat_style = 0x300;
  a.no_vats_melee = true;
  a.no_head_tracking = true;
  a.no_right_arm = true;
  a.no_blood_decal = true;
  a.level = 1500;
  a.pc_level_mult = true;
  a.calc_min_level = 2;
  a.calc_max_level = -1;
  a.invulnerable = true;
  a.no_knockdowns = true;
  a.walks = true;
  a.cannot_open_doors = true;
  a.aux_flag_2 = true;
  a.template_base_data = true;
  a.aux_form = 0x400;
  a.template_actor_effects = true;
  a.actor_effects = {0x500};
  return a;
}

TEST(ActorBase, Table) {
  ActorBaseData creature = full_base();
  creature.signature = CREA_SIGNATURE;
  creature.female = false;
  creature.skill_offsets.reset();
  creature.auto_calc_services = true;
  creature.sneak_skill = 0xFF;
  creature.death_item = 0x600;
  creature.aux_text_2 = "effects";
  const std::vector<std::pair<FormId, ActorBaseData>> entries{
      {0x10, full_base()}, {0x11, creature}, {0x12, ActorBaseData{}}};
  SnapWriter w;
  testing::write_actor_base_map(w, entries);
  EXPECT_EQ(read_all(w.data(), read_actor_base_map).value(), testing::table_of(entries));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_actor_base_map), std::nullopt);
}

// The record's place in the stream for each single-byte value: value n of
// the record (the signature is value 1) starts at byte n + 2, or n + 9 once
// the eight bytes of karma (value 25) lie behind it. A byte set there alone in
// an all-zero record must land in its own field and no other.
TEST(ActorBase, ValuesByStreamPosition) {
  using B = ActorBaseData;
  auto at = [](int n) { return static_cast<std::size_t>(n < 25 ? n + 2 : n + 9); };
  struct Flag {
    int n;
    bool B::*field;
  };
  const Flag flags[] = {
      {3, &B::template_factions}, {5, &B::female}, {6, &B::essential}, {11, &B::template_packages},
      {32, &B::template_ai_data}, {33, &B::aux_flag_1}, {36, &B::auto_calc_services}, {37, &B::template_traits},
      {38, &B::template_model}, {39, &B::template_inventory}, {40, &B::template_script}, {43, &B::auto_calc_stats},
      {44, &B::no_vats_melee}, {45, &B::not_pushable}, {46, &B::no_head_tracking}, {47, &B::no_head},
      {48, &B::no_right_arm}, {49, &B::no_left_arm}, {50, &B::no_blood_spray}, {51, &B::no_blood_decal},
      {52, &B::allows_player_dialogue}, {54, &B::pc_level_mult}, {57, &B::template_stats}, {58, &B::invulnerable},
      {59, &B::ghost}, {60, &B::allows_pickpocket}, {61, &B::no_knockdowns}, {62, &B::immobile},
      {63, &B::swims}, {64, &B::walks}, {65, &B::flies}, {66, &B::no_combat_in_water},
      {67, &B::cannot_open_doors}, {68, &B::no_low_level_processing}, {69, &B::aux_flag_2}, {70, &B::respawn},
      {71, &B::template_base_data}, {74, &B::template_actor_effects},
  };
  SnapWriter zero;
  testing::write_actor_base(zero, ActorBaseData{});
  for (const Flag& f : flags) {
    Bytes in = zero.data();
    ASSERT_EQ(in.at(at(f.n)), 0) << f.n;
    in[at(f.n)] = 0x03;
    ActorBaseData want;
    want.*f.field = true;
    EXPECT_EQ(read_all(in, read_actor_base).value(), want) << "value " << f.n;
  }
  // The varint 0x04 is 4 as a u32 and 2 as a zigzag i64.
  struct Number {
    int n;
    std::function<void(ActorBaseData&)> set;
  };
  const Number numbers[] = {
      {14, [](B& a) { a.base_health = 2; }},      {23, [](B& a) { a.aux_i64_1 = 2; }},
      {24, [](B& a) { a.aux_i64_2 = 2; }},        {26, [](B& a) { a.disposition_base = 2; }},
      {34, [](B& a) { a.aux_u32_1 = 4; }},        {35, [](B& a) { a.aux_u32_2 = 4; }},
      {53, [](B& a) { a.level = 2; }},            {55, [](B& a) { a.calc_min_level = 2; }},
      {56, [](B& a) { a.calc_max_level = 2; }},
  };
  for (const Number& v : numbers) {
    Bytes in = zero.data();
    in[at(v.n)] = 0x04;
    ActorBaseData want;
    v.set(want);
    EXPECT_EQ(read_all(in, read_actor_base).value(), want) << "value " << v.n;
  }
}

TEST(ActorBase, WireForms) {
  SnapWriter none;
  testing::write_actor_base(none, ActorBaseData{});
  // Signature, then counts, presence bytes and flags: every one a single zero
  // byte but the eight raw bytes of karma.
  EXPECT_EQ(none.size(), 4u + 73 + 8);

  ActorBaseData a;
  a.attributes = std::array<std::uint8_t, 7>{1, 2, 3, 4, 5, 6, 7};
  SnapWriter w;
  testing::write_actor_base(w, a);
  EXPECT_EQ(w.size(), none.size() + 7);
  // The attributes' presence byte sits after the signature and 13 single
  // bytes; 0x02 means present as well as 0x01 does.
  Bytes two = w.take();
  ASSERT_EQ(two[4 + 13], 0x01);
  two[4 + 13] = 0x02;
  EXPECT_EQ(read_all(two, read_actor_base).value(), a);

  // One faction, id 0x14 and rank 0xFF kept as the byte.
  Bytes faction = none.data();
  faction[4] = 0x01;
  faction.insert(faction.begin() + 5, {0x14, 0xFF});
  EXPECT_EQ(read_all(faction, read_actor_base).value().factions, (std::vector<FactionRank>{{0x14, 0xFF}}));
}

TEST(ActorBase, Faults) {
  EXPECT_EQ(error_of(SnapWriter().signature("NPC_").count(1).varint(4294967296ull).take(), read_actor_base),
            "out of range for u32");
  // Karma is the first fixed run: signature and 23 single bytes before it.
  SnapWriter w;
  testing::write_actor_base(w, ActorBaseData{});
  const Bytes cut(w.data().begin(), w.data().begin() + 4 + 23 + 3);
  EXPECT_EQ(error_of(cut, read_actor_base), "8 bytes past the end at 27");
}

TEST(ActorBase, FlagsWordByRecordType) {
  ActorBaseData a;
  a.female = true;           // bit 0 for NPCs only
  a.invulnerable = true; // bit 31 for creatures only
  a.auto_calc_stats = true;       // bit 4 for NPCs
  a.swims = false; // bit 4 for creatures
  a.essential = true;        // bit 1 for both
  a.respawn = true;          // bit 3 for both
  struct Case {
    const char* sig;
    std::uint32_t word;
  };
  const Case cases[] = {
      {"NPC_", 0x1u | 0x2 | 0x8 | 0x10},
      {"CREA", 0x2u | 0x8 | 0x80000000},
      {"ACHR", 0x2u | 0x8},  // only the bits both types take from one field
  };
  for (const Case& c : cases) {
    a.signature = esm::make_signature(c.sig);
    EXPECT_EQ(actor_base_flags(a), c.word) << c.sig;
  }
  ActorBaseData all;
  all.signature = CREA_SIGNATURE;
  all.pc_level_mult = all.no_low_level_processing = all.no_blood_spray = all.no_blood_decal = all.no_vats_melee = all.no_knockdowns = all.not_pushable =
      all.no_head_tracking = true;
  all.flies = all.walks = all.no_head = all.no_right_arm =
      all.no_left_arm = all.no_combat_in_water = all.allows_player_dialogue = all.cannot_open_doors =
          all.immobile = all.allows_pickpocket = all.ghost = true;
  EXPECT_EQ(actor_base_flags(all), 0x7CF79AE0u);
}

}  // namespace
}  // namespace ziz::snap
