// Opening the game's menus, the parameters scripts hand them, MenuMode, the
// player's Caravan cards and the videos scripts ask for. The menus read
// their requests when they run.

#include <algorithm>
#include <cmath>

#include "ziz/base/log.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/functions/caravan.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/data/casinos.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/functions/request_functions.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t RACE_SEX_MENU = 1036;

// The last step of the handlers that open a menu by code. Those with parameters store them first,
// so that the request is already in place when the menu opens.
CallResult open(Game& game, std::uint16_t code) {
  open_menu(game, code);
  return ZERO;
}

template <std::uint8_t MODE>
CallResult show_race_menu(Game& game, const ScriptCall&, CallArgs) {
  if constexpr (MODE == 1) game.race_menu_step = 0;  // the barber starts over
  game.race_menu_mode = MODE;
  // Cleared in all three modes, so a value left from earlier can't carry over into this menu.
  game.gene_projector = false;
  return open(game, RACE_SEX_MENU);
}

CallResult show_trait_menu(Game& game, const ScriptCall&, CallArgs) { return open(game, 1084); }

CallResult show_repair_menu(Game& game, const ScriptCall& call, CallArgs) {
  const std::optional<FormId> ref = calling_ref(call);
  // A call without a reference does nothing and still succeeds, whereas show_barter_menu fails in
  // that case.
  if (!ref) return ZERO;
  game.repair_service_requests.push_back(*ref);
  return open(game, 1058);
}

CallResult show_barter_menu(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId merchant = ZIZ_TRY(required_calling_ref(call));
  // Limited before the conversion to a whole number: 150 becomes 100, -250 becomes -100, and no
  // argument gives 0.
  const double modifier = std::clamp(arg_number_or(args, 0, 0), -100.0, 100.0);
  game.barter_requests.push_back(BarterRequest{merchant, to_i32(modifier)});
  return open(game, 1053);
}

CallResult show_recipe_menu(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId category = ZIZ_TRY(arg_form(args, 0));
  // Checked before anything is queued, so a wrong form leaves neither a request nor an open menu
  // behind.
  if (!game.data.recipe_categories.contains(category)) return fail("{} is not a recipe category", hex_id(category));
  // The calling reference is optional here and is stored as it is, present or not.
  game.recipe_menu_requests.push_back(RecipeMenuRequest{calling_ref(call), category});
  return open(game, 1077);
}

CallResult show_caravan_menu(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId opponent = ZIZ_TRY(required_calling_ref(call));
  const FormId deck = ZIZ_TRY(arg_form(args, 0));
  if (!game.data.caravan_decks.contains(deck)) return fail("{} is not a Caravan deck", hex_id(deck));
  const std::int32_t number = to_i32(arg_number_or(args, 1, 0));
  const float fraction = static_cast<float>(arg_number_or(args, 2, 0.25));
  // Only queues the request and opens no menu by code, as the casino games below also do.
  game.caravan_requests.push_back(CaravanRequest{opponent, deck, number, fraction});
  return ZERO;
}

CallResult add_card_to_player(Game& game, const ScriptCall& call, CallArgs) {
  FormId card = 0;
  // A call with no receiver, made from an item's own script, adds that item. Any other call goes
  // by the calling reference.
  if (!call.receiver && call.var_owner && call.var_owner->kind == OwnerKind::Item) {
    card = call.var_owner->item;  // the item whose script runs
  } else {
    const FormId ref = ZIZ_TRY(required_calling_ref(call));
    auto state = sim::ref_mut(game.sim, ref);
    // A placed reference gives its base as the card; an id the sim doesn't know is itself taken as
    // the card.
    card = state ? (*state)->base : ref;
  }
  ZIZ_TRY(add_player_card(game, card));
  return ZERO;
}

