#include "ziz/game/dialogue/voices.hpp"

#include "ziz/game/data/identity.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/dialogue/selection.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

// A voice named by a decoded value: a form id number or a "0x" text.
std::optional<FormId> voice_of(const esm::Value& v) {
  if (v.is_number_unsigned() && v.get<std::uint64_t>() <= 0xFFFFFFFFull && v.get<std::uint64_t>() != 0)
    return static_cast<FormId>(v.get<std::uint64_t>());
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if (s.size() > 2 && s.size() <= 10 && s.starts_with("0x")) {
      std::uint64_t id = 0;
      for (char c : s.substr(2)) {
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return std::nullopt;
        id = id * 16 + static_cast<std::uint64_t>(d);
      }
      if (id != 0) return static_cast<FormId>(id);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<FormId> player_voice_type(const Game& game) {
  const std::optional<FormId> race = actor_race(game, PLAYER_REF);
  if (!race) return std::nullopt;
  const esm::Value* voices = record_value(game.data, *race, "VTCK", "");
  if (voices == nullptr) return std::nullopt;
  const bool female = actor_is_female(game, PLAYER_REF);
  if (voices->is_array() && voices->size() == 2) return voice_of((*voices)[female ? 1 : 0]);
  if (voices->is_object()) {
    auto it = voices->find(female ? "female" : "male");
    if (it != voices->end()) return voice_of(*it);
  }
  return std::nullopt;
}

LineVoice npc_voice_type(const Game& game, FormId speaker) {
  const VoicingActor voicing = voicing_actor(game, speaker);
  const bool substitute = voicing.talking_activator && voicing.reference != speaker;
  return LineVoice{voicing.reference, substitute, actor_voice_type(game, voicing.reference)};
}

}  // namespace ziz::game
