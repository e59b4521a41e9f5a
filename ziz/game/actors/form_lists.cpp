/*
 * Lets scripts test a form list for a member and add to one. Both handlers are reached through the
 * opcode table at the end and return a number, or an error when an argument or a needed receiver
 * is missing. An addition can touch two stores, the edited copy in form_list_copies and the
 * run-time entries in form_lists, and the copy has to be written first.
 */
#include "ziz/game/actors/form_lists.hpp"

#include <algorithm>
#include <array>

#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr snap::Signature FORM_LIST_SIGNATURE{'F', 'L', 'S', 'T'};

CallResult is_in_list(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId list = ZIZ_TRY(arg_form(args, 0));
  const std::optional<FormId> base = resolve_form_id(game, receiver);
  return CallValue::yes_no(base && paid_form_list_contains(game, list, *base));
}

CallResult add_form_to_form_list(Game& game, const ScriptCall&, CallArgs args) {
  const FormId list = ZIZ_TRY(arg_form(args, 0));
  const FormId item = ZIZ_TRY(arg_form(args, 1));
  auto type = game.data.record_types.find(list);
  if (type == game.data.record_types.end() || type->second != FORM_LIST_SIGNATURE)
    return fail("{} is not a form list", form_label(game.data, list));
  // The members are searched and the new one goes in front of them: past
  // what the run has left the list stays as it was.
  if (!charge_work(game, form_list_work(game, list))) return CallValue::num(0);
  // An item the copy already has keeps its place there.
  if (auto copy = game.form_list_copies.find(list);
      copy != game.form_list_copies.end() && std::ranges::find(copy->second, item) == copy->second.end())
    copy->second.insert(copy->second.begin(), item);
  // The lookup creates the entry, so an empty one remains even when nothing is added.
  FormList& added = game.form_lists[list];
  if (auto it = std::ranges::find(added, item); it != added.end()) {
    std::rotate(added.begin(), it, it + 1);  // moved to the front
    return CallValue::num(0);
  }
  // With an edited copy the item is in it by now, so this finds it and adds no run-time entry.
  if (!form_list_contains(game, list, item)) added.insert(added.begin(), item);
  return CallValue::num(0);
}

constexpr std::array BINDINGS{
    FunctionBinding{0x1174, is_in_list},
    FunctionBinding{0x1233, add_form_to_form_list},
};

}  // namespace

FunctionFamily form_list_functions() { return BINDINGS; }

}  // namespace ziz::game
