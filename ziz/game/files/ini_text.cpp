#include "ziz/game/files/ini_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/file_writes.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/work_budget.hpp"

namespace ziz::game {

namespace {

// Calls `f` with each line, as `split_lines` cuts them.
template <class F>
void for_each_line(std::string_view text, F f) {
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (nl == std::string_view::npos) {
      text = {};
    } else {
      text.remove_prefix(nl + 1);
      if (line.ends_with('\r')) line.remove_suffix(1);
    }
    f(line);
  }
}

// The header's section name (case kept) for a trimmed line that begins '['.
std::string_view header_name(std::string_view trimmed) {
  std::string_view name = trimmed.substr(1);
  while (name.ends_with(']')) name.remove_suffix(1);
  return trim_white_space(name);
}

struct Setting {
  std::string_view key;
  std::string_view value;
};

std::optional<Setting> setting_of(std::string_view trimmed) {
  const std::size_t eq = trimmed.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  std::string_view value = trimmed.substr(eq + 1);
  value = trim_white_space(value.substr(0, value.find(';')));
  return Setting{trim_white_space(trimmed.substr(0, eq)), value};
}

bool is_header(std::string_view trimmed) { return trimmed.starts_with('['); }

std::string strip_quotes(std::string_view v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return std::string(v);
}

}  // namespace

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> out;
  for_each_line(text, [&](std::string_view line) { out.emplace_back(line); });
  return out;
}

std::optional<std::string> ini_get_value(std::string_view text, std::string_view section, std::string_view key) {
  std::string current;
  std::optional<std::string> found;
  for_each_line(text, [&](std::string_view line) {
    if (found) return;
    const std::string_view t = trim_white_space(line);
    if (is_header(t)) {
      current = ascii_lowercase(header_name(t));
    } else if (current == section) {
      if (auto s = setting_of(t); s && iequals(s->key, key)) found = std::string(s->value);
    }
  });
  return found;
}

namespace {

std::string joined_with_crlf(const std::vector<std::string_view>& lines) {
  std::string out;
  for (std::string_view line : lines) out.append(line).append("\r\n");
  return out;
}

}  // namespace

std::optional<std::string> ini_remove_key(std::string_view text, std::string_view section, std::string_view key) {
  std::vector<std::string_view> kept;
  std::string current;
  bool removed = false;
  for_each_line(text, [&](std::string_view line) {
    const std::string_view t = trim_white_space(line);
    if (is_header(t)) {
      current = ascii_lowercase(header_name(t));
    } else if (current == section) {
      if (auto s = setting_of(t); s && iequals(s->key, key)) {
        removed = true;
        return;
      }
    }
    kept.push_back(line);
  });
  if (!removed) return std::nullopt;
  return joined_with_crlf(kept);
}

std::optional<std::string> ini_remove_section(std::string_view text, std::string_view section) {
  std::vector<std::string_view> kept;
  std::string current;
  bool headed = false;
  for_each_line(text, [&](std::string_view line) {
    const std::string_view t = trim_white_space(line);
    if (is_header(t)) {
      current = ascii_lowercase(header_name(t));
      if (current == section) headed = true;
    }
    if (current != section) kept.push_back(line);
  });
  if (!headed) return std::nullopt;
  return joined_with_crlf(kept);
}

namespace {

constexpr std::uint32_t NO_SLOT = std::numeric_limits<std::uint32_t>::max();

// Calls `f(start, line, next)` with each line as `for_each_line` cuts it,
// where the line begins and where the line after it does.
template <class F>
void for_each_line_at(std::string_view text, F f) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      f(start, text.substr(start), text.size());
      return;
    }
    std::string_view line = text.substr(start, nl - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    f(start, line, nl + 1);
    start = nl + 1;
  }
}

