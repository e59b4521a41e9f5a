// Model and icon paths through the record-edit overlay, and AI packages:
// their places and targets, and the package lists of actors.

#include <string>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/game/ai/packages.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/nvse_other/other_call.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/queries.hpp"

namespace ziz::game::other {

namespace {

// The text becomes the Failed result in set_path, the one refusal in these path commands that is
// not answered with a plain number.
constexpr std::string_view SCENE_MODEL = "model replacement after temporary scene placement is not supported yet";

// The tag a biped slot names: icons alternate male and female.
std::optional<std::string_view> icon_tag(std::optional<std::int64_t> slot) {
  // A missing slot or one outside 0 to 3 has no tag, and both set_path and get_path take that as a
  // refusal. Slot 2 reads as ICON again and slot 3 as ICO2.
  if (!slot || *slot < 0 || *slot > 3) return std::nullopt;
  return *slot % 2 == 0 ? "ICON" : "ICO2";
}
std::optional<std::string_view> model_tag(std::optional<std::int64_t> slot) {
  // The slots do not follow the digits of the tags: slot 1 is MOD3 and slot 2 is MOD2. Sorting
  // this table would redirect scripts to the wrong model.
  static constexpr std::string_view TAGS[] = {"MODL", "MOD3", "MOD2", "MOD4"};
  if (!slot || *slot < 0 || *slot > 3) return std::nullopt;
  return TAGS[*slot];
}

// The form comes from the argument at form_index, else from the receiver, and is reduced to its
// base before the edit is stored. The answer parameter is what a successful store returns, while a
// missing path, form or tag returns 0.
CommandResult set_path(const Call& call, std::optional<std::string_view> tag, std::size_t form_index, double answer) {
  const std::string* path = call.text(0);
  if (path == nullptr) return num(0);
  std::optional<FormId> target = call.form(form_index);
  if (!target) target = call.receiver;
  if (!target || !tag) return num(0);
  const FormId base = call.base_of(*target);
  // Only the MODL tag is refused on a scene alias. Biped slot 0 maps to that same tag, so
  // set_biped_path can end here as well as set_model_path.
  if (*tag == "MODL" && sim::is_scene_alias(call.game.sim, base))
    return CommandResult{CommandResult::Failed{std::string(SCENE_MODEL)}};
  // The key is the tag, a slash and an empty field name, as in "MOD3/", to go with the empty field
  // name get_path asks for first.
  set_form_field(call.game.field_edits, base, fmt::format("{}/", *tag), ScriptValue::str(*path));
  return num(answer);
}

// Nothing here fails: an unknown slot, a missing form or a value that is not text gives the empty
// string.
CommandResult get_path(const Call& call, std::optional<std::string_view> tag, std::size_t form_index) {
  if (!tag) return str("");
  std::optional<FormId> target = call.form(form_index);
  if (!target) target = call.receiver;
  const FormId form = target ? call.base_of(*target) : 0;
  // The path may sit under the bare tag or under a field named "model". The bare tag is asked
  // first because set_path writes there, so an edited path wins over the second lookup.
  std::optional<ScriptValue> v = get_form_field(call.game, form, *tag, "");
  if (!v) v = get_form_field(call.game, form, *tag, "model");
  return str(v && v->is_str() ? v->as_str()->text : std::string());
}

// The actor of a package-list command: its argument, else the receiver.
FormId package_actor(const Call& call, std::size_t i) {
  if (const std::optional<FormId> f = value_form_id(call.arg(i))) return *f;
  return call.receiver.value_or(0);
}

// Stores the changed copy of a package only when it differs.
template <class Change>
void edit_package(Game& game, FormId package, Change change) {
  // Without a package record the change is never run and nothing is stored. Otherwise it works on
  // a copy, and the record itself stays as it was for the comparison below.
  const snap::PackageData* record = package_record(game, package);
  if (record == nullptr) return;
  snap::PackageData copy = *record;
  change(copy);
  if (!(copy == *record)) game.package_edits.insert_or_assign(package, std::move(copy));
}

}  // namespace

// This is the one path setter here that answers 1 on success. The others pass 0, so their result
// does not tell a stored path from a refused one.
CommandResult set_model_path(const Call& call) { return set_path(call, "MODL", 1, 1); }

CommandResult set_icon_path(const Call& call) { return set_path(call, "ICON", 1, 0); }

CommandResult set_scope_model_path(const Call& call) { return set_path(call, "MOD3", 1, 0); }

CommandResult set_biped_path(const Call& call) {
  const std::string_view n = call.name;
  const std::optional<std::int64_t> slot = call.integer(1);
  // The slot is argument 1, which moves the optional form to argument 2. Any name but
  // setbipediconpath takes the model tags.
  return set_path(call, n == "setbipediconpath" ? icon_tag(slot) : model_tag(slot), 2, 0);
}

CommandResult biped_icon_path(const Call& call) { return get_path(call, icon_tag(call.integer(0)), 1); }

CommandResult scope_model_path(const Call& call) { return get_path(call, "MOD3", 0); }

CommandResult edit_package_list(const Call& call) {
  Game& game = call.game;
  const std::string_view n = call.name;
  // addpackageat carries a package and an index before its actor, while the other names carry at
  // most one argument before it, so the actor's position depends on the name.
  const FormId actor = package_actor(call, n == "addpackageat" ? 2 : 1);
  // The list is read through the actor but stored under its base, so the edit belongs to the base
  // and not to one placed reference.
  const FormId base = call.base_of(actor);
  std::vector<FormId> list = package_list_of(game, actor);
  CommandResult answer = num(0);
  if (n == "addpackageat") {
    const std::optional<FormId> package = call.form(0);
    // This return comes before the store at the end, so a form that is not a package leaves no
    // override behind.
    if (!package || record_type(game.data, *package) != "PACK") return num(0);
    const std::optional<std::int64_t> index = call.integer(1);
    if (index && *index >= 0) {
      // An index equal to the size is allowed and appends. With three packages, index 3 inserts at
      // the end and answers 3, while index 4 inserts nothing and answers -1.
      if (static_cast<std::uint64_t>(*index) <= list.size()) {
        list.insert(list.begin() + *index, *package);
        answer = num(static_cast<double>(*index));
      } else {
        answer = num(-1);
      }
    } else {
      // The answer is the index of the entry that was last before.
      answer = num(list.empty() ? 0 : static_cast<double>(list.size()) - 1);
      list.push_back(*package);
    }
  } else if (n == "removepackageat") {
    const std::optional<std::int64_t> index = call.integer(0);
    std::optional<std::size_t> at;
    // A missing or negative index means the last entry. An index past the end leaves the position
    // unset, so nothing is removed and the answer is the null reference.
    if (index && *index >= 0) {
      if (static_cast<std::uint64_t>(*index) < list.size()) at = static_cast<std::size_t>(*index);
    } else if (!list.empty()) {
      at = list.size() - 1;
    }
    answer = ref(0);
    if (at) {
      list.erase(list.begin() + *at);
      // After the erase, the same position holds the entry that followed. Removing index 1 from A,
      // B, C answers C, and removing index 2 answers the null reference.
      if (*at < list.size()) answer = ref(list[*at]);
    }
  } else {
    list.clear();
  }
  // The list is stored as an override even when an index was out of range and nothing in it
  // changed.
  game.package_list_overrides.insert_or_assign(base, std::move(list));
  return answer;
}

CommandResult package_location(const Call& call) {
  Game& game = call.game;
  const std::string_view n = call.name;
  const bool getter = n.starts_with("get");
  const std::optional<FormId> package = value_form_id(call.arg(0));
  if (!package) return n == "getpackagelocation" ? ref(0) : num(0);
  if (n == "getpackagelocation") {
    const snap::PackageData* p = package_record(game, *package);
    if (p == nullptr || !p->location) return ref(0);
    const std::size_t kind = p->location->kind.index();
    // Only alternatives 0, 1 and 4 are read as a form below. A location of another kind answers
    // the null reference.
    if (kind != 0 && kind != 1 && kind != 4) return ref(0);
    const std::optional<FormId> target =
        kind == 0   ? std::get<0>(p->location->kind)
        : kind == 1 ? std::get<1>(p->location->kind)
                    : std::get<4>(p->location->kind);
    return ref(target.value_or(0));
  }
  if (n == "getpackagelocationradius") {
    const snap::PackageData* p = package_record(game, *package);
    return num(p != nullptr && p->location ? p->location->number : 0);
  }
  (void)getter;
  if (n == "setpackagelocationradius") {
    const ScriptValue* v = call.arg(1);
    // A missing or non-numeric radius counts as 0, and one too large for 32 bits is held at the
    // limit.
    const std::int32_t radius = v != nullptr && v->is_num() ? saturate_cast<std::int32_t>(v->as_num()->value) : 0;
    edit_package(game, *package, [&](snap::PackageData& p) {
      // The radius needs a location to live in, so a package without one first gets alternative 2,
      // which package_location answers as the null reference.
      if (!p.location) p.location = snap::PackageLocation{snap::LocationKind(std::in_place_index<2>), 0};
      p.location->number = radius;
    });
    return num(0);
  }
  if (n == "setpackagelocationreference") {
    // There is no fallback to the receiver here, unlike the target command at the end of this
    // function.
    const std::optional<FormId> reference = call.form(1);
    if (!reference) return num(0);
    edit_package(game, *package, [&](snap::PackageData& p) {
      // Replacing the location would lose its radius, so the old number is carried over, or 0 if
      // there was no location.
      const std::int32_t radius = p.location ? p.location->number : 0;
      p.location = snap::PackageLocation{snap::LocationKind(std::in_place_index<0>, *reference), radius};
    });
    return num(0);
  }
  // Every name not handled above ends here and sets the target.
  std::optional<FormId> target = call.form(1);
  if (!target) target = call.receiver;
  if (!target) return num(0);
  edit_package(game, *package, [&](snap::PackageData& p) {
    // The target's number survives the change of target, just as the radius does for a new
    // location.
    const std::int32_t value = p.target ? p.target->number : 0;
    p.target = snap::PackageTarget{snap::TargetKind(std::in_place_index<0>, *target), value};
  });
  return num(0);
}

}  // namespace ziz::game::other
