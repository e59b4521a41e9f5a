/*
 * Builds the table of rewards that exactly one quest hands out, by reading compiled scripts and
 * then the game's base and world data. Each script unit is first matched to its owner, its calls
 * are reduced to pairs of call kind and form, and those pairs become either candidates or vetoes.
 * Containers, actors, leveled lists, placed references, recipes and playable perks add more
 * vetoes, and only then are the candidates filtered, since one veto from any source is enough.
 * Companion perks come last, because they need both the full set of teammates and the finished
 * rewards.
 */
#include "ziz/game/dialogue/coop_uniques.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/hash.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/data/orders.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/dialogue/info_speaker.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/sim_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

// Function names are matched without case, and a name outside the table gives nullopt, which makes
// the caller drop the call.
std::optional<RewardCall> reward_call_kind(std::string_view name) {
  struct Named {
    std::string_view name;
    RewardCall kind;
  };
  static constexpr std::array<Named, 8> NAMES{{
      {"AddItem", RewardCall::Give},
      {"AddItemHealthPercent", RewardCall::Give},
      {"PlaceAtMe", RewardCall::Place},
      {"AddItemToLeveledList", RewardCall::Place},
      {"AddPerk", RewardCall::Perk},
      {"AddSpell", RewardCall::Spell},
      {"RemoveItem", RewardCall::Remove},
      {"SetPlayerTeammate", RewardCall::Teammate},
  }};
  for (const Named& n : NAMES)
    if (iequals(n.name, name)) return n.kind;
  return std::nullopt;
}

// An argument that is not a reference, such as a number or a variable, names no form and gives
// nullopt. A reference is an entry number in the unit's own list, so `refs` must come from the
// unit that holds the call.
std::optional<FormId> ref_arg_form(std::span<const script::RefSlot> refs, const script::Arg& arg) {
  const auto* ref = std::get_if<script::Arg::Ref>(&arg.v);
  return ref == nullptr ? std::nullopt : ref_list_form(refs, ref->value);
}

void visit_tokens(std::span<const script::Token> tokens, const std::function<void(const script::Call&)>& visit) {
  for (const script::Token& t : tokens)
    if (const auto* call = std::get_if<script::Token::Call>(&t.v)) visit(call->call);
}

// What one compiled script unit is to the index.
enum class UnitRole : std::uint8_t { Quest, Other, Ignored };
// The defaults mean Ignored, so a bare `{}` from classify_unit drops the unit. `quest` has a
// meaning only when the role is Quest.
struct UnitClass {
  UnitRole role = UnitRole::Ignored;
  FormId quest = 0;
};

using FormUsers = HashMap<FormId, std::vector<FormId>>;

// Decides whether a unit counts and for which quest. A unit counts only if its owner points back
// to this very index; a leftover unit that merely names an owner is Ignored, so it neither earns
// nor vetoes a reward.
UnitClass classify_unit(const snap::GameData& data, const FormUsers& script_users,
                        const HashSet<std::uint64_t>& stage_scripts, std::uint64_t index) {
  const script::UnitOwner& owner = data.scripts[index].header.owner;
  if (const auto* result = std::get_if<script::UnitOwner::DialogueResult>(&owner.v)) {
    auto it = data.dialogue_entries.find(result->form_id);
    if (it == data.dialogue_entries.end()) return {};
    // An entry has separate scripts for its begin and end results. If the optional is empty it
    // differs from every index, so the unit is ignored.
    const std::optional<std::uint64_t> own = result->end ? it->second.value_b : it->second.value_a;
    if (own != index) return {};
    // Without a quest link the line is Other, and whatever it hands out is ruled out as a unique
    // reward.
    if (it->second.link_a) return {UnitRole::Quest, *it->second.link_a};
    return {UnitRole::Other, 0};
  }
  if (const auto* stage = std::get_if<script::UnitOwner::QuestStage>(&owner.v))
    return stage_scripts.contains(index) ? UnitClass{UnitRole::Quest, stage->quest} : UnitClass{};
  if (const auto* form = std::get_if<script::UnitOwner::Script>(&owner.v)) {
    auto it = data.script_index.find(form->form_id);
    if (it == data.script_index.end() || it->second != index) return {};
    // A script belongs to a quest only if that quest is its sole user. With two quests sharing it,
    // size() is 2 and the unit is Other, so its gifts count as vetoes.
    auto users = script_users.find(form->form_id);
    if (users != script_users.end() && users->second.size() == 1 && data.quests.contains(users->second.front()))
      return {UnitRole::Quest, users->second.front()};
    return {UnitRole::Other, 0};
  }
  return {UnitRole::Other, 0};
}

