/*
 * Decides whether an idle can be played and queues the accepted requests. A request is checked for
 * a record first and for an animation path second, then logged as refused or requested; only
 * accepted ones reach the bounded pending list.
 */
#include "ziz/game/runs/idles.hpp"

#include <string_view>

#include "ziz/base/ascii.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

bool names_kf(std::string_view path) { return iends_with(path, ".kf"); }

}  // namespace

const IdleRecord* idle_record(const Game& game, FormId idle) {
  const auto it = game.data.idles.find(clone_source(game, idle));
  return it == game.data.idles.end() ? nullptr : &it->second;
}

// The edit is looked up under the idle's own id while the record comes from the clone's source, so
// a clone can carry its own path. A stored value that is not text is ignored, but an empty text
// still wins and makes the idle count as having no file.
std::optional<std::string> idle_model_path(const Game& game, FormId idle) {
  const IdleRecord* record = idle_record(game, idle);
  if (record == nullptr) return std::nullopt;
  if (const ScriptValue* edited = game.field_edits.find(idle, "MODL/"); edited != nullptr && edited->as_str())
    return edited->as_str()->text;
  return record->animation_file;
}

bool idle_has_animation_file(const Game& game, FormId idle) {
  const std::optional<std::string> path = idle_model_path(game, idle);
  if (!path) return false;
  const std::string_view trimmed = trim_white_space(*path);
  return !trimmed.empty() && names_kf(trimmed);
}

bool request_idle(Game& game, FormId actor, FormId idle, std::uint8_t kind, std::uint8_t mode) {
  const char* refused = nullptr;
  // The record is tested first so that an unknown id gets its own reason, since the path test
  // would fail for it as well.
  if (idle_record(game, idle) == nullptr)
    refused = "not an idle animation";
  else if (!idle_has_animation_file(game, idle))
    refused = "names no animation file";
  if (refused != nullptr) {
    record_event(game, event::IdleRefused{refused, actor, idle, kind});
    return false;
  }
  record_event(game, event::IdleRequested{actor, idle, kind});
  // The presentation side takes the latest requests; the oldest go first.
  if (game.pending_idles.size() >= ANIM_REQUEST_LIMIT) game.pending_idles.erase(game.pending_idles.begin());
  // Making room before appending keeps the list within the limit and its newest request last.
  game.pending_idles.push_back(PendingIdle{actor, idle, kind, mode});
  return true;
}

}  // namespace ziz::game
