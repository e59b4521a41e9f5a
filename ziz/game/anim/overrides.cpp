/*
 * Reads the JSON files in meshes\AnimGroupOverride into a table of entries, each tied to a folder
 * scan, and derives from it the animation files an actor uses in each view. The table is loaded
 * once, on first use after file roots are set. Applying it to an actor filters rows by form and
 * condition, sorts them, makes or keeps weighted picks and stores one list per view, which the
 * lookups at the end only read. During that step the table and results are moved out of the game
 * state, because conditions can call back into the game; ids added meanwhile wait in a queue.
 */
#include "ziz/game/anim/overrides.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/json.hpp"
#include "ziz/base/json_unique.hpp"
#include "ziz/base/log.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/anim/anim_paths.hpp"
#include "ziz/game/anim/override_folders.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/runs/quests.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

void report(log::Level level, const std::string& text) {
  if (log::enabled()) log::emit(ANIM_OVERRIDE_LOG, level, text, {log::Field("message", text)});
}

// '/' as '\', no leading or trailing '\'; case kept.
std::string normalise_folder(std::string_view folder) {
  std::string out(folder);
  std::replace(out.begin(), out.end(), '/', '\\');
  const std::size_t first = out.find_first_not_of('\\');
  // Text made only of separators comes back empty, which build_entry treats like a missing folder.
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of('\\') - first + 1);
}

// Text is read as hexadecimal with or without a prefix, so the string "10" means 16 while the JSON
// number 10 means ten.
std::optional<FormId> hex_form_id(std::string_view text) {
  text = trim_white_space(text);
  while (text.starts_with("0x")) text.remove_prefix(2);
  while (text.starts_with("0X")) text.remove_prefix(2);
  return parse_hex_u32(text);
}

std::optional<FormId> json_form_id(const JsonValue& v) {
  // Numbers wider than 32 bits keep their low half: 0x100000001 becomes 1. Negative numbers,
  // fractions and other JSON types give none.
  if (const auto* u = v.get_if<std::uint64_t>()) return static_cast<FormId>(*u & 0xFFFFFFFFULL);
  if (const auto* i = v.get_if<std::int64_t>(); i != nullptr && *i >= 0)
    return static_cast<FormId>(static_cast<std::uint64_t>(*i) & 0xFFFFFFFFULL);
  if (const auto* s = v.get_if<JsonString>()) return hex_form_id(s->view());
  return std::nullopt;
}

// Keys are compared with case. The loader parses with unique keys, so the first match is the only
// one.
const JsonValue* member(const JsonObject& o, std::string_view key) {
  for (const JsonMember& m : o)
    if (m.key.view() == key) return &m.value;
  return nullptr;
}

// A missing value, a non-integer or a number above the signed 64-bit range counts as priority 0;
// it does not reject the entry.
std::int64_t json_priority(const JsonValue* v) {
  if (v == nullptr) return 0;
  if (const auto* i = v->get_if<std::int64_t>()) return *i;
  if (const auto* u = v->get_if<std::uint64_t>(); u != nullptr && *u <= 9223372036854775807ULL)
    return static_cast<std::int64_t>(*u);
  return 0;
}

