#pragma once
// The SUP JSON readers, the QR-code image writer and the screenshot
// requests.

#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "ziz/base/json.hpp"
#include "ziz/script/vm/host.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;

// The error codes of a JSON file that could not be had.
inline constexpr int SUP_JSON_NOT_JSON_NAME = -6;
inline constexpr int SUP_JSON_REFUSED = -5;
inline constexpr int SUP_JSON_UNREADABLE = -4;
inline constexpr int SUP_JSON_INVALID = -3;

// The running script pays for the file's bytes: SUP_JSON_UNREADABLE when
// it cannot.
[[nodiscard]] std::expected<JsonValue, int> read_json_file(Game& game, std::string_view path);

// None for a name that is not one of these commands.
std::optional<script::CommandResult> sup_media_command(Game& game, std::string_view name,
                                                       std::span<const script::ScriptValue> args);

}  // namespace ziz::game
