/*
 * Maps each record type to a list of JSON keys at compile time: a Shape specialization inherits
 * from Fields, and each entry ties a key to a member pointer and to the codec that writes its
 * value. Rec hands a member on to the Shape of its own type, so PlayerState at the end pulls in
 * the smaller records above it. The small shapes come first because C++ wants an explicit
 * specialization declared before any use that would instantiate it. The code holds no state and
 * runs in no order of its own; key, member and codec are the whole contract.
 */
#pragma once
// The player's record and the progress records it shares with the co-op
// characters. Most members are left out when they hold nothing, so a new
// character's record is short.

#include "ziz/game/json/shape.hpp"
#include "ziz/game/state/saved_player.hpp"

namespace ziz::game::shape {

// No member here is required, so an entry with nothing set has no keys of its own, and the form it
// is filed under in PlayerState::challenges is what identifies it. The codecs differ on purpose:
// progress and times go through Num, while carry goes through F64 and can hold a fraction.
template <>
struct Shape<ChallengeProgress>
    : Fields<WhenSet<"unlocked", &ChallengeProgress::unlocked, Bool>,
             WhenSet<"completed", &ChallengeProgress::completed, Bool>,
             WhenSet<"not_recurring", &ChallengeProgress::not_recurring, Bool>,
             WhenSet<"progress", &ChallengeProgress::progress, Num>,
             WhenSet<"carry", &ChallengeProgress::carry, F64>,
             WhenSet<"times", &ChallengeProgress::times, Num>> {};

// Both keys are required. The record doesn't name the weapon: that comes from the form key of
// PlayerState::weapon_poisons, so an entry can't be understood once taken out of that map.
template <>
struct Shape<WeaponPoison> : Fields<Always<"poison", &WeaponPoison::poison, Form>,
                                    Always<"hits", &WeaponPoison::hits, Num>> {};

// All three flags are written even when false. PlayerState writes the whole record only when it is
// set, so a missing "fast_travel" and one with three false flags stay distinct in the JSON.
template <>
struct Shape<FastTravelState>
    : Fields<Always<"travel_disabled", &FastTravelState::travel_disabled, Bool>,
             Always<"wait_disabled", &FastTravelState::wait_disabled, Bool>,
             Always<"keep", &FastTravelState::keep, Bool>> {};

// Zeros are kept: a record with 2 won and 0 lost still has both "won" and "lost". These sit as
// values in CaravanState::records, one for each form key.
template <>
struct Shape<CaravanRecord> : Fields<Always<"won", &CaravanRecord::won, Num>,
                                     Always<"lost", &CaravanRecord::lost, Num>,
                                     Always<"winnings", &CaravanRecord::winnings, Num>,
                                     Always<"losses", &CaravanRecord::losses, Num>,
                                     Always<"biggest_pot", &CaravanRecord::biggest_pot, Num>> {};

// Each part is left out on its own, so a state with only records has no "cards" or "deck" key.
// CoopCharacter writes its caravan through this same shape, so a change here alters both the
// player's JSON and the partners'.
template <>
struct Shape<CaravanState> : Fields<WhenSet<"cards", &CaravanState::cards, Forms>,
                                    WhenSet<"deck", &CaravanState::deck, Forms>,
                                    WhenSet<"help", &CaravanState::help, Num>,
                                    WhenSet<"records", &CaravanState::records, FormMap<Rec>>> {};

// The line is a two-element array, form first and flag second, with no keys to tell them apart;
// swapping the codecs or the tuple's order changes the format. A stage 20 without a line is just
// {"stage":20}.
template <>
struct Shape<ClaimedStage> : Fields<Always<"stage", &ClaimedStage::stage, Num>,
                                    WhenSet<"line", &ClaimedStage::line, Tuple<Form, Bool>>> {};

// Each form in stages leads to a list of ClaimedStage records, for example
// [{"stage":10},{"stage":20}], while done holds bare numbers for each form. A reputation value is
// a pair of floating-point numbers told apart by position alone.
template <>
struct Shape<ClaimsState>
    : Fields<WhenSet<"stages", &ClaimsState::stages, FormMap<List<Rec>>>,
             WhenSet<"done", &ClaimsState::done, FormMap<List<Num>>>,
             WhenSet<"reputation", &ClaimsState::reputation, FormMap<Tuple<F64, F64>>>,
             WhenSet<"markers", &ClaimsState::markers, Forms>> {};

// The entries of sat_out are text, not forms, so they don't go through the form codec that the
// other lists of this kind use.
template <>
struct Shape<QuestSyncState> : Fields<WhenSet<"on", &QuestSyncState::on, Bool>,
                                      WhenSet<"sat_out", &QuestSyncState::sat_out, List<Text>>> {};

// The three number lists use F32, single precision, where the player's other fractional values use
// F64. They and head_parts keep their keys even when empty, whereas hair, hair_color and eyes
// vanish when unset. Values in the lists have no labels, so their order carries the meaning.
template <>
struct Shape<CharacterLook> : Fields<Always<"race", &CharacterLook::race, Form>,
                                     Always<"female", &CharacterLook::female, Bool>,
                                     WhenSet<"hair", &CharacterLook::hair, Form>,
                                     WhenSet<"hair_color", &CharacterLook::hair_color, List<Num>>,
                                     WhenSet<"eyes", &CharacterLook::eyes, Form>,
                                     Always<"head_parts", &CharacterLook::head_parts, Forms>,
                                     Always<"fggs", &CharacterLook::fggs, List<F32>>,
                                     Always<"fgga", &CharacterLook::fgga, List<F32>>,
                                     Always<"fgts", &CharacterLook::fgts, List<F32>>> {};

// Only the unit is required; quest and reference are each left out separately. The flags
// themselves are in PlayerState::controls_disabled, and this record is an optional companion to
// them.
template <>
struct Shape<ControlsDisabledBy>
    : Fields<Always<"unit", &ControlsDisabledBy::unit, Text>,
             WhenSet<"quest", &ControlsDisabledBy::quest, Form>,
             WhenSet<"reference", &ControlsDisabledBy::reference, Form>> {};

// As with FastTravelState, false is written out. PlayerState::all_markers being absent therefore
// differs from its being present with all three options off.
template <>
struct Shape<MarkerOptions> : Fields<Always<"shown", &MarkerOptions::shown, Bool>,
                                     Always<"travel", &MarkerOptions::travel, Bool>,
                                     Always<"skip_hidden", &MarkerOptions::skip_hidden, Bool>> {};

using FloatPairs = Tuple<F64, F64>;
using PS = PlayerState;

// Only xp and controls_disabled are written whatever they hold. The keys of CoopCharacter all
// appear here too, with the same codecs, so a change to a shared one such as perks or tag_slots
// has to be made in both lists to keep them alike. A key string is separate from its member
// pointer: renaming a member without updating the pointer fails to compile, but editing a string
// compiles and silently changes the saved format. The order of perks is held apart in perk_order,
// since perks itself is a map from form to number.
template <>
struct Shape<PlayerState>
    : Fields<Always<"xp", &PS::xp, F64>,
             WhenSet<"auto_objectives", &PS::auto_objectives, Bool>,
             WhenSet<"name", &PS::name, Text>,
             WhenSet<"perks", &PS::perks, FormMap<Num>>,
             WhenSet<"perk_order", &PS::perk_order, Forms>,
             WhenSet<"teammate_perks", &PS::teammate_perks, Forms>,
             WhenSet<"notes", &PS::notes, Forms>,
             WhenSet<"notes_read", &PS::notes_read, Forms>,
             WhenSet<"reputation", &PS::reputation, FormMap<FloatPairs>>,
             WhenSet<"reputation_hidden", &PS::reputation_hidden, FormMap<FloatPairs>>,
             WhenSet<"female", &PS::female, Bool>,
             WhenSet<"look", &PS::look, Rec>,
             WhenSet<"tag_skills", &PS::tag_skills, List<Num>>,
             WhenSet<"tag_slots", &PS::tag_slots, DecMap<Num>>,
             WhenSet<"skill_points", &PS::skill_points, DecMap<F64>>,
             WhenSet<"achievements", &PS::achievements, List<Num>>,
             WhenSet<"dead_count", &PS::dead_count, FormMap<Num>>,
             Always<"controls_disabled", &PS::controls_disabled, List<Bool>>,
             WhenSet<"controls_disabled_by", &PS::controls_disabled_by, Rec>,
             WhenSet<"hardcore", &PS::hardcore, Bool>,
             WhenSet<"need_stages", &PS::need_stages, DecMap<Form>>,
             WhenSet<"need_carry", &PS::need_carry, DecMap<F64>>,
             WhenSet<"misc_stats", &PS::misc_stats, DecMap<F64>>,
             WhenSet<"show_quest_items", &PS::show_quest_items, Bool>,
             WhenSet<"map_markers", &PS::map_markers, Forms>,
             WhenSet<"travel_markers", &PS::travel_markers, Forms>,
             WhenSet<"weapon_poisons", &PS::weapon_poisons, FormMap<Rec>>,
             WhenSet<"found_markers", &PS::found_markers, Forms>,
             WhenSet<"all_markers", &PS::all_markers, Rec>,
             WhenSet<"challenges", &PS::challenges, FormMap<Rec>>,
             WhenSet<"fast_travel", &PS::fast_travel, Rec>,
             WhenSet<"enemy_of", &PS::enemy_of, Forms>,
             WhenSet<"enemy_of_crimes", &PS::enemy_of_crimes, FormMap<F64>>,
             WhenSet<"enemy_of_script", &PS::enemy_of_script, Forms>,
             WhenSet<"expelled_from", &PS::expelled_from, Forms>,
             WhenSet<"in_chargen", &PS::in_chargen, Bool>,
             WhenSet<"casino_levels", &PS::casino_levels, FormMap<Num>>,
             WhenSet<"casino_earnings", &PS::casino_earnings, FormMap<Num>>,
             WhenSet<"roulette_help_shown", &PS::roulette_help_shown, Bool>,
             WhenSet<"blackjack_help_shown", &PS::blackjack_help_shown, Bool>,
             WhenSet<"slots_help_shown", &PS::slots_help_shown, Bool>,
             WhenSet<"caravan", &PS::caravan, Rec>,
             WhenSet<"character_id", &PS::character_id, Num>,
             WhenSet<"claims", &PS::claims, Rec>,
             WhenSet<"quest_sync", &PS::quest_sync, Rec>,
             WhenSet<"power_armor", &PS::power_armor, Bool>,
             WhenSet<"young", &PS::young, Bool>,
             WhenSet<"toddler", &PS::toddler, Bool>,
             WhenSet<"no_activation_sound", &PS::no_activation_sound, Form>,
             WhenSet<"location_load_screens_only", &PS::location_load_screens_only, Bool>,
             WhenSet<"topics", &PS::topics, Forms>,
             WhenSet<"level", &PS::level, Num>,
             WhenSet<"race", &PS::race, Form>,
             WhenSet<"hardcore_was_off", &PS::hardcore_was_off, Bool>,
             WhenSet<"murderer", &PS::murderer, Bool>,
             WhenSet<"crime_counts", &PS::crime_counts, FormMap<Tuple<Num, Num>>>,
             WhenSet<"crime_enemies", &PS::crime_enemies, Forms>,
             WhenSet<"crime_enemy_since", &PS::crime_enemy_since, FormMap<F64>>> {};

}  // namespace ziz::game::shape
