#include "ziz/game/files/projectile_records.hpp"

#include "ziz/game/data/clones.hpp"
#include "ziz/game/extender/gaps/record_lookups.hpp"

namespace ziz::game {

std::optional<FormId> projectile_explosion(const Game& game, FormId projectile) {
  return record_data_form(game, projectile, clone_source(game, projectile), "explosion");
}

}  // namespace ziz::game
