/*
 * Holds the script functions that read and change the player's saved record, bound to their
 * opcodes in one table. A handler reads the arguments it needs first, and ZIZ_TRY returns early
 * with the error, so a bad required argument leaves the record unchanged. Queries look entries up
 * without creating them and treat a missing one as 0 or false, while setters answer 0 whether or
 * not they changed something. Besides the handlers, one function raises the power armour message
 * box for other code.
 */
#include "ziz/game/actors/player_record_functions.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/actors/note_messages.hpp"
#include "ziz/game/actors/reputation.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/rules/needs.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/stored_number.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t FOUND_MARKERS_STAT = 1;
constexpr std::int32_t CASINO_BANNED = 4;

// A flag that reads as a number other than 0; NaN is set.
Result<bool> arg_flag(CallArgs args, std::size_t i) {
  const double x = ZIZ_TRY(arg_number(args, i));
  return x != 0;
}

// The two setters that use this create the challenge's entry on first use. Refusing forms without
// a challenge record keeps entries for other forms out of the player's record.
Result<FormId> challenge_argument(const Game& game, CallArgs args) {
  const FormId id = ZIZ_TRY(arg_form(args, 0));
  if (!game.data.challenges.contains(id)) return fail("{} is not a challenge", form_label(game.data, id));
  return id;
}

// A count that fails reads as 0, so callers treat the item as not held.
std::int32_t held(Game& game, FormId item) {
  const auto n = sim::item_count(game.sim, PLAYER_REF, item);
  return n ? *n : 0;
}

CallResult add_note_function(Game& game, const ScriptCall&, CallArgs args) {
  const FormId note = ZIZ_TRY(arg_form(args, 0));
  // A new note shows its "note added" corner message; AddNoteNS gives none.
  if (add_note(game, note)) note_messages(game).pending_note_messages.push_back(note);
  return CallValue::num(0);
}

// A note can be in the note list, in the inventory or in both, and get_has_note accepts either.
// Both places are therefore cleared, the inventory of every copy counted.
CallResult remove_note(Game& game, const ScriptCall&, CallArgs args) {
  const FormId note = ZIZ_TRY(arg_form(args, 0));
  game.player.notes.erase(note);
  if (const std::int32_t count = held(game, note); count >= 1)
    ziz::ignore(sim::remove_item(game.sim, PLAYER_REF, note, count),
                "the note was counted in the player's inventory just above");
  return CallValue::num(0);
}

CallResult get_has_note(Game& game, const ScriptCall&, CallArgs args) {
  const FormId note = ZIZ_TRY(arg_form(args, 0));
  return CallValue::yes_no(held(game, note) > 0 || game.player.notes.contains(note));
}

CallResult add_achievement(Game& game, const ScriptCall&, CallArgs args) {
  // In a replay the function leaves before reading its argument, so a bad argument gives no error
  // there.
  if (game.coop_replay) return CallValue::num(0);
  const double n = ZIZ_TRY(arg_number(args, 0));
  game.player.achievements.insert(saturate_cast<std::int32_t>(n));
  return CallValue::num(0);
}

CallResult get_pc_misc_stat(Game& game, const ScriptCall&, CallArgs args) {
  const std::uint16_t code = ZIZ_TRY(arg_code(args, 0));
  auto it = game.player.misc_stats.find(code);
  double value = it == game.player.misc_stats.end() ? 0 : it->second;
  // The markers are added while reading and are not part of the stored number: 3 stored and 5
  // markers found answer 8.
  if (code == FOUND_MARKERS_STAT) value += static_cast<double>(game.player.found_markers.size());
  return CallValue::num(value);
}

CallResult mod_pc_misc_stat(Game& game, const ScriptCall&, CallArgs args) {
  // The amount is read first, so its error is the one reported.
  const double amount = ZIZ_TRY(arg_number(args, 1));
  const std::uint16_t code = ZIZ_TRY(arg_code(args, 0));
  // A statistic the save cannot write (a NaN amount, or a sum past the
  // largest number) stays as it was.
  auto it = game.player.misc_stats.find(code);
  // A missing statistic counts as 0, so adding 1.5 and then 1 stores 1.5 and then 2.5. The sum
  // starts from the stored number without the found markers, because storing the total that
  // get_pc_misc_stat answers would count them twice.
  const std::optional<double> sum = sim::storable_f64((it == game.player.misc_stats.end() ? 0.0 : it->second) + amount);
  if (sum) game.player.misc_stats.insert_or_assign(code, *sum);
  return CallValue::num(0);
}

