/*
 * Answers the two commands that read and set an item's sorting tag or icon. Both first turn the
 * trait's name into a kind and the item argument, or else the receiver, into a form with clones
 * traced to their source. Reads then ask the shared tag and icon lookups, and writes go into
 * override tables of the game. Because both sides use the same source form, a value set through a
 * clone is found through its source.
 */
#include "ziz/game/extender/nvse_small/ysi_traits.hpp"

#include <cmath>
#include <string>

#include "ziz/base/ascii.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/ysi_tags.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;

using answers::text, answers::number;

using readers::text_or_empty_arg;

// The item argument at `i`: a reference other than the null one, or a whole
// number of at least 1 (capped at the largest form id); else the receiver's
// item when the argument is absent.
std::optional<FormId> item_argument(const Game& game, std::span<const ScriptValue> args, std::size_t i,
                                    std::optional<FormId> receiver) {
  // The receiver stands in only for an absent argument. One that is given but names no form ends
  // the search, so the command does not fall back to another item.
  if (i >= args.size()) {
    if (!receiver) return std::nullopt;
    return item_base_of(game, *receiver);
  }
  const std::optional<FormId> id = value_form_id(&args[i]);
  if (!id) return std::nullopt;
  return clone_source(game, *id);
}

enum class Trait { None, Tag, Icon };

// Either trait has two accepted names, in any letter case.
Trait trait_of(std::string_view name) {
  const std::string lower = ascii_lowercase(name);
  if (lower == "tag" || lower == "string") return Trait::Tag;
  if (lower == "icon" || lower == "filename") return Trait::Icon;
  return Trait::None;
}

}  // namespace

FormId item_base_of(const Game& game, FormId receiver) {
  const FormId source = clone_source(game, receiver);
  // A receiver that has base data is the item itself; otherwise it is taken as a placed reference
  // and resolved to its base, or kept as it is if that fails.
  if (sim::base_data(game.sim, source) != nullptr) return source;
  return clone_source(game, resolve_form_id(game, receiver).value_or(receiver));
}

CommandResult ysi_get_trait(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  const Trait trait = trait_of(text_or_empty_arg(args, 0));
  const std::optional<FormId> item = item_argument(game, args, 1, call.receiver);
  if (!item) return text({});
  switch (trait) {
    case Trait::Tag:
      return text(ysi_item_tag(game, *item).value_or(std::string()));
    case Trait::Icon:
      return text(ysi_item_icon(game, *item));
    case Trait::None:
      break;
  }
  return text({});
}

CommandResult ysi_set_trait(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  const Trait trait = trait_of(text_or_empty_arg(args, 0));
  std::string value = text_or_empty_arg(args, 1);
  const std::optional<FormId> item = item_argument(game, args, 2, call.receiver);
  if (!item || trait == Trait::None) return number(0);
  if (trait == Trait::Tag) {
    game.ysi_tag_overrides.insert_or_assign(*item, std::move(value));
    return number(1);
  }
  bool unpaid = false;
  // The icon is stored under the item's tag if it has one, so a single entry serves all items with
  // that tag. Only an item without a tag gets an entry of its own.
  const std::optional<std::string> tag = ysi_item_tag(game, *item, &unpaid);
  if (unpaid) return number(0);
  if (tag) game.ysi_icon_overrides_by_tag.insert_or_assign(*tag, std::move(value));
  else game.ysi_icon_overrides_by_form.insert_or_assign(*item, std::move(value));
  return number(1);
}

}  // namespace ziz::game