// Writes whole lines of a text each with CR LF after it, as a rebuild from
// its lines would: runs of lines that already end so go out at once.
template <class Sink>
void emit_lines(std::string_view text, Sink& sink) {
  std::size_t run = 0, pos = 0;
  while (true) {
    const std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) {
      if (pos < text.size()) {
        sink(text.substr(run));
        sink("\r\n");
      } else if (run < text.size()) {
        sink(text.substr(run));
      }
      return;
    }
    if (nl > pos && text[nl - 1] == '\r') {
      pos = nl + 1;
      continue;
    }
    sink(text.substr(run, nl - run));
    sink("\r\n");
    run = pos = nl + 1;
  }
}

// A made text as the next read cuts it into lines: at each LF, with a CR
// just before it going with the line end; the last line keeps all it holds.
struct MadeLine {
  std::string_view text;
  std::uint8_t sep = 0;  // what followed it in the made text: 0 nothing, 1 LF, 2 CR LF
};

// A series of settings applied as one setting after another would apply
// them, each reading the text the one before it wrote, at a cost near what
// they change. The text is walked once: of the sections the series names,
// every line is noted with its key, and each section's last line that is not
// blank; lines of other sections are only copied at the end. Each setting
// then replaces a noted line or adds lines after one, or at the end.
//
// A setting whose line break puts a header, or a key its section already has
// further on, into the middle of a section changes what the walk noted; the
// text is then rebuilt and walked again, as a setting alone would rewrite
// it. Such rebuilds are bounded in total.
class IniSeries {
 public:
  IniSeries(std::string_view text, std::span<const IniEdit> edits, std::size_t max_file_bytes)
      : base_(text), edits_(edits), max_(max_file_bytes), budget_((std::size_t{256} << 20) + text.size() * 4) {
    for (const IniEdit& e : edits) {
      if (same_as_last(e.section)) continue;
      has_last_ = true;
      last_section_ = e.section;
      if (sections_.try_emplace(e.section, static_cast<std::uint32_t>(anchors_.size())).second)
        anchors_.push_back(NO_SLOT);
    }
    has_last_ = false;
    walk();
  }

  std::optional<std::string> run(std::string_view original) {
    for (const IniEdit& e : edits_) {
      ++serial_;
      const Step step = apply(e);
      if (step == Step::skipped) continue;
      last_ = serial_;
      changed_ = true;
      base_is_result_ = false;
      if (step == Step::rebuild && !rebuild()) return std::nullopt;
      if (floor_ > max_) return std::nullopt;
    }
    if (!changed_) return std::string(original);
    if (base_is_result_) {
      if (latin1_size(base_) > max_) return std::nullopt;
      return std::move(owned_);
    }
    std::size_t size = 0;
    auto count = [&](std::string_view text) { size += latin1_size(text); };
    emit(count);
    if (size > max_) return std::nullopt;
    std::string out;
    out.reserve(size + size / 8);
    auto append = [&](std::string_view text) { out.append(text); };
    emit(append);
    return out;
  }

 private:
  enum class Step : std::uint8_t { skipped, applied, rebuild };

  // A line that a setting may replace or add after: an original line of a
  // named section, a line a setting made, or the place after the last line.
  struct Slot {
    std::uint32_t start = 0, size = 0, next = 0;  // an original line's text, and where the line after it begins
    std::uint32_t text = NO_SLOT;                 // its text in `texts_` once made or replaced
    std::uint32_t follow = NO_SLOT;               // the made line right after it
    std::uint32_t edit = 0;                       // the setting that last wrote it
    std::uint8_t sep = 0;                         // a made line's end within its made text
  };

