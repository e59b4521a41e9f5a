// Which JIP LN function a lower-case name is: the names of the first
// stage, the event-handler pattern, the names of the second stage, then the
// auxiliary-variable and reference-map prefixes; any other name is declined.

#include "ziz/game/host/jip/jip.hpp"

#include <algorithm>

#include "ziz/game/host/jip/families.hpp"

namespace ziz::game {

namespace {

using jip::VmResult;
using script::ScriptValue;

// Picks the jip function that run_family calls for a name. AuxEraseAll stands apart from the
// prefix route because its name also begins with "auxiliaryvariable": listed in STAGE_TWO it is
// caught first, and an empty answer becomes 0 there instead of declining the name.
enum class Family : std::uint8_t { Hit, Field, Math, Form, Callback, Regex, AuxEraseAll };

struct Name {
  std::string_view name;
  Family family;
};

// Searched before the four-character cut-off in jip_functions, so a four-letter name such as
// "fsin" or "gffm" can only be found from this table.
constexpr Name STAGE_ONE[] = {
    {"fsin", Family::Math},
    {"fcos", Family::Math},
    {"ftan", Family::Math},
    {"fasin", Family::Math},
    {"facos", Family::Math},
    {"fatan", Family::Math},
    {"fatan2", Family::Math},
    {"fsqrt", Family::Math},
    {"getmaxof", Family::Math},
    {"getminof", Family::Math},
    {"getrandominrange", Family::Math},
    {"ar_cat", Family::Math},
    {"gffm", Family::Form},
    {"getformfrommod", Family::Form},
    {"getmodname", Family::Form},
    {"stringtoref", Family::Form},
    {"reftostring", Family::Form},
    {"validatemodindex", Family::Form},
    {"stringtoactorvalue", Family::Form},
    {"getlnversion", Family::Form},
    {"getjiplnversion", Family::Form},
    {"getnvseversionfull", Family::Form},
    {"getlocalgravity", Family::Form},
    {"getexplosionflag", Family::Field},
    {"getprojectileflag", Family::Field},
    {"getammotraitnumeric", Family::Field},
    {"getexplosiontraitform", Family::Field},
    {"getexplosiontraitnumeric", Family::Field},
    {"getprojectiletraitnumeric", Family::Field},
};

// Searched after the cut-off and the event pattern: a four-letter entry here would never be
// reached. An entry also needs its own branch in the family's function, since math_function and
// record_field_function give any name they do not test for to their last branch.
constexpr Name STAGE_TWO[] = {
    {"gethitattacker", Family::Hit},
    {"gethitweapon", Family::Hit},
    {"gethitprojectile", Family::Hit},
    {"gethithealthdamage", Family::Hit},
    {"gethitfatiguedamage", Family::Hit},
    {"gethitlimbdamage", Family::Hit},
    {"gethitbaseweapondamage", Family::Hit},
    {"gethitextendedflag", Family::Hit},
    {"gethit3ddata", Family::Hit},
    {"getweaponcritflags", Family::Field},
    {"getweaponkillimpulse", Family::Field},
    {"getweapononhitsetting", Family::Field},
    {"getweaponimpulsedistance", Family::Field},
    {"getweaponsemiautofiredelay", Family::Field},
    {"getweaponvatseffect", Family::Field},
    {"getweaponmodel", Family::Field},
    {"getimpactdataset", Family::Field},
    {"getammoprojectile", Family::Field},
    {"getprojectileexplosion", Family::Field},
    {"getprojectilelight", Family::Field},
    {"getprojectilemuzzleflash", Family::Field},
    {"getarmorrct", Family::Field},
    {"getarmorclass", Family::Field},
    {"getformdescription", Family::Field},
    {"getloadscreentexture", Family::Field},
    {"lngetname", Family::Form},
    {"getbodypartname", Family::Form},
    {"getobjectivetext", Family::Form},
    {"getstringsetting", Family::Form},
    {"messageboxexalt", Family::Callback},
    {"setgamemainloopcallback", Family::Callback},
    {"sv_regexmatch", Family::Regex},
    {"sv_regexsearch", Family::Regex},
    {"sv_regexreplace", Family::Regex},
    {"validateregex", Family::Regex},
    {"auxiliaryvariableeraseall", Family::AuxEraseAll},
};

// Compares whole names exactly, so the caller has to pass the name in lower case. With duplicate
// entries the first would win.
std::optional<Family> family_in(std::span<const Name> table, std::string_view name) {
  auto it = std::ranges::find(table, name, &Name::name);
  if (it == table.end()) return std::nullopt;
  return it->family;
}

VmResult<ScriptValue> run_family(script::VmContext& ctx, Family family, std::string_view name,
                                 const script::XCall& call) {
  switch (family) {
    case Family::Hit: return jip::hit_function(ctx, name, call);
    case Family::Field: return jip::record_field_function(ctx, name, call);
    case Family::Math: return jip::math_function(ctx, name, call);
    case Family::Form: return jip::form_function(ctx, name, call);
    case Family::Callback: return jip::callback_function(ctx, name, call);
    case Family::Regex: return jip::regex_function(ctx, name, call);
    case Family::AuxEraseAll: {
      // This function can answer with none, unlike those of the other families, so its result is
      // unwrapped here: an error passes on, none becomes 0.
      auto r = jip::aux_variable_function(ctx, name, call);
      if (!r) return std::unexpected(std::move(r.error()));
      return r->value_or(ScriptValue::num(0));
    }
  }
  return ScriptValue::num(0);
}

// Lifts a plain result into the three-way answer. Success always carries a value, so a name that a
// table has claimed cannot come back as declined.
FamilyAnswer answered(VmResult<ScriptValue> r) {
  if (!r) return std::unexpected(std::move(r.error()));
  return std::optional<ScriptValue>(std::move(*r));
}

// Prefix and suffix are 5 and 12 characters long, hence the minimum of 18 below: at least one
// character is left for the event's name.
constexpr std::string_view EVENT_PREFIX = "seton";
constexpr std::string_view EVENT_SUFFIX = "eventhandler";

}  // namespace

// The order of the tests matters: tables and the event pattern answer first, and the two prefix
// tests take only what is left over.
FamilyAnswer jip_functions(script::VmContext& ctx, std::string_view name, const script::XCall& call) {
  if (auto family = family_in(STAGE_ONE, name)) return answered(run_family(ctx, *family, name, call));
  // Nothing further down can match four characters: the patterns need 11 or more and STAGE_TWO has
  // no such name. Short names are thus declined without a second search.
  if (name.size() == 4) return std::optional<ScriptValue>();
  // "setonhiteventhandler" has 20 characters, so the event is the 20 - 5 - 12 = 3 characters from
  // position 5: "hit".
  if (name.size() >= 18 && name.starts_with(EVENT_PREFIX) && name.ends_with(EVENT_SUFFIX)) {
    const std::string_view event =
        name.substr(EVENT_PREFIX.size(), name.size() - EVENT_PREFIX.size() - EVENT_SUFFIX.size());
    return answered(jip::event_handler_function(ctx, name, event, call));
  }
  if (auto family = family_in(STAGE_TWO, name)) return answered(run_family(ctx, *family, name, call));
  // The length tests equal the prefixes' own lengths, so the bare prefix is passed on too. Both
  // functions already give the three-way answer and may decline a name themselves, which is why
  // answered is not applied.
  if (name.size() >= 17 && name.starts_with("auxiliaryvariable")) return jip::aux_variable_function(ctx, name, call);
  if (name.size() >= 11 && name.starts_with("refmaparray")) return jip::ref_map_function(ctx, name, call);
  return std::optional<ScriptValue>();
}

// The name is not looked up here. As answered never yields none, the caller gets either a value or
// an error.
FamilyAnswer regex_functions(script::VmContext& ctx, std::string_view name, const script::XCall& call) {
  return answered(jip::regex_function(ctx, name, call));
}

FamilyAnswer aux_string_map_functions(script::VmContext& ctx, std::string_view name, const script::XCall& call) {
  return jip::string_map_function(ctx, name, call);
}

}  // namespace ziz::game
