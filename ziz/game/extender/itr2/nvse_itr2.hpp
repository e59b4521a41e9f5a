#pragma once
// The second ITR command module (entry 60): perk queries, paths and cover,
// hits and bodies, positions and references, dialogue, and a few game-wide
// commands. It never answers an error text: a command it owns that cannot
// act answers its failure value.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

enum class Itr2Family : std::uint8_t { Perks, Navigation, Body, Positions, Dialogue, GameWide };

struct Itr2Name {
  std::string_view name;
  Itr2Family family;
};

inline constexpr std::array<Itr2Name, 59> NVSE_ITR2_NAMES{{
    {"tap", Itr2Family::GameWide},
    {"coca", Itr2Family::Positions},
    {"gesture", Itr2Family::Body},
    {"fakehit", Itr2Family::Body},
    {"ragdoll", Itr2Family::Body},
    {"forcesay", Itr2Family::Dialogue},
    {"issaying", Itr2Family::Dialogue},
    {"fakehitex", Itr2Family::Body},
    {"duplicate", Itr2Family::Positions},
    {"fakeimpact", Itr2Family::Body},
    {"refillammo", Itr2Family::Body},
    {"useaiditem", Itr2Family::Body},
    {"setracealt", Itr2Family::Body},
    {"forcereload", Itr2Family::Body},
    {"ragdolllimb", Itr2Family::Body},
    {"resurrectall", Itr2Family::Body},
    {"canpathtoref", Itr2Family::Navigation},
    {"getpathtoref", Itr2Family::Navigation},
    {"movetoground", Itr2Family::Positions},
    {"startnewgame", Itr2Family::GameWide},
    {"getpathlength", Itr2Family::Navigation},
    {"movetoterrain", Itr2Family::Positions},
    {"getnthpathnode", Itr2Family::Navigation},
    {"getperkblockers", Itr2Family::Perks},
    {"getperksforform", Itr2Family::Perks},
    {"centeroncellalt", Itr2Family::Positions},
    {"resurrectactorex", Itr2Family::Body},
    {"getpathnodecount", Itr2Family::Navigation},
    {"ispointonnavmesh", Itr2Family::Navigation},
    {"geteligibleperks", Itr2Family::Perks},
    {"forcecombattarget", Itr2Family::Body},
    {"isrigidbodyatrest", Itr2Family::Body},
    {"getperkconditions", Itr2Family::Perks},
    {"getrefexteriordoor", Itr2Family::Positions},
    {"getperkeligibility", Itr2Family::Perks},
    {"getdistancetoground", Itr2Family::Positions},
    {"getavailablerecipes", Itr2Family::GameWide},
    {"toggleallprimitives", Itr2Family::GameWide},
    {"getpathdistancetoref", Itr2Family::Navigation},
    {"getdistancetoterrain", Itr2Family::Positions},
    {"adddialoguetopicentry", Itr2Family::Dialogue},
    {"setdialoguetopicorder", Itr2Family::Dialogue},
    {"setdialoguetopichidden", Itr2Family::Dialogue},
    {"createdetectionsoundat", Itr2Family::Positions},
    {"getcoverpointsinradius", Itr2Family::Navigation},
    {"getbestcoverfromthreat", Itr2Family::Navigation},
    {"getrefnextteleportdoor", Itr2Family::Positions},
    {"getrefssortedbydistance", Itr2Family::Positions},
    {"showbartermenublacklist", Itr2Family::GameWide},
    {"showbartermenuwhitelist", Itr2Family::GameWide},
    {"gettargetinitiallocation", Itr2Family::Positions},
    {"getdisplayeddialogueinfos", Itr2Family::Dialogue},
    {"gettargetdetectedlocation", Itr2Family::Positions},
    {"gettargetlastseenlocation", Itr2Family::Positions},
    {"setdialoguetopicentryalpha", Itr2Family::Dialogue},
    {"cleardialoguetopicoverrides", Itr2Family::Dialogue},
    {"createanonymousdetectionsoundat", Itr2Family::Positions},
    {"gettargetlastfullyvisiblelocation", Itr2Family::Positions},
    {"getvisiblecontainerinventorycount", Itr2Family::Positions},
}};
inline constexpr auto NVSE_ITR2_PACKED_NAMES =
    pack_command_names<packed_names_size(NVSE_ITR2_NAMES)>(NVSE_ITR2_NAMES);
// Exact, case-sensitive: the caller has lowered the name.
const Itr2Name* find_itr2_name(std::string_view name);

script::CommandResult nvse_itr2_commands(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);

}  // namespace ziz::game