  std::uint32_t section_of(std::string_view lowered) const {
    const auto it = sections_.find(lowered);
    return it == sections_.end() ? NO_SLOT : it->second;
  }
  // A series names one section many times: that one is looked up once,
  // however long its name.
  bool same_as_last(std::string_view section) const {
    if (!has_last_ || section.size() != last_section_.size()) return false;
    return section.data() == last_section_.data() || section == last_section_;
  }
  std::uint32_t edit_section(std::string_view section) {
    if (!same_as_last(section)) {
      has_last_ = true;
      last_section_ = section;
      last_section_id_ = section_of(section);
    }
    return last_section_id_;
  }
  std::uint32_t header_section(std::string_view trimmed) {
    lowered_.assign(header_name(trimmed));
    for (char& c : lowered_) c = ascii_lower(c);
    return section_of(lowered_);
  }
  // The key lowered and its section's number, in `key_`, which is kept from
  // one look-up to the next.
  const std::string& key_of(std::string_view key, std::uint32_t section) {
    key_.assign(key);
    for (char& c : key_) c = ascii_lower(c);
    key_.append(reinterpret_cast<const char*>(&section), sizeof section);
    return key_;
  }
  std::string_view line_of(std::uint32_t slot) const {
    const Slot& s = slots_[slot];
    return s.text != NO_SLOT ? std::string_view(texts_[s.text]) : base_.substr(s.start, s.size);
  }
  // The lines of a made text, in `lines_`, kept from one text to the next.
  const std::vector<MadeLine>& lines_of(std::string_view made) {
    lines_.clear();
    while (true) {
      const std::size_t nl = made.find('\n');
      if (nl == std::string_view::npos) {
        lines_.push_back({made, 0});
        return lines_;
      }
      MadeLine line{made.substr(0, nl), 1};
      if (line.text.ends_with('\r')) {
        line.text.remove_suffix(1);
        line.sep = 2;
      }
      lines_.push_back(line);
      made.remove_prefix(nl + 1);
    }
  }

  // The keys the series sets, lowered, in whatever section: the walk notes
  // only the lines of those. Made when a walk first meets a setting.
  bool wanted(std::string_view lowered_key) {
    if (!wanted_made_) {
      wanted_made_ = true;
      for (const IniEdit& e : edits_) {
        if (std::ranges::any_of(e.key, [](char c) { return c >= 'A' && c <= 'Z'; }))
          wanted_keys_.insert(owned_keys_.emplace_back(ascii_lowercase(e.key)));
        else
          wanted_keys_.insert(e.key);
      }
    }
    return wanted_keys_.contains(lowered_key);
  }

