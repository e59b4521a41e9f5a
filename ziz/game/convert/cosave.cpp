/*
 * Carries the script extender's co-save into the game state: arrays, auxiliary variables,
 * reference and string maps, misc stats and added script variables. import_cosave chooses the
 * plugin list, builds one Import that holds the id mapping and the report counts, and hands it to
 * one function per kind of data. Each importer converts values through that Import, stores what
 * maps and reports the rest with a reason. Arrays must be imported first, because the other
 * importers accept an array value only if its id is in accepted_arrays.
 */
#include "ziz/game/convert/cosave.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/extender/jip/added_vars.hpp"
#include "ziz/game/extender/jip/args.hpp"
#include "ziz/game/extender/nvse_ttw/nvse_ttw_commands.hpp"
#include "ziz/game/runs/script_variables.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/save/fos/mod_index.hpp"
#include "ziz/save/fos/save.hpp"
#include "ziz/save/nvse/cosave.hpp"
#include "ziz/save/nvse/extender_chunks.hpp"
#include "ziz/save/nvse/plugin_chunks.hpp"
#include "ziz/snap/game_data_lookups.hpp"

namespace ziz::game {

namespace {

namespace key {
// Singular names are categories of things left out, and their plurals count things converted, as
// with cosave_array and cosave_arrays. MOD_LIST, LINKED_REF, AUX_TIMER and CHUNK have no plural
// because nothing is counted as converted for them.
constexpr std::string_view MOD_LIST = "cosave_mod_list";
constexpr std::string_view ARRAY = "cosave_array";
constexpr std::string_view ARRAY_ELEMENT = "cosave_array_element";
constexpr std::string_view ARRAYS = "cosave_arrays";
constexpr std::string_view ARRAY_ELEMENTS = "cosave_array_elements";
constexpr std::string_view AUX = "cosave_jip_aux";
constexpr std::string_view AUX_ELEMENT = "cosave_jip_aux_element";
constexpr std::string_view AUX_VARS = "cosave_jip_aux_vars";
constexpr std::string_view AUX_ELEMENTS = "cosave_jip_aux_elements";
constexpr std::string_view REFMAP = "cosave_jip_refmap";
constexpr std::string_view REFMAP_ENTRY = "cosave_jip_refmap_entry";
constexpr std::string_view REFMAPS = "cosave_jip_refmaps";
constexpr std::string_view REFMAP_ENTRIES = "cosave_jip_refmap_entries";
constexpr std::string_view STRMAP = "cosave_showoff_strmap";
constexpr std::string_view STRMAP_ENTRY = "cosave_showoff_strmap_entry";
constexpr std::string_view STRMAPS = "cosave_showoff_strmaps";
constexpr std::string_view STRMAP_ENTRIES = "cosave_showoff_strmap_entries";
constexpr std::string_view MISC_STAT = "cosave_jg_extra_misc_stat";
constexpr std::string_view MISC_STATS = "cosave_jg_extra_misc_stats";
constexpr std::string_view ADDED_VAR = "cosave_jip_added_script_var";
constexpr std::string_view ADDED_VARS = "cosave_jip_added_script_vars";
constexpr std::string_view LINKED_REF = "cosave_jip_linked_ref";
constexpr std::string_view AUX_TIMER = "cosave_showoff_aux_timer";
constexpr std::string_view CHUNK = "cosave_chunk";
}  // namespace key

namespace reason {
constexpr std::string_view MOD_LIST_MALFORMED = "SDOM chunk malformed; falling back to .fos plugin list";
constexpr std::string_view RVRA_MALFORMED = "RVRA chunk malformed";
constexpr std::string_view JPAV_MALFORMED = "JPAV chunk malformed";
constexpr std::string_view JPRM_MALFORMED = "JPRM chunk malformed";
constexpr std::string_view OSMS_MALFORMED = "OSMS chunk malformed";
constexpr std::string_view SMGJ_MALFORMED = "SMGJ chunk malformed";
constexpr std::string_view JPSV_MALFORMED = "JPSV chunk malformed";
constexpr std::string_view JPLR_MALFORMED = "JPLR chunk malformed";
constexpr std::string_view SOAT_MALFORMED = "SOAT chunk malformed";
constexpr std::string_view NO_NEXT_ID = "array ID leaves no room for the next allocation";
constexpr std::string_view ZERO_ARRAY = "zero array ID";
constexpr std::string_view INDEX_OUT_OF_RANGE = "owning mod index out of range";
constexpr std::string_view PLUGIN_NOT_LOADED = "owning plugin not loaded";
constexpr std::string_view TEMPORARY_VARIABLE = "temporary (*) variable not persisted";
constexpr std::string_view TEMPORARY_MAP = "temporary (*) map not persisted";
constexpr std::string_view EMPTY_NAME = "empty variable name";
constexpr std::string_view NON_FINITE_KEY = "non-finite key";
constexpr std::string_view NON_FINITE = "non-finite value";
constexpr std::string_view CREATED_NOT_IN_FOS = "created form (0xFF) not in .fos";
constexpr std::string_view NOT_LOADED = "form of a plugin not loaded";
constexpr std::string_view CHILD_ARRAY = "child array not imported";
constexpr std::string_view ZERO_OWNER = "zero owner form ID";
constexpr std::string_view ZERO_KEY = "zero key form ID";
constexpr std::string_view NO_SCRIPT = "owner has no script in load order";
constexpr std::string_view TABLE_FULL = "added variable table full";
constexpr std::string_view NO_LINKED_REFS = "GameSnapshot does not persist linked references";
constexpr std::string_view NO_AUX_TIMERS = "GameSnapshot does not persist aux timers";
}  // namespace reason

constexpr std::string_view LABEL = "nvse_cosave";
// Limits the names one script may hold, so the indices of added variables run from 0 to 0x7FFF.
constexpr std::size_t ADDED_VARS_MAX = 0x8000;

// The view refers to one of the constants in the reason namespace, which last for the whole
// program, so a reason may be passed on freely without copying its text.
template <class T>
using Mapped = std::variant<T, std::string_view>;  // a value or the reason it is not kept

// Holds references and spans rather than copies, so it must not outlive the arguments of
// import_cosave or the plugin list chosen there.
struct Import {
  Game& game;
  std::span<const std::string> plugins;  // the co-save's, or the .fos list
  std::span<const std::string> load_order;
  // Must be built from the same plugins list as above, or form ids and owning mod indices would be
  // read against different lists.
  save::ModIndexMap mods;
  const std::map<FormId, FormId>& created;
  ReportCounts& converted;
  ReportCounts& left_out;
  // Filled by import_arrays and read by value; it decides which array references are kept.
  std::set<std::uint32_t> accepted_arrays;

