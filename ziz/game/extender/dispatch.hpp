#pragma once
// Script-extender commands by name: the 91 command modules of the extender
// and of its plugins in one table, and an index, built once, from each name
// to the handlers of the modules that list it, lowest entry first.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/game/functions/opcodes.hpp"
#include "ziz/script/vm/host.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The references of the calling run: the script's own reference (none when
// the run has no receiver), its action reference and its quest; and the key
// that keeps the running script's plugin's private JIP values apart (none
// for the console, a condition and the other keyless runs).
struct CommandContext {
  std::optional<FormId> self_ref;
  std::optional<FormId> action_ref;
  std::optional<FormId> quest;
  std::optional<std::string> mod_key;
};

// One call as a command module sees it. `name` is lower case and compared
// byte for byte; `explicit_receiver` says the script wrote a reference
// before the command (then `explicit_ref` is it); `receiver` is that
// reference when explicit, else the script's own.
struct DispatchCall {
  const CommandContext& context;
  std::string_view name;
  bool explicit_receiver = false;
  FormId explicit_ref = 0;
  std::optional<FormId> receiver;
  std::span<const script::ScriptValue> args;
};

// A command module, or one command of a module's list. A module answers
// not-mine for names it does not know; anything else means it took the name.
using CommandModule = script::CommandResult (*)(Game& game, const DispatchCall& call);

// One line of a module's list of commands: the name it answers and the
// function that answers it.
struct ModuleCommand {
  std::string_view name;
  CommandModule run = nullptr;
};

// The module entry of a module that keeps a list: the handler of `call.name`,
// not-mine for a name the list does not hold.
script::CommandResult run_listed_command(std::span<const ModuleCommand> commands, Game& game,
                                         const DispatchCall& call);

// A module's command names packed as length byte, then the lower-case name
// bytes, one after another; read without allocating.
class CommandNames {
 public:
  constexpr explicit CommandNames(std::string_view packed) : packed_(packed) {}
  struct Iterator {
    std::string_view rest;
    constexpr std::string_view operator*() const {
      return rest.substr(1, static_cast<std::uint8_t>(rest.front()));
    }
    constexpr Iterator& operator++() {
      rest.remove_prefix(1 + static_cast<std::uint8_t>(rest.front()));
      return *this;
    }
    constexpr bool operator==(const Iterator& o) const { return rest.size() == o.rest.size(); }
  };
  constexpr Iterator begin() const { return {packed_}; }
  constexpr Iterator end() const { return {packed_.substr(packed_.size())}; }
  constexpr std::size_t size() const {
    std::size_t n = 0;
    for (auto it = begin(); it != end(); ++it) ++n;
    return n;
  }
  // Every length byte is followed by that many lower-case letters, digits or
  // underscores and the last name ends the text: a wrong length shows.
  constexpr bool well_formed() const {
    std::string_view rest = packed_;
    while (!rest.empty()) {
      const std::size_t n = static_cast<std::uint8_t>(rest.front());
      if (n == 0 || n + 1 > rest.size()) return false;
      for (char c : rest.substr(1, n))
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
      rest.remove_prefix(1 + n);
    }
    return true;
  }
  // The position of `name` in the table; lengths are compared first.
  constexpr std::optional<std::size_t> find(std::string_view name) const {
    std::size_t i = 0;
    for (std::string_view rest = packed_; !rest.empty(); ++i) {
      const std::size_t n = static_cast<std::uint8_t>(rest.front());
      if (n == name.size() && rest.substr(1, n) == name) return i;
      rest.remove_prefix(1 + n);
    }
    return std::nullopt;
  }

 private:
  std::string_view packed_;
};

// A table kept as a list of its own, whose entries hold more than the name
// (a family, a field), packed once when it is compiled: the module and the
// dispatcher's name tables read the one list.
//   inline constexpr auto PACKED = pack_command_names<packed_names_size(LIST)>(LIST);
constexpr std::string_view command_name_of(std::string_view name) { return name; }
template <class T>
  requires requires(const T& t) { std::string_view(t.name); }
constexpr std::string_view command_name_of(const T& entry) {
  return entry.name;
}
template <class List>
constexpr std::size_t packed_names_size(const List& list) {
  std::size_t n = 0;
  for (const auto& e : list) n += 1 + command_name_of(e).size();
  return n;
}
template <std::size_t N>
struct PackedCommandNames {
  std::array<char, N> bytes{};
  constexpr CommandNames names() const { return CommandNames(std::string_view(bytes.data(), N)); }
};
template <std::size_t N, class List>
constexpr PackedCommandNames<N> pack_command_names(const List& list) {
  PackedCommandNames<N> out;
  std::size_t at = 0;
  for (const auto& e : list) {
    const std::string_view name = command_name_of(e);
    out.bytes[at++] = static_cast<char>(name.size());
    for (const char c : name) out.bytes[at++] = c;
  }
  return out;
}