  void walk() {
    slots_.clear();
    texts_.clear();
    first_key_.clear();
    std::ranges::fill(anchors_, NO_SLOT);
    std::uint32_t current = section_of("");
    for_each_line_at(base_, [&](std::size_t start, std::string_view line, std::size_t next) {
      // Most lines begin with a letter: such a line of a section the series
      // does not name is passed over without trimming it.
      const auto first = line.empty() ? 0u : static_cast<unsigned char>(line.front());
      if (current == NO_SLOT && first != '[' && first > ' ' && first < 0x80) return;
      const std::string_view t = trim_white_space(line);
      if (is_header(t)) current = header_section(t);
      if (current == NO_SLOT || t.empty()) return;
      const auto slot = static_cast<std::uint32_t>(slots_.size());
      slots_.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(line.size()),
                        static_cast<std::uint32_t>(next)});
      anchors_[current] = slot;
      if (is_header(t)) return;
      // Only the keys the series sets are looked for; a made line may
      // still name another, which nothing asks for.
      const std::size_t eq = t.find('=');
      if (eq == std::string_view::npos) return;
      const std::string& key = key_of(trim_white_space(t.substr(0, eq)), current);
      if (wanted(std::string_view(key).substr(0, key.size() - sizeof current))) first_key_.try_emplace(key, slot);
    });
    originals_ = static_cast<std::uint32_t>(slots_.size());
    end_ = end_tail_ = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }

  // A made line right after `at`, before what was made after it earlier.
  // With `later` the line is later than every line of that section: it
  // becomes the section's last line when it is not blank, and its key's
  // first line when the key is new there.
  std::uint32_t insert_after(std::uint32_t at, std::string text, std::uint8_t sep, std::uint32_t later) {
    const auto slot = static_cast<std::uint32_t>(slots_.size());
    Slot s;
    s.text = static_cast<std::uint32_t>(texts_.size());
    s.follow = slots_[at].follow;
    s.edit = serial_;
    s.sep = sep;
    slots_.push_back(s);
    slots_[at].follow = slot;
    if (at == end_tail_) end_tail_ = slot;
    const std::string_view t = trim_white_space(texts_.emplace_back(std::move(text)));
    const std::optional<Setting> setting = is_header(t) ? std::nullopt : setting_of(t);
    // What stays of the line whatever replaces it later: all of it, or the
    // key and its '=' for a setting.
    floor_ += (setting ? latin1_size(setting->key) + 1 : latin1_size(texts_.back())) + 1;
    if (later != NO_SLOT && !t.empty()) {
      anchors_[later] = slot;
      if (setting) first_key_.try_emplace(key_of(setting->key, later), slot);
    }
    return slot;
  }
  // The same for each line of a made text, a text of one line taken over
  // whole; `current` is the section the lines fall in, which a header among
  // them changes for those after it.
  std::uint32_t insert_text_after(std::uint32_t at, std::string made, std::uint32_t& current) {
    if (made.find('\n') == std::string::npos) {
      const std::string_view t = trim_white_space(made);
      if (is_header(t)) current = header_section(t);
      return insert_after(at, std::move(made), 0, current);
    }
    for (const MadeLine& line : lines_of(made)) {
      const std::string_view t = trim_white_space(line.text);
      if (is_header(t)) current = header_section(t);
      at = insert_after(at, std::string(line.text), line.sep, current);
    }
    return at;
  }

  Step apply(const IniEdit& e) {
    const std::uint32_t section = edit_section(e.section);
    if (const auto it = first_key_.find(std::string_view(key_of(e.key, section))); it != first_key_.end())
      return replace(e, it->second, section);
    if (anchors_[section] != NO_SLOT) return add_after(e, anchors_[section], section);
    return add_section(e);
  }

  Step replace(const IniEdit& e, std::uint32_t slot, std::uint32_t section) {
    const std::optional<Setting> old = setting_of(trim_white_space(line_of(slot)));
    if (e.unless_equal && old->value == e.value) return Step::skipped;
    std::string made = fmt::format("{}={}", old->key, e.value);
    Slot& s = slots_[slot];
    s.edit = serial_;
    if (made.find('\n') == std::string::npos) {
      s.sep = 0;
      if (s.text == NO_SLOT) {
        s.text = static_cast<std::uint32_t>(texts_.size());
        texts_.push_back(std::move(made));
      } else {
        texts_[s.text] = std::move(made);
      }
      return Step::applied;
    }
    const std::vector<MadeLine>& lines = lines_of(made);
    // The lines after the first come before the section's later lines: a
    // header among them would move those lines to another section, a key
    // the section has further on would now be met first there.
    bool rebuild = false;
    for (std::size_t i = 1; i < lines.size() && !rebuild; ++i) {
      const std::string_view t = trim_white_space(lines[i].text);
      if (is_header(t)) rebuild = true;
      else if (const std::optional<Setting> st = setting_of(t))
        rebuild = first_key_.contains(std::string_view(key_of(st->key, section)));
    }
    const bool was_last = anchors_[section] == slot;
    s.sep = lines[0].sep;
    if (s.text == NO_SLOT) {
      s.text = static_cast<std::uint32_t>(texts_.size());
      texts_.emplace_back(lines[0].text);
    } else {
      texts_[s.text].assign(lines[0].text);
    }
    // Being new to the section, the keys of the lines after the first are
    // met first there; only when the replaced line was the section's last
    // do they become its last.
    std::uint32_t at = slot;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      at = insert_after(at, std::string(lines[i].text), lines[i].sep, NO_SLOT);
      const std::string_view t = trim_white_space(lines[i].text);
      if (rebuild || t.empty()) continue;
      if (was_last) anchors_[section] = at;
      if (const std::optional<Setting> st = setting_of(t)) first_key_.try_emplace(key_of(st->key, section), at);
    }
    return rebuild ? Step::rebuild : Step::applied;
  }

  Step add_after(const IniEdit& e, std::uint32_t anchor, std::uint32_t section) {
    std::string made = fmt::format("{}={}", e.key_label, e.value);
    // Lines after the section's last line until the next header are blank,
    // so a header made here moves nothing; but it may name another section
    // of the series, whose lines lie anywhere.
    bool rebuild = false;
    for (const MadeLine& line : lines_of(made)) {
      const std::string_view t = trim_white_space(line.text);
      if (!is_header(t)) continue;
      const std::uint32_t named = header_section(t);
      if (named != NO_SLOT && named != section) rebuild = true;
    }
    if (rebuild) {
      for (const MadeLine& line : lines_of(made)) anchor = insert_after(anchor, std::string(line.text), line.sep, NO_SLOT);
      return Step::rebuild;
    }
    std::uint32_t current = section;
    insert_text_after(anchor, std::move(made), current);
    return Step::applied;
  }

  Step add_section(const IniEdit& e) {
    // The header's lines name the section the setting's line falls in, which
    // may read as another than the setting's own.
    std::uint32_t current = NO_SLOT;
    insert_text_after(end_tail_, fmt::format("[{}]", e.section_label), current);
    insert_text_after(end_tail_, fmt::format("{}={}", e.key_label, e.value), current);
    return Step::applied;
  }

  // The text as it now reads becomes the text walked.
  bool rebuild() {
    std::string text;
    auto append = [&](std::string_view bit) { text.append(bit); };
    emit(append);
    if (text.size() > budget_ || text.size() >= NO_SLOT) return false;
    budget_ -= text.size();
    owned_ = std::move(text);
    base_ = owned_;
    walk();
    base_is_result_ = true;
    return true;
  }

  // The text: every line with CR LF after it, except that the lines of the
  // last setting keep the line ends they were given, as a setting's own
  // rewrite leaves them until the next one reads the text again.
  template <class Sink>
  void emit(Sink& sink) const {
    auto made_line = [&](const Slot& s) {
      sink(texts_[s.text]);
      if (s.edit == last_ && s.sep == 1) sink("\n");
      else sink("\r\n");
    };
    auto chain = [&](std::uint32_t slot) {
      for (std::uint32_t f = slots_[slot].follow; f != NO_SLOT; f = slots_[f].follow) made_line(slots_[f]);
    };
    std::size_t pos = 0;
    for (std::uint32_t i = 0; i < originals_; ++i) {
      const Slot& s = slots_[i];
      if (s.text == NO_SLOT && s.follow == NO_SLOT) continue;
      emit_lines(base_.substr(pos, s.start - pos), sink);
      if (s.text != NO_SLOT) made_line(s);
      else emit_lines(base_.substr(s.start, s.next - s.start), sink);
      chain(i);
      pos = s.next;
    }
    emit_lines(base_.substr(pos), sink);
    chain(end_);
  }

  std::string_view base_;
  std::string owned_;
  std::span<const IniEdit> edits_;
  std::size_t max_;
  std::size_t budget_;
  HashMap<std::string_view, std::uint32_t> sections_;  // the named sections, lower case
  std::vector<std::uint32_t> anchors_;                // each one's last line that is not blank
  HashSet<std::string_view> wanted_keys_;             // the keys the series sets, lowered, once needed
  std::deque<std::string> owned_keys_;                // the lowered copies of keys given with capitals
  bool wanted_made_ = false;
  std::vector<MadeLine> lines_;
  HashMap<std::string, std::uint32_t> first_key_;     // key lowered and section -> its first line
  std::vector<Slot> slots_;
  std::vector<std::string> texts_;
  std::uint32_t originals_ = 0, end_ = 0, end_tail_ = 0;
  std::uint32_t serial_ = 0, last_ = 0;
  std::size_t floor_ = 0;  // bytes the text holds whatever later settings do
  bool changed_ = false;
  bool base_is_result_ = false;
  std::string lowered_, key_;
  bool has_last_ = false;
  std::string_view last_section_;
  std::uint32_t last_section_id_ = NO_SLOT;
};

}  // namespace