CallResult unlock_challenge(Game& game, const ScriptCall&, CallArgs args) {
  const FormId challenge = ZIZ_TRY(challenge_argument(game, args));
  // The index operator creates the entry when the challenge has none yet.
  game.player.challenges[challenge].unlocked = true;
  return CallValue::num(0);
}

CallResult get_challenge_completed(Game& game, const ScriptCall&, CallArgs args) {
  const FormId challenge = ZIZ_TRY(challenge_argument(game, args));
  // A lookup with find keeps a mere question from adding an entry to the record.
  auto it = game.player.challenges.find(challenge);
  return CallValue::yes_no(it != game.player.challenges.end() && it->second.completed);
}

CallResult remove_recurring_from_challenge(Game& game, const ScriptCall&, CallArgs args) {
  const FormId challenge = ZIZ_TRY(challenge_argument(game, args));
  game.player.challenges[challenge].not_recurring = true;
  return CallValue::num(0);
}

CallResult is_player_tag_skill(Game& game, const ScriptCall&, CallArgs args) {
  const std::uint16_t skill = ZIZ_TRY(arg_code(args, 0));
  return CallValue::yes_no(game.player.tag_skills.contains(skill));
}

// Two records are kept in step here: tag_slots tells which skill sits in slots 0 to 3, and
// tag_skills is the set that is_player_tag_skill reads. When the slot argument is missing or
// unreadable, the skill is tagged without taking a slot.
CallResult set_player_tag_skill(Game& game, const ScriptCall&, CallArgs args) {
  const std::uint16_t skill = ZIZ_TRY(arg_code(args, 0));
  if (const Result<double> slot = arg_number(args, 1)) {
    // The condition is written as a negated range so that NaN, which fails every comparison, is
    // turned away too. Slot 4 is already outside, and then the skill is not tagged either.
    if (!(*slot >= 0 && *slot < 4)) return CallValue::num(0);
    const auto index = saturate_cast<std::uint8_t>(*slot);
    auto& slots = game.player.tag_slots;
    const auto old = slots.find(index);
    // The old skill is copied now because the assignment below overwrites it through the same map
    // entry. Putting a skill into the slot it already has replaces nothing, so nothing is
    // untagged.
    const std::optional<std::uint16_t> replaced =
        old != slots.end() && old->second != skill ? std::optional<std::uint16_t>(old->second) : std::nullopt;
    // The slot is written before the search below, which would otherwise find the old skill in the
    // very slot it is leaving. With 41 in slots 0 and 2, putting 40 into slot 0 keeps 41 tagged;
    // with 41 in slot 0 alone, 41 loses its tag.
    slots.insert_or_assign(index, skill);
    // The replaced skill stays tagged while another slot holds it.
    if (replaced && std::ranges::none_of(slots, [&](const auto& s) { return s.second == *replaced; }))
      game.player.tag_skills.erase(*replaced);
  }
  game.player.tag_skills.insert(skill);
  return CallValue::num(0);
}

CallResult get_casino_winnings_level(Game& game, const ScriptCall&, CallArgs args) {
  const FormId casino = ZIZ_TRY(arg_form(args, 0));
  auto it = game.player.casino_levels.find(casino);
  const std::int32_t level = it == game.player.casino_levels.end() ? 0 : it->second;
  // The tweak changes the answer and not the record: a stored 4 reads as 3, and reads as 4 again
  // once the tweak is off.
  return CallValue::num(game.tweaks.bNoCasinoBans && level == CASINO_BANNED ? CASINO_BANNED - 1 : level);
}

CallResult add_topic(Game& game, const ScriptCall&, CallArgs args) {
  const FormId topic = ZIZ_TRY(arg_form(args, 0));
  FormList& topics = game.player.topics;
  // The list is saved and only grows: the run pays for walking it, so that a
  // script adding topics in a loop stays within its budget.
  if (!charge_work(game, topics.size())) return CallValue::num(0);
  // A topic already listed keeps its place and records no second event.
  if (std::ranges::find(topics, topic) != topics.end()) return CallValue::num(0);
  // New topics go to the front, so the list runs from the newest to the oldest.
  topics.insert(topics.begin(), topic);
  record_event(game, event::TopicAdded{std::nullopt, topic});
  return CallValue::num(0);
}

