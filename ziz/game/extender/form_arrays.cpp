/*
 * Wraps form ids as script references and hands them to the game's array store, keeping their
 * order; empty input gives an empty list.
 */
#include "ziz/game/extender/form_arrays.hpp"

#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {

script::ScriptValue array_from_forms(Game& game, std::vector<FormId> ids) {
  std::vector<script::ArrayElement> elements;
  elements.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i)
    elements.emplace_back(script::ArrayKey(static_cast<double>(i)), script::ScriptValue::ref(ids[i]));
  // The ids are already copied, so their buffer is given up before the array is made.
  ids.clear();
  ids.shrink_to_fit();
  return script::ScriptValue::array(script::new_array(game.arrays, script::ArrayKind::List, std::move(elements)));
}

}  // namespace ziz::game