// One entry of the module table: the module's function (the name it is
// known by is the function's own); its names, as its list of commands and as
// packed tables of the names its function decodes rather than lists; the
// opcodes of those the opcode catalogue carries; the names no module lists
// that the module is asked about too, those ending in its suffix (the "_old"
// forms of every name) or beginning with one of its prefixes; and whether it
// matches names without regard to ASCII case.
struct CommandModuleEntry {
  std::string_view name;
  CommandModule call = nullptr;
  std::span<const ModuleCommand> (*commands)() = nullptr;
  std::span<const CommandNames> packed;
  std::span<const CommandOpcode> opcodes;
  std::string_view suffix;
  std::span<const std::string_view> prefixes;
  bool folds_case = false;
};

// The names of one name table of an entry, for the sweep, the fuzz seeds and
// the tests, and the opcodes of those the opcode catalogue carries.
struct ModuleNames {
  std::uint8_t entry = 0;
  CommandNames names;
  std::span<const CommandOpcode> opcodes;
};

inline constexpr std::size_t COMMAND_MODULE_COUNT = 91;
extern const std::array<CommandModuleEntry, COMMAND_MODULE_COUNT> COMMAND_MODULES;

// The name tables of every entry, in entry order.
std::span<const ModuleNames> registered_module_names();

// The names the dispatcher answers itself once every module has declined
// one (the record-field setters and getters, the form lists, the quest
// variables ...), from the tables it reads them from, sorted; with the
// modules' tables, every name `call_function_by_name` answers.
const std::vector<std::string>& dispatcher_own_names();

// Each name of a table's entries with the handlers that list it, lowest
// entry first, and whether the dispatcher answers it itself. A name outside
// the index is asked of nothing but the modules taking it by its suffix or
// prefix: one look-up settles it.
class CommandIndex {
 public:
  struct Claim {
    std::uint8_t entry = 0;
    CommandModule run = nullptr;
    bool folds_case = false;
  };
  // A module asked about the names no entry lists that end or begin so.
  struct Pattern {
    std::string_view text;
    bool prefix = false;
    Claim claim;
    bool matches(std::string_view name) const { return prefix ? name.starts_with(text) : name.ends_with(text); }
  };
  struct Names {
    std::span<const Claim> claims;
    bool own = false;
  };
  CommandIndex(std::span<const CommandModuleEntry> table, std::span<const std::string> own_names);
  CommandIndex(const CommandIndex&) = delete;
  CommandIndex& operator=(const CommandIndex&) = delete;

  std::optional<Names> find(std::string_view name) const;
  // The suffixes and prefixes of the entries, lowest entry first.
  std::span<const Pattern> patterns() const { return patterns_; }
  // Every name with the entries that list it, for the duplicate check.
  template <class F>
  void for_each(F&& f) const {
    for (const At& at : names_) f(at.name, Names{std::span(claims_).subspan(at.first, at.count), at.own});
  }

 private:
  struct At {
    std::string_view name;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    bool own = false;
  };
  std::vector<Claim> claims_;
  std::vector<Pattern> patterns_;
  std::vector<At> names_;
  // Open addressing over `names_`: a slot holds an entry's place plus one,
  // zero when empty; a look-up walks at most `longest_walk_` slots, the
  // longest run any listed name needed when the index was built.
  std::vector<std::uint32_t> slots_;
  std::size_t longest_walk_ = 0;
  std::vector<std::string> storage_;

  // The place of `name` in `names_`, or `NONE`: a plain number, as an
  // optional one comes back through memory in two parts and is read whole.
  static constexpr std::uint32_t NONE = ~std::uint32_t{0};
  std::uint32_t slot_of(std::string_view name) const;
};

// The index of the module table and the dispatcher's own names.
const CommandIndex& command_index();

// The entry whose handler a name reaches first; none when no module lists it.
std::optional<std::uint8_t> command_entry_of(std::string_view name);

// A name two entries list, and why: the entry that answers it (the lower
// one) and what the other makes of it. A name listed twice and not here is
// a fault of the tables.
struct SharedCommandName {
  std::string_view name;
  std::string_view answered_by;
  std::string_view why;
};
std::span<const SharedCommandName> shared_command_names();

// Runs the command `name` with the explicit receiver when the
// script named one: each module listing the name, lowest entry first, until
// one takes it, then the record-field commands and the commands the
// dispatcher answers itself; a name no entry lists goes to the modules
// taking its suffix or prefix. A name written with capitals that nothing
// takes so is asked, folded to lower case, of the modules that fold case.
// Not-mine when nothing takes the name.
script::CommandResult call_function_by_name(Game& game, const CommandContext& context, std::string_view name,
                                            bool explicit_receiver, FormId receiver,
                                            std::span<const script::ScriptValue> args);
inline script::CommandResult call_function_by_name(Game& game, const CommandContext& context, std::string_view name,
                                                   bool explicit_receiver, FormId receiver,
                                                   std::initializer_list<script::ScriptValue> args) {
  return call_function_by_name(game, context, name, explicit_receiver, receiver,
                               std::span<const script::ScriptValue>(args.begin(), args.size()));
}

// The same over an index of the caller's.
script::CommandResult call_function_by_name(const CommandIndex& index, Game& game, const CommandContext& context,
                                            std::string_view name, bool explicit_receiver, FormId receiver,
                                            std::span<const script::ScriptValue> args);

// The extender command names registered for an opcode; the table is built
// once from the opcode catalogue.
const std::vector<std::string>& global_table_lookup(std::uint16_t opcode);

}  // namespace ziz::game