  void count(std::string_view k) { count_report_key(converted, k); }
  void leave_out(std::string_view category, std::string_view why) { count_report_pair(left_out, category, why); }

  // A form id other than 0 in the port's numbering.
  Mapped<FormId> map_form(std::uint32_t id) const {
    // Created ids are looked up before remapping, because their top byte 0xFF does not index a
    // plugin. They map only to references the main save's conversion has already copied.
    if (id >= save::CREATED_FORM_BASE) {
      auto it = created.find(id);
      if (it == created.end()) return reason::CREATED_NOT_IN_FOS;
      return it->second;
    }
    // If the save's plugin 2 stands at position 5 of the load order, 0x02001234 becomes
    // 0x05001234.
    if (const std::optional<std::uint32_t> mapped = save::remap_form_id(mods, id)) return *mapped;
    return reason::NOT_LOADED;
  }

  // Converts one saved value or gives the reason it is refused. The final branch takes the one
  // remaining alternative, an array reference, and keeps its id unchanged, which works because
  // import_arrays stores arrays under their saved ids.
  Mapped<ScriptValue> value(const save::CosaveValue& v) const {
    return std::visit(
        [&](const auto& x) -> Mapped<ScriptValue> {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, double>) {
            if (!std::isfinite(x)) return reason::NON_FINITE;
            return ScriptValue::num(x);
          } else if constexpr (std::is_same_v<T, save::CosaveForm>) {
            // Form 0 is a valid empty reference as a value, so it is answered here and not passed
            // to map_form, which expects a nonzero id.
            if (x.id == 0) return ScriptValue::ref(0);
            auto m = map_form(x.id);
            if (auto* why = std::get_if<std::string_view>(&m)) return *why;
            return ScriptValue::ref(std::get<FormId>(m));
          } else if constexpr (std::is_same_v<T, std::string>) {
            return ScriptValue::str(x);
          } else {
            // Refuses an id whose array was rejected or is absent, so that no stored value points
            // to an array that was not imported.
            if (!accepted_arrays.contains(x.id)) return reason::CHILD_ARRAY;
            return ScriptValue::array(x.id);
          }
        },
        v);
  }

