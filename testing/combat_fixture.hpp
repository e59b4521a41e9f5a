#pragma once
// A game for the hit, damage and death tests: the rules game with the
// raider as an NPC of 100 Health and full limbs, a script with OnHit,
// OnHitWith and OnDeath blocks on its base, and the combat topics, each of
// which the fake say path answers with an info.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/game/rules/actor_values.hpp"

namespace ziz::testing {

namespace combat {
inline constexpr game::FormId VICTIM = sample::RAIDER_REF;
inline constexpr game::FormId BYSTANDER = game_sample::LEVELED_REF;
inline constexpr game::FormId VICTIM_SCRIPT = game_sample::ROCK_SCRIPT;
inline const std::vector<std::pair<game::FormId, std::string>> TOPICS{
    {0x8100, "Hit"},      {0x8101, "HealthHalf"}, {0x8102, "HealthQuarter"}, {0x8103, "Crippled"},
    {0x8104, "Death"},    {0x8105, "OnFire"},     {0x8106, "Poisoned"},
};
}  // namespace combat

struct CombatSetup {
  std::function<void(snap::GameData&)> data;
  std::function<void(snap::SimData&)> sim;
};

inline RulesGame combat_game(const CombatSetup& setup = {}) {
  RulesGame g = rules_game({.data =
                                [&](snap::GameData& d) {
                                  d.actor_bases[sample::RAIDER].signature = snap::NPC_SIGNATURE;
                                  for (const auto& [id, name] : combat::TOPICS) {
                                    d.forms_by_editor_id[ascii_lowercase(name)] = id;
                                    d.dialogue_records[id] = snap::TopicData{};
                                  }
                                  d.base_scripts[sample::RAIDER] = combat::VICTIM_SCRIPT;
                                  d.scripts[1].body.blocks = {script::ScriptBlock{8, std::nullopt, {}},
                                                              script::ScriptBlock{9, std::nullopt, {}},
                                                              script::ScriptBlock{10, std::nullopt, {}}};
                                  d.script_library.block_names = {{8, "OnHit"}, {9, "OnHitWith"}, {10, "OnDeath"}};
                                  if (setup.data) setup.data(d);
                                },
                            .sim = setup.sim});
  for (const auto& [id, name] : combat::TOPICS) g.runs->topic_infos[id] = id + 0x100;
  for (const game::FormId actor : {combat::VICTIM, combat::BYSTANDER, game::PLAYER_REF}) {
    g->extra[actor].actor_values[game::av::HEALTH] = 100;
    for (std::uint16_t limb = 25; limb <= 31; ++limb) g->extra[actor].actor_values[limb] = 100;
  }
  return g;
}

// The editor ids of the topics asked for, in order, with their speakers.
inline std::vector<std::pair<game::FormId, std::string>> asked_topics(const RulesGame& g) {
  std::vector<std::pair<game::FormId, std::string>> out;
  for (const FakeRuns::Say& s : g.runs->says)
    for (const auto& [id, name] : combat::TOPICS)
      if (id == s.topic) out.emplace_back(s.speaker, name);
  return out;
}

}  // namespace ziz::testing
