#pragma once
// Form instances: a new id that stands for a form as a temporary clone of
// it, with an editor id "Inst" N of its own. The instances and their count
// are saved with the game.

#include <cstdint>
#include <optional>
#include <string>

namespace ziz::game {

struct Game;
struct FormInstance;
using FormId = std::uint32_t;

// The next id of the clone counter (shared with the temporary clones), the
// instance recorded and linked to its parent; none once the counter is used
// up.
std::optional<FormId> create_form_instance(Game& game, FormId parent, std::string key);

// The id, taken to its base when it names one, is an instance.
bool is_form_instance(const Game& game, FormId id);

// The instance saved under the id; none for any other id. The game's
// temporary clones are saved in the same table, without an editor id, and
// are no instances.
const FormInstance* made_instance(const Game& game, FormId id);

}  // namespace ziz::game