  // An owner's form id, 0 and a mapped 0 refused.
  Mapped<FormId> owner(std::uint32_t id) const {
    if (id == 0) return reason::ZERO_OWNER;
    auto m = map_form(id);
    // A failed mapping passes through with its own reason; only a successful mapping to 0 is
    // turned into the zero-owner reason.
    if (auto* f = std::get_if<FormId>(&m); f && *f == 0) return reason::ZERO_OWNER;
    return m;
  }
};

// The first pass accepts arrays by their own fields, so that an element of
// any array can name any accepted one; the second converts the elements.
void import_arrays(Import& im, const save::NvseCosave& cosave) {
  // The pointers in kept lead into the arrays vector below, which therefore must stay alive and
  // unchanged until the second loop ends.
  std::vector<const save::CosaveArray*> kept;
  auto arrays = save::read_cosave_arrays(cosave);
  for (const auto& a : arrays) {
    if (!a) {
      im.leave_out(key::ARRAY, reason::RVRA_MALFORMED);
      continue;
    }
    // An id of 0xFFFFFFFF plus one wraps to 0 in 32 bits, and 0 is itself refused just below.
    if (a->id == 0xFFFFFFFF) {
      im.leave_out(key::ARRAY, reason::NO_NEXT_ID);
      continue;
    }
    if (a->id == 0) {
      im.leave_out(key::ARRAY, reason::ZERO_ARRAY);
      continue;
    }
    // Only an error matters here; the plugin's name is not stored. A head byte of 0xFF yields
    // NoPlugin, which is accepted.
    auto owner = owning_plugin_name(im.plugins, im.load_order, a->head_byte);
    if (auto* e = std::get_if<OwnerError>(&owner)) {
      im.leave_out(key::ARRAY, e->reason);
      continue;
    }
    im.accepted_arrays.insert(a->id);
    kept.push_back(&*a);
  }

  for (const save::CosaveArray* a : kept) {
    script::ArrayEntry entry;
    // A kind that is neither Array nor Map becomes a StringMap.
    entry.kind = a->kind == save::CosaveArrayKind::Array ? script::ArrayKind::List
                 : a->kind == save::CosaveArrayKind::Map ? script::ArrayKind::Map
                                                         : script::ArrayKind::StringMap;
    entry.entries.reserve(a->elements.size());
    for (const save::CosaveArrayElement& e : a->elements) {
      // The key is tested before the value, so an element refused here leaves no placeholder,
      // whatever the kind of array.
      if (const double* k = std::get_if<double>(&e.key); k && !std::isfinite(*k)) {
        im.leave_out(key::ARRAY_ELEMENT, reason::NON_FINITE_KEY);
        continue;
      }
      script::ArrayKey k = std::visit([](const auto& x) { return script::ArrayKey(x); }, e.key);
      auto v = im.value(e.value);
      // A list of 1, an unmappable form and 3 keeps three entries with reference 0 in the middle,
      // while a map drops the entry. The placeholder is reported as left out and not counted as
      // converted.
      if (auto* why = std::get_if<std::string_view>(&v)) {
        im.leave_out(key::ARRAY_ELEMENT, *why);
        // A list keeps the element's place, so later positions do not move.
        if (entry.kind == script::ArrayKind::List) entry.entries.emplace_back(std::move(k), ScriptValue::ref(0));
        continue;
      }
      entry.entries.emplace_back(std::move(k), std::move(std::get<ScriptValue>(v)));
      im.count(key::ARRAY_ELEMENTS);
    }
    // An empty byte list still gives one reference and five bytes give five. The upper bound keeps
    // the cast from cutting a larger size down, as 0x100000000 would become 0.
    entry.refs = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(a->byte_list.size(), 1, 0xFFFFFFFF));
    script::insert_array_with_id(im.game.arrays, a->id, std::move(entry));
    im.count(key::ARRAYS);
  }
}

