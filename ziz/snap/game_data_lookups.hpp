#pragma once
// The name lookups that a run-time script compile makes over the game data:
// editor IDs to forms and back, record types, and the variables of a script.
// The game holds the added variable names and resolves a reference's script;
// these take what it resolved.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/script/ir/types.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::snap {

struct FormMatch {
  FormId form = 0;
  Signature signature{};  // as the record-type table holds it
  friend bool operator==(const FormMatch&, const FormMatch&) = default;
};

// Script form id -> names of variables added at run time; entry k stands for
// variable index 0x8000 + k.
using AddedVarNames = std::map<FormId, std::vector<std::string>>;
inline constexpr std::uint32_t FIRST_ADDED_VAR = 0x8000;

// The name is lowered in A to Z only; a form without a record type is absent.
std::optional<FormMatch> lookup_editor_id(const GameData& data, std::string_view name);
std::optional<FormMatch> lookup_form_id(const GameData& data, FormId form);
std::optional<std::string> editor_id_of(const GameData& data, FormId form);
bool is_known_form(const GameData& data, FormId form);

// The script of a quest of the game data, when the script is indexed.
std::optional<FormId> quest_script_of(const GameData& data, FormId quest);

// The declared variables of `script` followed by its added ones; absent when
// the script is not indexed or its position lies past the compiled scripts.
std::optional<std::vector<script::VarDecl>> script_vars_of(const GameData& data,
                                                           const AddedVarNames& added,
                                                           FormId script);

}  // namespace ziz::snap
