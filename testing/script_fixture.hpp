#pragma once
// A small script function library for tests and fuzzers: block names,
// enumerations, a handful of game functions with each kind of parameter and
// trailer, and a few extender commands.

#include <cstdint>

#include "ziz/script/library.hpp"

namespace ziz::testing {

// Opcodes of the fixture's functions.
namespace script_op {
inline constexpr std::uint16_t GET_POS = 0x1000;          // axis
inline constexpr std::uint16_t SET_STAGE = 0x1005;        // quest, stage
inline constexpr std::uint16_t GET_ACTOR_VALUE = 0x100E;  // actor value
inline constexpr std::uint16_t MOD_ACTOR_VALUE = 0x100F;  // actor value, amount
inline constexpr std::uint16_t ACTIVATE = 0x1010;         // reference, flag
inline constexpr std::uint16_t SHOW_MESSAGE = 0x1015;     // message; format variables, duration
inline constexpr std::uint16_t PLAY_GROUP = 0x1017;       // animation group, flag
inline constexpr std::uint16_t DISABLE = 0x101A;          // no parameters
inline constexpr std::uint16_t MESSAGE_BOX = 0x1020;      // text; format variables
inline constexpr std::uint16_t GET_DISTANCE = 0x1030;     // reference
inline constexpr std::uint16_t SET_TIMER = 0x1050;        // 32-bit integer trailer only
inline constexpr std::uint16_t PRINT_C = 0x1400;          // extender: text; format variables
inline constexpr std::uint16_t AR_SIZE = 0x1401;          // extender: array
inline constexpr std::uint16_t GET_VERSION = 0x1402;      // extender: no parameters
}  // namespace script_op

// Block type codes.
namespace script_block {
inline constexpr std::uint16_t GAME_MODE = 0;
inline constexpr std::uint16_t MENU_MODE = 1;
inline constexpr std::uint16_t ON_ACTIVATE = 2;
inline constexpr std::uint16_t ON_ADD = 3;
inline constexpr std::uint16_t ON_DEATH = 7;
}  // namespace script_block

// Enumeration names as the parameter encodings name them; their members are
// the library's variable-name tables of the same name.
inline constexpr const char* ENUM_ACTOR_VALUE = "actor_value";
inline constexpr const char* ENUM_ANIM_GROUP = "anim_group";

// Built once; shared read-only.
const script::ScriptLibrary& script_fixture();

}  // namespace ziz::testing
