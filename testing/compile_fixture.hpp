#pragma once
// A small script library and a name host for compiler tests: a
// few event blocks, enumerations, game functions of each parameter shape and
// extender commands; and whether a compile has failed.

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/script/compile/diagnostic.hpp"
#include "ziz/script/compile/gen_context.hpp"
#include "ziz/script/library.hpp"

namespace ziz::testing {

// Opcodes of the fixture's functions.
inline constexpr std::uint16_t OP_GET_ACTOR_VALUE = 0x100E;  // (actor value: enum actor_value)
inline constexpr std::uint16_t OP_GET_POS = 0x1006;          // (axis)
inline constexpr std::uint16_t OP_MESSAGE_BOX = 0x1041;      // (text, ...variables) + format variables
inline constexpr std::uint16_t OP_ADD_ITEM = 0x1002;         // (item, count: int)
inline constexpr std::uint16_t OP_SET_SCALE = 0x10A1;        // (scale: float), fixed count 1
inline constexpr std::uint16_t OP_DISABLE = 0x1021;          // no parameters
inline constexpr std::uint16_t OP_GET_DISTANCE = 0x1001;     // 2 named parameters, 3 encodings
inline constexpr std::uint16_t OP_AR_SIZE = 0xF100;          // extender, callable classic
inline constexpr std::uint16_t OP_PRINT_C = 0xF101;          // extender, withheld from classic calls
inline constexpr std::uint16_t OP_NO_ENTRY = 0x1FFF;         // named, but no table entry
inline constexpr std::uint16_t OP_IS_CRIME = 0x1110;         // (crime: enum crime_type)

// Block types.
inline constexpr std::uint16_t BLOCK_GAME_MODE = 0;
inline constexpr std::uint16_t BLOCK_MENU_MODE = 1;
inline constexpr std::uint16_t BLOCK_ON_ACTIVATE = 2;
inline constexpr std::uint16_t BLOCK_ON_PACKAGE_DONE = 19;

// Enumerations: "crime_type" (Steal 0, Pickpocket 1, Trespass 2, Murder 3,
// Attack 4) and "actor_value" with "Health" 16 of its own.
script::ScriptLibrary script_fixture_library();


// Forms known by id, with editor ids and scripts.
class FakeNameHost : public script::ScriptNameHost {
 public:
  struct Form {
    std::string editor_id;  // empty: none
    std::uint32_t signature = 0;
    std::optional<std::vector<script::VarDecl>> variables;
  };

  FakeNameHost& add(std::uint32_t id, std::string editor_id, std::string_view signature,
                    std::optional<std::vector<script::VarDecl>> variables = std::nullopt);

  std::optional<script::FormFacts> find_by_editor_id(std::string_view name) const override;
  std::optional<script::FormFacts> form_info(std::uint32_t form_id) const override;
  std::optional<std::string> editor_id_of(std::uint32_t form_id) const override;
  bool form_exists(std::uint32_t form_id) const override;
  std::optional<std::vector<script::VarDecl>> script_variables(std::uint32_t form_id) const override;

  // Every find_by_editor_id query, as asked.
  mutable std::vector<std::string> editor_id_queries;

 private:
  std::map<std::uint32_t, Form> forms_;
};

// A compile has failed when any of its diagnostics is an error.
inline bool has_error(const std::vector<script::Diagnostic>& diagnostics) {
  return std::ranges::any_of(diagnostics, [](const script::Diagnostic& d) { return d.error; });
}

}  // namespace ziz::testing