std::optional<std::string> ini_set_values(std::string_view text, std::span<const IniEdit> edits,
                                          std::size_t max_file_bytes) {
  if (edits.empty()) return std::string(text);
  if (text.size() >= NO_SLOT) return std::nullopt;
  return IniSeries(text, edits, max_file_bytes).run(text);
}

std::string ini_set_value(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view value, std::string_view section_label, std::string_view key_label) {
  const IniEdit edit{section, key, value, section_label, key_label, false};
  return *ini_set_values(text, {&edit, 1}, std::numeric_limits<std::size_t>::max());
}

std::vector<std::pair<std::string, std::string>> ini_section_pairs(std::string_view text, std::string_view section) {
  std::vector<std::pair<std::string, std::string>> out;
  std::string current;
  for_each_line(text, [&](std::string_view line) {
    const std::string_view t = trim_white_space(line);
    if (is_header(t)) {
      current = ascii_lowercase(header_name(t));
      return;
    }
    if (current != section || t.empty() || t.starts_with(';')) return;
    if (auto s = setting_of(t)) out.emplace_back(s->key, s->value);
  });
  return out;
}

std::vector<std::string> ini_section_names(std::string_view text) {
  std::vector<std::string> out;
  for_each_line(text, [&](std::string_view line) {
    const std::string_view t = trim_white_space(line);
    if (is_header(t)) out.emplace_back(header_name(t));
  });
  return out;
}

