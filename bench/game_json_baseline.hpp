/*
 * Turns a whole game snapshot into one JSON document through calls on a single RapidJSON writer
 * that the caller supplies. Control starts at the snapshot method, which opens the root and
 * descends into the world state and then the actor entries; these in turn use small helpers for
 * form ids, numbers, optionals and maps. Nothing is gathered first: the order of calls is the
 * order of the output, and the only shared state is the writer with its record of open objects and
 * arrays. So each helper must leave the nesting as it found it, and inside an object each key must
 * be followed by exactly one value.
 */
#pragma once
// The baseline of the game-state writer's benchmark: RapidJSON's `Writer`
// writing the same values with the same keys and the same left-out keys,
// walked by hand. Form ids go through a small hexadecimal routine into
// RapidJSON's string writer; 32-bit floats, which RapidJSON has no writer
// for, go through its double writer.

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <string_view>

#include "ziz/game/state/snapshot.hpp"
#include "ziz/sim/world/state.hpp"

namespace ziz::bench {

using RjWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The helpers come in two kinds that must not be mixed up. Those taking only a value always write
// something, null if it is empty; those taking a key name first write neither key nor value when
// there is nothing to say. The results of the RapidJSON calls are ignored.
class Baseline {
 public:
  explicit Baseline(RjWriter& w) : w_(w) {}

  // RapidJSON places colons and commas by counting the values in the open object, so a key left
  // without its value would shift the punctuation of all that follows. Callers chain key and value
  // with a comma operator, which runs them left to right and keeps both under one if.
  void key(std::string_view k) { w_.Key(k.data(), static_cast<rapidjson::SizeType>(k.size())); }
  void form(std::uint32_t id) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    char buf[10] = {'0', 'x'};
    // Takes the digits from the highest four bits down: the shift is 28 for i = 0 and 0 for i = 7.
    // Id 0x14 gives "0x00000014", always ten characters. The buffer has no terminating zero, so
    // its length must be passed along.
    for (int i = 0; i < 8; ++i) buf[2 + i] = HEX[(id >> (28 - 4 * i)) & 15];
    w_.String(buf, 10);
  }
  // An empty id still writes a value, for places where the key or the array slot is already out.
  void opt_form(const std::optional<std::uint32_t>& id) { id ? form(*id) : null(); }
  // JSON has no NaN or infinity, and with its default flags RapidJSON writes nothing for them,
  // which would leave a key without a value; null fills the place. The cast to void gives both
  // branches of the conditional the same type.
  void f64(double x) { std::isfinite(x) ? void(w_.Double(x)) : null(); }
  // Widening is exact, so the digits are those of the double: 0.1f comes out as about
  // 0.10000000149, not 0.1.
  void f32(float x) { f64(static_cast<double>(x)); }
  void opt_f32(const std::optional<float>& x) { x ? f32(*x) : null(); }
  void null() { w_.Null(); }
  void boolean(bool b) { w_.Bool(b); }
  void uint(std::uint64_t x) { w_.Uint64(x); }
  void integer(std::int64_t x) { w_.Int64(x); }
  // The length comes from the view, so the text needs no terminating zero.
  void text(std::string_view s) { w_.String(s.data(), static_cast<rapidjson::SizeType>(s.size())); }
  void pos(const sim::Vec3& v) {
    w_.StartArray();
    for (float x : v) f32(x);
    w_.EndArray();
  }
  void start_object() { w_.StartObject(); }
  void end_object() { w_.EndObject(); }
  void start_array() { w_.StartArray(); }
  void end_array() { w_.EndArray(); }

  // Writes members without braces, so an object must already be open: a stack's group, after its
  // count, or a reference's "extra". A number that is present is written even when it is zero,
  // except mods, where zero means no key.
  void extra_members(const sim::ItemExtra& e) {
    if (e.condition) key("condition"), f32(*e.condition);
    if (e.owner) key("owner"), form(*e.owner);
    if (e.equipped) key("equipped"), boolean(true);
    if (e.mods != 0) key("mods"), uint(e.mods);
    if (e.live) key("live"), boolean(true);
    if (e.magazine) key("magazine"), uint(*e.magazine);
  }