// Missing, empty and whitespace-only text are all blank, so a quest named "  " counts as nameless.
bool blank(const std::optional<std::string>& text) {
  if (!text) return true;
  for (char c : *text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') return false;
  return true;
}

// A start-game quest with no name, stages or objectives is a vendor's or a
// service's script holder: what its script hands out is bought, not earned.
bool is_holder_quest(const snap::QuestData& quest) {
  return (quest.flags & 1) != 0 && blank(quest.name) && quest.stages.empty() && quest.objectives.empty();
}

// Packs the kind into the upper 32 bits and the form into the lower 32, so kind value 1 with form
// 0x7400 gives 0x100007400. The cast must come before the shift, as a plain int is too narrow for
// it. coop_uniques_index unpacks the key again.
std::uint64_t key(RewardKind kind, FormId form) { return (static_cast<std::uint64_t>(kind) << 32) | form; }

// Give and Place both map to Item, so a placed item vetoes the same key that a gift would claim.
// Remove and Teammate would land there too, but the index loop handles them before it asks.
RewardKind reward_kind(RewardCall call) {
  switch (call) {
    case RewardCall::Perk: return RewardKind::Perk;
    case RewardCall::Spell: return RewardKind::Spell;
    default: return RewardKind::Item;
  }
}

}  // namespace

void for_each_script_call(std::span<const script::Stmt> statements,
                          const std::function<void(const script::Call&)>& visit) {
  // Calls are visited in source order, an arm's condition before its body. Nested lists are
  // handled by recursion, and statement kinds not named here are passed over.
  for (const script::Stmt& s : statements) {
    if (const auto* set = std::get_if<script::Stmt::Set>(&s.v)) {
      visit_tokens(set->expr, visit);
    } else if (const auto* branch = std::get_if<script::Stmt::If>(&s.v)) {
      for (const script::Arm& arm : branch->arms) {
        visit_tokens(arm.cond, visit);
        for_each_script_call(arm.body, visit);
      }
      if (branch->otherwise) for_each_script_call(*branch->otherwise, visit);
    } else if (const auto* call = std::get_if<script::Stmt::Call>(&s.v)) {
      visit(call->call);
    } else if (const auto* loop = std::get_if<script::Stmt::While>(&s.v)) {
      for_each_script_call(loop->body, visit);
    } else if (const auto* each = std::get_if<script::Stmt::ForEach>(&s.v)) {
      for_each_script_call(each->body, visit);
    }
  }
}

