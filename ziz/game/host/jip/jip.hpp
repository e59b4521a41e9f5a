#pragma once
// The JIP LN functions the game answers with the interpreter's help: the
// names the script library tags "JIP" or "LU", the regular-expression
// functions and the auxiliary string maps. They reach the game only through
// the run's host, and evaluate their arguments only as they read them.

#include <string_view>

#include "ziz/script/vm/context.hpp"

namespace ziz::game {

using FamilyAnswer = script::ScriptHost::FamilyAnswer;

// A value, an error, or none when the name is not one of the family's.
FamilyAnswer jip_functions(script::VmContext& ctx, std::string_view lower_name, const script::XCall& call);
FamilyAnswer regex_functions(script::VmContext& ctx, std::string_view lower_name, const script::XCall& call);
FamilyAnswer aux_string_map_functions(script::VmContext& ctx, std::string_view lower_name, const script::XCall& call);

}  // namespace ziz::game
