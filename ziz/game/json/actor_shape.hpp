/*
 * Describes, as types, how the per-actor state is laid out as JSON objects. Each record has a
 * Shape specialization whose Fields list ties a key to a struct member and to the codec that
 * writes it. Always and WhenSet decide whether a key may be missing. Records nest through Rec,
 * alone or inside List and FormMap, which leads from the actor entry to its hits, knock-out,
 * furniture and faces, and from the awareness entry to its alarms and targets. Enums go out as
 * names from constant tables, and one hand-written codec covers the alarm cause, whose form
 * varies.
 */
#pragma once
// The per-actor records: the actor entry, which leaves every member out at
// its default, with the hit, knock-out, furniture and face records it
// holds; and the awareness entry, which never leaves a member out.

#include "ziz/game/json/player_shape.hpp"
#include "ziz/game/json/shape.hpp"
#include "ziz/game/state/actor_entry.hpp"
#include "ziz/game/state/knock_out_causes.hpp"
#include "ziz/game/state/saved_records.hpp"

namespace ziz::game::shape {

// Only "explosion" may be missing, so a hit from anything else is written with four keys. The
// actor entry uses this same shape for both "last_hit" and "killing_hit", and a change here alters
// both.
template <>
struct Shape<HitRecord> : Fields<Always<"attacker", &HitRecord::attacker, Form>,
                                 Always<"weapon", &HitRecord::weapon, Form>,
                                 Always<"location", &HitRecord::location, Num>,
                                 Always<"critical", &HitRecord::critical, Bool>,
                                 WhenSet<"explosion", &HitRecord::explosion, Bool>> {};

// "cause" and "at" stand in every knock-out, and the cause is written as a name, not a number. The
// other four keys show up only when set, so a reader has to take a missing one as its default.
template <>
struct Shape<KnockOut> : Fields<Always<"cause", &KnockOut::cause, Name<KNOCK_OUT_CAUSE_NAMES>>,
                                Always<"at", &KnockOut::at, F64>,
                                WhenSet<"facing_up", &KnockOut::facing_up, Bool>,
                                WhenSet<"held", &KnockOut::held, Bool>,
                                WhenSet<"rising", &KnockOut::rising, F64>,
                                WhenSet<"pushed", &KnockOut::pushed, Bool>> {};

// All three members are written whatever they hold. Having no furniture is expressed one level up,
// where the actor entry leaves out the whole "furniture" key.
template <>
struct Shape<FurnitureUse> : Fields<Always<"reference", &FurnitureUse::reference, Form>,
                                    Always<"marker_id", &FurnitureUse::marker_id, Num>,
                                    Always<"state", &FurnitureUse::state, Num>> {};

// One element of the actor entry's "face_matches" list. The percent and both lists go through the
// single-precision codec, unlike most numbers of the actor entry, which use F64. A list that is
// not set has no key.
template <>
struct Shape<FaceMatch> : Fields<Always<"source", &FaceMatch::source, Form>,
                                 Always<"percent", &FaceMatch::percent, F32>,
                                 WhenSet<"fggs", &FaceMatch::fggs, List<F32>>,
                                 WhenSet<"fgga", &FaceMatch::fgga, List<F32>>> {};

using AE = ActorEntry;

// Every key is left out at its default; "holds nothing" for the whole entry
// is the game's own test for a newly made entry, which a co-op partner's
// "extra" uses.
template <>
struct Shape<ActorEntry>
    : Fields<WhenSet<"dead", &AE::dead, Bool>,
             WhenSet<"destroyed", &AE::destroyed, Bool>,
             WhenSet<"ghost", &AE::ghost, Bool>,
             WhenSet<"ghost_off", &AE::ghost_off, Bool>,
             WhenSet<"caught_pickpocket", &AE::caught_pickpocket, Bool>,
             WhenSet<"restrained", &AE::restrained, Bool>,
             WhenSet<"woken_until", &AE::woken_until, F64>,
             WhenSet<"unconscious", &AE::unconscious, Bool>,
             WhenSet<"marked_for_delete", &AE::marked_for_delete, Bool>,
             WhenSet<"teammate", &AE::teammate, Bool>,
             WhenSet<"vats_target", &AE::vats_target, Bool>,
             WhenSet<"combat_style", &AE::combat_style, Form>,
             WhenSet<"alerted", &AE::alerted, Bool>,
             WhenSet<"force_sneak", &AE::force_sneak, Bool>,
             WhenSet<"factions", &AE::factions, FormMap<Num>>,
             WhenSet<"actor_values", &AE::actor_values, DecMap<F64>>,
             WhenSet<"av_permanent", &AE::av_permanent, DecMap<F64>>,
             WhenSet<"av_damage", &AE::av_damage, DecMap<F64>>,
             WhenSet<"av_temporary", &AE::av_temporary, DecMap<F64>>,
             WhenSet<"script_package", &AE::script_package, Form>,
             WhenSet<"current_package", &AE::current_package, Form>,
             WhenSet<"package_goal_met", &AE::package_goal_met, Bool>,
             WhenSet<"package_relocated", &AE::package_relocated, Bool>,
             WhenSet<"package_chosen_at", &AE::package_chosen_at, FormMap<F32>>,
             WhenSet<"package_due", &AE::package_due, F64>,
             WhenSet<"package_blocked", &AE::package_blocked, FormMap<F32>>,
             WhenSet<"package_ends", &AE::package_ends, Tuple<Form, F64>>,
             WhenSet<"package_ends_by_schedule", &AE::package_ends_by_schedule, Bool>,
             WhenSet<"ai_reset", &AE::ai_reset, Bool>,
             WhenSet<"ai_off", &AE::ai_off, Bool>,
             WhenSet<"essential", &AE::essential, Bool>,
             WhenSet<"killer", &AE::killer, Form>,
             WhenSet<"died_day", &AE::died_day, F64>,
             WhenSet<"death_cause", &AE::death_cause, Num>,
             WhenSet<"furniture", &AE::furniture, Rec>,
             WhenSet<"last_hit", &AE::last_hit, Rec>,
             WhenSet<"killing_hit", &AE::killing_hit, Rec>,
             WhenSet<"limbs_gone", &AE::limbs_gone, DecMap<Bool>>,
             WhenSet<"last_target", &AE::last_target, Form>,
             WhenSet<"knocked_out", &AE::knocked_out, Rec>,
             WhenSet<"concussed_until", &AE::concussed_until, F64>,
             WhenSet<"head_crippled", &AE::head_crippled, Bool>,
             WhenSet<"weapon_out", &AE::weapon_out, Bool>,
             WhenSet<"player_damage", &AE::player_damage, F64>,
             WhenSet<"total_damage", &AE::total_damage, F64>,
             WhenSet<"damage", &AE::damage, F64>,
             WhenSet<"burning", &AE::burning, F64>,
             WhenSet<"spells", &AE::spells, Forms>,
             WhenSet<"abilities_given", &AE::abilities_given, Bool>,
             WhenSet<"ability_race", &AE::ability_race, Form>,
             WhenSet<"dispelled", &AE::dispelled, Forms>,
             WhenSet<"worn_dispelled", &AE::worn_dispelled, Forms>,
             WhenSet<"perks", &AE::perks, FormMap<Num>>,
             WhenSet<"broadcast", &AE::broadcast, Bool>,
             WhenSet<"ignore_crime", &AE::ignore_crime, Bool>,
             WhenSet<"ignore_friendly_hits", &AE::ignore_friendly_hits, Bool>,
             WhenSet<"talking_actor", &AE::talking_actor, Form>,
             WhenSet<"talking_actor_set", &AE::talking_actor_set, Bool>,
             WhenSet<"critical_stage", &AE::critical_stage, Num>,
             WhenSet<"ash_pile", &AE::ash_pile, Form>,
             WhenSet<"ash_pile_source", &AE::ash_pile_source, Form>,
             WhenSet<"scale", &AE::scale, F64>,
             WhenSet<"level", &AE::level, Num>,
             WhenSet<"race", &AE::race, Form>,
             WhenSet<"female", &AE::female, Bool>,
             WhenSet<"eaten", &AE::eaten, Bool>,
             WhenSet<"minimal_use", &AE::minimal_use, Bool>,
             WhenSet<"talked_to_pc", &AE::talked_to_pc, Bool>,
             WhenSet<"pin_health", &AE::pin_health, F32>,
             WhenSet<"dispositions", &AE::dispositions, FormMap<F64>>,
             WhenSet<"merchant_container", &AE::merchant_container, Form>,
             WhenSet<"merchant_container_cleared", &AE::merchant_container_cleared, Bool>,
             WhenSet<"waiting", &AE::waiting, Form>,
             WhenSet<"face_matches", &AE::face_matches, List<Rec>>,
             WhenSet<"rolls", &AE::rolls, Num>,
             WhenSet<"npc_weapon_mods_rolled", &AE::npc_weapon_mods_rolled, Bool>> {
  static bool nothing(const ActorEntry& e) { return actor_entry_is_default(e); }
};

// ---- awareness -----------------------------------------------------------------

inline constexpr std::array<std::string_view, 4> AWARENESS_LEVEL_NAMES{"Normal", "Alert", "Combat",
                                                                       "Lost"};
// Used only by the alarm cause codec, for the value inside {"Event": ...}. Names are looked up by
// the enumerator's number, so they must stay in the order of the enum.
inline constexpr std::array<std::string_view, 4> ALARM_EVENT_NAMES{"Bullet", "Beam", "Explosion",
                                                                   "Generic"};
// "Event" needs its place here although the codec never writes it from this table: it keeps the
// names after it in position. Taking it out would move "Hurt" from 2 to 1 and give later causes
// the wrong name.
inline constexpr std::array<std::string_view, 5> ALARM_CAUSE_NAMES{"Noticed", "Event", "Hurt",
                                                                   "LostTarget", "Ally"};
// Indexed by the band's number: 0 "Hidden", 1 "Noticed", 2 "Detected". The "Noticed" among the
// alarm causes is a separate entry in a separate table.
inline constexpr std::array<std::string_view, 3> DETECTION_BAND_NAMES{"Hidden", "Noticed",
                                                                      "Detected"};

// A unit variant by its name; `Event` as {"Event": the event's name}.
struct AlarmCauseCodec {
  // The cause has two JSON forms, so none of the plain codecs fits. A hurt actor gives the string
  // "Hurt", while an event that is a beam gives {"Event":"Beam"}.
  static void put(JsonOut& o, const AlarmCause& c) {
    // Every kind but Event ends here with its bare name. The event member is not written for these
    // kinds, so whatever it holds does not show in the text.
    if (c.kind != AlarmCause::Kind::Event) return Name<ALARM_CAUSE_NAMES>::put(o, c.kind);
    // The object is written by hand in three pieces: opening brace with key and colon, the event's
    // name, closing brace. They must stay together and in this order for the JSON to be valid.
    o.bytes(R"({"Event":)");
    Name<ALARM_EVENT_NAMES>::put(o, c.event);
    o.byte('}');
  }
};

// An element of the awareness entry's "alarms". No key is ever missing, but "cause" may be a
// string or an object, so a reader must accept both under that one key.
template <>
struct Shape<Alarm> : Fields<Always<"owner", &Alarm::owner, Form>,
                             Always<"at", &Alarm::at, Pos>,
                             Always<"size", &Alarm::size, F64>,
                             Always<"cause", &Alarm::cause, AlarmCauseCodec>,
                             Always<"raised", &Alarm::raised, F64>,
                             Always<"refreshed", &Alarm::refreshed, F64>,
                             Always<"expires", &Alarm::expires, F64>> {};

// A value of the "targets" map, which is keyed by form, so the record itself does not name its
// target. All five keys are written, including "hidden_since" when the band is not "Hidden".
template <>
struct Shape<DetectionTarget>
    : Fields<Always<"band", &DetectionTarget::band, Name<DETECTION_BAND_NAMES>>,
             Always<"value", &DetectionTarget::value, F64>,
             Always<"at", &DetectionTarget::at, Pos>,
             Always<"detected", &DetectionTarget::detected, F64>,
             Always<"hidden_since", &DetectionTarget::hidden_since, F64>> {};

using AW = AwarenessEntry;

// Using Always throughout means that even a new entry has all thirteen keys, with empty lists and
// maps written out too. A new member should use Always as well, or readers could no longer count
// on every key being there. "at" is the entry's own position, apart from the "at" of each alarm
// and target.
template <>
struct Shape<AwarenessEntry>
    : Fields<Always<"state", &AW::state, Name<AWARENESS_LEVEL_NAMES>>,
             Always<"since", &AW::since, F64>,
             Always<"alarms", &AW::alarms, List<Rec>>,
             Always<"targets", &AW::targets, FormMap<Rec>>,
             Always<"next_idle_bark", &AW::next_idle_bark, F64>,
             Always<"fighting", &AW::fighting, Form>,
             Always<"fighting_since", &AW::fighting_since, F64>,
             Always<"committed", &AW::committed, Bool>,
             Always<"at", &AW::at, Pos>,
             Always<"shared", &AW::shared, FormMap<F64>>,
             Always<"combat_began", &AW::combat_began, F64>,
             Always<"prefer_player", &AW::prefer_player, Bool>,
             Always<"rolled_for", &AW::rolled_for, Form>> {};

}  // namespace ziz::game::shape
