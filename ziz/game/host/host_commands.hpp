#pragma once
// The commands the host answers itself before the extender's dispatcher:
// the JohnnyGuitar world-to-screen call that writes the calling script's
// variables, the player commands that need no receiver, and SetDefaultOpen.

#include <optional>
#include <string_view>
#include <vector>

#include "ziz/script/vm/host.hpp"

namespace ziz::game {

class GameHost;

// The answer of a command the host answers itself; none for the others.
std::optional<script::CommandResult> host_command(GameHost& host, std::string_view name,
                                                  const script::CallReceiver& receiver,
                                                  const std::vector<script::ScriptValue>& args);

// The explicit receiver: a non-null reference, or a whole number 1..2^32-1.
std::optional<script::FormId> receiver_form(const script::CallReceiver& receiver);

}  // namespace ziz::game