// Stores each variable under its owner's form id and then its extender key. A malformed chunk is
// given up whole with one reason, whereas a bad variable or element costs only itself.
void import_aux_vars(Import& im, const save::NvseCosave& cosave) {
  auto vars = save::read_jip_aux_vars(cosave);
  if (!vars) {
    im.leave_out(key::AUX, reason::JPAV_MALFORMED);
    return;
  }
  for (const save::JipAuxVar& var : *vars) {
    auto owner = im.owner(var.owner);
    if (auto* why = std::get_if<std::string_view>(&owner)) {
      im.leave_out(key::AUX, *why);
      continue;
    }
    auto k = extender_variable_key(im.plugins, im.load_order, var.name, var.group_byte);
    if (auto* e = std::get_if<OwnerError>(&k)) {
      im.leave_out(key::AUX, e->reason);
      continue;
    }
    // Refused elements are dropped and later ones move up, unlike in a list array: 1, a non-finite
    // number and 3 become 1 and 3.
    std::vector<ScriptValue> values;
    for (const save::CosaveValue& raw : var.values) {
      auto v = im.value(raw);
      if (auto* why = std::get_if<std::string_view>(&v)) {
        im.leave_out(key::AUX_ELEMENT, *why);
        continue;
      }
      values.push_back(std::move(std::get<ScriptValue>(v)));
      im.count(key::AUX_ELEMENTS);
    }
    // A variable with no value left is not stored or counted, and an entry that the game already
    // holds under that key stays as it was.
    if (values.empty()) continue;
    // When an owner has the same key twice, the later variable replaces the whole value list of
    // the earlier one.
    im.game.arrays.jip.aux[std::get<FormId>(owner)].insert_or_assign(std::move(std::get<std::string>(k)),
                                                                     std::move(values));
    im.count(key::AUX_VARS);
  }
}