  // Each item takes one of two shapes. A single plain stack of 250 is just the number,
  // "0x0000000F":250. Anything else is an object with the total and the stacks: counts 3 and 4
  // give {"count":7,"groups":[{"count":3},{"count":4}]}, with the extra members inside their
  // groups. An item with no stacks gets count 0 and an empty groups array.
  void inventory(const sim::Inventory& inv) {
    start_object();
    for (const auto& [item, stacks] : inv.items) {
      char buf[10] = {'0', 'x'};
      static constexpr char HEX[] = "0123456789ABCDEF";
      for (int i = 0; i < 8; ++i) buf[2 + i] = HEX[(item >> (28 - 4 * i)) & 15];
      w_.Key(buf, 10);
      if (stacks.size() == 1 && sim::is_plain(stacks[0].extra)) {
        integer(stacks[0].count);
        continue;
      }
      // Added up unsigned because signed overflow is undefined. Negative counts still come out
      // right: -2 and 5 wrap round to 3. The cast back to 32 signed bits below restores the sign
      // before the value is widened for the writer.
      std::uint32_t sum = 0;
      for (const auto& s : stacks) sum += static_cast<std::uint32_t>(s.count);
      start_object();
      key("count"), integer(static_cast<std::int32_t>(sum));
      key("groups");
      start_array();
      for (const auto& s : stacks) {
        start_object();
        key("count"), integer(s.count);
        extra_members(s.extra);
        end_object();
      }
      end_array();
      end_object();
    }
    end_object();
  }

  void ref(const sim::RefState& r) {
    start_object();
    key("base"), form(r.base);
    // A missing cell is written as null, while most optional members further down drop their key
    // altogether.
    key("cell"), opt_form(r.cell);
    key("pos"), pos(r.pos);
    key("rot"), pos(r.rot);
    key("enabled"), boolean(r.enabled);
    key("deleted"), boolean(r.deleted);
    key("count"), integer(r.count);
    if (r.inventory) key("inventory"), inventory(*r.inventory);
    if (r.lock) {
      key("lock");
      start_object();
      key("level"), uint(r.lock->level);
      key("key"), opt_form(r.lock->key);
      key("locked"), boolean(r.lock->locked);
      end_object();
    }
    key("open"), boolean(r.open);
    if (!sim::is_plain(r.extra)) {
      key("extra");
      start_object();
      extra_members(r.extra);
      end_object();
    }
    // Dereferenced with no test, unlike the inventory and the lock, so a reference passed in must
    // have its rare part.
    const sim::RefRare& rare = *r.rare;
    if (!rare.actor_values.empty()) {
      key("actor_values");
      start_object();
      // These keys are the names themselves, not form ids, so they go through the plain key
      // helper.
      for (const auto& [name, v] : rare.actor_values) key(name), f32(v);
      end_object();
    }
    if (rare.last_restock) key("last_restock"), f32(*rare.last_restock);
    if (r.outfitted) key("outfitted"), boolean(true);
    if (r.scale) key("scale"), f32(*r.scale);
    if (!rare.equip_locks.empty()) {
      key("equip_locks");
      start_object();
      for (const auto& [id, l] : rare.equip_locks) {
        form_key(id);
        // Any lock other than NoEquip is written as "NoUnequip"; a further enum value would need
        // its own case here.
        text(l == sim::EquipLock::NoEquip ? "NoEquip" : "NoUnequip");
      }
      end_object();
    }
    if (rare.dropped_by) key("dropped_by"), form(*rare.dropped_by);
    if (r.player_drop) key("player_drop"), boolean(true);
    if (rare.made_at) {
      key("made_at");
      start_array();
      // The array always has two elements, the second being a nested array of coordinates, so an
      // empty first one has to be null rather than left out.
      opt_form(rare.made_at->first);
      pos(rare.made_at->second);
      end_array();
    }
    if (rare.made_rot) key("made_rot"), pos(*rare.made_rot);
    if (r.shot) key("shot"), boolean(true);
    end_object();
  }