std::optional<std::pair<std::string, std::string>> split_section_key(std::string_view text) {
  const std::size_t cut = text.find_first_of("/:\\");
  if (cut == std::string_view::npos) return std::nullopt;
  return std::pair{ascii_lowercase(trim_white_space(text.substr(0, cut))), ascii_lowercase(trim_white_space(text.substr(cut + 1)))};
}

std::optional<std::string> non_blank_text(std::optional<std::string> text) {
  if (!text || trim_white_space(*text).empty()) return std::nullopt;
  return text;
}

std::optional<std::string> keep_unless_third_zero(std::optional<std::string> text,
                                                  std::span<const script::ScriptValue> args, std::size_t count) {
  if (!text) return std::nullopt;
  if (count > 2 && args.size() > 2)
    if (const auto* n = args[2].as_num(); n && n->value == 0) return std::nullopt;
  return text;
}

std::optional<std::string> text_or_third_arg(std::optional<std::string> text, std::span<const script::ScriptValue> args,
                                             std::size_t count) {
  if (text) return text;
  if (count <= 2) return std::nullopt;
  return arg_text(args, 2);
}

std::optional<double> parse_decimal_number(std::string_view text) { return parse_f64(trim_white_space(text)); }

double text_to_number(std::optional<std::string_view> text) {
  if (!text) return 0;
  return parse_decimal_number(*text).value_or(0);
}

double text_to_number_or(std::optional<std::string_view> text, double fallback) {
  if (!text) return fallback;
  return text_to_number(text);
}

std::string ini_file_path(const Game& game, std::optional<std::string_view> name) {
  std::string base;
  if (name && !trim_white_space(*name).empty()) {
    base = std::string(trim_white_space(*name));
    std::ranges::replace(base, '/', '\\');
  } else if (game.calling_source.name) {
    const std::string& source = *game.calling_source.name;
    base = source.substr(0, source.rfind('.'));
  }
  if (!(base.size() > 3 && iends_with(base, ".ini"))) base += ".ini";
  const std::string refused = fmt::format("..\\{}", base);
  // A source name keeps its '/': it is refused and walked as a given name is.
  if (base.starts_with('\\') || base.starts_with('/') || base.find(':') != std::string::npos ||
      base.find('\0') != std::string::npos)
    return refused;
  std::vector<std::string_view> parts = {"Config"};
  std::string_view rest = base;
  while (!rest.empty()) {
    const std::size_t cut = rest.find_first_of("\\/");
    const std::string_view piece = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
    if (piece.empty() || piece == ".") continue;
    if (piece == "..") {
      if (parts.empty()) return refused;
      parts.pop_back();
      continue;
    }
    parts.push_back(piece);
  }
  if (parts.empty()) return refused;
  std::string joined;
  for (std::string_view p : parts) {
    if (!joined.empty()) joined.push_back('\\');
    joined.append(p);
  }
  if (!check_relative_path({}, joined)) return refused;
  return joined;
}

