/*
 * Checks the rank selection of ability spells, the decoding of entry-point function types and the
 * application of some steps, using hand-built entries and fixed callbacks in place of an actor and
 * a random source. The byte helpers lay out the 8-byte data that the decoder reads back.
 */
#include "ziz/game/rules/perk_entries.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "ziz/snap/gamedata/perks.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId QUEST = 0x5600;
constexpr FormId SPELL_A = 0x5700, SPELL_B = 0x5701, SPELL_C = 0x5702;

// Builds an entry that names a quest stage rather than a spell, for checking that such entries do
// not take part in the ability lookup.
snap::PerkEntry stage_entry(std::uint8_t rank, std::uint8_t stage) {
  return snap::PerkEntry{rank, 0, snap::PerkEffectIdByte{QUEST, stage}, 0};
}

snap::PerkEntry ability(std::uint8_t rank, FormId spell) { return snap::PerkEntry{rank, 0, spell, 0}; }

TEST(PerkAbilities, TheHighestEntryRankBelowTheRank) {
  snap::PerkData perk;
  // The spell 0 entry at rank 1 must be dropped from the result, and the stage entry at rank 2
  // must not become the highest rank. That is why rank 3 still expects the two spells of entry
  // rank 1.
  perk.entries = {ability(0, SPELL_A), ability(1, SPELL_B), ability(1, 0), ability(1, SPELL_C), stage_entry(2, 10)};
  struct Case {
    std::uint8_t rank;
    std::vector<FormId> spells;
  };
  const Case cases[] = {{0, {}}, {1, {SPELL_A}}, {2, {SPELL_B, SPELL_C}}, {3, {SPELL_B, SPELL_C}}};
  for (const Case& c : cases) EXPECT_EQ(perk_abilities_at_rank(perk, c.rank), c.spells) << int(c.rank);
}

// memcpy writes in the host's byte order while the decoder reads lowest byte first, so the two
// agree on a little-endian host.
std::vector<std::uint8_t> pair_bytes(std::uint32_t first, float second) {
  std::vector<std::uint8_t> out(8);
  std::memcpy(out.data(), &first, 4);
  std::memcpy(out.data() + 4, &second, 4);
  return out;
}

std::vector<std::uint8_t> range_bytes(float lo, float hi) {
  std::vector<std::uint8_t> out(8);
  std::memcpy(out.data(), &lo, 4);
  std::memcpy(out.data() + 4, &hi, 4);
  return out;
}

// The expected numbers follow from the fixed callbacks: 0.5 times the actor value 4 is 2, type 14
// adds 1 to make 3, and the range 10 to 30 at a quarter gives 15. The floats used are exact in
// binary, so comparing with doubles by equality holds.
TEST(PerkEntryOperation, EachFunctionType) {
  // The actor value of code 7 is 4; the fraction is a quarter.
  auto actor_value = [](std::uint16_t code) { return code == 7 ? 4.0 : 0.0; };
  auto fraction = [] { return 0.25; };
  using Op = PerkOperation;
  struct Case {
    std::uint8_t function;
    std::optional<float> value;
    std::vector<std::uint8_t> data;
    std::optional<PerkStep> want;
  };
  // Rows expecting nullopt cover a missing value, data shorter than 8 bytes and function types
  // without an operation.
  const Case cases[] = {
      {1, 2.5f, {}, PerkStep{Op::Set, 2.5}},
      {2, 2.5f, {}, PerkStep{Op::Add, 2.5}},
      {3, 2.5f, {}, PerkStep{Op::Multiply, 2.5}},
      {1, std::nullopt, {}, std::nullopt},
      {4, std::nullopt, range_bytes(10, 30), PerkStep{Op::Add, 15}},
      {4, 1.0f, {1, 2, 3}, std::nullopt},
      {5, std::nullopt, pair_bytes(7, 0.5f), PerkStep{Op::Add, 2}},
      {5, std::nullopt, pair_bytes(0x10007, 0.5f), PerkStep{Op::Add, 0}},  // no actor value past 16 bits
      {12, std::nullopt, pair_bytes(0xFFFFFFFF, 0.5f), PerkStep{Op::Set, 0}},
      {6, 3.0f, {}, PerkStep{Op::Absolute, 3}},
      {7, std::nullopt, {}, PerkStep{Op::NegativeAbsolute, 0}},
      {9, 1.0f, {}, std::nullopt},
      {12, std::nullopt, pair_bytes(7, 0.5f), PerkStep{Op::Set, 2}},
      {13, std::nullopt, pair_bytes(7, 0.5f), PerkStep{Op::Multiply, 2}},
      {14, std::nullopt, pair_bytes(7, 0.5f), PerkStep{Op::Multiply, 3}},
      {14, 1.0f, {7, 0, 0, 0}, std::nullopt},
      {40, 1.0f, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    snap::PerkEntryPoint e;
    e.entry_function = c.function;
    e.value = c.value;
    e.data_bytes = c.data;
    EXPECT_EQ(perk_entry_operation(e, actor_value, fraction), c.want) << int(c.function);
  }
  // The operand 3 must have no influence here: the result is the magnitude of -2.
  EXPECT_EQ(apply_perk_step({Op::Absolute, 3}, -2), 2);
  EXPECT_EQ(apply_perk_step({Op::NegativeAbsolute, 0}, 2), -2);
  EXPECT_EQ(apply_perk_step({Op::Multiply, 3}, 2), 6);
}

}  // namespace
}  // namespace ziz::game
