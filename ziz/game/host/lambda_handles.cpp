/*
 * Gives each lambda expression a reference value and carries variables between it and its calling
 * frame. A site (unit, lambda index, owner) leads to a handle, and the handle to an index into the
 * game's list of lambdas, which holds the captured variables. Around a call, the caller's
 * variables are copied in first and copied back afterwards.
 */
#include "ziz/game/host/lambda_handles.hpp"

#include <memory>

#include "ziz/game/host/game_host.hpp"
#include "ziz/game/runs/globals.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

constexpr FormId LAMBDA_HANDLE_END = 0xFF000000;

// The caller's variables in a local or global frame; null in an instance frame.
LocalsMap* caller_vars(GameHost& host) {
  if (host.frame.is_global()) return &host.game.global_frame;
  return host.frame.as_own();
}

// The entry of a handle the running unit made outside an instance frame.
LambdaEntry* own_lambda(GameHost& host, const script::ScriptValue& callee) {
  const auto* r = callee.as_ref();
  if (r == nullptr || caller_vars(host) == nullptr) return nullptr;
  auto it = host.game.lambda_handles.find(r->id);
  if (it == host.game.lambda_handles.end() || it->second >= host.game.lambdas.size()) return nullptr;
  LambdaEntry& entry = host.game.lambdas[it->second];
  // Lambdas with an owner or from another unit take no part in the copying.
  if (entry.owner || entry.script != &host.unit) return nullptr;
  return &entry;
}

}  // namespace

bool refresh_lambda_before_call(GameHost& host, const script::ScriptValue& callee) {
  LambdaEntry* entry = own_lambda(host, callee);
  if (entry == nullptr) return false;
  entry->captured = *caller_vars(host);
  return true;
}

void refresh_caller_after_call(GameHost& host, const script::ScriptValue& callee) {
  // Looked up again instead of kept from before the call: lambdas made meanwhile can grow the list
  // and move its entries.
  LambdaEntry* entry = own_lambda(host, callee);
  if (entry == nullptr || !entry->captured) return;
  *caller_vars(host) = *entry->captured;
}

script::HostResult<ScriptValue> GameHost::new_lambda_handle(const script::XExpr& lambda) {
  const GameCode game_code(*this);
  const auto* l = std::get_if<script::XExpr::Lambda>(&lambda.v);
  LambdaSite site{&unit, l ? static_cast<std::int32_t>(l->index) : -1, instance_owner()};
  LocalsMap* vars = caller_vars(*this);
  // Evaluating the same site again reuses its handle and only renews the captured variables, so a
  // lambda in a loop does not use up handles.
  if (auto it = game.lambda_sites.find(site); it != game.lambda_sites.end()) {
    if (vars != nullptr) {
      if (auto h = game.lambda_handles.find(it->second); h != game.lambda_handles.end())
        game.lambdas[h->second].captured = *vars;
    }
    return ScriptValue::ref(it->second);
  }
  const FormId from = std::max<FormId>(game.next_lambda_handle, LAMBDA_HANDLE_FIRST);
  const std::optional<FormId> handle = free_form_id(game, from, LAMBDA_HANDLE_END);
  if (!handle) return std::unexpected(std::string("runtime lambda handles exhausted"));
  game.next_lambda_handle = *handle + 1;
  LambdaEntry entry;
  if (vars != nullptr) entry.captured = *vars;
  entry.unit = unit_label(unit);
  entry.expr = std::make_shared<const script::XExpr>(lambda);
  entry.script = &unit;
  entry.owner = site.owner;
  entry.handle = *handle;
  game.lambdas.push_back(std::move(entry));
  // The index is that of the entry just appended, so this must follow the push.
  game.lambda_handles.emplace(*handle, game.lambdas.size() - 1);
  game.lambda_sites.emplace(site, *handle);
  return ScriptValue::ref(*handle);
}

}  // namespace ziz::game
