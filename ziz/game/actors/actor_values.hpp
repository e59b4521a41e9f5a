#pragma once
// Actor values named in script texts.

#include <cstdint>
#include <string_view>

#include "ziz/base/result.hpp"

namespace ziz::game {

struct Game;

// The actor-value code a text names: a decimal number (an optional sign,
// within 0..65535), or an actor-value name of the script library compared
// without ASCII case. Fails with "no actor value named {}".
Result<std::uint16_t> parse_actor_value(const Game& game, std::string_view text);

}  // namespace ziz::game