// Builds each map fully before storing it, so a later map with the same key replaces the earlier
// one instead of merging with it.
void import_ref_maps(Import& im, const save::NvseCosave& cosave) {
  auto maps = save::read_jip_ref_maps(cosave);
  if (!maps) {
    im.leave_out(key::REFMAP, reason::JPRM_MALFORMED);
    return;
  }
  for (const save::JipRefMap& map : *maps) {
    auto k = extender_variable_key(im.plugins, im.load_order, map.name, map.group_byte);
    if (auto* e = std::get_if<OwnerError>(&k)) {
      im.leave_out(key::REFMAP, e->reason);
      continue;
    }
    script::RefMapEntries entries;
    for (const auto& e : map.entries) {
      // Zero is refused here because map_form expects a nonzero id; the result is tested again
      // below, since a key that maps to 0 is just as unusable.
      if (e.key == 0) {
        im.leave_out(key::REFMAP_ENTRY, reason::ZERO_KEY);
        continue;
      }
      // Calls map_form and not owner, so that a zero is reported as a key and not as an owner.
      auto form = im.map_form(e.key);
      if (auto* why = std::get_if<std::string_view>(&form)) {
        im.leave_out(key::REFMAP_ENTRY, *why);
        continue;
      }
      const FormId id = std::get<FormId>(form);
      if (id == 0) {
        im.leave_out(key::REFMAP_ENTRY, reason::ZERO_KEY);
        continue;
      }
      auto v = im.value(e.value);
      if (auto* why = std::get_if<std::string_view>(&v)) {
        im.leave_out(key::REFMAP_ENTRY, *why);
        continue;
      }
      entries.set(id, std::move(std::get<ScriptValue>(v)));  // the last of equal ids counts
      im.count(key::REFMAP_ENTRIES);
    }
    // A map that was empty in the co-save, or whose entries were all refused, is neither stored
    // nor counted.
    if (entries.empty()) continue;
    im.game.arrays.jip.refmaps.insert_or_assign(std::move(std::get<std::string>(k)), std::move(entries));
    im.count(key::REFMAPS);
  }
}

// Unlike reference maps, a string map is stored under its lower-cased name alone. The owning
// plugin only decides whether the map is kept, so of two names that differ only in case the later
// one wins.
void import_string_maps(Import& im, const save::NvseCosave& cosave) {
  auto maps = save::read_showoff_string_maps(cosave);
  if (!maps) {
    im.leave_out(key::STRMAP, reason::OSMS_MALFORMED);
    return;
  }
  for (const save::ShowOffStringMap& map : *maps) {
    if (!map.name.empty() && map.name.front() == '*') {
      im.leave_out(key::STRMAP, reason::TEMPORARY_MAP);
      continue;
    }
    // A name starting with an underscore skips the owner check and is kept even when its plugin is
    // not loaded. An empty name does go through the check, and testing for it first keeps front
    // from being called on an empty string.
    if (map.name.empty() || map.name.front() != '_') {
      auto owner = owning_plugin_name(im.plugins, im.load_order, map.group_byte);
      if (auto* e = std::get_if<OwnerError>(&owner)) {
        im.leave_out(key::STRMAP, e->reason);
        continue;
      }
    }
    script::StringMapEntries entries;
    for (const auto& e : map.entries) {
      auto v = im.value(e.value);
      if (auto* why = std::get_if<std::string_view>(&v)) {
        im.leave_out(key::STRMAP_ENTRY, *why);
        continue;
      }
      // Lookups use the lower-cased key, while the pair keeps the saved spelling: "Foo" is found
      // as "foo" and still reads "Foo".
      std::string lookup = unicode_lowercase(e.key);
      entries.set(lookup, std::pair{e.key, std::move(std::get<ScriptValue>(v))});
      im.count(key::STRMAP_ENTRIES);
    }
    if (entries.empty()) continue;
    im.game.arrays.jip.strmaps.insert_or_assign(unicode_lowercase(map.name), std::move(entries));
    im.count(key::STRMAPS);
  }
}

void import_extra_misc_stats(Import& im, const save::NvseCosave& cosave) {
  auto stats = save::read_jg_extra_misc_stats(cosave);
  if (!stats) {
    im.leave_out(key::MISC_STAT, reason::SMGJ_MALFORMED);
    return;
  }
  for (const save::JgExtraMiscStat& s : *stats) {
    // A stat without a name is skipped silently, with no entry in the report.
    if (s.name.empty()) continue;
    im.game.extra_misc_stats.insert_or_assign(extra_misc_stat_key(s.name), static_cast<double>(s.value));
    im.count(key::MISC_STATS);
  }
}

