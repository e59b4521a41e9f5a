#include "testing/actors_fixture.hpp"

#include "testing/sim_world_fixtures.hpp"

namespace ziz::testing {

using namespace actors_sample;

ActorParts::ActorParts() {
  add_actor_base(SETTLER, "NPC_", std::array<std::uint8_t, 7>{5, 5, 5, 5, 5, 5, 5});
  add_actor_base(DOG, "CREA", std::array<std::uint8_t, 7>{4, 4, 4, 4, 4, 4, 4});
  place(SETTLER_REF, SETTLER, "ACHR", sample::CELL);
  place(DOG_REF, DOG, "ACRE", sample::CELL);
  // The player's base: attributes in the world, no game-data stats record.
  auto& player = std::get<snap::BaseActor>(sim.bases.at(0x7).data);
  player.special = std::array<std::uint8_t, 7>{6, 5, 4, 5, 7, 6, 7};
}

snap::ActorBaseData& ActorParts::add_actor_base(std::uint32_t id, std::string_view signature,
                                                std::optional<std::array<std::uint8_t, 7>> attributes) {
  snap::BaseRecord b;
  b.form_id = id;
  b.signature = sig(signature);
  b.data = snap::BaseActor{{}, attributes};
  sim.bases.insert_or_assign(id, b);
  sim.form_types.insert_or_assign(id, sig(signature));
  set_type(id, signature);
  snap::ActorBaseData r;
  r.signature = sig(signature);
  r.attributes = attributes;
  return data.actor_bases.insert_or_assign(id, r).first->second;
}

void ActorParts::set_setting(std::string_view name, float value) {
  std::string key;
  for (char c : name) key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  sim.settings.insert_or_assign(key, snap::Setting(std::in_place_index<0>, value));
  sim.setting_names.insert_or_assign(key, std::string(name));
}


game::ScriptCall call_on(std::optional<std::uint32_t> receiver, std::uint16_t opcode) {
  game::ScriptCall c;
  c.receiver = receiver;
  c.opcode = opcode;
  return c;
}

}  // namespace ziz::testing