  // The digits are the same as for a form id written as a value, but passed as a member name,
  // since JSON object keys must be strings.
  void form_key(std::uint32_t id) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    char buf[10] = {'0', 'x'};
    for (int i = 0; i < 8; ++i) buf[2 + i] = HEX[(id >> (28 - 4 * i)) & 15];
    w_.Key(buf, 10);
  }

  // The callback gets each mapped value and must write exactly one JSON value for it. Members
  // follow the map's own iteration order, and an empty map still gives {}.
  template <class M, class F>
  void form_map(const M& m, F&& value) {
    start_object();
    for (const auto& [id, v] : m) {
      form_key(id);
      value(v);
    }
    end_object();
  }

  void sim_state(const sim::SimState& s) {
    start_object();
    key("format"), text(s.format);
    key("config");
    start_object();
    key("seed"), uint(s.config.seed);
    key("player_level"), uint(s.config.player_level);
    key("hardcore"), boolean(s.config.hardcore);
    key("respawn_hours"), opt_f32(s.config.respawn_hours);
    end_object();
    key("rng_word_pos"), text(s.rng_word_pos);
    key("next_dynamic"), uint(s.next_dynamic);
    // The lambdas pick the writing method for each map's value type; a reference becomes a whole
    // nested object, a global a single number.
    key("refs"), form_map(s.refs, [&](const sim::RefState& r) { ref(r); });
    key("globals"), form_map(s.globals, [&](float v) { f32(v); });
    // The clock keys appear only when set, whereas the maps around them are written even when
    // empty.
    if (s.clock_hour) key("clock_hour"), text(*s.clock_hour);
    if (s.clock_days_passed) key("clock_days_passed"), text(*s.clock_days_passed);
    key("detached_cells"), form_map(s.detached_cells, [&](float v) { f32(v); });
    // The benchmark's world sets none of the remaining maps.
    end_object();
  }

  void opt_f64(const char* k, const std::optional<double>& x) {
    if (x) key(k), f64(*x);
  }
  void opt_form(const char* k, const std::optional<std::uint32_t>& x) {
    if (x) key(k), form(*x);
  }
  // Keeps three states apart: no key for unset, and true or false as written. The flag helper
  // below has only two, and false there means no key.
  void opt_bool(const char* k, const std::optional<bool>& x) {
    if (x) key(k), boolean(*x);
  }
  void flag(const char* k, bool b) {
    if (b) key(k), boolean(true);
  }
  template <class M>
  void code_map(const char* k, const M& m) {
    if (m.empty()) return;
    key(k);
    start_object();
    for (const auto& [code, v] : m) {
      // Codes become decimal strings, so code 16 has the key "16". The string is named so that its
      // characters live through the Key call.
      const std::string t = std::to_string(code);
      w_.Key(t.data(), static_cast<rapidjson::SizeType>(t.size()));
      f64(v);
    }
    end_object();
  }
  template <class M, class F>
  void form_map_if(const char* k, const M& m, F&& value) {
    // The emptiness test is the only difference from form_map: here an empty map leaves no key at
    // all.
    if (!m.empty()) key(k), form_map(m, value);
  }
  void forms(const char* k, const std::vector<std::uint32_t>& l) {
    if (l.empty()) return;
    key(k);
    start_array();
    for (auto id : l) form(id);
    end_array();
  }
  void hit(const char* k, const std::optional<game::HitRecord>& h) {
    if (!h) return;
    key(k);
    start_object();
    // Once a hit exists, its attacker and weapon keys are always there, null when unknown; only
    // the explosion flag can be left out.
    key("attacker"), opt_form(h->attacker);
    key("weapon"), opt_form(h->weapon);
    key("location"), integer(h->location);
    key("critical"), boolean(h->critical);
    flag("explosion", h->explosion);
    end_object();
  }

  void actor(const game::ActorEntry& e) {
    // Indexed by the numeric value of the knockout cause, so the order must match the enum's
    // values from 0 to 4, and a new cause needs its name added here.
    static constexpr const char* CAUSES[] = {"essential", "fatigue", "pushed", "knocked_down",
                                             "paralyzed"};
    start_object();
    flag("dead", e.dead);
    flag("destroyed", e.destroyed);
    flag("ghost", e.ghost);
    flag("ghost_off", e.ghost_off);
    flag("caught_pickpocket", e.caught_pickpocket);
    flag("restrained", e.restrained);
    opt_f64("woken_until", e.woken_until);
    flag("unconscious", e.unconscious);
    flag("marked_for_delete", e.marked_for_delete);
    flag("teammate", e.teammate);
    opt_bool("vats_target", e.vats_target);
    opt_form("combat_style", e.combat_style);
    flag("alerted", e.alerted);
    flag("force_sneak", e.force_sneak);
    form_map_if("factions", e.factions, [&](std::int8_t r) { integer(r); });
    code_map("actor_values", e.actor_values);
    code_map("av_permanent", e.av_permanent);
    code_map("av_damage", e.av_damage);
    code_map("av_temporary", e.av_temporary);
    opt_form("script_package", e.script_package);
    opt_form("current_package", e.current_package);
    flag("package_goal_met", e.package_goal_met);
    flag("package_relocated", e.package_relocated);
    form_map_if("package_chosen_at", e.package_chosen_at, [&](float v) { f32(v); });
    opt_f64("package_due", e.package_due);
    form_map_if("package_blocked", e.package_blocked, [&](float v) { f32(v); });
    // Written as a pair in an array, the form id first and then the number, so the position alone
    // tells them apart.
    if (e.package_ends) {
      key("package_ends");
      start_array();
      form(e.package_ends->first);
      f64(e.package_ends->second);
      end_array();
    }
    flag("package_ends_by_schedule", e.package_ends_by_schedule);
    flag("ai_reset", e.ai_reset);
    flag("ai_off", e.ai_off);
    opt_bool("essential", e.essential);
    opt_form("killer", e.killer);
    opt_f64("died_day", e.died_day);
    if (e.death_cause) key("death_cause"), integer(*e.death_cause);
    if (e.furniture) {
      key("furniture");
      start_object();
      key("reference"), form(e.furniture->reference);
      key("marker_id"), uint(e.furniture->marker_id);
      key("state"), uint(e.furniture->state);
      end_object();
    }
    hit("last_hit", e.last_hit);
    hit("killing_hit", e.killing_hit);
    if (!e.limbs_gone.empty()) {
      key("limbs_gone");
      start_object();
      for (const auto& [limb, gone] : e.limbs_gone) {
        const std::string t = std::to_string(limb);
        w_.Key(t.data(), static_cast<rapidjson::SizeType>(t.size()));
        // Unlike the flags, a false here is written, so a limb listed as not gone stays distinct
        // from one not listed.
        boolean(gone);
      }
      end_object();
    }
    opt_form("last_target", e.last_target);
    if (e.knocked_out) {
      const auto& k = *e.knocked_out;
      key("knocked_out");
      start_object();
      key("cause"), text(CAUSES[static_cast<int>(k.cause)]);
      key("at"), f64(k.at);
      opt_bool("facing_up", k.facing_up);
      flag("held", k.held);
      opt_f64("rising", k.rising);
      flag("pushed", k.pushed);
      end_object();
    }
    opt_f64("concussed_until", e.concussed_until);
    flag("head_crippled", e.head_crippled);
    flag("weapon_out", e.weapon_out);
    // Both zero and negative zero drop the key. NaN compares unequal to zero, so it keeps the key
    // and is written as null.
    if (e.player_damage != 0.0) key("player_damage"), f64(e.player_damage);
    if (e.total_damage != 0.0) key("total_damage"), f64(e.total_damage);
    opt_f64("damage", e.damage);
    opt_f64("burning", e.burning);
    forms("spells", e.spells);
    flag("abilities_given", e.abilities_given);
    opt_form("ability_race", e.ability_race);
    forms("dispelled", e.dispelled);
    forms("worn_dispelled", e.worn_dispelled);
    form_map_if("perks", e.perks, [&](std::uint8_t r) { uint(r); });
    opt_bool("broadcast", e.broadcast);
    flag("ignore_crime", e.ignore_crime);
    flag("ignore_friendly_hits", e.ignore_friendly_hits);
    opt_form("talking_actor", e.talking_actor);
    flag("talking_actor_set", e.talking_actor_set);
    if (e.critical_stage != 0) key("critical_stage"), uint(e.critical_stage);
    opt_form("ash_pile", e.ash_pile);
    opt_form("ash_pile_source", e.ash_pile_source);
    opt_f64("scale", e.scale);
    if (e.level) key("level"), integer(*e.level);
    opt_form("race", e.race);
    opt_bool("female", e.female);
    flag("eaten", e.eaten);
    opt_bool("minimal_use", e.minimal_use);
    flag("talked_to_pc", e.talked_to_pc);
    if (e.pin_health) key("pin_health"), f32(*e.pin_health);
    form_map_if("dispositions", e.dispositions, [&](double v) { f64(v); });
    opt_form("merchant_container", e.merchant_container);
    flag("merchant_container_cleared", e.merchant_container_cleared);
    opt_form("waiting", e.waiting);
    // An array of objects rather than a map keyed by source, so the order of the matches is kept
    // and a repeated source would stay as two entries.
    if (!e.face_matches.empty()) {
      key("face_matches");
      start_array();
      for (const auto& m : e.face_matches) {
        start_object();
        key("source"), form(m.source);
        key("percent"), f32(m.percent);
        end_object();
      }
      end_array();
    }
    if (e.rolls != 0) key("rolls"), uint(e.rolls);
    flag("npc_weapon_mods_rolled", e.npc_weapon_mods_rolled);
    end_object();
  }

  // The root as the benchmark's state fills it: the world, the actor
  // entries, and the keys written always.
  void snapshot(const game::GameSnapshot& s) {
    start_object();
    key("format"), text(s.format);
    key("sim"), sim_state(s.sim);
    // Opening and closing at once gives a fixed empty object or array: these keys hold no data
    // from the snapshot, whatever it contains.
    key("quests"), start_object(), end_object();
    key("instances"), start_array(), end_array();
    key("extra"), form_map(s.extra, [&](const game::ActorEntry& e) { actor(e); });
    key("player");
    start_object();
    key("xp"), f64(s.player.xp);
    key("controls_disabled");
    start_array();
    for (bool b : s.player.controls_disabled) boolean(b);
    end_array();
    end_object();
    key("form_lists"), start_object(), end_object();
    key("loaded_cells"), start_array(), end_array();
    key("moved"), start_array(), end_array();
    key("menu"), null();
    key("loading"), boolean(s.loading);
    key("message_box"), null();
    key("said_day_days_clock"), boolean(s.said_day_days_clock);
    key("frame"), uint(s.frame);
    key("time"), f64(s.time);
    key("template_onloads_run"), boolean(s.template_onloads_run);
    // A second key of this name: the one inside "sim" comes from the world state, this one from
    // the snapshot itself.
    key("rng_word_pos"), text(s.rng_word_pos);
    key("forms"), start_object(), end_object();
    key("next_effect"), uint(s.next_effect);
    key("pipboy_radio_on"), boolean(s.pipboy_radio_on);
    key("raining"), boolean(s.raining);
    key("fighting"), start_array(), end_array();
    // Closes the root, which completes the document. The same RapidJSON writer takes only one
    // root, so it has to be reset before another snapshot is written through it.
    end_object();
  }

 private:
  // Held by reference and not owned: the writer, and the buffer it fills, must outlive this
  // object.
  RjWriter& w_;
};

}  // namespace ziz::bench