// Adds variables to quest scripts and sets their values. The name table belongs to the script and
// the value to the quest, so owner, script and value are all checked before a name is added; a
// refused variable leaves no unused slot behind.
void import_added_script_vars(Import& im, const save::NvseCosave& cosave) {
  auto vars = save::read_jip_script_vars(cosave);
  if (!vars) {
    im.leave_out(key::ADDED_VAR, reason::JPSV_MALFORMED);
    return;
  }
  // The names each script has added so far, by lower-cased name.
  std::map<FormId, AddedVarIndex> added_vars;
  for (const save::JipAddedScriptVar& var : *vars) {
    auto plugin = owning_plugin_name(im.plugins, im.load_order, var.lead_byte);
    if (auto* e = std::get_if<OwnerError>(&plugin)) {
      im.leave_out(key::ADDED_VAR, e->reason);
      continue;
    }
    auto owner = im.owner(var.owner);
    if (auto* why = std::get_if<std::string_view>(&owner)) {
      im.leave_out(key::ADDED_VAR, *why);
      continue;
    }
    const FormId quest = std::get<FormId>(owner);
    const auto script = snap::quest_script_of(im.game.data, quest);
    if (!script) {
      im.leave_out(key::ADDED_VAR, reason::NO_SCRIPT);
      continue;
    }
    ScriptVarValue value;
    if (const auto* form = std::get_if<save::CosaveForm>(&var.value)) {
      // Reference 0 is written as an empty reference, without going through map_form.
      if (form->id == 0) {
        value = ScriptVarValue::ref(0);
      } else {
        auto m = im.map_form(form->id);
        if (auto* why = std::get_if<std::string_view>(&m)) {
          im.leave_out(key::ADDED_VAR, *why);
          continue;
        }
        value = ScriptVarValue::ref(std::get<FormId>(m));
      }
    } else {
      // The value is a form or a double, and the form case was taken above; std::get would throw
      // for anything else.
      const double x = std::get<double>(var.value);
      if (!std::isfinite(x)) {
        im.leave_out(key::ADDED_VAR, reason::NON_FINITE);
        continue;
      }
      value = ScriptVarValue::num(x);
    }
    std::vector<std::string>& names = im.game.jip10.added_vars[*script];
    // The index is built from the script's existing names at its first variable and reused
    // afterwards, so a name pushed to the list must be added to the index too, or the two would
    // fall out of step.
    AddedVarIndex& known = added_vars.try_emplace(*script, names).first->second;
    auto index = known.find(var.name);
    if (!index) {
      // A full table refuses only new names; a variable whose name is already known still gets its
      // value.
      if (names.size() >= ADDED_VARS_MAX) {
        im.leave_out(key::ADDED_VAR, reason::TABLE_FULL);
        continue;
      }
      // The name is pushed first, so its position is the new size less one: the third name of a
      // script gets index 2.
      names.push_back(var.name);
      index = known.add(names.back(), names.size() - 1);
    }
    set_script_var(im.game, InstanceOwner::quest(quest), *script, *index, value, LABEL, false);
    im.count(key::ADDED_VARS);
  }
}

// Reports one entry for every link and timer read, so the report shows how many were lost; an
// unreadable chunk gives a single entry because its items cannot be counted.
void report_linked_refs_and_timers(Import& im, const save::NvseCosave& cosave) {
  if (auto links = save::read_jip_linked_refs(cosave); !links)
    im.leave_out(key::LINKED_REF, reason::JPLR_MALFORMED);
  else
    for (std::size_t i = 0; i < links->size(); ++i) im.leave_out(key::LINKED_REF, reason::NO_LINKED_REFS);
  if (auto timers = save::read_showoff_aux_timers(cosave); !timers)
    im.leave_out(key::AUX_TIMER, reason::SOAT_MALFORMED);
  else
    for (std::size_t i = 0; i < timers->size(); ++i) im.leave_out(key::AUX_TIMER, reason::NO_AUX_TIMERS);
}

