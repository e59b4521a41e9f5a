/*
 * Builds the VM's no-reference message and tests for sound forms by the record type of their clone
 * source.
 */
#include "ziz/game/extender/jg_shared/jg_shared.hpp"

#include "ziz/game/data/clones.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/error.hpp"

namespace ziz::game {

std::string no_reference_error(std::string_view lower_name) {
  return script::VmError::no_reference(std::string(lower_name)).display();
}

bool is_sound_form(const Game& game, FormId form) {
  // Form 0 is refused before any lookup.
  return form != 0 && has_record_type(game.data, clone_source(game, form), "SOUN");
}

}  // namespace ziz::game
