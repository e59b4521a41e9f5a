/*
 * Sets out how these records become JSON, mostly through the same compile-time key lists as the
 * player's record. Nested records go through Rec to a Shape declared earlier or in an included
 * header, so writing a CoopPartner runs down through its character to the shared caravan, claims
 * and look shapes. Row and Tuple serve where an array is wanted instead of an object, and position
 * then takes the place of keys. GrudgeReasonCodec is the one hand-written codec, for a value that
 * is sometimes a string and sometimes an object. Nothing here keeps state; a value's JSON depends
 * on that value alone.
 */
#pragma once
// The other records of the saved game state: per-reference extender
// variables, retired scene bases and quests; message boxes, speech and
// dialogue; active effects and combat records; the co-op partners; the
// base-form changes; locks and terminals; moves, navigation switches.

#include "ziz/game/json/actor_shape.hpp"
#include "ziz/game/json/player_shape.hpp"
#include "ziz/game/json/shape.hpp"
#include "ziz/game/json/world_shape.hpp"
#include "ziz/game/state/saved_records.hpp"

namespace ziz::game::shape {

// ---- per-reference variables, scene bases, quests ----------------------------------

template <>
struct Shape<NxVar<double>> : Fields<Always<"key", &NxVar<double>::key, Text>,
                                     Always<"value", &NxVar<double>::value, F64>> {};
// A separate specialization is needed because the value codec follows the type: Form here, F64 for
// double. The keys stay "key" and "value" in each, so the JSON of a single variable doesn't say
// which type it was; its surroundings have to.
template <>
struct Shape<NxVar<FormId>> : Fields<Always<"key", &NxVar<FormId>::key, Text>,
                                     Always<"value", &NxVar<FormId>::value, Form>> {};
// The value is Text like the key, so an empty string is still written and stays distinct from a
// variable that isn't there.
template <>
struct Shape<NxVar<std::string>> : Fields<Always<"key", &NxVar<std::string>::key, Text>,
                                          Always<"value", &NxVar<std::string>::value, Text>> {};

// The maps are keyed by text rather than by form or number, and their values go through Rec. An
// NxVar record also writes a key of its own, so the map key and the record's "key" are two
// separate strings in the output.
template <>
struct Shape<NxVars> : Fields<WhenSet<"fl", &NxVars::fl, TextMap<Rec>>,
                              WhenSet<"fo", &NxVars::fo, TextMap<Rec>>,
                              WhenSet<"st", &NxVars::st, TextMap<Rec>>> {};

// All three keys are required, so a descriptor without a model override still has
// "model_override", with empty text. The entries of kind are bare numbers in a list, and their
// order has to be kept.
template <>
struct Shape<SceneDescriptor>
    : Fields<Always<"original", &SceneDescriptor::original, Form>,
             Always<"kind", &SceneDescriptor::kind, List<Num>>,
             Always<"model_override", &SceneDescriptor::model_override, Text>> {};

// Both flags are written even when false, so an objective that is displayed but not completed
// reads {"displayed":true,"completed":false}. The objective's number is not in the record; it is
// the key in QuestProgress::objectives.
template <>
struct Shape<ObjectiveState> : Fields<Always<"displayed", &ObjectiveState::displayed, Bool>,
                                      Always<"completed", &ObjectiveState::completed, Bool>> {};

// The first seven members are present for any quest, even one with no stages done. The last three
// are left out when unset, so a missing "stage_override" means there is none. Objectives are keyed
// by number, and since JSON keys must be strings, objective 10 is filed as "10" with an
// ObjectiveState as its value.
template <>
struct Shape<QuestProgress>
    : Fields<Always<"running", &QuestProgress::running, Bool>,
             Always<"completed", &QuestProgress::completed, Bool>,
             Always<"failed", &QuestProgress::failed, Bool>,
             Always<"stages_done", &QuestProgress::stages_done, List<Num>>,
             Always<"objectives", &QuestProgress::objectives, DecMap<Rec>>,
             Always<"since_run", &QuestProgress::since_run, F64>,
             Always<"since_menu_run", &QuestProgress::since_menu_run, F64>,
             WhenSet<"delay", &QuestProgress::delay, F64>,
             WhenSet<"stage_override", &QuestProgress::stage_override, Num>,
             WhenSet<"current_stage", &QuestProgress::current_stage, Num>> {};

// ---- message boxes, speech, dialogue -----------------------------------------------

inline constexpr std::array<std::string_view, 2> SPEECH_LOOK_NAMES{"Nobody", "Speaker"};

// Both buttons and pressed are always written, so the state of the box can be read without
// guessing at defaults. The owner is text, unlike the message, which is a form, and hidden lists
// numbers rather than one flag for each button.
template <>
struct Shape<MessageBoxState> : Fields<Always<"message", &MessageBoxState::message, Form>,
                                       Always<"buttons", &MessageBoxState::buttons, Num>,
                                       Always<"pressed", &MessageBoxState::pressed, Num>,
                                       WhenSet<"owner", &MessageBoxState::owner, Text>,
                                       WhenSet<"hidden", &MessageBoxState::hidden, List<Num>>> {};

// A queued box carries a serial in place of the message form that MessageBoxState has, so the two
// records can't stand in for each other.
template <>
struct Shape<QueuedMessageBox> : Fields<Always<"buttons", &QueuedMessageBox::buttons, Num>,
                                        Always<"serial", &QueuedMessageBox::serial, Num>> {};

// Of the flags, say_to alone is written when false; greeting, farewell, hello and the rest appear
// only when set. The look goes out as a name, not a number: index 1 of SPEECH_LOOK_NAMES gives
// "Speaker". The names are part of the format, so rewording one changes the saved JSON just as
// renaming a key would. The time is stored as what remains, not as a start time.
template <>
struct Shape<SpeechLine>
    : Fields<Always<"speaker", &SpeechLine::speaker, Form>,
             WhenSet<"target", &SpeechLine::target, Form>,
             Always<"topic", &SpeechLine::topic, Form>,
             Always<"info", &SpeechLine::info, Form>,
             Always<"remaining", &SpeechLine::remaining, F64>,
             Always<"say_to", &SpeechLine::say_to, Bool>,
             WhenSet<"greeting", &SpeechLine::greeting, Bool>,
             WhenSet<"farewell", &SpeechLine::farewell, Bool>,
             WhenSet<"conversation", &SpeechLine::conversation, Num>,
             WhenSet<"earlier_topics", &SpeechLine::earlier_topics, Forms>,
             WhenSet<"hello", &SpeechLine::hello, Bool>,
             WhenSet<"look", &SpeechLine::look, Name<SPEECH_LOOK_NAMES>>,
             WhenSet<"force_subtitles", &SpeechLine::force_subtitles, Bool>,
             WhenSet<"two_d", &SpeechLine::two_d, Bool>,
             WhenSet<"end_ran", &SpeechLine::end_ran, Bool>,
             WhenSet<"leads_on", &SpeechLine::leads_on, Bool>,
             WhenSet<"through", &SpeechLine::through, Form>> {};

// This is the value of DialogueState::line and is smaller than SpeechLine: it has no speaker,
// because the actor is on the enclosing state, and it adds the number of the response.
template <>
struct Shape<DialogueLine> : Fields<Always<"topic", &DialogueLine::topic, Form>,
                                    Always<"info", &DialogueLine::info, Form>,
                                    Always<"response", &DialogueLine::response, Num>,
                                    Always<"remaining", &DialogueLine::remaining, F64>> {};

// Only the form is required. The other five are left out one by one, so a challenge can carry
// needed and have without a chance, or a chance without them; a consumer must test for each key
// rather than take one as proof of another.
template <>
struct Shape<SpeechChallenge> : Fields<Always<"form", &SpeechChallenge::form, Form>,
                                       WhenSet<"difficulty", &SpeechChallenge::difficulty, Num>,
                                       WhenSet<"chance", &SpeechChallenge::chance, F64>,
                                       WhenSet<"needed", &SpeechChallenge::needed, F64>,
                                       WhenSet<"have", &SpeechChallenge::have, F64>,
                                       WhenSet<"skill", &SpeechChallenge::skill, Num>> {};

// The topic, info and chars are always there, and the flags appear only when set, so a plain
// choice has three keys. A challenge is nested as a whole SpeechChallenge object, and its absence
// marks a choice without one.
template <>
struct Shape<DialogueChoice> : Fields<Always<"topic", &DialogueChoice::topic, Form>,
                                      Always<"info", &DialogueChoice::info, Form>,
                                      Always<"chars", &DialogueChoice::chars, Num>,
                                      WhenSet<"prompt", &DialogueChoice::prompt, Bool>,
                                      WhenSet<"goodbye", &DialogueChoice::goodbye, Bool>,
                                      WhenSet<"darkened", &DialogueChoice::darkened, Bool>,
                                      WhenSet<"challenge", &DialogueChoice::challenge, Rec>,
                                      WhenSet<"dumb", &DialogueChoice::dumb, Bool>> {};

// Two similar keys differ in kind: "line" is an optional DialogueLine object, while "lines" is a
// number that is always written. The choices form an array, so their order is kept. The value of
// then is a pair of forms in fixed order, written or left out together, so one can't be saved
// without the other.
template <>
struct Shape<DialogueState> : Fields<Always<"actor", &DialogueState::actor, Form>,
                                     WhenSet<"through", &DialogueState::through, Form>,
                                     WhenSet<"line", &DialogueState::line, Rec>,
                                     WhenSet<"choices", &DialogueState::choices, List<Rec>>,
                                     WhenSet<"topic_list", &DialogueState::topic_list, Bool>,
                                     Always<"lines", &DialogueState::lines, Num>,
                                     WhenSet<"then", &DialogueState::then, Tuple<Form, Form>>> {};

// ---- effects and combat ------------------------------------------------------------

inline constexpr std::array<std::string_view, 3> EFFECT_CHANGE_KIND_NAMES{"Modifier", "Once",
                                                                          "PerSecond"};

// The array is all that Name gets, so a name's index ties it to its value: 0 gives "Modifier", 1
// "Once" and 2 "PerSecond". A new kind needs its name at the matching index. The amount and what
// has been applied are separate numbers, both always written, so a change of 5 with 0 applied
// differs from one fully applied.
template <>
struct Shape<EffectChange>
    : Fields<Always<"code", &EffectChange::code, Num>,
             Always<"kind", &EffectChange::kind, Name<EFFECT_CHANGE_KIND_NAMES>>,
             Always<"amount", &EffectChange::amount, F64>,
             WhenSet<"parts", &EffectChange::parts, Bool>,
             WhenSet<"limb", &EffectChange::limb, Num>,
             Always<"applied", &EffectChange::applied, F64>,
             WhenSet<"permanent_pool", &EffectChange::permanent_pool, Bool>,
             WhenSet<"suspended", &EffectChange::suspended, Bool>> {};

// Time is kept as duration and elapsed, not as a remainder: 4 seconds into a 10 second effect
// gives 10 and 4, so the full length isn't lost. The target, source and effect are always named,
// while caster, script and worn are left out when unset. The change is a nested EffectChange and
// may be missing, so code that uses the record can't count on one.
template <>
struct Shape<ActiveEffect> : Fields<Always<"id", &ActiveEffect::id, Num>,
                                    Always<"target", &ActiveEffect::target, Form>,
                                    Always<"source", &ActiveEffect::source, Form>,
                                    Always<"effect", &ActiveEffect::effect, Form>,
                                    Always<"index", &ActiveEffect::index, Num>,
                                    Always<"magnitude", &ActiveEffect::magnitude, Num>,
                                    Always<"duration", &ActiveEffect::duration, F64>,
                                    Always<"elapsed", &ActiveEffect::elapsed, F64>,
                                    WhenSet<"permanent", &ActiveEffect::permanent, Bool>,
                                    WhenSet<"caster", &ActiveEffect::caster, Form>,
                                    WhenSet<"script", &ActiveEffect::script, Form>,
                                    WhenSet<"change", &ActiveEffect::change, Rec>,
                                    WhenSet<"usage", &ActiveEffect::usage, F64>,
                                    WhenSet<"worn", &ActiveEffect::worn, Form>,
                                    WhenSet<"inactive", &ActiveEffect::inactive, Bool>> {};

// Only the elapsed time is stored beside the form; the length of the modifier isn't part of the
// record.
template <>
struct Shape<ImageModifierEntry>
    : Fields<Always<"modifier", &ImageModifierEntry::modifier, Form>,
             Always<"elapsed", &ImageModifierEntry::elapsed, F64>> {};

// All three keys are required, even for a blast with zero damage. The shape comes before
// PlantedItem because that record nests it through Rec.
template <>
struct Shape<PlantedBlast> : Fields<Always<"damage", &PlantedBlast::damage, F64>,
                                    Always<"resist", &PlantedBlast::resist, Num>,
                                    Always<"enchantment", &PlantedBlast::enchantment, Form>> {};

// Nothing is optional here: seen_by keeps its key as an empty list when nobody has seen the item,
// and blast is always a full object.
template <>
struct Shape<PlantedItem> : Fields<Always<"victim", &PlantedItem::victim, Form>,
                                   Always<"item", &PlantedItem::item, Form>,
                                   Always<"at", &PlantedItem::at, F64>,
                                   Always<"blast", &PlantedItem::blast, Rec>,
                                   Always<"seen_by", &PlantedItem::seen_by, Forms>> {};

// "Assault" and "Aggro" by name; {"Assist": {"victim": id}}.
struct GrudgeReasonCodec {
  // The literals go out as raw bytes and bring their own quotes and braces, so each case has to
  // leave complete JSON behind. Assist opens two objects before the form and closes both with
  // "}}"; dropping one brace would spoil everything written after it. The victim is read for that
  // case alone. The switch has no default, so a new kind needs a case here: without one nothing is
  // written and "why" would have no value.
  static void put(JsonOut& o, const GrudgeReason& r) {
    switch (r.kind) {
      case GrudgeReason::Kind::Assault:
        o.bytes(R"("Assault")");
        break;
      case GrudgeReason::Kind::Aggro:
        o.bytes(R"("Aggro")");
        break;
      case GrudgeReason::Kind::Assist:
        o.bytes(R"({"Assist":{"victim":)");
        o.form(r.victim);
        o.bytes("}}");
        break;
    }
  }
};

// The codec is named directly because a reason can be a string or an object, which no plain key
// list describes. The two actors aren't in this record: GrudgeEntry puts them in front as a pair,
// since a JSON object key can't hold two forms.
template <>
struct Shape<Grudge> : Fields<Always<"why", &Grudge::why, GrudgeReasonCodec>,
                              Always<"since", &Grudge::since, F64>> {};

// An element of "grudges": [[actor, actor], grudge].
using GrudgeEntry = Tuple<Tuple<Form, Form>, Rec>;

// Parent and child are both forms, so swapping their codecs or pointers would still compile; only
// the key strings keep the two roles apart.
template <>
struct Shape<DueChild> : Fields<Always<"due", &DueChild::due, F64>,
                                Always<"parent", &DueChild::parent, Form>,
                                Always<"child", &DueChild::child, Form>> {};

// [reference, event code, second form or null].
using QueuedRefEventRow = Row<Col<&QueuedRefEvent::reference, Form>, Col<&QueuedRefEvent::code, Num>,
                              Col<&QueuedRefEvent::second, Form>>;

// ---- co-op --------------------------------------------------------------------------

template <>
struct Shape<CoopCharacter>
    : Fields<WhenSet<"name", &CoopCharacter::name, Text>,
             WhenSet<"female", &CoopCharacter::female, Bool>,
             WhenSet<"look", &CoopCharacter::look, Rec>,
             WhenSet<"race", &CoopCharacter::race, Form>,
             WhenSet<"level", &CoopCharacter::level, Num>,
             Always<"xp", &CoopCharacter::xp, F64>,
             WhenSet<"perks", &CoopCharacter::perks, FormMap<Num>>,
             WhenSet<"perk_order", &CoopCharacter::perk_order, Forms>,
             WhenSet<"tag_skills", &CoopCharacter::tag_skills, List<Num>>,
             WhenSet<"tag_slots", &CoopCharacter::tag_slots, DecMap<Num>>,
             WhenSet<"skill_points", &CoopCharacter::skill_points, DecMap<F64>>,
             WhenSet<"need_stages", &CoopCharacter::need_stages, DecMap<Form>>,
             WhenSet<"misc_stats", &CoopCharacter::misc_stats, DecMap<F64>>,
             WhenSet<"dead_count", &CoopCharacter::dead_count, FormMap<Num>>,
             WhenSet<"notes", &CoopCharacter::notes, Forms>,
             WhenSet<"power_armor", &CoopCharacter::power_armor, Bool>,
             WhenSet<"caravan", &CoopCharacter::caravan, Rec>,
             WhenSet<"character_id", &CoopCharacter::character_id, Num>,
             WhenSet<"claims", &CoopCharacter::claims, Rec>,
             WhenSet<"quest_sync", &CoopCharacter::quest_sync, Rec>> {};

// "extra" is left out while the partner's entry is as the game first makes it.
template <>
struct Shape<CoopPartner> : Fields<Always<"slot", &CoopPartner::slot, Num>,
                                   Always<"actor", &CoopPartner::actor, Rec>,
                                   Always<"heading_deg", &CoopPartner::heading_deg, F32>,
                                   Always<"pitch_deg", &CoopPartner::pitch_deg, F32>,
                                   WhenSet<"extra", &CoopPartner::extra, Rec>,
                                   Always<"character", &CoopPartner::character, Rec>,
                                   WhenSet<"effects", &CoopPartner::effects, List<Rec>>> {};

// [item, count, extra data].
using CoopCheckedRow = Row<Col<&CoopCheckedItem::item, Form>, Col<&CoopCheckedItem::count, Num>,
                           Col<&CoopCheckedItem::extra, Rec>>;

// ---- base-form changes ------------------------------------------------------------

using FC = FormChanges;

// Every member is left out when it holds nothing, so an untouched game has no keys here. In the
// maps to Bool, such as essential, a false entry is a change in its own right and differs from a
// form that isn't listed; in plain lists such as visited_cells, being listed is the whole message.
// Faction reactions and modifiers nest two levels, form to form to number. An addition to an actor
// list is a [number, form] pair. Note that names maps to forms but saved_names maps to text.
template <>
struct Shape<FormChanges>
    : Fields<WhenSet<"actor_list_additions", &FC::actor_list_additions, FormMap<List<Tuple<Num, Form>>>>,
             WhenSet<"faction_reactions", &FC::faction_reactions, FormMap<FormMap<Num>>>,
             WhenSet<"essential", &FC::essential, FormMap<Bool>>,
             WhenSet<"classes", &FC::classes, FormMap<Form>>,
             WhenSet<"names", &FC::names, FormMap<Form>>,
             WhenSet<"saved_names", &FC::saved_names, FormMap<Text>>,
             WhenSet<"quest_items", &FC::quest_items, FormMap<Bool>>,
             WhenSet<"cell_owners", &FC::cell_owners, FormMap<Form>>,
             WhenSet<"public_cells", &FC::public_cells, FormMap<Bool>>,
             WhenSet<"item_values", &FC::item_values, FormMap<Num>>,
             WhenSet<"cell_image_spaces", &FC::cell_image_spaces, FormMap<Form>>,
             WhenSet<"faction_modifiers", &FC::faction_modifiers, FormMap<FormMap<Num>>>,
             WhenSet<"faction_flags", &FC::faction_flags, FormMap<Num>>,
             WhenSet<"expired_cells", &FC::expired_cells, Forms>,
             WhenSet<"visited_cells", &FC::visited_cells, Forms>,
             WhenSet<"expired_cells_full", &FC::expired_cells_full, Forms>,
             WhenSet<"water_remaps", &FC::water_remaps, FormMap<Form>>,
             WhenSet<"lod_apocalypse", &FC::lod_apocalypse, Bool>> {};

// ---- locks, terminals, moves, navigation ------------------------------------------

template <>
struct Shape<LockState> : Fields<WhenSet<"broken", &LockState::broken, Forms>,
                                 WhenSet<"retried", &LockState::retried, Forms>,
                                 WhenSet<"help_shown", &LockState::help_shown, Bool>> {};

// Hacked is at index 0 and LockedOut at 1. A codec such as Name sees only the array, so swapping
// the two would swap what is written, with no error from the compiler.
inline constexpr std::array<std::string_view, 2> TERMINAL_STATE_NAMES{"Hacked", "LockedOut"};

// The level is written whether or not the terminal is locked, so an unlocked one still keeps its
// level.
template <>
struct Shape<TerminalLock> : Fields<Always<"locked", &TerminalLock::locked, Bool>,
                                    Always<"level", &TerminalLock::level, Num>> {};

// The map stores a flag for each navmesh, so one switched to false is recorded and not merely
// dropped, while all_reachable is a single flag that appears only when set.
template <>
struct Shape<NavSwitches> : Fields<WhenSet<"navmeshes", &NavSwitches::navmeshes, FormMap<Bool>>,
                                   WhenSet<"all_reachable", &NavSwitches::all_reachable, Bool>> {};

// The offset is an array of exactly three numbers with no labels, so its order must match the
// member's. It is written even when all three are zero, along with the marker it belongs to.
template <>
struct Shape<FadeMove> : Fields<Always<"marker", &FadeMove::marker, Form>,
                                Always<"offset", &FadeMove::offset, Tuple<F64, F64, F64>>,
                                Always<"at", &FadeMove::at, F64>> {};

}  // namespace ziz::game::shape
