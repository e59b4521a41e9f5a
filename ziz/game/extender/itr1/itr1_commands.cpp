#include "ziz/game/extender/itr1/itr1_commands.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/casinos.hpp"
#include "ziz/game/dialogue/weapon_sounds.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/core_command_tables.hpp"
#include "ziz/game/extender/iteration/shared.hpp"
#include "ziz/game/extender/itr1/itr1_internal.hpp"
#include "ziz/game/extender/itr1/itr1_state.hpp"
#include "ziz/game/runs/challenges.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;

constexpr double ALERT_LIMIT = 86400;  // an alert lasts at most a day
constexpr std::uint32_t CHALLENGE_STEP_LIMIT = 10000;
constexpr std::uint8_t BANNED_LEVEL = 4;

ScriptValue num(double x) { return ScriptValue::num(x); }
ScriptValue yes(bool b) { return ScriptValue::num(b ? 1 : 0); }

// ---- alerts, crouching, reference switches ---------------------------------

std::optional<ScriptValue> alerts(const Itr1Call& c) {
  const bool set = c.name == "setalertns";
  if (!c.actor_receiver()) return num(0);
  // The game's alerted actors, which GetIsAlerted reads too: the end of a
  // timed alert, none for one that lasts.
  std::map<FormId, std::optional<double>>& alerted = c.game.alerted_actors;
  const double now = c.game.time;
  if (set) {
    if (!c.flag(0)) {
      alerted.erase(*c.receiver);
      return num(1);
    }
    const std::optional<double> seconds = c.number(1);
    const bool timed = seconds && *seconds > 0;
    alerted.insert_or_assign(*c.receiver, timed ? std::optional<double>(std::min(*seconds, ALERT_LIMIT) + now)
                                                : std::nullopt);
    return num(1);
  }
  auto it = alerted.find(*c.receiver);
  if (it == alerted.end()) return num(0);
  if (!it->second) return num(-1);
  return num(std::max(*it->second - now, 0.0));
}

std::optional<ScriptValue> crouching(const Itr1Call& c) {
  if (!c.actor_receiver()) return num(0);
  Itr1State& s = c.state();
  const bool on = c.flag(0);
  if (c.name == "forcecrouch") {
    s.forced_crouch.insert_or_assign(*c.receiver, on);
  } else {
    if (on) s.crouch_disabled.insert(*c.receiver);
    else s.crouch_disabled.erase(*c.receiver);
    s.forced_crouch.erase(*c.receiver);
  }
  return num(1);
}

std::optional<ScriptValue> reference_switch(const Itr1Call& c, std::set<FormId>& set, bool actor_only,
                                            bool setter) {
  if (actor_only ? !c.actor_receiver() : !c.receiver) return num(0);
  if (!setter) return yes(set.contains(*c.receiver));
  if (c.flag(0)) set.insert(*c.receiver);
  else set.erase(*c.receiver);
  return num(1);
}

// ---- fall damage -----------------------------------------------------------

std::optional<ScriptValue> fall_damage(const Itr1Call& c) {
  Game& g = c.game;
  if (c.name == "getfalldamagemult") {
    const std::optional<FormId> who = c.subject(0);
    return num(who ? fall_damage_mult(g, *who) : g.default_fall_damage_mult.value_or(1.0));
  }
  if (c.name == "clearfalldamagemult") {
    if (const std::optional<FormId> who = c.subject(0)) {
      g.fall_damage_mults.erase(*who);
    } else {
      g.fall_damage_mults.clear();
      g.default_fall_damage_mult.reset();
    }
    return num(1);
  }
  const double given = c.number(0).value_or(1.0);
  if (!std::isfinite(given)) return num(0);
  const double mult = std::clamp(given, 0.0, static_cast<double>(std::numeric_limits<float>::max()));
  const std::optional<FormId> who = c.subject(1);
  if (!who) g.default_fall_damage_mult = mult;
  else if (mult == 1.0) g.fall_damage_mults.erase(*who);
  else g.fall_damage_mults.insert_or_assign(*who, mult);
  return num(1);
}

// ---- keys ------------------------------------------------------------------

std::optional<ScriptValue> keys(const Itr1Call& c) {
  const std::optional<double> given = c.number(0);
  if (!given) return num(0);
  const std::int64_t key = itr1_integer(*given);
  if (key < 1 || key > 65535) return num(0);
  const std::int64_t owner = c.number(1) ? itr1_integer(*c.number(1)) : 0;
  // The key is disabled for the input commands as DisableKey disables it.
  CoreCommandTables& core = core_command_tables(c.game);
  const auto code = static_cast<std::uint16_t>(key);
  std::set<std::int64_t>& owners = core.extended_key_disables[code];
  const bool disable = c.name == "disablekeyex";
  if (disable) {
    owners.insert(owner);
    core.keys.disabled_keys.insert(code);
  } else {
    if (c.args.size() >= 2) owners.erase(owner);
    else owners.clear();
    if (owners.empty()) {
      core.extended_key_disables.erase(code);
      core.keys.disabled_keys.erase(code);
    }
  }
  // Handlers match the name in any case, but GetCurrentEventName answers it
  // as raised here.
  (void)run_event_handler(c.game, disable ? "ITR:OnKeyDisabled" : "ITR:OnKeyEnabled",
                          {num(static_cast<double>(key)), num(static_cast<double>(owner))}, false, 0);
  return num(1);
}

// ---- casinos and challenges ------------------------------------------------

