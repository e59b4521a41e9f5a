/*
 * Keeps the player's stored stage for radiation and the three hardcore needs in step with their
 * values. update_need_stages picks a stage from the table for each value and compares it with the
 * one in player.need_stages. On a difference it takes the old stage's spells away, stores and
 * grants the new one, then records the change and perhaps a notice. The stored stage is the only
 * memory between calls, so a repeat call with nothing changed does nothing.
 */
#include "ziz/game/rules/need_stages.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ziz/game/data/actors.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/effects.hpp"
#include "ziz/game/rules/item_use.hpp"
#include "ziz/game/rules/needs.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// Radiation comes first, so its change is recorded before those of the needs when several fall in
// one call.
constexpr std::uint16_t STAGED[] = {AV_RAD_LEVEL, 73, 74, 75};
constexpr std::uint16_t DEHYDRATION = 73, SLEEP_DEPRIVATION = 75;

struct Stage {
  FormId form;
  std::uint32_t threshold;
  FormId spell;
};

std::vector<Stage> stages_of(const std::vector<snap::U32Triple>& rows) {
  std::vector<Stage> out;
  for (const auto& r : rows) out.push_back({r[0], r[1], r[2]});
  return out;
}

// A stored form that the table lacks gives nothing: the caller then removes no spell and treats
// the player as coming from no stage.
std::optional<std::size_t> position(const std::vector<Stage>& stages, std::optional<FormId> form) {
  if (!form) return std::nullopt;
  auto it = std::ranges::find(stages, *form, &Stage::form);
  if (it == stages.end()) return std::nullopt;
  return static_cast<std::size_t>(it - stages.begin());
}

// The spell the stage brings now: the override's (perhaps none), else its own.
std::optional<FormId> stage_spell(const Game& game, const Stage& stage) {
  if (auto it = game.stage_spell_overrides.find(stage.form); it != game.stage_spell_overrides.end())
    return it->second;
  return stage.spell;
}

// Takes away the stage's own spell as well as its present override, since the override may have
// been set after the stage was entered.
void leave_stage(Game& game, const Stage& stage) {
  std::vector<FormId> spells{stage.spell};
  if (auto over = stage_spell(game, stage)) spells.push_back(*over);
  touch_actor(game, PLAYER_REF);
  if (game.extra.contains(PLAYER_REF))
    std::erase_if(game.extra[PLAYER_REF].spells,
                  [&](FormId s) { return std::ranges::find(spells, s) != spells.end(); });
  // The ids are gathered first because remove_active_effect changes game.effects, which must not
  // happen while a loop walks it.
  std::vector<std::uint32_t> ending;
  for (const ActiveEffect& e : game.effects)
    if (e.target == PLAYER_REF && std::ranges::find(spells, e.source) != spells.end()) ending.push_back(e.id);
  for (std::uint32_t id : ending) remove_active_effect(game, id, true);
}

std::optional<std::string> notice_text(const Game& game, std::string_view name) {
  const snap::Setting* s = sim::game_setting(game.sim, name);
  const std::string* text = s != nullptr ? std::get_if<std::string>(s) : nullptr;
  if (text == nullptr || text->find_first_not_of(" \t\r\n\f\v") == std::string::npos) return std::nullopt;
  return *text;
}

// Places in the table, not values, decide the direction: 0 to 1 is an increase, 1 to 0 a decrease.
// Hunger and radiation have no notice.
void notify(Game& game, std::uint16_t code, std::optional<std::size_t> old_at, std::optional<std::size_t> new_at) {
  const bool dehydration = code == DEHYDRATION;
  if (!dehydration && code != SLEEP_DEPRIVATION) return;
  if (dehydration ? game.tweaks.silence_dehydration_notice : game.tweaks.silence_sleep_notice) return;
  std::string_view suffix;
  if (!new_at) {
    if (!old_at) return;
    suffix = "NotSick";
  } else if (!old_at || *new_at > *old_at) {
    suffix = "Increase";
  } else if (*new_at < *old_at) {
    suffix = "Decrease";
  } else {
    return;
  }
  const std::string name = std::string(dehydration ? "sDehydration" : "sSleepDeprevation") + std::string(suffix);
  auto text = notice_text(game, name);
  if (!text) return;
  std::optional<std::string> icon;
  if (game.tweaks.bCustomPopupIcons) icon = std::string(dehydration ? DEHYDRATION_ICON : SLEEP_DEPRIVATION_ICON);
  record_event(game, event::NotificationShown{std::move(*text), std::move(icon), 3.0f});
}

}  // namespace

void update_need_stages(Game& game) {
  if (game.data.need_stages.empty()) return;
  for (std::uint16_t code : STAGED) {
    auto rows = game.data.need_stages.find(code);
    if (rows == game.data.need_stages.end()) continue;
    const std::vector<Stage> stages = stages_of(rows->second);
    std::optional<FormId> old;
    if (auto it = game.player.need_stages.find(code); it != game.player.need_stages.end()) old = it->second;
    auto v = actor_value(game, PLAYER_REF, code);
    const double value = v ? *v : 0.0;

    std::optional<std::size_t> next;
    // With hardcore off a need finds no stage, so one still stored is left even while the value
    // stays high.
    if (code == AV_RAD_LEVEL || hardcore_on(game)) {
      // The search from the end takes the last row reached: with thresholds 200 and 600, 650 gives
      // the second stage and exactly 200 the first. This relies on rows rising in threshold; an
      // override changes a row's threshold but not its place.
      for (std::size_t i = stages.size(); i-- > 0;) {
        std::uint32_t threshold = stages[i].threshold;
        if (!game.stage_threshold_overrides.empty())
          if (auto o = game.stage_threshold_overrides.find(stages[i].form); o != game.stage_threshold_overrides.end())
            threshold = o->second;
        if (static_cast<double>(threshold) <= value) {
          next = i;
          break;
        }
      }
    }
    const std::optional<FormId> new_form = next ? std::optional(stages[*next].form) : std::nullopt;
    if (old == new_form) continue;

    const std::optional<std::size_t> old_at = position(stages, old);
    // Leaving comes before entering: if both stages shared a spell, the reverse order would strip
    // the one just granted.
    if (old_at) leave_stage(game, stages[*old_at]);
    if (!next) {
      game.player.need_stages.erase(code);
    } else {
      game.player.need_stages[code] = *new_form;
      if (auto spell = stage_spell(game, stages[*next])) (void)add_spell(game, PLAYER_REF, *spell);
    }
    // The event names the stage's own spell even where an override replaced or removed it.
    record_event(game, event::NeedStageChanged{new_form, next ? std::optional(stages[*next].spell) : std::nullopt,
                                               value, PLAYER_REF, code});
    notify(game, code, old_at, next);
  }
}

}  // namespace ziz::game