// Opcode base, chunk name and version are part of the reason, so different chunks get separate
// report lines. An opcode base of 0x2200 prints as 0x00002200.
void report_unmapped_chunks(Import& im, const save::NvseCosave& cosave) {
  for (const save::UnknownChunk& u : save::unknown_cosave_chunks(cosave))
    im.leave_out(key::CHUNK, fmt::format("0x{:08X}/{} v{} unmapped", u.opcode_base,
                                         save::cosave_chunk_name(u.chunk_type), u.version));
}

}  // namespace

// Turns a mod index into the lower-cased name of a loaded plugin. With save plugins "A.esm" and
// "Mod.esp" and a load order that has "MOD.ESP", index 1 gives "mod.esp" and index 2 is out of
// range. 0xFF means no plugin and is tested before the range, so it is not an error.
OwningPlugin owning_plugin_name(std::span<const std::string> save_plugins, std::span<const std::string> load_order,
                                std::uint8_t mod_index) {
  if (mod_index == 0xFF) return NoPlugin{};
  if (mod_index >= save_plugins.size()) return OwnerError{reason::INDEX_OUT_OF_RANGE};
  for (const std::string& name : load_order)
    if (iequals(name, save_plugins[mod_index])) return ascii_lowercase(name);
  return OwnerError{reason::PLUGIN_NOT_LOADED};
}

// Makes the key under which auxiliary variables and reference maps are stored: the plain name for
// a leading underscore or no owner, else the name qualified by the owning plugin.
std::variant<std::string, OwnerError> extender_variable_key(std::span<const std::string> save_plugins,
                                                            std::span<const std::string> load_order,
                                                            std::string_view name, std::uint8_t mod_index) {
  if (!name.empty() && name.front() == '*') return OwnerError{reason::TEMPORARY_VARIABLE};
  // The key the variable's commands make of the same name, so that the
  // mod's scripts find what the co-save held.
  std::string k = jip::qualified_name(name, std::nullopt);
  // Must precede the test of the first character, which needs a string that is not empty.
  if (k.empty()) return OwnerError{reason::EMPTY_NAME};
  // Returns before the owner is looked up, so such a variable is kept even if its mod index is out
  // of range or its plugin is not loaded.
  if (k.front() == '_') return k;
  auto owner = owning_plugin_name(save_plugins, load_order, mod_index);
  if (auto* e = std::get_if<OwnerError>(&owner)) return *e;
  if (auto* plugin = std::get_if<std::string>(&owner)) return jip::qualified_name(name, *plugin);
  return k;
}

void import_cosave(Game& game, const save::NvseCosave& cosave, std::span<const std::string> fos_plugins,
                   std::span<const std::string> load_order, const std::map<FormId, FormId>& created_ref_ids,
                   ReportCounts& converted, ReportCounts& left_out) {
  std::optional<std::vector<std::string>> cosave_plugins;
  // A list that cannot be read is reported, while an absent or empty one is not; in these cases
  // cosave_plugins stays unset and the main save's list is used.
  if (auto list = save::read_cosave_mod_list(cosave); !list)
    count_report_pair(left_out, key::MOD_LIST, reason::MOD_LIST_MALFORMED);
  else if (*list && !(*list)->empty())
    cosave_plugins = std::move(**list);
  // This is a view into cosave_plugins or the caller's list, so cosave_plugins must stay in scope
  // and unchanged while im is in use.
  const std::span<const std::string> plugins = cosave_plugins ? std::span<const std::string>(*cosave_plugins) : fos_plugins;

  Import im{game, plugins, load_order, save::build_mod_index_map(plugins, load_order), created_ref_ids, converted,
            left_out, {}};
  import_arrays(im, cosave);
  import_aux_vars(im, cosave);
  import_ref_maps(im, cosave);
  import_string_maps(im, cosave);
  import_extra_misc_stats(im, cosave);
  import_added_script_vars(im, cosave);
  report_linked_refs_and_timers(im, cosave);
  report_unmapped_chunks(im, cosave);
}

}  // namespace ziz::game