void classify_reward_call(const snap::GameData& data, std::span<const script::RefSlot> refs, const script::Call& call,
                          std::vector<CollectedCall>& out) {
  // The opcode is resolved through the script library and judged by name. An unknown opcode, or a
  // function that is no reward call, appends nothing.
  const script::FunctionEntry* entry = data.script_library.function(call.opcode);
  if (entry == nullptr) return;
  const std::optional<RewardCall> kind = reward_call_kind(entry->name);
  if (!kind) return;
  if (*kind == RewardCall::Teammate) {
    // Form 0 is kept for a call on the script's own reference. A named reference that resolves to
    // no form must append nothing, or it would be mistaken for that case.
    if (!call.on) {
      out.push_back({RewardCall::Teammate, 0});
    } else if (const std::optional<FormId> actor = ref_list_form(refs, *call.on)) {
      out.push_back({RewardCall::Teammate, *actor});
    }
    return;
  }
  // Every argument is checked, as the form may stand at any position: AddItemToLeveledList with a
  // list, 1 and a sword appends both the list and the sword.
  if (*kind == RewardCall::Place) {
    for (const script::Arg& arg : call.args)
      if (const std::optional<FormId> form = ref_arg_form(refs, arg)) out.push_back({*kind, *form});
    return;
  }
  // Only the first argument names the thing given or taken, so an AddItem whose first argument is
  // a number appends nothing even if a form follows.
  if (call.args.empty()) return;
  if (const std::optional<FormId> form = ref_arg_form(refs, call.args.front())) out.push_back({*kind, *form});
}

void collect_reward_calls(const snap::GameData& data, const snap::CompiledScript& unit,
                          std::span<const script::Stmt> statements, std::vector<CollectedCall>& out) {
  for_each_script_call(statements,
                       [&](const script::Call& call) { classify_reward_call(data, unit.header.refs, call, out); });
}