// Text of a side file: UTF-8 with U+FFFD, every leading U+FEFF dropped,
// white space trimmed.
std::string side_text(const FileBytes& bytes) {
  std::string text = utf8_replacing_invalid(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  std::string_view view = text;
  while (view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
  // view points into the local text, so a copy has to be returned.
  return std::string(trim_white_space(view));
}

// Keeps the name of the JSON file beside its entry, because the warnings about empty folders and
// the file limit come after all files have been parsed.
struct BuiltEntry {
  AnimOverrideEntry entry;
  std::string file;
};

// Makes one table row from a JSON element, or none if it has no usable folder, names a plugin that
// is not loaded, or names a plugin without giving a form. Optional members of the wrong type are
// treated as absent. The scan and ordinal are filled in later by load_anim_overrides.
std::optional<BuiltEntry> build_entry(const Game& game, const std::string& file, const JsonValue& element,
                                      std::set<std::string>& configured) {
  const JsonObject* o = element.get_if<JsonObject>();
  const JsonValue* folder_value = o != nullptr ? member(*o, "folder") : nullptr;
  const JsonString* folder_text = folder_value != nullptr ? folder_value->get_if<JsonString>() : nullptr;
  const std::string folder = folder_text != nullptr ? normalise_folder(folder_text->view()) : std::string();
  if (folder.empty()) {
    report(log::Level::warn, fmt::format("AnimGroupOverride: {}: an entry without a folder", file));
    return std::nullopt;
  }
  // Recorded before the checks below, so a folder whose entry is then rejected still counts as
  // configured and its files stay out of an enclosing folder's scan.
  configured.insert(anim_folder_key(folder));
  AnimOverrideEntry entry;
  entry.folder = folder;
  // Accepts a single id or a list of them. A row whose list stays empty applies to every actor.
  if (const JsonValue* forms = member(*o, "form")) {
    if (const JsonArray* list = forms->get_if<JsonArray>()) {
      for (const JsonValue& v : *list)
        if (const auto id = json_form_id(v)) entry.forms.push_back(*id);
    } else if (const auto id = json_form_id(*forms)) {
      entry.forms.push_back(*id);
    }
  }
  if (const JsonValue* mod = member(*o, "mod"); mod != nullptr && mod->is_string()) {
    const std::string_view name = mod->get_if<JsonString>()->view();
    const auto& plugins = game.data.plugin_names;
    const auto it = std::find_if(plugins.begin(), plugins.end(), [&](const std::string& p) { return iequals(p, name); });
    const auto position = static_cast<std::size_t>(it - plugins.begin());
    // A slot past 254 forms no id: the top byte 0xFF is the game's own.
    if (it == plugins.end() || position >= 255) {
      report(log::Level::debug, fmt::format("AnimGroupOverride: {}: {} is not loaded", file, name));
      return std::nullopt;
    }
    if (entry.forms.empty()) {
      report(log::Level::warn, fmt::format("AnimGroupOverride: {}: an entry for {} without a form", file, name));
      return std::nullopt;
    }
    // The plugin's position replaces the top byte and the low 24 bits stay: position 5 turns
    // 0x01001234 into 0x05001234.
    for (FormId& id : entry.forms) id = (static_cast<FormId>(position) << 24) | (id & 0xFFFFFF);
  }
  if (const JsonValue* c = member(*o, "condition"); c != nullptr && c->is_string()) {
    const std::string_view text = trim_white_space(c->get_if<JsonString>()->view());
    if (!text.empty()) entry.condition = std::string(text);
  }
  // Polling is read only for a row that has a condition, so the condition member must be handled
  // first.
  if (const JsonValue* p = member(*o, "pollCondition"); p != nullptr && entry.condition)
    if (const bool* b = p->get_if<bool>()) entry.poll_condition = *b;
  entry.priority = json_priority(member(*o, "priority"));
  return BuiltEntry{std::move(entry), file};
}

// A weapon-mod variant can be present without files or sets, so the variant lists are checked by
// content and not by size.
bool scan_is_empty(const AnimFolderScan& s) {
  auto no_content = [](const std::vector<ModVariant>& vs) {
    return std::all_of(vs.begin(), vs.end(), [](const ModVariant& v) { return v.files.empty() && v.sets.empty(); });
  };
  return s.third_files.empty() && s.first_files.empty() && s.third_sets.empty() && s.first_sets.empty() &&
         no_content(s.third_mod_variants) && no_content(s.first_mod_variants);
}

// The file paths of one view of a scan: plain files, weighted sets and
// weapon-mod variants.
std::size_t view_file_count(const AnimFolderScan& s, std::uint8_t view) {
  const auto in_sets = [](const std::vector<WeightedSet>& sets) {
    std::size_t n = 0;
    // Every file of a set counts, although an actor gets at most one of them, because the scan
    // holds all the paths.
    for (const WeightedSet& set : sets) n += set.size();
    return n;
  };
  const auto in_variants = [&](const std::vector<ModVariant>& vs) {
    std::size_t n = 0;
    for (const ModVariant& v : vs) n += v.files.size() + in_sets(v.sets);
    return n;
  };
  return view == 0 ? s.third_files.size() + in_sets(s.third_sets) + in_variants(s.third_mod_variants)
                   : s.first_files.size() + in_sets(s.first_sets) + in_variants(s.first_mod_variants);
}

// Gives b to each row that already names a, so that b matches wherever a does. Rows without forms
// are skipped: they match every actor, and adding an id would narrow them to that id. A row that
// already has b is left as it is.
void add_to_table(std::vector<AnimOverrideEntry>& table, FormId a, FormId b) {
  for (AnimOverrideEntry& e : table) {
    if (e.forms.empty()) continue;
    if (std::find(e.forms.begin(), e.forms.end(), a) == e.forms.end()) continue;
    if (std::find(e.forms.begin(), e.forms.end(), b) != e.forms.end()) continue;
    e.forms.push_back(b);
  }
}

// Returns the mods on the equipped weapon as bits that can be compared with ModVariant masks, or 0
// when the actor has no state or no inventory.
std::uint8_t weapon_mod_bits(Game& game, FormId actor, FormId weapon) {
  auto state = sim::ref_mut(game.sim, actor);
  if (!state || !(*state)->inventory) return 0;
  return sim::equipped_mods(*(*state)->inventory, weapon);
}

// One weighted pick: the draw comes first, so a set without usable weights
// still uses up a number.
const WeightedFile* pick_from(ChaCha8& rng, const WeightedSet& set) {
  // The top 53 bits times 2^-53 give a number from 0 up to but not including 1, each exactly
  // representable as a double.
  const double r = static_cast<double>(rng.next_u64() >> 11) * 0x1p-53;
  double total = 0;
  const WeightedFile* last = nullptr;
  for (const WeightedFile& f : set)
    if (std::isfinite(f.weight) && f.weight > 0) {
      total += f.weight;
      last = &f;
    }
  // Finite weights can still add up to infinity; such a set gives no pick, like a set with no
  // positive weight.
  if (last == nullptr || !(std::isfinite(total) && total > 0)) return nullptr;
  // With weights 30 and 10 the total is 40. A draw of 0.5 gives t = 20, and the first sum, 30,
  // exceeds it, so the first file is picked. A draw of 0.8 gives t = 32, which only the second
  // sum, 40, exceeds. The cap holds the factor a little further below 1.
  const double t = std::min(r, 0.9999999999999998) * total;
  double sum = 0;
  for (const WeightedFile& f : set) {
    if (!(std::isfinite(f.weight) && f.weight > 0)) continue;
    sum += f.weight;
    if (sum > t) return &f;
  }
  // Reached only if rounding leaves no running sum above t; the last usable file is then the pick.
  return last;
}

}  // namespace

// Builds the table in two passes: first all JSON files are parsed into entries, then their folders
// are scanned. A scan needs the complete configured set, since a nested folder may be named only
// in a later file.
void load_anim_overrides(Game& game) {
  AnimOverrideState& state = game.anim_overrides;
  if (state.loaded) return;
  // Without roots the loaded flag stays unset, so a later call tries again. Once it is set, even
  // an empty table is final.
  if (file_settings().roots.empty()) return;
  state.loaded = true;
  const std::string folder = fmt::format("meshes\\{}", ANIM_OVERRIDE_FOLDER);
  std::vector<std::string> names;
  for (std::string& name : walk_mod_folder(folder, false))
    if (iends_with(name, ".json")) names.push_back(std::move(name));
  std::set<std::string> configured;
  std::vector<BuiltEntry> built;
  for (const std::string& name : names) {
    const std::optional<FileBytes> bytes = read_mod_file(fmt::format("{}\\{}", folder, name));
    // Unreadable and blank files are passed over without a warning. A file that fails to parse is
    // reported and loses only its own entries.
    if (!bytes) continue;
    const std::string text = side_text(*bytes);
    if (text.empty()) continue;
    Result<JsonValue> parsed = parse_json_unique_keys(text);
    if (!parsed) {
      report(log::Level::warn, fmt::format("AnimGroupOverride: {}: {}", name, parsed.error().message));
      continue;
    }
    // A lone object is treated as a list of one. The pointers refer into parsed, so they must not
    // outlive this loop pass.
    std::vector<const JsonValue*> elements;
    if (parsed->is_object()) {
      elements.push_back(&*parsed);
    } else if (const JsonArray* list = parsed->get_if<JsonArray>()) {
      for (const JsonValue& v : *list) elements.push_back(&v);
    } else {
      report(log::Level::warn, fmt::format("AnimGroupOverride: {}: not a list of entries", name));
      continue;
    }
    for (const JsonValue* element : elements)
      if (auto entry = build_entry(game, name, *element, configured)) built.push_back(std::move(*entry));
  }
  std::map<std::string, std::shared_ptr<const AnimFolderScan>> scans;
  std::vector<AnimOverrideEntry> table;
  std::array<std::size_t, 2> files_held{};
  bool over_limit = false;
  for (BuiltEntry& b : built) {
    // The key ignores case and slash style, so entries for "Rifle/" and "rifle" share one scan.
    const std::string key = anim_folder_key(b.entry.folder);
    auto it = scans.find(key);
    if (it == scans.end())
      it = scans.emplace(key, std::make_shared<const AnimFolderScan>(scan_anim_folder(b.entry.folder, configured)))
               .first;
    const std::shared_ptr<const AnimFolderScan>& scan = it->second;
    if (scan_is_empty(*scan)) {
      report(log::Level::warn,
             fmt::format("AnimGroupOverride: {}: folder {} has no animation files", b.file, b.entry.folder));
      continue;
    }
    // Entries sharing a scan are each counted in full, so two entries for a folder of 100 files
    // use up 200.
    const std::array<std::size_t, 2> files{view_file_count(*scan, 0), view_file_count(*scan, 1)};
    // files_held never exceeds the limit, so the subtraction cannot wrap around. After the first
    // entry that does not fit, all later ones are left out too, even small ones, and only the
    // first is reported.
    if (over_limit || files[0] > ANIM_OVERRIDE_FILE_LIMIT - files_held[0] ||
        files[1] > ANIM_OVERRIDE_FILE_LIMIT - files_held[1]) {
      if (!over_limit)
        report(log::Level::warn,
               fmt::format("AnimGroupOverride: {}: folder {} and the entries after it are left out: the table "
                           "holds at most {} animation files for each view",
                           b.file, b.entry.folder, ANIM_OVERRIDE_FILE_LIMIT));
      over_limit = true;
      continue;
    }
    files_held[0] += files[0];
    files_held[1] += files[1];
    AnimOverrideEntry& e = b.entry;
    e.scan = scan;
    // Numbered after rejected entries have dropped out, so the ordinal equals the row's index. It
    // breaks priority ties and is part of the key of each weighted pick.
    e.ordinal = table.size();
    table.push_back(std::move(e));
  }
  state.table = std::move(table);
  if (!state.table.empty())
    report(log::Level::info,
           fmt::format("AnimGroupOverride: {} entries from {} files", state.table.size(), names.size()));
}

// Makes b match every row that names a. Loading comes first, since an id added before the rows
// exist would find nothing to join.
void anim_override_table_add(Game& game, FormId a, FormId b) {
  load_anim_overrides(game);
  // While a row's condition runs the table is out of the state; the edit
  // waits for its return.
  if (game.anim_overrides.in_condition) {
    game.anim_overrides.deferred_adds.emplace_back(a, b);
    return;
  }
  add_to_table(game.anim_overrides.table, a, b);
}

// Recomputes the override files of one actor for both views and replaces the earlier result. The
// table, matched rows and file lists are held in locals until the end, so every path after the
// move must reach the lines that put them back.
void apply_anim_overrides(Game& game, FormId actor) {
  load_anim_overrides(game);
  AnimOverrideState& state = game.anim_overrides;
  if (state.table.empty()) return;
  std::vector<AnimOverrideEntry> table = std::move(state.table);
  auto matched = std::move(state.matched_entries);
  auto files = std::move(state.override_files);
  // A moved-from container is valid but not guaranteed empty, so each is cleared. A nested call
  // from a condition then sees an empty table and returns early instead of disturbing the rows in
  // use here.
  state.table.clear();
  state.matched_entries.clear();
  state.override_files.clear();

  // A row's form may name the actor itself, its base form or its equipped weapon; one match among
  // them is enough.
  const std::optional<FormId> base = resolve_form_id(game, actor);
  const std::optional<FormId> weapon = has_equipped_weapon(game, actor);
  const std::uint8_t weapon_mods = weapon ? weapon_mod_bits(game, actor, *weapon) : 0;

  std::vector<std::size_t> polled_out;
  std::vector<const AnimOverrideEntry*> matching;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const AnimOverrideEntry& e = table[i];
    const bool candidate = e.forms.empty() || std::any_of(e.forms.begin(), e.forms.end(), [&](FormId id) {
                             return id == actor || (base && id == *base) || (weapon && id == *weapon);
                           });
    if (!candidate) continue;
    bool matches = true;
    if (e.condition) {
      // The earlier value is put back, not plain false, so that a nested evaluation does not end
      // the outer one's deferral of added ids.
      const bool was = game.anim_overrides.in_condition;
      game.anim_overrides.in_condition = true;
      Result<bool> held = evaluate_text_condition(game, *e.condition, true, actor);
      game.anim_overrides.in_condition = was;
      if (held) {
        matches = *held;
      } else {
        // A condition that fails to evaluate counts as not met. Its text is remembered, so the
        // warning appears once however many actors or rows use it.
        matches = false;
        if (game.anim_overrides.reported_conditions.insert(*e.condition).second)
          report(log::Level::warn, fmt::format("AnimGroupOverride: {}: condition {}: {}", e.folder, *e.condition,
                                               held.error().message));
      }
    }
    if (!matches) continue;
    // Records the index of each matching row whose condition is not polled. The actor gets an
    // entry in matched_entries even when this list is empty.
    if (!e.poll_condition) polled_out.push_back(i);
    matching.push_back(&e);
  }
  matched.insert_or_assign(actor, polled_out);
  // Lower priorities come first, so files of higher-priority rows stand later in the list; equal
  // priorities keep table order. The pointers refer into the local table, which must not change
  // while they are in use.
  std::stable_sort(matching.begin(), matching.end(), [](const AnimOverrideEntry* a, const AnimOverrideEntry* b) {
    return a->priority != b->priority ? a->priority < b->priority : a->ordinal < b->ordinal;
  });
  std::vector<std::uint64_t> ords;
  for (const AnimOverrideEntry* e : matching) ords.push_back(e->ordinal);

  std::map<AnimChoiceKey, std::string> picks;
  // Earlier picks survive only if the weapon, its mods and the matching rows are all unchanged;
  // otherwise every set is drawn again. extract removes the old record in either case, and it is
  // stored again below only if a weighted set was met.
  if (auto node = game.anim_overrides.choices.extract(actor)) {
    const AnimChoiceState& old = node.mapped();
    if (old.weapon_mods == weapon_mods && old.weapon == weapon && old.ordinals == ords) picks = std::move(node.mapped().picks);
  }
  bool met_set = false;
  ChaCha8& rng = game.anim_rng;
  // A view's list is made of runs of the rows' own lists and of the picked
  // paths, all of them held by the rows' scans: nothing is copied per actor.
  using Run = AnimFileList::Run;
  std::vector<Run> runs;
  auto take_files = [&](const std::shared_ptr<const AnimFolderScan>& scan, const std::vector<std::string>& paths) {
    // Empty lists add no run, so an empty runs vector means that the view has no files.
    if (!paths.empty()) runs.push_back(Run{scan, paths.data(), paths.size()});
  };
  auto take_sets = [&](const std::shared_ptr<const AnimFolderScan>& scan, const std::vector<WeightedSet>& sets,
                       std::uint64_t ordinal, std::uint8_t mask, std::uint8_t view) {
    for (std::size_t k = 0; k < sets.size(); ++k) {
      met_set = true;
      // The view is part of the key, so the same set is picked separately for third and first
      // person. The mask keeps the sets of a weapon-mod variant apart from the row's plain sets,
      // which use 0.
      const AnimChoiceKey key{ordinal, k, mask, view};
      if (auto it = picks.find(key); it != picks.end()) {
        const auto kept = std::ranges::find(sets[k], it->second, &WeightedFile::path);
        if (kept != sets[k].end()) {
          runs.push_back(Run{scan, &kept->path, 1});
        } else {
          // The remembered path is no longer in the set, so no scan holds it. The run gets a
          // string of its own and shares ownership of it.
          auto own = std::make_shared<const std::string>(it->second);
          runs.push_back(Run{own, own.get(), 1});
        }
        continue;
      }
      // A set without a usable weight stores no pick, so it uses up another number on the next
      // call.
      if (const WeightedFile* picked = pick_from(rng, sets[k])) {
        picks.emplace(key, picked->path);
        runs.push_back(Run{scan, &picked->path, 1});
      }
    }
  };
  // View 0 is third person and view 1 first person. Views, rows and sets are visited in a fixed
  // order, so the same generator state and input give the same picks.
  for (std::uint8_t view = 0; view < 2; ++view) {
    runs.clear();
    for (const AnimOverrideEntry* e : matching) {
      if (!e->scan) continue;
      const AnimFolderScan& scan = *e->scan;
      take_files(e->scan, view == 0 ? scan.third_files : scan.first_files);
      take_sets(e->scan, view == 0 ? scan.third_sets : scan.first_sets, e->ordinal, 0, view);
      if (weapon_mods == 0) continue;
      for (const ModVariant& v : view == 0 ? scan.third_mod_variants : scan.first_mod_variants) {
        // A variant applies when the weapon has all of its mods. Weapon bits 3 accept masks 1, 2
        // and 3 but not 6, since 6 & 3 = 2. Variant files are added to the plain ones and do not
        // replace them.
        if (v.mask == 0 || (v.mask & weapon_mods) != v.mask) continue;
        take_files(e->scan, v.files);
        take_sets(e->scan, v.sets, e->ordinal, v.mask, view);
      }
    }
    // The old list is erased when nothing applies any more, so that lookups return null and not
    // files from an earlier call.
    if (runs.empty())
      files.erase({actor, view});
    else
      files.insert_or_assign({actor, view}, state.file_lists.make(std::move(runs)));
  }
  if (met_set) game.anim_overrides.choices.insert_or_assign(actor, AnimChoiceState{ords, weapon, weapon_mods, std::move(picks)});

  // The table goes back before the queue is worked off, because the additions edit its rows.
  state.table = std::move(table);
  state.matched_entries = std::move(matched);
  state.override_files = std::move(files);
  // Ids a condition script added while the table was out.
  std::vector<std::pair<FormId, FormId>> deferred = std::move(state.deferred_adds);
  state.deferred_adds.clear();
  // Additions run in the order they arrived, so (a, b) followed by (b, c) also gives c to a row
  // that named only a. They do not alter the lists just made; the next apply uses them.
  for (const auto& [a, b] : deferred) add_to_table(state.table, a, b);
}

// Returns null if the actor has no files for this view, and also while an apply is running, since
// the results are then out of the state. The pointer refers to the stored list, so it should not
// be kept across an apply.
const AnimFileList* anim_group_entry(const Game& game, FormId actor, std::uint8_t view) {
  const auto& files = game.anim_overrides.override_files;
  const auto it = files.find({actor, view});
  return it == files.end() ? nullptr : &it->second;
}

// Picks the list by the view that current_view reports for the actor at the time of the call.
const AnimFileList* anim_group_entry_player(const Game& game, FormId actor) {
  return anim_group_entry(game, actor, current_view(game, actor));
}

}  // namespace ziz::game