CallResult get_reputation(Game& game, const ScriptCall&, CallArgs args) {
  const FormId reputation = ZIZ_TRY(arg_form(args, 0));
  const double axis = ZIZ_TRY(arg_number(args, 1));
  const std::int32_t side = saturate_cast<std::int32_t>(axis);
  // Side 0 reads the first number of the pair and side 1 the second. Another side answers 0 here,
  // while set_reputation_function reports it as an error.
  if (side != 0 && side != 1) return CallValue::num(0);
  auto it = game.player.reputation.find(reputation);
  if (it == game.player.reputation.end()) return CallValue::num(0);
  return CallValue::num(side == 0 ? it->second.first : it->second.second);
}

CallResult set_reputation_function(Game& game, const ScriptCall&, CallArgs args) {
  const FormId reputation = ZIZ_TRY(arg_form(args, 0));
  const std::uint8_t axis = ZIZ_TRY(arg_reputation_axis(game, args));
  const double value = ZIZ_TRY(arg_number(args, 2));
  set_reputation(game, reputation, axis, value);
  return CallValue::num(0);
}

CallResult get_in_char_gen(Game& game, const ScriptCall&, CallArgs) {
  return CallValue::yes_no(game.player.in_chargen);
}

CallResult set_in_char_gen(Game& game, const ScriptCall&, CallArgs args) {
  game.player.in_chargen = ZIZ_TRY(arg_flag(args, 0));
  return CallValue::num(0);
}

CallResult is_hardcore(Game& game, const ScriptCall&, CallArgs) { return CallValue::yes_no(hardcore_on(game)); }

CallResult set_hardcore_function(Game& game, const ScriptCall&, CallArgs args) {
  set_hardcore(game, ZIZ_TRY(arg_flag(args, 0)));
  return CallValue::num(0);
}

CallResult is_always_hardcore(Game& game, const ScriptCall&, CallArgs) {
  // Hardcore mode being on is not enough: the record must also show that it was not off before.
  return CallValue::yes_no(hardcore_on(game) && !game.player.hardcore_was_off);
}

CallResult set_pc_can_use_power_armor(Game& game, const ScriptCall&, CallArgs args) {
  const bool allowed = ZIZ_TRY(arg_flag(args, 0));
  game.player.power_armor = allowed;
  // The simulation's flag combines the player's own training with the tweak, while the record
  // keeps the training alone. With the tweak on, an argument of 0 stores false in the record and
  // still leaves the simulation's flag true.
  game.sim.power_armor_training = allowed || game.tweaks.bPowerArmorNeedsNoTraining;
  return CallValue::num(0);
}

// Ties opcodes to handlers. Two opcodes share get_casino_winnings_level, so both script names give
// the same answer.
constexpr std::array BINDINGS{
    FunctionBinding{0x117c, add_note_function},
    FunctionBinding{0x117d, remove_note},
    FunctionBinding{0x117e, get_has_note},
    FunctionBinding{0x114a, add_achievement},
    FunctionBinding{0x1138, get_pc_misc_stat},
    FunctionBinding{0x1137, mod_pc_misc_stat},
    FunctionBinding{0x125e, unlock_challenge},
    FunctionBinding{0x1266, get_challenge_completed},
    FunctionBinding{0x126c, remove_recurring_from_challenge},
    FunctionBinding{0x11ce, is_player_tag_skill},
    FunctionBinding{0x11cd, set_player_tag_skill},
    FunctionBinding{0x125c, get_casino_winnings_level},
    FunctionBinding{0x1262, get_casino_winnings_level},
    FunctionBinding{0x1058, add_topic},
    FunctionBinding{0x123d, get_reputation},
    FunctionBinding{0x1238, set_reputation_function},
    FunctionBinding{0x127f, get_in_char_gen},
    FunctionBinding{0x10e7, set_in_char_gen},
    FunctionBinding{0x124a, is_hardcore},
    FunctionBinding{0x124b, set_hardcore_function},
    FunctionBinding{0x126b, is_always_hardcore},
    FunctionBinding{0x1229, set_pc_can_use_power_armor},
};

}  // namespace

// The result tells three outcomes apart: no such message gives false and 0, a box already waiting
// gives false and its id, and a newly raised box gives true and its id.
PowerArmorMessage power_armor_message(Game& game) {
  const std::optional<FormId> id = form_by_editor_id(game.data, "PowerArmorMessage");
  if (!id) return {};
  // Without this search, repeated tries to put the armour on would stack up copies of the same
  // box.
  if (std::ranges::find(game.boxes, *id) != game.boxes.end()) return {false, *id};
  record_event(game, event::MessageShown{{}, {}, message_text(game, *id), *id});
  push_message_box(game, *id);
  return {true, *id};
}

FunctionFamily player_record_functions() { return BINDINGS; }

}  // namespace ziz::game