// The three casino games share their parameters; the slot machine's
// maximum bet is lower.
template <std::vector<CasinoRequest> GameUi::*LIST, std::uint32_t MAX_BET>
CallResult show_casino_menu(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId casino = ZIZ_TRY(arg_form(args, 0));
  if (!casino_record(game, casino)) return fail("{} is not a casino", hex_id(casino));
  CasinoRequest r;
  // The reference whose script runs, not the calling reference the other menus use, so a call
  // without one is not refused.
  r.caller = call.self_ref;
  r.casino = casino;
  // fmax, not max: a NaN bet takes the floor rather than slipping below it.
  r.min_bet = to_u32(std::fmax(arg_number_or(args, 1, 1), 1.0));
  // With the flag or the tweak set, the third argument is ignored. Otherwise the maximum is never
  // below the minimum: a slot machine with a minimum of 100 and no maximum given takes 75, which
  // is then raised to 100.
  r.max_bet = game.casino_flag || game.tweaks.bNoMaxCasinoBet
                  ? 1000000
                  : std::max(to_u32(std::fmax(arg_number_or(args, 2, MAX_BET), 0.0)), r.min_bet);
  // A negative or NaN value becomes 0 before the unsigned conversion.
  r.extra = to_u32(std::fmax(arg_number_or(args, 3, 0), 0.0));
  (game.*LIST).push_back(r);
  return ZERO;
}

CallResult show_love_tester_menu_params(Game& game, const ScriptCall&, CallArgs args) {
  // Without an argument the earlier request stays untouched, but the menu opens all the same.
  if (auto v = arg_number(args, 0)) game.special_points = SpecialPointsRequest{1, to_i32(*v)};
  return open(game, 1074);
}

bool dialogue_under_way(const Game& game) { return game.dialogue.has_value(); }

CallResult menu_mode(Game& game, const ScriptCall&, CallArgs args) {
  auto n = arg_number(args, 0);
  // No argument, or 0, asks whether any menu is open, a dialogue is under way or the game is
  // loading. Other numbers ask about one menu.
  if (!n || *n == 0) return CallValue::yes_no(game.menu || dialogue_under_way(game) || game.loading);
  const std::optional<std::uint16_t> menu = exact_cast<std::uint16_t>(*n);
  // A number that doesn't fit 16 bits, such as 70000, can't be a menu code, so the answer is no
  // instead of an error.
  if (!menu) return ZERO;
  // The prefix picks the namespace's own function over this handler of the same name; before the
  // double colon, lookup passes over the parameter called game.
  return CallValue::yes_no(game::menu_mode(game, *menu));
}

CallResult play_bink(Game& game, const ScriptCall&, CallArgs args) {
  const std::string_view name = ZIZ_TRY(arg_string(args, 0));
  std::optional<std::string> path = video_path(name);
  if (!path) return fail("{} names no file under Data", name);
  VideoRequest r{std::move(*path), {}};
  const double defaults[] = {0, 1, 1, 1};
  // Argument 0 is the film's name, so flag i comes from argument i + 1. When left out, the first
  // flag is off and the other three are on.
  for (std::size_t i = 0; i < 4; ++i) r.flags[i] = is_on(arg_number_or(args, i + 1, defaults[i]));
  log::info("ziz_game::functions::misc", "PlayBink", {{"film", r.path}, {"interruptible", r.flags[0]}});
  game.video_requests.push_back(std::move(r));
  return ZERO;
}

// Three race menu entries and three casino entries share one template each, so the template
// arguments here carry all that sets them apart: the mode, or the request list and the default
// maximum bet.
constexpr FunctionBinding MENU_FUNCTIONS[] = {
    {0x10DA, show_race_menu<0>},  // ShowRaceMenu
    {0x11F1, show_race_menu<1>},  // ShowBarberMenu
    {0x11F2, show_race_menu<2>},  // ShowPlasticSurgeonMenu
    {0x1268, show_trait_menu},
    {0x117A, show_repair_menu},
    {0x1173, show_barter_menu},
    {0x1250, show_recipe_menu},
    {0x125A, show_caravan_menu},
    {0x125B, add_card_to_player},
    {0x1256, show_casino_menu<&GameUi::roulette_requests, 200>},      // ShowRouletteMenuParams
    {0x1254, show_casino_menu<&GameUi::blackjack_requests, 200>},     // ShowBlackJackMenuParams
    {0x1252, show_casino_menu<&GameUi::slot_machine_requests, 75>},   // ShowSlotMachineMenuParams
    {0x1245, show_love_tester_menu_params},
    {0x1024, menu_mode},
    {0x1114, play_bink},
};

}  // namespace

FunctionFamily menu_functions() { return MENU_FUNCTIONS; }

}  // namespace ziz::game
