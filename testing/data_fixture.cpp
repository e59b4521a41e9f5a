/*
 * Extends sample game data with a test's own forms and turns the result into a running game. The
 * DataParts methods only edit parts in memory, keeping the lists, the lookups by id and the record
 * types in step. Constructing a DataGame writes those parts as a cooked game and starts a game
 * from it, so edits belong before that. The free functions build the signatures, compiled scripts
 * and call statements that go into the parts.
 */
#include "testing/data_fixture.hpp"

namespace ziz::testing {

// Shorter text leaves the remaining bytes zero and longer text is cut: "AB" gives 'A', 'B', 0, 0.
snap::Signature sig(std::string_view four) {
  snap::Signature s{};
  for (std::size_t i = 0; i < 4 && i < four.size(); ++i) s[i] = static_cast<std::uint8_t>(four[i]);
  return s;
}

snap::CompiledScript& DataParts::add_script(std::uint32_t id, snap::CompiledScript unit) {
  // The size before push_back is the new script's position, so this line must come first. A
  // repeated id then finds the newer script, while the older one stays in the list.
  data.script_index.insert_or_assign(id, data.scripts.size());
  data.record_types.insert_or_assign(id, sig("SCPT"));
  data.scripts.push_back(std::move(unit));
  return data.scripts.back();
}

void DataParts::add_record(std::uint32_t id, std::string_view signature,
                           std::vector<std::pair<std::string, std::string>> subrecords) {
  esm::RecordHeader h{sig(signature), 0, 0, id, 0, 15, 0};
  records.push_back(StoredRecord{id, h, {}, 0, std::move(subrecords)});
  data.record_types.insert_or_assign(id, sig(signature));
}

snap::PlacedRef& DataParts::place(std::uint32_t id, std::uint32_t base, std::string_view signature,
                                  std::uint32_t cell) {
  snap::PlacedRef p;
  p.signature = sig(signature);
  p.base = base;
  p.set_cell(cell);
  world.cell_refs.append(cell, id);
  return world.refs.insert_or_assign(id, p).first->second;
}

void DataParts::set_type(std::uint32_t id, std::string_view signature) {
  data.record_types.insert_or_assign(id, sig(signature));
}

// cooked is declared before game, so it is already set when the initializer of game uses it.
DataGame::DataGame(const DataParts& parts, const game::GameConfig& config)
    : cooked(written_cooked_game(parts.sim, parts.world, parts.data, parts.records)),
      game(cooked->new_game(config)) {}

snap::CompiledScript compiled_script(std::string name, std::vector<std::tuple<std::uint32_t, std::string, bool>> vars,
                                     std::vector<std::uint32_t> refs, std::vector<script::ScriptBlock> blocks,
                                     std::vector<script::Stmt> top) {
  snap::CompiledScript s;
  // Copied, not moved: name is still needed for display_name at the end.
  s.header.unit_name = name;
  for (auto& [index, var_name, integer] : vars) {
    script::VarDecl d;
    d.index = index;
    d.name = var_name;
    d.kind = integer ? script::VarType(script::VarType::Int{}) : script::VarType(script::VarType::FloatOrRef{});
    s.header.vars.push_back(std::move(d));
  }
  for (std::uint32_t form : refs)
    s.header.refs.push_back(form == 0 ? script::RefSlot(script::RefSlot::Local{0})
                                      : script::RefSlot(script::RefSlot::Form{form}));
  s.body.blocks = std::move(blocks);
  s.body.top = std::move(top);
  s.display_name = std::make_shared<const std::string>(std::move(name));
  return s;
}

script::Stmt call_stmt(std::uint16_t opcode, std::uint16_t on, std::vector<std::uint16_t> ref_args) {
  script::Call c;
  if (on != 0) c.on = on;
  c.opcode = opcode;
  for (std::uint16_t r : ref_args) c.args.emplace_back(script::Arg::Ref{r});
  return script::Stmt::Call{c};
}

}  // namespace ziz::testing
