// ShowMessage, GetButtonPressed and ShowWarning: messages in front of the
// player, the answer to the last message box, and a script's warning text.

#include <algorithm>
#include <cmath>

#include "ziz/base/ascii.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/ai/shared_ops.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/functions/message_format.hpp"
#include "ziz/game/rules/text_codes.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/runs/shared_ops.hpp"
#include "ziz/game/state/conditions.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// Who showed a box: the script instance, else the running unit.
std::string source_label(const ScriptCall& call) { return message_source_text(call.var_owner, call.unit()); }

// The add-ons' messages that say a download loaded.
bool is_dlc_load_message(std::string_view editor_id) {
  // Editor ids are compared without regard to case.
  const std::string id = ascii_lowercase(editor_id);
  if (id == "nvdlc01downloadmessage" || id == "nvdlc01loadedmsg") return true;
  // An id with "reload" in it is turned down first, because one that ends in "reloadmessage01"
  // also ends in "loadmessage01" and would match.
  return id.starts_with("nvdlc0") && id.find("reload") == std::string::npos && id.size() >= 13 &&
         (id.ends_with("loadmessage01") || id.ends_with("loadmessage02"));
}

void collect_values(CallArgs args, std::vector<double>& out) {
  // Argument 0 is the message itself. A reference counts as its form id, and an axis or a text as
  // 0, so the values after it keep their places. A list adds one value for each element.
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::visit(
        [&]<class T>(const T& a) {
          if constexpr (std::is_same_v<T, CallArg::Number>) out.push_back(a.is_ref ? a.form_id : a.value);
          else if constexpr (std::is_same_v<T, CallArg::Code>) out.push_back(a.value);
          else if constexpr (std::is_same_v<T, CallArg::Axis> || std::is_same_v<T, CallArg::Text>) out.push_back(0);
          else if constexpr (std::is_same_v<T, CallArg::List>)
            for (const script::Value& v : a.values) out.push_back(v.is_ref() ? v.form_id : v.number);
        },
        args[i].v);
  }
}

CallResult show_message(Game& game, const ScriptCall& call, CallArgs args) {
  // Comes before the arguments are read, so with messages off even a call with a bad form succeeds
  // and does nothing.
  if (game.messages_off) return ZERO;
  const FormId message = ZIZ_TRY(arg_form(args, 0));
  // A clone shows its source's record; a text a script set wins over it.
  const snap::MessageData* found = message_record(game, message);
  if (found == nullptr) return fail("{} is not a message", form_label(game.data, message));
  const snap::MessageData& record = *found;
  const std::uint32_t flags = message_flags(game, message);
  // Looks up the form the script passed, not the source of a clone. A form that is no message has
  // already failed above, whether disabled or not.
  if (game.disabled_messages.contains(message)) return ZERO;
  if (game.dlc_load_messages_off)
    if (auto id = game.data.editor_ids.find(message); id != game.data.editor_ids.end() && is_dlc_load_message(id->second))
      return ZERO;
  // Bit 0 of the flags makes the message a box even when it has no buttons.
  const bool box = (flags & 1) != 0;

  std::optional<std::string> text = message_text(game, message);
  if (text) {
    std::vector<double> values;
    collect_values(args, values);
    text = format_message_text(*text, values);
    // Nothing in the game has changed yet, so a failed call leaves no box, event or notice behind.
    if (!text) return fail("{} needs more variables than given", form_label(game.data, message));
  }

  const std::vector<std::uint32_t> hidden32 = message_hidden_buttons(game, message, call.self_ref);
  const std::vector<std::uint64_t> hidden(hidden32.begin(), hidden32.end());  // as the box keeps them
  const std::uint64_t buttons = record.buttons.size();
  bool pending = false;
  // Decides whether this message becomes the one GetButtonPressed answers for. A message with
  // buttons takes over even from an unanswered box, while a box without buttons leaves a box that
  // still waits for its answer in place. A plain notice does not take over at all.
  if (!game.message_box) {
    pending = buttons >= 1 || box;
  } else {
    const bool waiting = game.message_box->buttons > 0 && !game.message_box->pressed;
    pending = buttons >= 1 || (box && !waiting);
  }
  // The source label is stored as the owner, and get_button_pressed compares it with its caller.
  // Replacing the state also drops an earlier answer that was not collected.
  if (pending) game.message_box = MessageBoxState{message, buttons, std::nullopt, source_label(call), hidden};
  const std::uint64_t count = pending ? buttons : 0;

  // Codes expand after the values are filled in, so a '%' that a code brings in is not read as a
  // specifier.
  if (text) text = expand_text_codes(game, *text);
  record_event(game, event::MessageShown{pending ? record.buttons : std::vector<std::string>{}, hidden32, text, message});

  // A message with neither buttons nor the box flag is a corner notice. It is counted along with
  // its icon and display time, and a missing text counts as an empty one.
  if (count == 0 && !box) {
    std::string icon;
    // The icon form as scripts edited it, then as the plugins wrote it.
    if (record.number_a)
      if (const std::optional<script::ScriptValue> v = get_form_field(game, *record.number_a, "ICON", ""))
        if (const auto* path = v->as_str()) icon = path->text;
    count_shown_message(game, text.value_or(std::string()), std::move(icon), message_display_time(game, message));
  } else if (count <= 1 && game.config.notify_single_button && game.config.message_boxes) {
    // Nobody will press the button of a message that is only listed, so it is answered with button
    // 0 at once and a script waiting on GetButtonPressed can go on. The form is compared because
    // an earlier box may still be the pending one, and that must not be answered here.
    if (game.message_box && game.message_box->message == message && !game.message_box->pressed)
      game.message_box->pressed = 0;
    game.notifications.push_back(message);
  } else {
    push_message_box(game, message);
  }
  return ZERO;
}

// Gives the pressed button once and then forgets the box. While there is no box, no answer, or
// another script owns the box, it returns -1 and leaves things as they are. A box without an owner
// may be read by any script.
CallResult get_button_pressed(Game& game, const ScriptCall& call, CallArgs) {
  if (!game.message_box) return CallValue::num(-1);
  const MessageBoxState& box = *game.message_box;
  if (box.owner && *box.owner != source_label(call)) return CallValue::num(-1);
  if (!box.pressed) return CallValue::num(-1);
  // Copied out first, because box refers to the state that the reset destroys.
  const double pressed = *box.pressed;
  game.message_box.reset();
  return CallValue::num(pressed);
}

CallResult show_warning(Game&, const ScriptCall&, CallArgs args) {
  auto text = arg_string(args, 0);
  // A missing text is no error: nothing is logged and the call still returns zero.
  if (text) log::info("ziz_game::functions::misc", "script ShowWarning", {{"warning", *text}});
  return ZERO;
}

constexpr FunctionBinding MESSAGE_FUNCTIONS[] = {
    {0x1059, show_message},
    {0x101F, get_button_pressed},
    {0x11B9, show_warning},
};

}  // namespace

FunctionFamily message_functions() { return MESSAGE_FUNCTIONS; }

}  // namespace ziz::game
