#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The game library has no command module yet: every name is another's.
script::CommandResult call_function_by_name(Game&, const CommandContext&, std::string_view, bool, FormId,
                                            std::vector<script::ScriptValue>) {
  return script::CommandResult{script::CommandResult::NotMine{}};
}

}  // namespace ziz::game