std::optional<std::string> read_script_text_file(const Game& game, std::span<const script::ScriptValue> args) {
  const std::optional<std::string> path = arg_text(args, 0);
  if (!path) return std::nullopt;
  std::optional<std::string> text = read_game_root_text(game.mod_files, trim_white_space(*path));
  if (!text) return std::nullopt;
  return strip_bom(std::move(*text));
}

namespace {

// The texts' hash: a polynomial over the bytes modulo 2^61 - 1 at a base
// drawn with the table key, so that it runs on from a section's name to each
// of its keys and crafted texts cannot choose their buckets.
constexpr std::uint64_t HASH_PRIME = (std::uint64_t{1} << 61) - 1;
__extension__ typedef unsigned __int128 Wide;

std::uint64_t hash_step(std::uint64_t state, std::uint64_t base, std::string_view bytes) {
  for (const char c : bytes) {
    const Wide product = static_cast<Wide>(state) * base;
    std::uint64_t v = (static_cast<std::uint64_t>(product) & HASH_PRIME) + static_cast<std::uint64_t>(product >> 61);
    v += static_cast<unsigned char>(c) + 1u;
    while (v >= HASH_PRIME) v -= HASH_PRIME;
    state = v;
  }
  return state;
}

// A setting's text as the pieces it is kept in.
struct Pieces {
  std::string_view part[3];
  std::size_t count = 0;
  std::size_t size() const { return part[0].size() + part[1].size() + part[2].size(); }
};

Pieces pieces_of(const IniValues::Key& k) { return {{k.section->text, ":", k.key}, 3}; }
Pieces pieces_of(const IniValues::Query& q) {
  if (!q.split) return {{q.section}, 1};
  return {{q.section, ":", q.key}, 3};
}

// The texts' order, bytes as unsigned, whichever pieces make them.
int compare_pieces(const Pieces& a, const Pieces& b) {
  std::size_t i = 0, j = 0;
  std::string_view x = a.part[0], y = b.part[0];
  while (true) {
    while (x.empty() && ++i < a.count) x = a.part[i];
    while (y.empty() && ++j < b.count) y = b.part[j];
    if (x.empty() || y.empty()) return x.empty() ? (y.empty() ? 0 : -1) : 1;
    const std::size_t m = std::min(x.size(), y.size());
    if (const int c = std::memcmp(x.data(), y.data(), m)) return c;
    x.remove_prefix(m);
    y.remove_prefix(m);
  }
}

bool same_text(const Pieces& a, const Pieces& b) { return a.size() == b.size() && compare_pieces(a, b) == 0; }

}  // namespace

std::size_t IniValues::Hash::operator()(const Key& k) const noexcept { return static_cast<std::size_t>(k.hash); }
std::size_t IniValues::Hash::operator()(const Query& q) const noexcept { return static_cast<std::size_t>(q.hash); }

bool IniValues::Equal::operator()(const Key& a, const Key& b) const noexcept {
  if (a.hash != b.hash) return false;
  if (a.section == b.section) return a.key == b.key;
  return same_text(pieces_of(a), pieces_of(b));
}

bool IniValues::Equal::operator()(const Query& a, const Key& b) const noexcept {
  return a.hash == b.hash && same_text(pieces_of(a), pieces_of(b));
}

IniValues::IniValues() : base_(current_hash_key().k0 % (HASH_PRIME - (1u << 20)) + (1u << 20)) {}

const std::string* IniValues::find(std::string_view section, std::string_view key) const {
  const Query q{section, key, true, hash_step(hash_step(hash_step(0, base_, section), base_, ":"), base_, key)};
  const auto it = settings_.find(q);
  return it == settings_.end() ? nullptr : &it->second;
}

std::shared_ptr<const IniValues::Name> IniValues::name_of(std::string_view section) {
  if (const auto it = names_.find(section); it != names_.end()) return it->second;
  auto name = std::make_shared<Name>();
  name->text = std::string(section);
  name->state = hash_step(hash_step(0, base_, section), base_, ":");
  names_.emplace(std::string_view(name->text), name);
  return name;
}

