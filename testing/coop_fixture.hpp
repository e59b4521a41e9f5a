#pragma once
// A written game for the co-op index tests: the actors sample game with
// the built-in function table, to which a test adds items, quests, dialogue
// infos and compiled script units owned by a quest's script, a quest stage,
// an info's result or an object's script, each unit built call by call.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "testing/actors_fixture.hpp"

namespace ziz::testing {

// A form of the unit's reference list, as a call's parameter.
struct F {
  std::uint32_t id = 0;
};
using Param = std::variant<F, script::Arg>;

// The statements and reference list of one unit.
struct Body {
  std::vector<std::uint32_t> refs;  // 0: a local-variable entry
  std::vector<script::Stmt> top;

  // The 1-based reference-list entry of a form, added on first use.
  std::uint16_t entry(std::uint32_t form);
  // A call statement of the built-in function `name` on `on` (a form of the
  // reference list) or on the script's own reference.
  Body& call(std::string_view name, std::vector<Param> params = {}, std::optional<std::uint32_t> on = std::nullopt);
  script::Call make_call(std::string_view name, std::vector<Param> params = {},
                         std::optional<std::uint32_t> on = std::nullopt);
};

struct CoopParts : ActorParts {
  CoopParts();

  // A base form of the world's part, with its game-data record type.
  void base(std::uint32_t id, std::string_view signature, snap::BaseData data);
  void item(std::uint32_t id) { base(id, "MISC", snap::BaseItem{}); }
  // A quest with a name, no stages and no objectives.
  snap::QuestData& quest(std::uint32_t id, std::string editor_id = {}, std::uint8_t flags = 0);
  snap::DialogueInfo& info(std::uint32_t id, std::optional<std::uint32_t> quest,
                           std::optional<std::uint32_t> speaker = std::nullopt);

  // Units, each appended to the game data's script list; their positions.
  std::uint64_t unit(script::UnitOwner owner, const Body& body);
  // The quest's script, used by the quest alone.
  std::uint64_t quest_script(std::uint32_t quest, std::uint32_t script, const Body& body);
  // A script form used by `users` (base forms or quests).
  std::uint64_t object_script(std::uint32_t script, std::vector<std::uint32_t> users, const Body& body);
  // A log entry of the stage whose result script is the unit.
  std::uint64_t stage_result(std::uint32_t quest, std::int32_t stage, const Body& body);
  std::uint64_t info_result(std::uint32_t info, const Body& body, bool end = false);
};

script::Arg int_arg(std::int32_t value);

}  // namespace ziz::testing
