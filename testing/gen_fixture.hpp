#pragma once
// Compiles script text against the compiler test library and a few forms,
// and reads the result back as printed statements.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/compile_fixture.hpp"
#include "ziz/script/compile/gen_context.hpp"
#include "ziz/script/library.hpp"

namespace ziz::testing {

// Forms of the name host.
inline constexpr std::uint32_t FORM_QUEST = 0x500;      // "MyQuest", its script has `stage` (int) and `timer` (float)
inline constexpr std::uint32_t FORM_DOOR = 0x600;       // "Door", a reference
inline constexpr std::uint32_t FORM_GAME_HOUR = 0x700;  // "GameHour", a global
inline constexpr std::uint32_t FORM_NO_EDID = 0xABC;    // no editor id, a reference

inline constexpr std::uint16_t OP_SET_TIMER = 0x1200;  // no encodings, an Int32 trailer

struct GenFixture {
  GenFixture();

  script::ScriptLibrary library;
  script::NameTables tables;
  FakeNameHost host;

  // A context as the game library makes one (`lenient` with empty lists) or
  // as the console does (no lists).
  script::GenContext context(bool lenient) const;
  script::CompiledScript compile(std::string_view source, bool lenient = false) const;

  // Decoded statements printed one a line; a block as "begin <type>" and its
  // body, then "end".
  std::vector<std::string> print(const script::CompiledScript& compiled) const;
};

// "code 'message' line N" for each diagnostic.
std::vector<std::string> diagnostic_lines(const std::vector<script::Diagnostic>& diagnostics);

}  // namespace ziz::testing
