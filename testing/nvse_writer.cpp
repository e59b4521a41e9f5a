#include "testing/nvse_writer.hpp"

#include <bit>
#include <stdexcept>

namespace ziz::testing {
namespace {

// Runs of consecutive items with an equal key, handed to `emit` as
// [first, last).
template <class T, class Key, class Emit>
std::size_t for_each_run(const std::vector<T>& items, Key key, Emit emit) {
  std::size_t runs = 0;
  for (std::size_t i = 0; i < items.size();) {
    std::size_t j = i + 1;
    while (j < items.size() && key(items[j]) == key(items[i])) ++j;
    emit(i, j);
    ++runs;
    i = j;
  }
  return runs;
}

template <class T, class Key>
std::uint16_t count_runs(const std::vector<T>& items, Key key) {
  return static_cast<std::uint16_t>(for_each_run(items, key, [](std::size_t, std::size_t) {}));
}

void write_type(ByteWriter& w, std::string_view type) {
  if (type.size() != 4) throw std::invalid_argument("chunk type must be four bytes");
  w.text(type);
}

}  // namespace

void write_str8(ByteWriter& w, std::string_view s) {
  w.u8(static_cast<std::uint8_t>(s.size())).text(s);
}

void write_str16(ByteWriter& w, std::string_view s) {
  w.u16(static_cast<std::uint16_t>(s.size())).text(s);
}

Bytes write_cosave(const CosaveLayout& layout) {
  ByteWriter w;
  w.u32(layout.magic).u32(layout.format_version).u32(layout.header_word_1).u32(layout.header_word_2);
  w.u32(layout.plugin_count.value_or(static_cast<std::uint32_t>(layout.plugins.size())));
  for (const auto& plugin : layout.plugins) {
    ByteWriter body;
    for (const auto& chunk : plugin.chunks) {
      write_type(body, chunk.type);
      body.u32(chunk.version);
      body.u32(chunk.data_length.value_or(static_cast<std::uint32_t>(chunk.data.size())));
      body.bytes(chunk.data);
    }
    body.bytes(plugin.trailing);
    w.u32(plugin.opcode_base);
    w.u32(plugin.chunk_count.value_or(static_cast<std::uint32_t>(plugin.chunks.size())));
    w.u32(plugin.length.value_or(static_cast<std::uint32_t>(body.size())));
    w.bytes(body.data());
  }
  w.bytes(layout.trailing);
  return std::move(w).take();
}

void write_plugin_value(ByteWriter& w, const save::CosaveValue& v) {
  if (auto* n = std::get_if<double>(&v)) {
    w.u8(1).f64(*n);
  } else if (auto* f = std::get_if<save::CosaveForm>(&v)) {
    w.u8(2).u32(f->id);
  } else if (auto* s = std::get_if<std::string>(&v)) {
    w.u8(4);
    write_str16(w, *s);
  } else {
    throw std::invalid_argument("plugin chunks hold no array ids");
  }
}

Bytes write_jprm(const std::vector<save::JipRefMap>& maps) {
  ByteWriter w;
  auto group = [](const save::JipRefMap& m) { return m.group_byte; };
  w.u16(count_runs(maps, group));
  for_each_run(maps, group, [&](std::size_t first, std::size_t last) {
    w.u8(maps[first].group_byte).u16(static_cast<std::uint16_t>(last - first));
    for (std::size_t i = first; i < last; ++i) {
      write_str8(w, maps[i].name);
      w.u16(static_cast<std::uint16_t>(maps[i].entries.size()));
      for (const auto& e : maps[i].entries) {
        w.u32(e.key);
        write_plugin_value(w, e.value);
      }
    }
  });
  return std::move(w).take();
}

Bytes write_jpav(const std::vector<save::JipAuxVar>& vars) {
  ByteWriter w;
  auto group = [](const save::JipAuxVar& v) { return v.group_byte; };
  w.u16(count_runs(vars, group));
  for_each_run(vars, group, [&](std::size_t first, std::size_t last) {
    const std::vector<save::JipAuxVar> in_group(vars.begin() + first, vars.begin() + last);
    auto owner = [](const save::JipAuxVar& v) { return v.owner; };
    w.u8(vars[first].group_byte).u16(count_runs(in_group, owner));
    for_each_run(in_group, owner, [&](std::size_t a, std::size_t b) {
      w.u32(in_group[a].owner).u16(static_cast<std::uint16_t>(b - a));
      for (std::size_t i = a; i < b; ++i) {
        write_str8(w, in_group[i].name);
        w.u16(static_cast<std::uint16_t>(in_group[i].values.size()));
        for (const auto& v : in_group[i].values) write_plugin_value(w, v);
      }
    });
  });
  return std::move(w).take();
}

Bytes write_jpsv(const std::vector<save::JipAddedScriptVar>& vars) {
  ByteWriter w;
  auto owner = [](const save::JipAddedScriptVar& v) { return v.owner; };
  w.u16(count_runs(vars, owner));
  for_each_run(vars, owner, [&](std::size_t first, std::size_t last) {
    w.u32(vars[first].owner).u16(static_cast<std::uint16_t>(last - first));
    for (std::size_t i = first; i < last; ++i) {
      w.u8(vars[i].lead_byte);
      write_str8(w, vars[i].name);
      if (auto* ref = std::get_if<save::CosaveForm>(&vars[i].value))
        w.u64(ref->id);
      else
        w.f64(std::get<double>(vars[i].value));
    }
  });
  return std::move(w).take();
}

Bytes write_jplr(const std::vector<save::JipLinkedRef>& links) {
  ByteWriter w;
  w.u16(static_cast<std::uint16_t>(links.size()));
  for (const auto& l : links) w.u32(l.reference).u32(l.linked).u8(l.extra_byte);
  return std::move(w).take();
}

Bytes write_osms(const std::vector<save::ShowOffStringMap>& maps) {
  ByteWriter w;
  auto group = [](const save::ShowOffStringMap& m) { return m.group_byte; };
  w.u16(count_runs(maps, group));
  for_each_run(maps, group, [&](std::size_t first, std::size_t last) {
    w.u8(maps[first].group_byte).u16(static_cast<std::uint16_t>(last - first));
    for (std::size_t i = first; i < last; ++i) {
      write_str8(w, maps[i].name);
      w.u16(static_cast<std::uint16_t>(maps[i].entries.size()));
      for (const auto& e : maps[i].entries) {
        write_str8(w, e.key);
        write_plugin_value(w, e.value);
      }
    }
  });
  return std::move(w).take();
}

Bytes write_soat(const std::vector<save::ShowOffAuxTimer>& timers) {
  ByteWriter w;
  auto group = [](const save::ShowOffAuxTimer& t) { return t.group_byte; };
  w.u16(count_runs(timers, group));
  for_each_run(timers, group, [&](std::size_t first, std::size_t last) {
    const std::vector<save::ShowOffAuxTimer> in_group(timers.begin() + first, timers.begin() + last);
    auto owner = [](const save::ShowOffAuxTimer& t) { return t.owner; };
    w.u8(timers[first].group_byte).u16(count_runs(in_group, owner));
    for_each_run(in_group, owner, [&](std::size_t a, std::size_t b) {
      w.u32(in_group[a].owner).u16(static_cast<std::uint16_t>(b - a));
      for (std::size_t i = a; i < b; ++i) {
        write_str8(w, in_group[i].name);
        w.u64(in_group[i].first_value).u64(in_group[i].second_value).u32(in_group[i].third_value);
      }
    });
  });
  return std::move(w).take();
}

Bytes write_smgj(const std::vector<save::JgExtraMiscStat>& stats) {
  ByteWriter w;
  w.u16(static_cast<std::uint16_t>(stats.size()));
  for (const auto& s : stats) {
    write_str16(w, s.name);
    w.i32(s.value);
  }
  return std::move(w).take();
}

Bytes write_sdom(const std::vector<std::string>& names) {
  ByteWriter w;
  w.u8(static_cast<std::uint8_t>(names.size()));
  for (const auto& n : names) write_str16(w, n);
  return std::move(w).take();
}

Bytes write_rvra(const save::CosaveArray& array) {
  ByteWriter w;
  using save::CosaveArrayKind;
  const std::uint8_t key_type = array.kind == CosaveArrayKind::StringMap ? 3 : 1;
  const std::uint8_t packed = array.kind == CosaveArrayKind::Array ? 1 : 0;
  w.u8(array.head_byte).u32(array.id).u8(key_type).u8(packed);
  w.u32(static_cast<std::uint32_t>(array.byte_list.size())).bytes(array.byte_list);
  w.u32(static_cast<std::uint32_t>(array.elements.size()));
  for (const auto& e : array.elements) {
    if (array.kind == CosaveArrayKind::Map) w.f64(std::get<double>(e.key));
    if (array.kind == CosaveArrayKind::StringMap) write_str16(w, std::get<std::string>(e.key));
    if (auto* n = std::get_if<double>(&e.value)) {
      w.u8(1).f64(*n);
    } else if (auto* f = std::get_if<save::CosaveForm>(&e.value)) {
      w.u8(2).u32(f->id);
    } else if (auto* s = std::get_if<std::string>(&e.value)) {
      w.u8(3);
      write_str16(w, *s);
    } else {
      w.u8(4).u32(std::get<save::CosaveArrayRef>(e.value).id);
    }
  }
  return std::move(w).take();
}

}  // namespace ziz::testing