void IniValues::set(std::shared_ptr<const Name> section, std::string key, std::string value) {
  const std::uint64_t hash = hash_step(section->state, base_, key);
  Key k{std::move(section), std::move(key), hash};
  if (const auto it = settings_.find(k); it != settings_.end()) {
    it->second = std::move(value);
    return;
  }
  settings_.emplace(std::move(k), std::move(value));
}

void IniValues::set(std::string_view section, std::string_view key, std::string value) {
  set(name_of(section), std::string(key), std::move(value));
}

std::vector<IniValues::Entry> IniValues::sorted() const {
  std::vector<const std::pair<const Key, std::string>*> all;
  all.reserve(settings_.size());
  for (const auto& e : settings_) all.push_back(&e);
  std::ranges::sort(all, [](const auto* a, const auto* b) {
    if (a->first.section == b->first.section) return a->first.key < b->first.key;
    return compare_pieces(pieces_of(a->first), pieces_of(b->first)) < 0;
  });
  std::vector<Entry> out;
  out.reserve(all.size());
  for (const auto* e : all) out.push_back({e->first.section->text, e->first.key, e->second});
  return out;
}

std::optional<IniValues> ini_values_within(std::string_view text, std::size_t entry_limit) {
  // A section's settings are stored once for each of its headers, in header
  // order, each time all of its blocks in text order: so a name that two
  // sections make ("[a]" "b:c" and "[a:b]" "c") holds the value of the
  // section whose last header comes last. One walk gathers the settings;
  // storing them section by section, by their last headers, gives the same.
  // The settings above the first header count only when some "[]" names
  // their section.
  constexpr std::size_t HEADLESS = SIZE_MAX;
  struct Section {
    std::shared_ptr<const IniValues::Name> name;
    std::size_t last_header = HEADLESS;
  };
  struct Found {
    const Section* section;
    std::string key;
    std::string value;
    std::size_t order = 0;  // its section's last header
  };
  IniValues out;
  std::vector<Found> found;
  HashMap<std::string, Section> sections;
  std::size_t headers = 0;
  Section* current = &sections[""];
  current->name = out.name_of("");
  bool past_limit = false;
  for_each_line(text, [&](std::string_view line) {
    if (past_limit) return;
    const std::string_view t = trim_white_space(line);
    if (is_header(t)) {
      if (headers + found.size() >= entry_limit) {
        past_limit = true;
        return;
      }
      std::string name = ascii_lowercase(header_name(t));
      auto it = sections.find(name);
      if (it == sections.end()) {
        it = sections.emplace(std::move(name), Section{}).first;
        it->second.name = out.name_of(it->first);
      }
      current = &it->second;
      current->last_header = headers++;
      return;
    }
    if (t.empty() || t.starts_with(';')) return;
    if (auto s = setting_of(t)) {
      if (headers + found.size() >= entry_limit) {
        past_limit = true;
        return;
      }
      found.push_back({current, ascii_lowercase(s->key), strip_quotes(s->value)});
    }
  });
  if (past_limit) return std::nullopt;
  for (Found& f : found) f.order = f.section->last_header;
  std::erase_if(found, [](const Found& f) { return f.order == HEADLESS; });
  std::ranges::stable_sort(found, {}, &Found::order);
  for (Found& f : found) out.set(f.section->name, std::move(f.key), std::move(f.value));
  return out;
}

void load_ini_values(Game& game, std::string_view path, bool force) {
  const std::string key = backslash_path(path);
  auto& cache = game.mod_files.ini_values;
  if (!force && cache.contains(key)) return;
  const std::optional<std::string> text = read_data_text(game.mod_files, path);
  // The file is read and parsed whole: a run that cannot pay for its bytes
  // loads nothing, and leaves no empty entry that would stand for a missing file.
  if (text && !charge_work(game, text->size())) return;
  std::optional<IniValues> values = ini_values_within(text ? std::string_view(*text) : std::string_view{},
                                                      INI_CACHE_ENTRY_LIMIT);
  if (values) cache.insert_or_assign(key, std::move(*values));
}

}  // namespace ziz::game
