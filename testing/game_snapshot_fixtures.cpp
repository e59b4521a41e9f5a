/*
 * Builds game snapshots for tests of the saved form, and turns a snapshot into JSON text. One
 * snapshot fills a very wide range of fields with awkward values: numbers at the edge of their
 * type, negative zero, NaN, infinity, text that needs escaping, and empty entries beside full
 * ones. The other is bulk data from a seeded generator, sized by its caller. Small helpers build
 * the parts that are long or used twice, and many ids are repeated between sections, so a changed
 * id has to be followed through the snapshot.
 */
#include "testing/game_snapshot_fixtures.hpp"

#include <limits>
#include <random>

#include "testing/xexpr_shorthand.hpp"
#include "ziz/game/json/game_json.hpp"

namespace ziz::testing {

using namespace game;
using script::ScriptValue;

namespace {

// JSON has no number for NaN or infinity, so these two reach whatever special handling the writer
// has for them.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

CharacterLook look() {
  CharacterLook l;
  l.race = 0x19;
  l.female = true;
  l.hair = 0x4000;
  l.hair_color = std::array<std::uint8_t, 3>{10, 20, 255};
  l.eyes = 0x4001;
  l.head_parts = {0x4002, 0x4003};
  l.fggs = {0.1f, -1.5f};
  l.fgga = {0.0f};
  // The first value is the largest finite float and the second a negative zero, which compares
  // equal to zero and differs only in its sign.
  l.fgts = {3.4028235e38f, -0.0f};
  return l;
}

CaravanState caravan() {
  CaravanState c;
  c.cards = {0x5000, 0x5000, 0x5001};
  c.deck = {0x5002};
  c.help = 3;
  // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold: read through a
  // double it becomes 9007199254740992. 4000000000 fits 32 bits only when they are unsigned.
  c.records[0x5100] = {1, 2, 9007199254740993u, 0, 4000000000u};
  return c;
}

ClaimsState claims() {
  ClaimsState c;
  // One stage has no pair and the other a full one, and the second stage number is negative.
  c.stages[0x6000] = {{10, std::nullopt}, {-5, std::pair{FormId{0x6001}, true}}};
  c.done[0x6000] = {-1, 0, 1000};
  c.reputation[0x6002] = {1.5, -0.0};
  c.markers = {0x6003};
  return c;
}

ActorEntry actor_entry() {
  ActorEntry e;
  e.dead = e.destroyed = e.ghost = e.ghost_off = e.caught_pickpocket = e.restrained = true;
  e.woken_until = 12.5;
  e.unconscious = e.marked_for_delete = e.teammate = true;
  e.vats_target = false;
  e.combat_style = 0x7000;
  e.alerted = e.force_sneak = true;
  e.factions = {{0x7001, -1}, {0x7002, 127}};
  // The keys sort as 5, 16, 100 by number but as 100, 16, 5 by text, so output with ordered keys
  // shows which rule was used.
  e.actor_values = {{16, 100.0}, {100, -3.25}, {5, INF}};
  e.av_permanent = {{16, 1}};
  e.av_damage = {{25, -0.5}};
  e.av_temporary = {{32, 2}};
  e.script_package = 0x7003;
  e.current_package = 0x7004;
  e.package_goal_met = e.package_relocated = true;
  // A float widened to double before printing would show as 0.10000000149011612 instead of 0.1.
  e.package_chosen_at = {{0x7004, 0.1f}};
  // Very large and very small values, such as this one and the 0.00001 and -1e-6 below, lie where
  // number formatters commonly change between plain digits and an exponent.
  e.package_due = 1e16;
  e.package_blocked = {{0x7005, 1e13f}};
  e.package_ends = std::pair{FormId{0x7004}, 3.0};
  e.package_ends_by_schedule = e.ai_reset = e.ai_off = true;
  e.essential = false;
  e.killer = 0x14;
  e.died_day = 0.00001;
  e.death_cause = -2;
  e.furniture = FurnitureUse{0x7006, 255, 2};
  // The two hits are opposites: this one has its first two fields empty and its flags off, the
  // next has both fields set and its flags on.
  e.last_hit = HitRecord{std::nullopt, std::nullopt, -1, false, false};
  e.killing_hit = HitRecord{0x14, 0x100, 3, true, true};
  e.limbs_gone = {{-1, true}, {2, false}, {10, true}};
  e.last_target = 0x14;
  e.knocked_out = KnockOut{KnockOutCause::KnockedDown, 1.0, true, true, 2.0, true};
  e.concussed_until = 4.0;
  e.head_crippled = e.weapon_out = true;
  e.player_damage = NaN;  // not zero: written, as null
  e.total_damage = 17.5;
  e.damage = 0.0;         // present though zero
  e.burning = -1e-6;
  e.spells = {0x7007, 0x7007};
  e.abilities_given = true;
  e.ability_race = 0x19;
  e.dispelled = {0x7008};
  e.worn_dispelled = {0x7009};
  e.perks = {{0x700A, 2}};
  e.broadcast = true;
  e.ignore_crime = e.ignore_friendly_hits = true;
  e.talking_actor = 0x700B;
  e.talking_actor_set = true;
  e.critical_stage = 65535;
  e.ash_pile = 0xFF000010;
  e.ash_pile_source = 0x700C;
  e.scale = 1.25;
  e.level = -3;
  e.race = 0x19;
  e.female = false;
  e.eaten = true;
  e.minimal_use = true;
  e.talked_to_pc = true;
  e.pin_health = 0.3f;
  e.dispositions = {{0x14, 50}};
  e.merchant_container = 0x700D;
  e.merchant_container_cleared = true;
  e.waiting = 0x700E;
  // The second match has empty lists, so an empty list is written beside filled ones.
  e.face_matches = {{0x14, 0.5f, {0.1f, 0.2f}, {0.3f}}, {0x700F, 1.0f, {}, {}}};
  e.rolls = 4294967295u;
  e.npc_weapon_mods_rolled = true;
  return e;
}

PlayerState player() {
  PlayerState p;
  p.xp = 1234.5;
  p.auto_objectives = true;
  // The quotes and the tab must be escaped in JSON, while the last two bytes are one UTF-8
  // character that has to stay together.
  p.name = "Courier \"Six\"\t\xc3\xa9";
  p.perks = {{0x8000, 1}, {0x8001, 255}};
  // Holds the same ids as perks but in the reverse order, so the order cannot be rebuilt by
  // sorting the ids.
  p.perk_order = {0x8001, 0x8000};
  p.teammate_perks = {0x8002};
  p.notes = {0x8003, 0x8004};
  p.notes_read = {0x8004};
  p.reputation = {{0x8005, {10, 20}}};
  p.reputation_hidden = {{0x8006, {-0.0, NaN}}};
  p.female = true;
  p.look = look();
  p.tag_skills = {45, 32, 41};
  p.tag_slots = {{10, 36}, {3, 41}};
  p.skill_points = {{32, 15}, {100, 1}};
  p.achievements = {-7, 3};
  p.dead_count = {{0x8007, 3}};
  p.controls_disabled = {true, false, true, false, false, false, true};
  p.controls_disabled_by = ControlsDisabledBy{"intro", 0x8008, 0x8009};
  p.hardcore = false;
  p.need_stages = {{73, 0x800A}};
  p.need_carry = {{74, 0.25}};
  p.misc_stats = {{0, 1}, {43, 99}};
  p.show_quest_items = true;
  p.map_markers = {0x800B};
  p.travel_markers = {0x800C};
  p.weapon_poisons = {{0x100, {0x800D, 3}}};
  p.found_markers = {0x800E};
  p.all_markers = MarkerOptions{true, false, true};
  p.challenges = {{0x800F, {true, false, false, 0, 0, 0}}, {0x8010, {true, true, true, 5, 0.25, 2}}};
  p.fast_travel = {false, false, true};
  p.enemy_of = {0x8011};
  p.enemy_of_crimes = {{0x8011, 2.5}};
  p.enemy_of_script = {0x8012};
  p.expelled_from = {0x8013};
  p.in_chargen = true;
  p.casino_levels = {{0x8014, -2}};
  // The smallest 64-bit value has no positive counterpart, so code that reads the digits first and
  // negates afterwards in the same signed type would overflow.
  p.casino_earnings = {{0x8014, -500}, {0x8015, std::numeric_limits<std::int64_t>::min()}};
  p.roulette_help_shown = p.blackjack_help_shown = p.slots_help_shown = true;
  p.caravan = caravan();
  // 2^64 - 1 does not fit a signed 64-bit integer, and as a double it rounds up to 2^64.
  p.character_id = std::numeric_limits<std::uint64_t>::max();
  p.claims = claims();
  p.quest_sync = {false, {"Boone", "Arcade"}};
  p.power_armor = p.young = p.toddler = true;
  p.no_activation_sound = 0x8016;
  p.location_load_screens_only = true;
  p.topics = {0x8017, 0x8017};
  p.level = 30;
  p.race = 0x19;
  p.hardcore_was_off = p.murderer = true;
  p.crime_counts = {{0x8018, {1, 4294967295u}}};
  p.crime_enemies = {0x8019};
  p.crime_enemy_since = {{0x8019, 7.0}};
  return p;
}

// Used for reference 0x14 of the sim state and again as the co-op partner's actor, so a change
// here shows in both places.
sim::RefState partner_ref() {
  sim::RefState r;
  r.base = 0x9000;
  r.cell = 0xC1;
  r.pos = {1, 2, 3};
  sim::Inventory inv;
  inv.items[0x100] = {{1, {}}};
  r.inventory = inv;
  return r;
}

// Only the id differs from call to call: 7 and 8 go into the snapshot's own list and 9 to the
// co-op partner.
ActiveEffect effect(std::uint32_t id) {
  ActiveEffect a;
  a.id = id;
  a.target = 0x14;
  a.source = 0xA000;
  a.effect = 0xA001;
  a.index = std::numeric_limits<std::uint64_t>::max();
  a.magnitude = 25;
  a.duration = 30;
  a.elapsed = 1.5;
  a.permanent = true;
  a.caster = 0x14;
  a.script = 0xA002;
  a.change = EffectChange{16, EffectChangeKind::PerSecond, -2.5, true, 3, 0.5, true, true};
  a.usage = 0.5;
  a.worn = 0xA003;
  a.inactive = true;
  return a;
}

XExpr lambda_code() {
  XExpr::Lambda l;
  // The parameter and the variable read in the body are both local 1, so the body uses its own
  // argument.
  l.params = {script::VarRef{std::nullopt, script::VarSlot::Local{1, script::VarLetter::Float}}};
  l.value = script::Box<XExpr>(
      x::bin(XOp::Add, x::var(1), XExpr::Num{NaN, "nan"}));
  l.index = 2;
  return XExpr{l};
}

}  // namespace

// Many entries refer to one another by id. Effect 7 owns a lambda and a script instance, quest
// 0xB000 and challenge 0x800F each own an instance, and the open message box 0xB300 is also in the
// list of boxes.
GameSnapshot full_game_snapshot() {
  GameSnapshot s;
  // The format name is set by hand, so the snapshot carries this one whatever a new GameSnapshot
  // starts with.
  s.format = std::string(GAME_STATE_FORMAT_RETIRED_LAMBDAS);

  s.ext.strings = {{1, "a\nb"}, {1000, ""}};
  script::ArrayEntry list;
  list.kind = script::ArrayKind::List;
  list.entries = {{0.0, ScriptValue::num(1)}, {1.0, ScriptValue::ref(0x14)}};
  list.refs = 1;
  script::ArrayEntry map;
  map.kind = script::ArrayKind::StringMap;
  // The map is stored below under id 1000 and its second entry names array 1000, so it contains
  // itself. Code that follows nested arrays without remembering where it has been would not come
  // to an end.
  map.entries = {{"key", ScriptValue::str("v")}, {"k2", ScriptValue::array(1000)}};
  map.refs = 2;
  s.ext.arrays = {{999, list}, {1000, map}};
  s.ext.next = 1000;
  s.ext.jip.aux[0x14]["*var"] = {ScriptValue::num(-0.0), ScriptValue::str("x")};
  s.ext.jip.refmaps["map"] = {{0x14, ScriptValue::num(2)}, {0xFF000001, ScriptValue::ref(7)}};
  // The key is the lower-case form and the entry keeps the spelling "LookUp"; the nx variables
  // below are built the same way.
  s.ext.jip.strmaps["smap"].set("lookup", {"LookUp", ScriptValue::array(999)});
  s.ext.jip.refmap_cursors["map"] = 1;  // cursors are not saved

  // The first lambda has an id and an owner and the second has neither, so both the filled and the
  // empty form of these optional fields occur.
  s.lambdas = {SavedLambda{0xFE800000, "unit \"a\"", lambda_code(), InstanceOwner::effect(7)},
               SavedLambda{std::nullopt, "other", XExpr::Num{0.5, "0.5"}, std::nullopt}};

  NxVars nx;
  nx.fl["health"] = {"Health", 0.1};
  nx.fo["target"] = {"Target", 0x14};
  nx.st["name"] = {"Name", "Doc\\"};
  s.nx = {{0x14, nx}, {0x15, NxVars{}}};

  // Designated initializers must follow the order in which the members are declared, so reordering
  // SimConfig's members stops this from compiling.
  s.sim.config = {.seed = 18446744073709551615u, .player_level = 7, .hardcore = true,
                  .respawn_hours = 72.5f};
  // This is 2^64, one more than an unsigned 64-bit integer can hold, and it is kept as text. The
  // position near the end of the snapshot goes up to 2^128 - 1.
  s.sim.rng_word_pos = "18446744073709551616";
  s.sim.refs[0x14] = partner_ref();
  s.sim.globals = {{0x38, 13.0f}};
  s.sim.clock_hour = "13";
  s.sim.detached_cells = {{0xC1, 1.0f}};
  s.sim.zone_levels = {{0x40, 12}};

  s.retired_scene_bases = {{0xFF000100, {0x6100, {83, 84, 65, 84}, std::nullopt}},
                           {0xFF000101, {0x6101, {0, 0, 0, 0}, "meshes\\rock.nif"}}};
  s.clone_sequence_floor = 0;

  QuestProgress q;
  q.running = true;
  q.stages_done = {10, -1, 1000};
  // The numbers are given out of order and one is negative, and three of the four combinations of
  // the two flags occur.
  q.objectives = {{10, {true, false}}, {3, {true, true}}, {-2, {false, false}}};
  q.since_run = 0.1;
  q.since_menu_run = -0.0;
  q.delay = 5;
  q.stage_override = -1;
  q.current_stage = 0;
  s.quests = {{0xB000, q}, {0xB001, QuestProgress{}}};

  ScriptInstance inst;
  inst.script = 0xB100;
  // By number the keys run 0, 9, 10, but by text 0, 10, 9. The last value is NaN, so a script
  // variable can also hold something that JSON has no number for.
  inst.vars = {{10, script::Value::num(1.5)}, {9, script::Value::ref(0x14)}, {0, script::Value::num(NaN)}};
  inst.run_last = 1;
  inst.run_prev = 0.5;
  s.instances = {{InstanceOwner::ref(0x14), inst},
                 {InstanceOwner::quest(0xB000), ScriptInstance{}},
                 {InstanceOwner::held_item(0x14, 0x100), ScriptInstance{}},
                 {InstanceOwner::effect(7), ScriptInstance{}},
                 {InstanceOwner::challenge(0x800F), ScriptInstance{}}};

  // An entry with nothing set follows the full one, which shows what an untouched actor looks like
  // when saved.
  s.extra = {{0x1001, actor_entry()}, {0xFF000002, ActorEntry{}}};
  s.player = player();
  s.form_lists = {{0xB200, {0x100, 0x100}}, {0xB201, {}}};
  s.loaded_cells = {0xC1, 0xC2};
  s.moved = {0x14};
  s.menu = 1007;
  s.loading = true;
  s.message_box = MessageBoxState{0xB300, 3, std::nullopt, "owner", {1, 18446744073709551615u}};
  s.boxes = {0xB300, 0xB301};
  s.queued = {{std::nullopt, 1}, {2, 18446744073709551615u}};

  SpeechLine line;
  line.speaker = 0x1001;
  line.target = 0x14;
  line.topic = 0xB400;
  line.info = 0xB401;
  // Infinity again, this time as a remaining time; a reader that expects a plain number here has
  // to cope with the form the writer chose.
  line.remaining = INF;
  line.say_to = false;
  line.greeting = line.farewell = true;
  line.conversation = 0;
  line.earlier_topics = {0xB402};
  line.hello = true;
  line.look = SpeechLook::Speaker;
  line.force_subtitles = line.two_d = line.end_ran = line.leads_on = true;
  line.through = 0xB403;
  // Sets just a speaker and a look, so the other fields keep their defaults beside the full line.
  SpeechLine plain;
  plain.speaker = 0x1002;
  plain.look = SpeechLook::Nobody;
  s.speech = {line, plain};

  s.planted = {{0x1001, 0xB500, 2.5, {100, 54, 0xB501}, {0x14}},
               {0x1002, 0xB502, 0, {0, std::nullopt, std::nullopt}, {}}};
  s.said = {{0xB600, 0xB601}, {0xB600, 0xB602}};
  // The topic and its two infos are the same as in said above; an info changed in one place has to
  // be changed in the other.
  s.said_day = {{0xB600, {{0xB601, 3.0}, {0xB602, 4.5}}}};
  s.said_day_days_clock = true;

  DialogueState d;
  d.actor = 0x1001;
  d.through = 0xB700;
  d.line = DialogueLine{0xB701, 0xB702, 18446744073709551615u, 1.5};
  DialogueChoice c;
  c.topic = 0xB703;
  c.info = 0xB704;
  c.chars = 12;
  c.prompt = c.goodbye = c.darkened = c.dumb = true;
  c.challenge = SpeechChallenge{0xB705, 50, 0.5, 60, 55, 43};
  d.choices = {c, DialogueChoice{0xB706, 0xB707, 0}};
  // Needs the two choices assigned in the line before. Only the first field of this challenge is
  // given, against six in the first choice.
  d.choices[1].challenge = SpeechChallenge{0xB708};
  d.topic_list = true;
  d.lines = 2;
  // The outer value is present while the second half of the pair is empty, which must not be
  // confused with having no value at all.
  d.then = std::pair{FormId{0xB709}, std::optional<FormId>{}};
  s.dialogue = d;

  s.frame = 18446744073709551615u;
  s.time = 3600.25;
  s.pending_onload = {0x1001};
  s.restored_onload = {0x1002};
  s.template_onloads_run = true;
  s.rng_word_pos = "340282366920938463463374607431768211455";

  s.forms.actor_list_additions = {{0xC000, {{5, 0xC001}, {1, 0xC002}}}, {0xC003, {}}};
  // The largest signed 64-bit value, 2^63 - 1, becomes 2^63 when passed through a double and then
  // no longer fits its type.
  s.forms.faction_reactions = {{0xC004, {{0xC005, -1}, {0xC006, std::numeric_limits<std::int64_t>::max()}}}};
  s.forms.essential = {{0xC007, false}};
  s.forms.classes = {{0xC008, 0xC009}};
  s.forms.names = {{0xC00A, 0xC00B}};
  // The last byte is a control character, which JSON text may hold only in escaped form.
  s.forms.saved_names = {{0xC00C, "Name\x01"}};
  s.forms.quest_items = {{0xC00D, true}};
  s.forms.cell_owners = {{0xC1, 0xC00E}};
  s.forms.public_cells = {{0xC1, false}};
  s.forms.item_values = {{0x100, -1}};
  s.forms.cell_image_spaces = {{0xC1, 0xC00F}};
  s.forms.faction_modifiers = {{0xC004, {{0xC005, 2}}}};
  s.forms.faction_flags = {{0xC004, 65535}};
  s.forms.expired_cells = {0xC1};
  s.forms.visited_cells = {0xC1, 0xC2};
  s.forms.expired_cells_full = {0xC2};
  s.forms.water_remaps = {{0xC010, 0xC011}};
  s.forms.lod_apocalypse = true;

  s.effects = {effect(7), effect(8)};
  s.effects[1].usage = -0.0;  // left out
  // Replaces the full change from effect() with a default one, so that a full and a bare change
  // stand in the same list.
  s.effects[1].change = EffectChange{};
  s.next_effect = 9;
  s.image_modifiers = {{0xD000, 0.5}};
  s.locks = {{0xD001}, {0xD002}, true};
  s.terminals = {{0xD003, TerminalState::Hacked}, {0xD004, TerminalState::LockedOut}};
  s.terminal_locks = {{0xD003, {false, -5}}};
  s.terminal_retries = {0xD004};
  s.pipboy_radio_on = true;
  s.pipboy_station = 0xD005;
  s.npc_radios = {{0x1001, 0xD005}};
  s.weather_shown = 0xD006;
  s.raining = true;
  // The reasons differ in shape, since only assist carries a form id, and the first two keys share
  // their first id, so the second must take part in the order.
  s.grudges = {{{0x1001, 0x14}, {GrudgeReason::assault(), 1}},
               {{0x1001, 0x1002}, {GrudgeReason::assist(0x14), 2}},
               {{0x1002, 0x14}, {GrudgeReason::aggro(), 3}}};
  s.forgiven = {{0x1001, 10.5}};
  s.nav_switches = {{{0xD007, false}, {0xD008, true}}, true};
  s.securitron_faces = {{0x1003, "happy"}};
  s.fade_moves = {{0x1001, {0xD009, {1, 0, -2.5}, 4}}};
  s.fading_out = {0x1002};

  CoopPartner partner;
  partner.slot = 2;
  partner.actor = partner_ref();
  partner.heading_deg = 90.5f;
  partner.pitch_deg = -0.0f;
  partner.extra.dead = true;
  partner.character.name = "Partner";
  partner.character.female = false;
  // The look, caravan and claims come from the same helpers as the player's, so the two characters
  // share these values.
  partner.character.look = look();
  partner.character.race = 0x19;
  partner.character.level = 5;
  partner.character.xp = 100;
  partner.character.perks = {{0x8000, 1}};
  partner.character.perk_order = {0x8000};
  partner.character.tag_skills = {32};
  partner.character.tag_slots = {{0, 32}};
  partner.character.skill_points = {{32, 1}};
  partner.character.need_stages = {{73, 0x800A}};
  partner.character.misc_stats = {{1, 2}};
  partner.character.dead_count = {{0x8007, 1}};
  partner.character.notes = {0x8003};
  partner.character.power_armor = true;
  partner.character.caravan = caravan();
  partner.character.character_id = 42;
  partner.character.claims = claims();
  partner.character.quest_sync = {true, {}};
  partner.effects = {effect(9)};
  CoopPartner fresh;  // entry as first made, no effects, empty character
  fresh.slot = 3;
  s.coop = {partner, fresh};

  s.due_children = {{1.5, 0x1001, 0x1002}};
  s.menu_under = 0;
  s.tutorial = {0xD100};
  s.say_to_unsaid = {{0x1001, 0x14}};
  s.queued_ref_events = {{0x1001, 3, 0x14}, {0x1002, 65535, std::nullopt}};
  s.door_open_seen = {{0xD200, false}};

  AwarenessEntry aware;
  aware.state = AwarenessLevel::Combat;
  aware.since = 1;
  Alarm alarm;
  alarm.owner = 0x1001;
  alarm.at = {1, std::numeric_limits<float>::infinity(), 3};
  alarm.size = 500;
  alarm.cause = AlarmCause{AlarmCause::Kind::Event, AlarmEvent::Explosion};
  alarm.raised = 1;
  alarm.refreshed = 2;
  alarm.expires = 3;
  // Copied only after the other fields are filled, so the two alarms differ in nothing but their
  // cause, and this cause names no event.
  Alarm hurt = alarm;
  hurt.cause = AlarmCause{AlarmCause::Kind::Hurt};
  aware.alarms = {alarm, hurt};
  // One target has both of its optional times and the other has neither.
  aware.targets = {{0x14, {DetectionBand::Detected, 75.5, {0, 0, 0}, 1.0, 2.0}},
                   {0x1002, {DetectionBand::Hidden, 0, {1, 1, 1}, std::nullopt, std::nullopt}}};
  aware.next_idle_bark = 5;
  aware.fighting = 0x14;
  aware.fighting_since = 4;
  aware.committed = true;
  aware.at = Vec3{1, 2, 3};
  aware.shared = {{0x1002, 0.5}};
  aware.combat_began = 3;
  aware.prefer_player = true;
  aware.rolled_for = 0x14;
  s.awareness = {{0x1001, aware}, {0x1002, AwarenessEntry{}}};

  s.fighting = FormSet{0x1001, 0x14};
  s.forced_combat = {{0x1001, 0x14}};
  s.scripted_combat = FormPairSet{};  // present, empty
  s.form_instances = {{0xFF000200, {0x100, "key", "EditorId"}}};
  s.object_groups = {{0x1001, {0, ""}}, {0x1002, {65535, "group \"one\""}}};
  // "b" and "B" are separate keys, so case must be kept. In byte order they come as "B", "Caps
  // Found", "b".
  s.extra_misc_stats = {{"b", 1}, {"B", 2}, {"Caps Found", 1e-7}};
  s.jip10.added_vars = {{0xB100, {"fNew", "iOther"}}, {0xB101, {}}};
  // The inner keys 2 and 10 change places when sorted as text, and key 3 holds an empty map.
  s.jip10.extra = {{0x14, {{1, {{2, ScriptValue::ref(0x14)}, {10, ScriptValue::str("t")}}}, {3, {}}}}};
  s.script_worn = {{0x100, true}};
  s.coop_checked = {{0xE000, {{0x100, -2, {}}, {0x101, 1, {.condition = 0.5f, .mods = 2}}}}};
  s.coop_presence.stages = {{0xB000, {{0, {3, 1}}, {-1, {18446744073709551615u}}}}};
  s.coop_checkpoint_gear = {{0xE001, {{0x100, 1}, {0x101, -3}}}};
  return s;
}

// The seed is fixed, so a rerun with the same library and the same counts gives the same snapshot.
// The values come from one stream of draws: adding, removing or moving a draw changes what follows
// it, and the actors depend on how many references came before.
GameSnapshot large_game_snapshot(std::size_t refs, std::size_t actors) {
  GameSnapshot s;
  s.said_day_days_clock = true;
  s.template_onloads_run = true;
  s.fighting = FormSet{};
  std::mt19937 rng(20);
  std::uniform_real_distribution<float> coord(-150000.0f, 150000.0f);
  std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
  for (std::size_t i = 0; i < refs; ++i) {
    sim::RefState r;
    r.base = 0x00010000 + static_cast<FormId>(rng() % 50000);
    r.cell = 0x000D0000 + static_cast<FormId>(rng() % 30000);
    // Braces evaluate their items from left to right, so the draws reach the coordinates in a
    // fixed order. The third is divided by 50 and stays within 3000 of zero.
    r.pos = {coord(rng), coord(rng), coord(rng) / 50};
    r.rot = {0, 0, angle(rng)};
    r.enabled = rng() % 10 != 0;
    r.deleted = rng() % 50 == 0;
    // Optional parts are spread by the remainder of i, with the rarer ones at 7, 11 and 13.
    // Reference 0 meets these conditions together and gets an inventory, a lock, actor values and
    // a scale.
    if (i % 3 == 0) {
      sim::Inventory inv;
      const int items = 1 + static_cast<int>(rng() % 5);
      for (int k = 0; k < items; ++k) {
        std::vector<snap::ItemStack> stacks{{1 + static_cast<std::int32_t>(rng() % 20), {}}};
        if (rng() % 4 == 0) {
          sim::ItemExtra worn;
          worn.equipped = true;
          worn.condition = static_cast<float>(rng() % 1000) / 10.0f;
          stacks.push_back({1, worn});
        }
        // A form drawn twice replaces its earlier stacks, so an inventory can end up with fewer
        // entries than the number drawn.
        inv.items[0x00020000 + static_cast<FormId>(rng() % 4000)] = std::move(stacks);
      }
      r.inventory = std::move(inv);
    }
    if (i % 7 == 0) r.lock = sim::RefLock{static_cast<std::uint8_t>(rng() % 101), std::nullopt, true};
    r.open = rng() % 5 == 0;
    if (i % 11 == 0) r.rare.edit().actor_values = {{"health", static_cast<float>(rng() % 500)}, {"luck", 5}};
    if (i % 13 == 0) r.scale = 1.0f + static_cast<float>(rng() % 100) / 100.0f;
    // Ids rise by 3 with i, as in 0x00100000, 0x00100003, 0x00100006, so the hint at the end is
    // the right place for an ordered map. The reference is moved away here, so this has to stay
    // the last step.
    s.sim.refs.emplace_hint(s.sim.refs.end(), static_cast<FormId>(0x00100000 + i * 3), std::move(r));
  }
  // Actors use the same id formula as the references, so actor i belongs to reference i as long as
  // there are at least as many references as actors.
  for (std::size_t i = 0; i < actors; ++i) {
    ActorEntry e;
    e.dead = rng() % 4 == 0;
    e.factions = {{0x0001B2A4, static_cast<std::int8_t>(rng() % 4)}};
    e.actor_values = {{16, static_cast<double>(rng() % 1000) / 4}, {24, 12.5}};
    // A draw of 0 gives negative zero here, since the minus sign is applied to a double.
    if (i % 2 == 0) e.av_damage = {{16, -static_cast<double>(rng() % 100)}};
    e.current_package = 0x00030000 + static_cast<FormId>(rng() % 1000);
    // Reads the package set in the line before, which therefore has to come first.
    e.package_chosen_at = {{*e.current_package, static_cast<float>(rng() % 10000) / 24.0f}};
    // Only dead actors make these extra draws, so whether one actor is dead also shifts the values
    // of those after it.
    if (e.dead) {
      e.killer = 0x14;
      e.died_day = 12.0 + static_cast<double>(rng() % 100) / 10.0;
      e.killing_hit = HitRecord{0x14, 0x0000434F, 1, rng() % 2 == 0, false};
    }
    e.level = static_cast<std::int32_t>(1 + rng() % 50);
    s.extra.emplace_hint(s.extra.end(), static_cast<FormId>(0x00100000 + i * 3), std::move(e));
  }
  return s;
}

// The writer hands over its output in pieces, which are joined here in the order they arrive. The
// callback itself reports success for each piece; if the writer fails, ZIZ_TRY returns its error
// and the text gathered so far is dropped.
Result<std::string> game_json_text(const GameSnapshot& snapshot) {
  std::string text;
  ZIZ_TRY(stream_game_snapshot(snapshot, [&](std::string_view piece) -> Result<void> {
    text += piece;
    return {};
  }));
  return text;
}

}  // namespace ziz::testing