CoopUniques coop_uniques_index(const snap::GameData& data, const snap::SimData& sim, const snap::WorldData& world) {
  // The inverse of base_scripts: from a script to all the forms that use it. It settles quest
  // ownership and later finds the actors behind a teammate call on the script's own reference.
  FormUsers script_users;
  for (const auto& [form, script] : data.base_scripts) script_users[script].push_back(form);

  HashSet<std::uint64_t> stage_scripts;
  for (const auto& [id, quest] : data.quests)
    for (const auto& [stage, entries] : quest.stages)
      for (const snap::QuestStageEntry& entry : entries)
        if (entry.script) stage_scripts.insert(*entry.script);

  // Keys in this set beat any candidate. Vetoes are applied only after all scripts and world data
  // are read, so the order in which they are found does not matter.
  HashSet<std::uint64_t> not_unique;
  std::map<std::uint64_t, std::set<FormId>> candidates;  // (kind, form) -> the quests that hand it out
  // Holds actor base forms, to be compared with speakers. It is complete only after the script
  // loop, so no perk is judged against it earlier.
  HashSet<FormId> companion_actors;
  std::vector<std::pair<FormId, FormId>> dialogue_perks;  // (perk, info)

  std::vector<CollectedCall> calls;
  for (std::uint64_t i = 0; i < data.scripts.size(); ++i) {
    const UnitClass unit_class = classify_unit(data, script_users, stage_scripts, i);
    if (unit_class.role == UnitRole::Ignored) continue;
    const snap::CompiledScript& unit = data.scripts[i];
    calls.clear();
    // Top-level statements and all blocks go into one list, so a payment in one block marks gifts
    // in another as trade.
    collect_reward_calls(data, unit, unit.body.top, calls);
    for (const script::ScriptBlock& block : unit.body.blocks) collect_reward_calls(data, unit, block.body, calls);

    const bool quest_unit = unit_class.role == UnitRole::Quest;
    const auto* script_owner = std::get_if<script::UnitOwner::Script>(&unit.header.owner.v);
    const auto* info_owner = std::get_if<script::UnitOwner::DialogueResult>(&unit.header.owner.v);

    // A unit that takes caps sells what it hands out.
    bool trade = std::ranges::find(calls, CollectedCall{RewardCall::Remove, CAPS}) != calls.end();
    // What a unit both gives and takes back is a loan or an exchange; a long
    // unit's gifts are looked up, not searched for each item it takes.
    HashSet<FormId> given;
    for (const CollectedCall& c : calls)
      if (c.kind == RewardCall::Give) given.insert(c.form);
    // Order within the unit is ignored: an AddItem and a RemoveItem of the same form anywhere in
    // it veto that item. Caps are left out here because taking them is handled as trade.
    for (const CollectedCall& c : calls)
      if (c.kind == RewardCall::Remove && c.form != CAPS && given.contains(c.form))
        not_unique.insert(key(RewardKind::Item, c.form));
    // Only the quest's own script is tested this way; its stage and dialogue results keep their
    // gifts as candidates.
    if (quest_unit && script_owner != nullptr) {
      auto quest = data.quests.find(unit_class.quest);
      if (quest != data.quests.end() && is_holder_quest(quest->second)) trade = true;
    }

    for (const CollectedCall& c : calls) {
      // Noted before any trade or uniqueness check; the final pass keeps only perks that made it
      // into the rewards.
      if (c.kind == RewardCall::Perk && info_owner != nullptr) dialogue_perks.emplace_back(c.form, info_owner->form_id);
      if (c.kind == RewardCall::Remove) continue;
      if (c.kind == RewardCall::Teammate) {
        if (c.form != 0) {
          // A placed reference is replaced by its base, since speakers are matched by base form. A
          // form that is no placed reference is kept as it is.
          const snap::PlacedRef* placed = world.placed_ref(c.form);
          companion_actors.insert(placed != nullptr ? placed->base : c.form);
        } else if (script_owner != nullptr) {
          // Every form that uses the script becomes a companion, as the unit alone does not tell
          // which one runs it.
          if (auto users = script_users.find(script_owner->form_id); users != script_users.end())
            companion_actors.insert(users->second.begin(), users->second.end());
        } else if (info_owner != nullptr) {
          if (auto info = data.dialogue_entries.find(info_owner->form_id); info != data.dialogue_entries.end())
            if (const std::optional<FormId> speaker = form_extra_u32(data, info->second)) companion_actors.insert(*speaker);
        }
        continue;
      }
      // A form list is never a reward itself. Giving or placing it vetoes each member, even when a
      // quest does so.
      if (auto list = data.form_lists.find(c.form); list != data.form_lists.end()) {
        if (c.kind == RewardCall::Give || c.kind == RewardCall::Place)
          for (FormId member : list->second) not_unique.insert(key(RewardKind::Item, member));
        continue;
      }
      const RewardKind kind = reward_kind(c.kind);
      // Trade and non-quest units veto. A quest's Place call does neither: it makes no candidate,
      // yet it does not spoil a gift of the same form.
      if (trade || !quest_unit) {
        not_unique.insert(key(kind, c.form));
      } else if (c.kind != RewardCall::Place) {
        candidates[key(kind, c.form)].insert(unit_class.quest);
      }
    }
  }

  // What the world holds, sells, drops or crafts is found outside quests.
  for (const auto& [id, base] : sim.bases) {
    if (const auto* container = std::get_if<snap::BaseContainer>(&base.data)) {
      for (const snap::InventoryEntry& e : container->inventory) not_unique.insert(key(RewardKind::Item, e.item));
    } else if (const auto* actor = std::get_if<snap::BaseActor>(&base.data)) {
      for (const snap::InventoryEntry& e : actor->inventory) not_unique.insert(key(RewardKind::Item, e.item));
    } else if (const auto* leveled = std::get_if<snap::BaseLeveled>(&base.data)) {
      for (const snap::BaseLeveledEntry& e : leveled->entries) not_unique.insert(key(RewardKind::Item, e.form));
    }
  }
  for (const auto& [id, placed] : world.refs) not_unique.insert(key(RewardKind::Item, placed.base));
  // A recipe's second item list is what it makes.
  for (const auto& [id, recipe] : data.recipes)
    for (const snap::U32I32Pair& output : recipe.pairs_b) not_unique.insert(key(RewardKind::Item, output.id));
  for (const auto& [id, perk] : data.perks)
    if (perk.playable) not_unique.insert(key(RewardKind::Perk, id));

  CoopUniques index;
  for (const auto& [k, quests] : candidates) {
    // The quests are a set, so one quest giving the same thing from several scripts still counts
    // as one.
    if (quests.size() != 1 || not_unique.contains(k)) continue;
    const auto kind = static_cast<RewardKind>(k >> 32);
    const auto form = static_cast<FormId>(k);
    // Item keys come from any AddItem argument, so the form must also be a real item base. A
    // static given by script is dropped here, and so is a form the sim data lacks.
    if (kind == RewardKind::Item) {
      auto base = sim.bases.find(form);
      if (base == sim.bases.end() || !std::holds_alternative<snap::BaseItem>(base->second.data)) continue;
    }
    index.rewards[form] = CoopReward{kind, *quests.begin()};
  }

  // A quest whose every line with a speaker is spoken by a companion is that
  // companion's quest; the perks it hands out are the companion's.
  struct Speakers {
    std::size_t spoken = 0;
    std::size_t by_companions = 0;
  };
  std::map<FormId, Speakers> quest_speakers;
  for (const auto& [id, info] : data.dialogue_entries) {
    // Lines without a quest or without a known speaker are not counted, so they cannot keep a
    // quest from being a companion's.
    if (!info.link_a) continue;
    const std::optional<FormId> speaker = form_extra_u32(data, info);
    if (!speaker) continue;
    Speakers& s = quest_speakers[*info.link_a];
    ++s.spoken;
    if (companion_actors.contains(*speaker)) ++s.by_companions;
  }
  for (const auto& [form, reward] : index.rewards) {
    if (reward.kind != RewardKind::Perk) continue;
    auto s = quest_speakers.find(reward.quest);
    // One stranger is enough to fail: two spoken lines, one by a companion, give 1 against 2.
    if (s != quest_speakers.end() && s->second.spoken > 0 && s->second.by_companions == s->second.spoken)
      index.companion_perks.insert(form);
  }
  // A perk given in a companion's own line is the companion's even if strangers also speak in that
  // quest, but only if it is a unique perk reward.
  for (const auto& [perk, info_id] : dialogue_perks) {
    auto info = data.dialogue_entries.find(info_id);
    if (info == data.dialogue_entries.end()) continue;
    const std::optional<FormId> speaker = form_extra_u32(data, info->second);
    auto reward = index.rewards.find(perk);
    if (speaker && companion_actors.contains(*speaker) && reward != index.rewards.end() &&
        reward->second.kind == RewardKind::Perk)
      index.companion_perks.insert(perk);
  }
  // Named perks are added even if no script gives them, and they alone leave the rewards; perks
  // found by the passes above stay in both. Erasing must come after those passes, which look perks
  // up in the rewards.
  for (std::string_view editor_id : COMPANION_PERKS)
    if (const std::optional<FormId> perk = form_by_editor_id(data, editor_id)) {
      index.companion_perks.insert(*perk);
      index.rewards.erase(*perk);
    }
  return index;
}

// The reference points into the index owned by `game`, so it holds only as long as the game keeps
// that index. Later calls return the same object without rebuilding.
const CoopUniques& coop_uniques_once(Game& game) {
  if (!game.coop_uniques) {
    // A world always borrows both parts; an empty part stands in only for
    // a world made without them.
    static const snap::SimData NO_SIM;
    // These are static because the choice below binds references to them. With the empty sim part
    // no item passes the item-base check, so only perks and spells can be rewards.
    static const snap::WorldData NO_WORLD;
    const auto start = std::chrono::steady_clock::now();
    CoopUniques index = coop_uniques_index(game.data, game.sim.sim != nullptr ? *game.sim.sim : NO_SIM,
                                           game.sim.world_data != nullptr ? *game.sim.world_data : NO_WORLD);
    const double ms = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1000.0;
    log::info("ziz_game::coop_uniques",
              fmt::format("co-op: {} unique quest rewards in this load order ({:.0f} ms)", index.rewards.size(), ms));
    game.coop_uniques = std::make_unique<const CoopUniques>(std::move(index));
  }
  return *game.coop_uniques;
}

}  // namespace ziz::game
