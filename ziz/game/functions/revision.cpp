/*
 * Recognises one script by its caller key and tells callers when a change it asks for is to be
 * skipped. Both decisions rest on the same key test, and true means that the attribute or perk
 * stays as it is.
 */
#include "ziz/game/functions/revision.hpp"

#include <fmt/format.h>

#include "ziz/base/actor_values.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/runs/script_call.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

bool is_revision_caller_key(std::string_view key) {
  const std::size_t bar = key.find('|');
  // A key without a '|' never matches, even if it is the bare script text.
  return bar != std::string_view::npos && iequals(key.substr(bar + 1), "SCPT 0x001164A4");
}

bool is_revision_script_key(const ScriptCall& call) { return is_revision_caller_key(call.unit()); }

bool revision_attribute(std::string_view key, std::uint16_t code) {
  if (!is_revision_caller_key(key)) return false;
  log::info("ziz_game::revision",
            fmt::format("revision: keeps {}",
                        fmt::format("the attribute {} (points are moved on the attributes page)",
                                    actor_value_name(code))));
  return true;
}

bool revision_keeps_perk(const Game& game, const ScriptCall& call, FormId target, FormId perk) {
  if (target != PLAYER_REF) return false;
  const snap::PerkData* record = perk_record(game, perk);
  // A perk with no record counts as no trait, so it is kept as well.
  if ((record != nullptr && record->is_trait) || !is_revision_script_key(call)) return false;
  // Only the log line depends on the player having the perk; the answer is true either way.
  if (game.player.perks.contains(perk))
    log::info("ziz_game::revision", fmt::format("revision: keeps the perk {}", form_label(game.data, perk)));
  return true;
}

}  // namespace ziz::game
