#include "ziz/game/extender/nvse_ttw/nvse_ttw_commands.hpp"

#include <cmath>
#include <string>

#include "ziz/base/ascii.hpp"
#include "ziz/base/game_bytes.hpp"
#include "ziz/base/log.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/actors/ash_piles.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/data_modules_state.hpp"
#include "ziz/game/extender/nvse_jip13/nvse_jip13.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"

namespace ziz::game {

std::string extra_misc_stat_key(std::string_view name) { return ascii_lowercase(game_bytes_as_utf8(name)); }

using script::CommandResult;
using script::ScriptValue;

namespace {

constexpr std::string_view TARGET = "ziz_game::nvse_ttw";

// Nothing in this game plays music: the requests keep at least the newest
// 4,096 and at most twice that, so that a script asking every frame holds
// no growing memory.
constexpr std::size_t MUSIC_STATE_REQUESTS_KEPT = 4096;

CommandResult zero() { return CommandResult{ScriptValue::num(0)}; }

using readers::ref_arg;
const std::string* text_arg(std::span<const ScriptValue> args, std::size_t i) {
  return i < args.size() && args[i].as_str() ? &args[i].as_str()->text : nullptr;
}
const double* number_arg(std::span<const ScriptValue> args, std::size_t i) {
  return i < args.size() && args[i].as_num() ? &args[i].as_num()->value : nullptr;
}

std::string hex_id(FormId id) { return fmt::format("0x{:08X}", id); }

bool has_visible_char(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const auto cp = next_utf8(text, pos);
    if (!cp || !is_white_space(*cp)) return true;
  }
  return false;
}

// Only a reference's own blocks are suspended by a wait; a frame of a
// lambda or function (kind 1) never waits here.
bool waiting(const Game& game, std::uint32_t kind, FormId id) {
  return kind == 0 && game.suspended_blocks.contains(InstanceOwner::ref(id));
}

}  // namespace

CommandResult nvse_ttw_commands(Game& game, const CommandContext&, std::string_view name, bool, FormId,
                                std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  if (!NVSE_TTW_NAMES.find(name)) return CommandResult{CommandResult::NotMine{}};

  if (name == "scriptwait") {
    if (!game.running_block || *game.running_block != game.handler_depth) {
      log::info(TARGET, "ScriptWait outside a script's block does not wait");
      return zero();
    }
    const double* wait = number_arg(args, 0);
    game.pending_wait = wait != nullptr ? saturate_cast<std::uint32_t>(*wait) : 0;
    return zero();
  }
  if (name == "isscriptwaiting" || name == "stopscriptwaiting") {
    std::optional<std::pair<std::uint32_t, FormId>> key;
    if (const auto r = ref_arg(args, 0)) key = {1, *r};
    else if (receiver) key = {0, *receiver};
    if (name == "isscriptwaiting") return CommandResult{ScriptValue::num(key && waiting(game, key->first, key->second) ? 1 : 0)};
    if (key && key->first == 0) game.suspended_blocks.erase(InstanceOwner::ref(key->second));
    return zero();
  }
  if (name == "setmusicstate") {
    const double* state = number_arg(args, 0);
    const std::int64_t n = state != nullptr ? saturate_cast<std::int64_t>(*state) : -1;
    if (n >= 0 && n <= 2) {
      auto& requests = data_modules_state(game).music_state_requests;
      requests.push_back(static_cast<std::uint8_t>(n));
      if (requests.size() >= 2 * MUSIC_STATE_REQUESTS_KEPT)
        requests.erase(requests.begin(), requests.end() - static_cast<std::ptrdiff_t>(MUSIC_STATE_REQUESTS_KEPT));
    } else {
      log::info(TARGET, "SetMusicState: not 0, 1 or 2, nothing done");
    }
    return zero();
  }
  if (name == "markactivatorashpile") {
    if (const auto r = ref_arg(args, 0))
      if (const std::optional<std::vector<FormId>> forms = forms_or_list(game, *r))
        for (FormId id : *forms)
          // A clone of an activator is one too.
          if (record_type(game.data, clone_source(game, id)) == "ACTI")
            data_modules_state(game).ash_pile_activators.insert(id);
    return zero();
  }
  if (name == "attachashpileex") {
    const auto activator = ref_arg(args, 0);
    if (!activator || !receiver) return zero();
    const DataModuleState* state = game.modules.find<DataModuleState>();
    if (state == nullptr || !state->ash_pile_activators.contains(*activator)) {
      log::info(TARGET, fmt::format("AttachAshPileEx on {}: {} is not marked as an ash pile (MarkActivatorAshPile), no pile",
                                    hex_id(*receiver), hex_id(*activator)));
      return zero();
    }
    if (Result<FormId> pile = attach_ash_pile(game, *receiver, *activator); !pile)
      log::info(TARGET, fmt::format("AttachAshPileEx on {}: {}", hex_id(*receiver), pile.error().message));
    return zero();
  }
  if (name == "setterminaluimodel") {
    const auto r = ref_arg(args, 0);
    if (!r) return zero();
    const std::string* model = text_arg(args, 1);
    if (model != nullptr && !has_visible_char(*model)) model = nullptr;
    const std::optional<std::vector<FormId>> forms = forms_or_list(game, *r);
    // Each member keeps its own copy of the model's path: the run pays for them.
    if (!forms || (model != nullptr && !charge_work(game, forms->size() * model->size()))) return zero();
    auto& models = data_modules_state(game).terminal_ui_models;
    for (FormId id : *forms) {
      if (model != nullptr) models.insert_or_assign(id, *model);
      else models.erase(id);
    }
    return zero();
  }
  if (name == "modextramiscstat") {
    const std::string* stat = text_arg(args, 0);
    const double* amount = number_arg(args, 1);
    if (stat == nullptr || amount == nullptr) return zero();
    if (auto it = game.extra_misc_stats.find(extra_misc_stat_key(*stat)); it != game.extra_misc_stats.end())
      it->second += static_cast<double>(saturate_cast<std::int64_t>(*amount));
    return zero();
  }
  if (name == "initextramiscstat") {
    if (const std::string* stat = text_arg(args, 0)) game.extra_misc_stats.try_emplace(extra_misc_stat_key(*stat), 0.0);
    return zero();
  }
  // theotherotherwhitemeat, donnerreedkuruparty
  if (receiver) {
    const double* on = number_arg(args, 0);
    actor_entry_mut(game, *receiver).eaten = on != nullptr && !(*on == 0);
  }
  return zero();
}

}  // namespace ziz::game
