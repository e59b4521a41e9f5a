/*
 * Prepares a game, a script unit and a running context for tests of the script host. The game data
 * starts from the sample game and gains the function table, one function without a handler and the
 * JIP names; it is then written out with the sample world and records as a cooked game. A HostRun
 * joins such a game to a unit and evaluates expressions through the resulting context.
 */
#include "testing/host_fixture.hpp"

#include "testing/functions_fixture.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/script/vm/eval.hpp"

namespace ziz::testing {

using script::VarType;

snap::CompiledScript host_unit(std::string name) {
  snap::CompiledScript u;
  // Copied here because the same string is moved into `display_name` at the end; the two names
  // stay equal only while the move comes last.
  u.header.unit_name = name;
  u.header.vars = {
      {host_var::COUNT, "count", VarType::Int{}},
      {host_var::SPEED, "speed", VarType::FloatOrRef{}},
      {host_var::TEXT, "text", VarType::Other{"string_var"}},
      {host_var::LIST, "list", VarType::Other{"array_var"}},
      {host_var::TARGET, "target", VarType::FloatOrRef{}},
  };
  // A slot is known by its position, so a new entry belongs at the end. The second entry names
  // variable 5 by index and must follow any renumbering of the variables above.
  u.header.refs = {script::RefSlot::Form{sample::ROCK_REF}, script::RefSlot::Local{host_var::TARGET},
                   script::RefSlot::Unmapped{0x0A000123}, script::RefSlot::Form{game_sample::CCC_GLOBAL}};
  u.display_name = std::make_shared<const std::string>(std::move(name));
  return u;
}

// Each name gets the same signature, one "..." parameter with expression arguments, whatever the
// function itself takes. "fSin" is stored under "fsin" and keeps its spelling inside. The pointers
// must not be null.
void add_jip_names(snap::GameData& data, const std::vector<const char*>& names) {
  for (const char* n : names) {
    data.script_library.named_signatures.insert_or_assign(
        ascii_lowercase(n),
        script::NamedSignature{n, "JIP", {script::ParamSpec{"...", std::nullopt, "Variables", false}}, true, false});
  }
}

snap::GameData host_game_data() {
  snap::GameData data = sample_game_data();
  add_function_table(data);
  script::FunctionEntry unknown;
  unknown.opcode = NO_HANDLER_OPCODE;
  unknown.name = NO_HANDLER_NAME;
  // Comes after the function table is filled, so this entry wins if the table already holds the
  // opcode.
  data.script_library.functions.insert_or_assign(NO_HANDLER_OPCODE, std::move(unknown));
  add_jip_names(data, {"sv_RegexMatch", "sv_RegexSearch", "sv_RegexReplace", "AuxiliaryVariableSetFloat",
                       "AuxiliaryVariableGetFloat", "AuxiliaryVariableSetString", "AuxiliaryVariableGetString",
                       "AuxiliaryVariableGetSize", "AuxiliaryVariableErase", "AuxiliaryVariableGetAll",
                       "AuxiliaryVariableGetType", "AuxiliaryVariableSetRef", "AuxiliaryVariableGetRef",
                       "RefMapArraySetFloat", "RefMapArrayGetFloat", "RefMapArrayGetSize", "RefMapArrayGetFirst",
                       "RefMapArrayGetNext", "RefMapArrayGetKeys", "RefMapArrayErase", "RefMapArrayGetType",
                       "RefMapArraySetString", "RefMapArraySetValue", "RefMapArrayDestroy", "RefMapArrayValidate", "fSin", "fCos", "fAsin",
                       "fAcos", "fAtan", "fAtan2", "fSqrt", "GetMinOf", "GetMaxOf", "GetRandomInRange", "ar_Cat", "GetModName",
                       "RefToString", "StringToRef", "LNGetName", "MessageBoxExAlt", "SetOnHitEventHandler", "GetHitAttacker", "GetHitWeapon",
                       "GetHitHealthDamage", "GetHitExtendedFlag", "GetHit3DData", "GetWeaponKillImpulse", "GetWeaponCritFlags",
                       "GetFormDescription", "GetAmmoProjectile"});
  return data;
}

std::unique_ptr<CookedGame> host_cooked_game(const std::vector<StoredRecord>& extra) {
  const snap::GameData data = host_game_data();
  std::vector<StoredRecord> records = sample_records(1);
  // Extra records follow the sample ones in the order given; with none, the game holds the sample
  // records alone.
  records.insert(records.end(), extra.begin(), extra.end());
  return written_cooked_game(sample_game_sim_data(), sample_game_world_data(), data, records);
}

// The host is built from the member `unit`, since the parameter `u` has been moved from by then.
// This relies on the declaration order unit, host, context.
HostRun::HostRun(game::Game& g, snap::CompiledScript u, game::LocalFrame frame)
    : unit(std::move(u)), host(g, unit, std::move(frame)), ctx(host, g.data.script_library) {}

script::VmResult<script::ScriptValue> HostRun::eval(const script::XExpr& e) { return script::eval_expr(ctx, e); }

// The index is not checked against the unit's declarations. For example,
// host_var_expr(host_var::SPEED, true) gives local variable 2 with the float letter.
script::XExpr host_var_expr(std::uint16_t index, bool float_letter) {
  return script::XExpr::Var{
      script::VarRef{std::nullopt,
                     script::VarSlot::Local{index, float_letter ? script::VarLetter::Float : script::VarLetter::Short}},
      false};
}

}  // namespace ziz::testing