std::optional<ScriptValue> casino_ban(const Itr1Call& c) {
  const std::optional<FormId> casino = c.form(0);
  if (!casino || !is_casino(FormArg{true, *casino}, c.game.data).present) return num(0);
  const std::optional<snap::CasinoData> record = casino_record(c.game, *casino);
  const std::int64_t max = record ? record->max_winnings : 0;
  auto& earnings = c.game.player.casino_earnings;
  if (c.name == "getcasinoban") {
    auto it = earnings.find(*casino);
    return yes(max != 0 && (it == earnings.end() ? 0 : it->second) >= max);
  }
  if (c.flag(1)) {
    earnings.insert_or_assign(*casino, max);
    c.game.player.casino_levels.insert_or_assign(*casino, BANNED_LEVEL);
  } else if (auto it = earnings.find(*casino); it != earnings.end()) {
    it->second = max - 1;
    std::int32_t& level = c.game.player.casino_levels[*casino];
    level = static_cast<std::int32_t>(std::min<std::int64_t>(it->second, 3));
  }
  return num(1);
}

std::optional<ScriptValue> mod_challenge(const Itr1Call& c) {
  const std::optional<FormId> challenge = c.form(0);
  if (!challenge || !c.game.data.challenges.contains(*challenge)) return num(0);
  std::int64_t amount = c.number(1) ? itr1_integer(*c.number(1)) : 0;
  auto& progress = c.game.player.challenges;
  if (amount < 0) {
    ChallengeProgress& p = progress[*challenge];
    const std::uint64_t down = std::min<std::uint64_t>(static_cast<std::uint64_t>(-(amount + 1)) + 1, 0xFFFFFFFFu);
    p.progress = down >= p.progress ? 0 : static_cast<std::uint32_t>(p.progress - down);
    return num(1);
  }
  if (amount == 0) return num(1);
  const snap::ChallengeData* record = challenge_record(c.game, *challenge);
  const std::int64_t threshold = std::max<std::int64_t>(record != nullptr ? record->threshold : 0, 1);
  for (std::uint32_t i = 0; i < CHALLENGE_STEP_LIMIT && amount > 0; ++i) {
    auto it = progress.find(*challenge);
    const std::int64_t current = it == progress.end() ? 0 : it->second.progress;
    const std::int64_t step = std::min(amount, std::max<std::int64_t>(threshold - current, 1));
    const std::optional<std::pair<std::uint32_t, std::uint32_t>> before =
        it == progress.end() ? std::nullopt : std::optional{std::pair{it->second.progress, it->second.times}};
    advance_challenge(c.game, *challenge, static_cast<double>(step));
    it = progress.find(*challenge);
    if (it == progress.end() || std::pair{it->second.progress, it->second.times} == before) break;
    amount -= step;
  }
  return num(1);
}

}  // namespace

// ---- the call --------------------------------------------------------------

bool Itr1Call::actor_receiver() const { return is_actor_receiver(game, receiver); }

std::optional<double> Itr1Call::number(std::size_t i) const {
  if (i >= args.size()) return std::nullopt;
  const auto* n = args[i].as_num();
  return n != nullptr ? std::optional{n->value} : std::nullopt;
}

std::string Itr1Call::text(std::size_t i) const {
  if (i >= args.size()) return {};
  const auto* s = args[i].as_str();
  return s != nullptr ? s->text : std::string{};
}

bool Itr1Call::flag(std::size_t i) const {
  const std::optional<double> n = number(i);
  return n && *n != 0;  // NaN compares unequal to 0: on
}

std::optional<FormId> Itr1Call::form(std::size_t i) const { return arg_form_id(args, i); }

std::optional<FormId> Itr1Call::subject(std::size_t i) const {
  if (const std::optional<FormId> f = form(i)) return f;
  return receiver;
}

Itr1State& itr1_state(Game& game) { return game.modules.get<Itr1State>(); }

Itr1State& Itr1Call::state() const { return itr1_state(game); }

std::int64_t itr1_integer(double x) { return saturate_cast<std::int64_t>(x); }

std::optional<ScriptValue> itr1_actor_command(const Itr1Call& c) {
  const std::string_view n = c.name;
  if (n == "setalertns" || n == "getalertns") return alerts(c);
  if (n == "forcecrouch" || n == "disablecrouching") return crouching(c);
  Itr1State& s = c.state();
  if (n == "setnoweaponsearch" || n == "getnoweaponsearch")
    return reference_switch(c, s.no_weapon_search, true, n.starts_with("set"));
  if (n == "setpreventweaponswitch" || n == "getpreventweaponswitch")
    return reference_switch(c, s.prevent_weapon_switch, true, n.starts_with("set"));
  if (n == "setoncontactwatch" || n == "getoncontactwatch")
    return reference_switch(c, s.on_contact_watch, false, n.starts_with("set"));
  if (n.ends_with("falldamagemult")) return fall_damage(c);
  if (n == "enablekeyex" || n == "disablekeyex") return keys(c);
  if (n == "getcasinoban" || n == "setcasinoban") return casino_ban(c);
  if (n == "modchallenge") return mod_challenge(c);
  return std::nullopt;
}

CommandResult nvse_itr1_commands(Game& game, const CommandContext&, std::string_view name, bool, FormId,
                                 std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  // Names are matched whole and as given: the dispatcher lowers them.
  if (name.size() < 10 || name.size() > 29 || std::ranges::find(ITR1_NAMES, name) == ITR1_NAMES.end())
    return CommandResult{CommandResult::NotMine{}};
  const Itr1Call call{game, name, receiver, args};
  for (auto family : {itr1_actor_command, itr1_radio_command, itr1_view_command, itr1_tile_command,
                      itr1_form_command})
    if (std::optional<ScriptValue> value = family(call)) return CommandResult{std::move(*value)};
  return CommandResult{ScriptValue::num(0)};
}

}  // namespace ziz::game
