#include "ziz/game/actors/actor_values.hpp"

#include <charconv>
#include <utility>

#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

double attribute_value(const Game& game, FormId actor, std::uint16_t code) {
  if (code < 5 || code > 11) return 0;
  auto v = sim::special_value(game.sim, actor, sim::SPECIAL_NAMES[code - 5]);
  return v ? static_cast<double>(*v) : 0.0;
}

const std::array<std::string_view, 77> ACTOR_VALUE_NAMES{
    "Aggression", "Confidence", "Energy", "Responsibility", "Mood", "Strength", "Perception", "Endurance",
    "Charisma", "Intelligence", "Agility", "Luck", "Action Points", "Carry Weight", "Critical Chance",
    "Heal Rate", "Health", "Melee Damage", "Damage Resistance", "Poison Resistance", "Rad Resistance",
    "Speed Multiplier", "Fatigue", "Karma", "XP", "Perception Condition", "Endurance Condition",
    "Left Attack Condition", "Right Attack Condition", "Left Mobility Condition", "Right Mobility Condition",
    "Brain Condition", "Barter", "Big Guns", "Energy Weapons", "Explosives", "Lockpick", "Medicine",
    "Melee Weapons", "Repair", "Science", "Guns", "Sneak", "Speech", "Survival", "Unarmed", "Inventory Weight",
    "Paralysis", "Invisibility", "Chameleon", "Night Eye", "Turbo", "Fire Resistance", "Water Breathing",
    "Rad Level", "Bloody Mess", "Unarmed Damage", "Assistance", "Electric Resistance", "Frost Resistance",
    "Energy Resistance", "EMP Resistance", "Variable01", "Variable02", "Variable03", "Variable04", "Variable05",
    "Variable06", "Variable07", "Variable08", "Variable09", "Variable10", "Ignore Crippled Limbs", "Dehydration",
    "Hunger", "Sleep Deprivation", "Damage Threshold",
};

namespace {

constexpr std::pair<std::string_view, std::uint16_t> ACTOR_VALUE_ALIASES[] = {
    {"CritChance", 14},     {"PoisonResist", 19}, {"DetectLifeRange", 51}, {"FireResist", 52},
    {"ElectricResist", 58}, {"FrostResist", 59},  {"EnergyResist", 60},    {"EMPResist", 61},
};

}  // namespace

std::string normalize_value_name(std::string_view text) {
  std::string kept;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const std::optional<char32_t> c = next_utf8(text, pos);
    if (!c) {
      kept.push_back(text[start]);
      pos = start + 1;
      continue;
    }
    if (*c == '_' || is_white_space(*c)) continue;
    kept.append(text.substr(start, pos - start));
  }
  return unicode_lowercase(kept);
}

Result<std::uint16_t> parse_actor_value(const Game& game, std::string_view text) {
  if (!text.empty() && text != "+" && text != "-") {
    std::string_view digits = text;
    if (digits[0] == '+') digits.remove_prefix(1);
    std::uint16_t code = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    if (!digits.empty() && digits[0] != '-' && ec == std::errc() && end == digits.data() + digits.size()) return code;
  }
  const std::string n = normalize_value_name(text);
  if (auto named = game.data.script_library.script_var_names.find("actor_value");
      named != game.data.script_library.script_var_names.end())
    for (const auto& [code, name] : named->second)
      if (normalize_value_name(name) == n) return code;
  for (const auto& [alias, code] : ACTOR_VALUE_ALIASES)
    if (normalize_value_name(alias) == n) return code;
  for (std::size_t code = 0; code < ACTOR_VALUE_NAMES.size(); ++code)
    if (normalize_value_name(ACTOR_VALUE_NAMES[code]) == n) return static_cast<std::uint16_t>(code);
  return fail("no actor value named {}", text);
}

namespace {

double entry_part(const ActorValueMap* m, std::uint16_t code) {
  if (m == nullptr) return 0;
  auto it = m->find(code);
  return it == m->end() ? 0 : it->second;
}

}  // namespace

Result<double> base_actor_value(const Game& game, FormId ref, std::uint16_t code) {
  const ActorEntry* entry = actor_entry(game, ref);
  if (code >= 5 && code <= 11) {
    auto it = game.sim.live_refs.find(ref);
    if (it != game.sim.live_refs.end())
      if (auto v = it->second.actor_values.find(std::string(sim::SPECIAL_NAMES[code - 5]));
          v != it->second.actor_values.end())
        return static_cast<double>(v->second) - entry_part(entry ? &entry->av_permanent : nullptr, code);
  }
  if (entry != nullptr)
    if (auto it = entry->actor_values.find(code); it != entry->actor_values.end()) return it->second;
  return fail("{} of {} has no stored base", code, form_label(game.data, ref));
}

Result<double> actor_value(const Game& game, FormId ref, std::uint16_t code) {
  if (ref == PLAYER_REF && code == 24) return game.player.xp;
  const double base = ZIZ_TRY(base_actor_value(game, ref, code));
  const ActorEntry* e = actor_entry(game, ref);
  if (e == nullptr) return base;
  return base + entry_part(&e->av_permanent, code) + entry_part(&e->av_temporary, code) -
         entry_part(&e->av_damage, code);
}

Result<ActorValueParts> base_actor_value_opt(const Game& game, FormId ref, std::uint16_t code) {
  const double base = ZIZ_TRY(base_actor_value(game, ref, code));
  const ActorEntry* e = actor_entry(game, ref);
  return ActorValueParts{base, e ? entry_part(&e->av_permanent, code) : 0, e ? entry_part(&e->av_damage, code) : 0};
}

}  // namespace ziz::game
