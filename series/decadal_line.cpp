#include "series/decadal_line.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/character_columns.hpp"
#include "platform/text_file.hpp"
#include "series/data_set.hpp"

namespace qb {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '-' || c == '+'; }
// Between the numbers of a line out of its columns a TAB is a blank.
bool is_white(char c) { return c == ' ' || c == '\t'; }

bool all_blank(std::string_view field) { return field.find_first_not_of(' ') == std::string_view::npos; }
bool all_blank_or_tab(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// Most digits a field may hold and still fit an int.
constexpr int kMaxDigits = 9;

// A word of a line read by its numbers, and the column it begins in.
struct Word {
  std::size_t column = 0;
  std::string_view text;
};

// The words of columns [from, end of line): runs of characters between
// blanks or TABs, a sign after a digit beginning a new word (an end mark run
// against the value before it, "451-9999"). Words that begin at `stop` or
// later are not taken.
std::vector<Word> words_of(std::string_view columns, std::size_t from, std::size_t stop) {
  std::vector<Word> words;
  std::size_t i = from;
  while (i < columns.size()) {
    if (is_white(columns[i])) {
      ++i;
      continue;
    }
    if (i >= stop) break;
    const std::size_t begin = i++;
    while (i < columns.size() && !is_white(columns[i]) && !(is_sign(columns[i]) && is_digit(columns[i - 1]))) ++i;
    words.push_back({begin, columns.substr(begin, i - begin)});
  }
  return words;
}

std::optional<int> number_of(std::string_view word) {
  const Field f = read_field(word);
  if (f.state != FieldState::kNumber) return std::nullopt;
  return f.value;
}


// Where the words of a line stop when it is read by them: as far after the
// ten fields as the line is indented.
std::size_t words_stop(const DecadalLayout& layout, const std::string& columns) {
  const std::size_t lead = columns.find_first_not_of(" \t");
  return layout.fields_end() + (lead == std::string::npos ? 0 : lead);
}

// Where the numbers of a line read by them stop: after the ten fields, or,
// for a line read by its words, where its words stop.
std::size_t numbers_stop(const DecadalLayout& layout, const DecadalLine& line) {
  return line.from_words ? words_stop(layout, line.columns) : layout.fields_end();
}

// The first number written past the ten fields of a line that is not an end
// mark or the fill (a note or a label there is nothing to read).
std::optional<UnreadNumber> number_past_fields(const DecadalLayout& layout, const std::string& columns,
                                               bool out_of_columns, std::size_t stop) {
  std::string_view text;
  std::size_t column = layout.fields_end();
  if (out_of_columns) {
    // The first word past the values, wherever it begins.
    const auto past = words_of(columns, layout.fields_column, columns.size());
    auto it = std::find_if(past.begin(), past.end(), [&](const Word& w) { return w.column >= stop; });
    if (it == past.end()) return std::nullopt;
    text = it->text;
    column = it->column;
  } else {
    text = std::string_view(columns).substr(column, layout.value_width);
    // A note there may begin with a number ("0  gap"): the number is named.
    if (read_field(text).state == FieldState::kUnreadable) {
      const auto past = words_of(columns, column, column + layout.value_width);
      if (past.empty()) return std::nullopt;
      text = past.front().text;
      column = past.front().column;
      out_of_columns = true;  // named as a word
    }
  }
  const Field f = read_field(text);
  if (f.state != FieldState::kNumber && f.state != FieldState::kSplit) return std::nullopt;
  if (layout.widths ? is_end_mark(f.value) : f.value == kFillIndex) return std::nullopt;
  const std::size_t width = out_of_columns ? text.size() : layout.value_width;
  UnreadNumber n;
  n.text = std::string(text.substr(text.find_first_not_of(' ')));
  n.text.erase(n.text.find_last_not_of(' ') + 1);
  n.first_column = column + 1;
  n.last_column = column + width;
  return n;
}

// The identifier's columns of a line: a "-" in its last columns gives the
// year one or two of them only when the year then reads, for an identifier
// may itself end in "-" ("RAG29A- 1953", its year in the standard columns).
// A line whose year reads neither way keeps the columns its "-" marks.
std::size_t id_columns_read(const DecadalLayout& layout, std::string_view columns, bool& in_no_variant) {
  const auto year_reads = [&](std::size_t id_columns) {
    return read_field(columns.substr(id_columns, layout.fields_column - id_columns)).state == FieldState::kNumber;
  };
  const std::size_t marked = layout.id_columns_of_line(std::string(columns.substr(0, layout.id_columns)));
  in_no_variant = false;
  if (marked == layout.id_columns || year_reads(marked)) return marked;
  if (year_reads(layout.id_columns)) return layout.id_columns;
  in_no_variant = true;
  return marked;
}

// A field of a line in its columns: blank, or a number that ends in the
// field's last column.
bool blank_or_right_aligned(std::string_view field) {
  const FieldState state = read_field(field).state;
  return state == FieldState::kBlank || (state == FieldState::kNumber && is_digit(field.back()));
}

// The identifier and year of a line that begins at `from` of `columns` (the
// year right-aligned, every field after it blank or a right-aligned number),
// and whether it holds values.
std::optional<LinePastFields> line_from(const DecadalLayout& layout, std::string_view columns, std::size_t from) {
  const std::string_view rest = columns.substr(from);
  if (rest.size() < layout.fields_column || all_blank(rest.substr(0, layout.id_columns))) return std::nullopt;
  // A line's identifier, year and first slot hold a blank somewhere; a run
  // of characters without one is no line.
  if (rest.substr(0, layout.value_column(1)).find(' ') == std::string_view::npos) return std::nullopt;
  bool in_no_variant = false;
  const std::size_t id_columns = id_columns_read(layout, rest, in_no_variant);
  const std::string_view year = rest.substr(id_columns, layout.fields_column - id_columns);
  if (!is_digit(year.back()) || read_field(year).state != FieldState::kNumber) return std::nullopt;
  LinePastFields line{std::string(rest.substr(0, layout.fields_column)), from + 1, false};
  for (int j = 0; j < kSlotsPerLine; ++j) {
    const std::size_t column = layout.value_column(j);
    if (column >= rest.size()) break;
    const std::string_view slot = rest.substr(column, layout.slot_width);
    const std::string_view value = slot.substr(0, std::min(layout.value_width, slot.size()));
    if (!blank_or_right_aligned(value)) return std::nullopt;
    if (layout.depth_width > 0 && slot.size() > layout.value_width &&
        !blank_or_right_aligned(slot.substr(layout.value_width))) {
      return std::nullopt;
    }
    line.values = line.values || !all_blank(slot);
  }
  // Digits that run on past the last field are no line's.
  if (rest.size() > layout.fields_end() && is_digit(rest[layout.fields_end()])) return std::nullopt;
  return line;
}

// Two lines joined into one put the second past the first's ten fields,
// wherever the first ended (its trailing blanks included), or, after a
// series' end mark, within them.
std::optional<LinePastFields> line_past_fields(const DecadalLayout& layout, std::string_view columns) {
  const std::size_t end = columns.find_last_not_of(' ') + 1;
  const std::string_view text = columns.substr(0, end);
  // The word before `from` (as words_of takes them) is an end mark.
  const auto after_end_mark = [&](std::size_t from) {
    if (!layout.widths || text[from] == ' ') return false;
    std::size_t end = from;
    while (end > layout.fields_column && text[end - 1] == ' ') --end;
    std::size_t begin = end;
    while (begin > layout.fields_column && text[begin - 1] != ' ' &&
           !(is_sign(text[begin]) && is_digit(text[begin - 1]))) {
      --begin;
    }
    const Field last = read_field(text.substr(begin, end - begin));
    return last.state == FieldState::kNumber && is_end_mark(last.value);
  };
  for (std::size_t from = layout.fields_column; from + layout.fields_column <= end; ++from) {
    if (from < layout.fields_end() && !after_end_mark(from)) continue;
    if (auto line = line_from(layout, text, from)) return line;
  }
  return std::nullopt;
}

// The first text past the ten fields of a line in its columns that neither
// begins in the tag's columns, nor stands in the columns of the number
// `past` names, nor is an end mark or the fill.
std::optional<UnreadNumber> text_past_fields(const DecadalLayout& layout, std::string_view columns,
                                             const std::optional<UnreadNumber>& past) {
  constexpr std::size_t kTagColumns = 6;
  std::size_t from = layout.fields_end();
  // A chronology writer may close its line with an eleventh slot of fill.
  if (layout.depth_width > 0) {
    const Field index = read_field(columns.substr(std::min(from, columns.size()), layout.value_width));
    if (index.state == FieldState::kNumber && index.value >= kFillIndex) from += layout.slot_width;
  }
  for (const Word& w : words_of(columns, from, columns.size())) {
    const std::size_t last = w.column + w.text.size();
    if (w.column >= layout.tag_column && w.column < layout.tag_column + kTagColumns) continue;
    if (past && w.column < past->last_column && last >= past->first_column) continue;
    const Field f = read_field(w.text);
    if (f.state == FieldState::kNumber && (layout.widths ? is_end_mark(f.value) : f.value == kFillIndex)) continue;
    return UnreadNumber{std::string(w.text), w.column + 1, last};
  }
  return std::nullopt;
}

void clear_fields(DecadalLine& line) {
  line.state.fill(FieldState::kBlank);
  line.values.fill(0);
  line.depth_state.fill(FieldState::kBlank);
  line.depths.fill(0);
  line.mark_after_fields.reset();
}

}  // namespace

Field read_field(std::string_view text) {
  // A TAB is a blank to a numeric field, as to every formatted read.
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t first = 0;
  std::size_t end = text.size();
  while (first < end && blank(text[first])) ++first;
  while (end > first && blank(text[end - 1])) --end;
  if (first == end) return {};
  // The digits with an optional sign, the blanks between them left out; and
  // whether every word between blanks is a number of its own.
  const bool negative = text[first] == '-';
  std::size_t i = is_sign(text[first]) ? first + 1 : first;
  bool split = false;
  bool words_are_numbers = true;
  bool word_has_digit = i > first ? false : true;
  int digits = 0;
  long long value = 0;
  for (; i < end; ++i) {
    const char c = text[i];
    if (blank(c)) {
      if (!blank(text[i - 1]) && !word_has_digit) words_are_numbers = false;
      split = true;
      word_has_digit = false;
      continue;
    }
    if (is_sign(c) && blank(text[i - 1])) {
      // A signed word after a blank: the field holds several numbers.
      words_are_numbers = words_are_numbers && i + 1 < end && is_digit(text[i + 1]);
      digits = kMaxDigits + 1;  // no number of its own
      continue;
    }
    if (!is_digit(c)) return {FieldState::kUnreadable, 0};
    word_has_digit = true;
    if (++digits <= kMaxDigits) value = value * 10 + (c - '0');
  }
  const bool number = digits > 0 && digits <= kMaxDigits;
  if (!split) return number ? Field{FieldState::kNumber, static_cast<int>(negative ? -value : value)}
                            : Field{FieldState::kUnreadable, 0};
  if (!number && !words_are_numbers) return {FieldState::kUnreadable, 0};
  return {FieldState::kSplit, number ? static_cast<int>(negative ? -value : value) : 0};
}

namespace {

// A field that ends in a sign while the next column holds a digit: the sign
// belongs to the number after it ("   530  -" / "9999"), and the field holds
// what comes before the sign.
bool sign_before_next_number(std::string_view columns, std::size_t column, std::size_t width) {
  const std::size_t last = column + width - 1;
  if (last + 1 >= columns.size() || !is_sign(columns[last]) || !is_digit(columns[last + 1])) return false;
  return read_field(columns.substr(column, width - 1)).state != FieldState::kUnreadable;
}

// A field whose digits a blank splits ("  4 61"), and nothing else.
bool digits_split(std::string_view field) {
  const std::size_t first = field.find_first_not_of(' ');
  const std::size_t last = field.find_last_not_of(' ');
  if (first == std::string_view::npos) return false;
  const std::string_view inner = field.substr(first, last - first + 1);
  return inner.find(' ') != std::string_view::npos &&
         std::all_of(inner.begin(), inner.end(), [](char c) { return c == ' ' || is_digit(c); });
}

DecadalLine take_apart(const DecadalLayout& layout, std::string text, std::size_t record) {
  DecadalLine line;
  line.record = record;
  if (layout.widths) {
    // A TAB within the identifier's columns ends the identifier, and the
    // year follows at the next tab stop, column 9.
    const std::size_t tab = text.find('\t');
    if (tab != std::string::npos && tab < bytes_of_columns(text, layout.id_columns)) {
      const std::size_t before = column_count(std::string_view(text).substr(0, tab));
      line.fields = text.substr(0, tab) + std::string(layout.id_columns - before, ' ') + text.substr(tab + 1);
    }
  }
  line.text = std::move(text);
  const std::string& fields = line.text_of_fields();
  // Past the title length too, where a joined line runs on.
  const std::string all_columns = single_byte_columns(fields);
  line.columns = all_columns;
  line.columns.resize(kTitleLength, ' ');
  const std::string& columns = line.columns;
  const std::string_view view(columns);
  line.numbers_column = layout.fields_column;

  const std::size_t id_columns = id_columns_read(layout, view, line.year_in_no_variant);
  // A TAB ends the identifier (on a ring-width line the year then follows at
  // column 9, above).
  std::string_view id = columns_of(fields, 0, id_columns);
  id = id.substr(0, id.find('\t'));
  line.head = {fixed_columns(id, kIdLength), id_columns, id_columns, {}};
  // The year columns proper, whatever the variant.
  line.year_blank = all_blank(view.substr(layout.fields_column - 4, 4));
  const Field year = read_field(view.substr(id_columns, layout.fields_column - id_columns));
  line.year_state = year.state;
  line.year_reads = !line.year_blank && year.state == FieldState::kNumber;
  line.year = line.year_reads ? year.value : 0;
  if (line.year_reads && id_columns != layout.id_columns) {
    const Field standard = read_field(view.substr(layout.id_columns, layout.fields_column - layout.id_columns));
    if (standard.state == FieldState::kNumber) line.standard_year = standard.value;
  }
  line.year_against_id = layout.widths && id_columns == layout.id_columns && line.year_reads &&
                         is_digit(columns[layout.id_columns - 1]) && !is_digit(columns[layout.fields_column - 1]);
  if (line.year_reads && line.year == -1000) {
    line.head.compared_columns = layout.id_columns_at_minus_1000();
    if (id_columns > line.head.compared_columns) {
      line.head.left_out = std::string(columns_of(fields, line.head.compared_columns, 1));
    }
  }

  bool fields_read = true;
  bool split = false;
  // Whether the line leaves its columns otherwise than by fields of digits
  // split by blanks.
  bool other_misfit = false;
  const auto note_split = [&](std::size_t column, std::size_t width) {
    if (!split) {
      line.misfit_column = column;
      line.misfit_width = width;
    }
    split = true;
  };
  const auto read_at = [&](std::size_t column, std::size_t width) {
    const std::string_view text = view.substr(column, width);
    Field f = read_field(text);
    if (f.state == FieldState::kUnreadable && sign_before_next_number(view, column, width)) {
      f = {FieldState::kSplit, 0};
      other_misfit = true;
    } else if (f.state == FieldState::kSplit && !digits_split(text)) {
      other_misfit = true;
    }
    if (f.state == FieldState::kUnreadable) fields_read = false;
    if (f.state == FieldState::kSplit) note_split(column, width);
    return f;
  };
  // A TAB before the last value separates numbers as a blank does: the line
  // keeps no columns. One after it is trailing white space.
  const std::size_t tab = columns.find('\t', layout.widths ? layout.id_columns : 0);
  if (tab < layout.fields_end() && !all_blank_or_tab(view.substr(tab, layout.fields_end() - tab))) {
    other_misfit = true;
    if (tab < layout.fields_column) {
      note_split(id_columns, layout.fields_column - id_columns);
    } else {
      note_split(layout.value_column(static_cast<int>((tab - layout.fields_column) / layout.slot_width)),
                 layout.slot_width);
    }
  }
  for (int j = 0; j < kSlotsPerLine; ++j) {
    const auto k = static_cast<std::size_t>(j);
    const Field v = read_at(layout.value_column(j), layout.value_width);
    line.state[k] = v.state;
    line.values[k] = v.value;
    if (layout.depth_width > 0) {
      const Field d = read_at(layout.depth_column(j), layout.depth_width);
      line.depth_state[k] = d.state;
      line.depths[k] = d.value;
    }
  }
  line.converted = line.year_reads && fields_read;
  // A chronology's index and depth are right-aligned: one that begins its
  // field against the digits before it and does not fill it has been pushed
  // there by a shift, whatever follows.
  if (layout.depth_width > 0 && !split) {
    const auto pushed = [&](std::size_t right, std::size_t width) {
      return is_digit(columns[right - 1]) && is_digit(columns[right]) && columns[right + width - 1] == ' ';
    };
    for (int j = 0; j < kSlotsPerLine && !split; ++j) {
      const std::size_t index = layout.value_column(j);
      const std::size_t depth = layout.depth_column(j);
      if (pushed(depth, layout.depth_width)) note_split(index, layout.value_width + layout.depth_width);
      if (!split && j > 0 && pushed(index, layout.value_width)) note_split(index - layout.depth_width, layout.slot_width);
    }
    other_misfit = other_misfit || split;
  }
  // The fields in order (a chronology's index, then its depth), then the
  // one after the ten slots.
  const bool pairs = layout.depth_width > 0;
  const int field_count = (pairs ? 2 : 1) * kSlotsPerLine;
  const auto field = [&](int f) -> std::pair<std::size_t, std::size_t> {
    if (f == field_count) return {layout.fields_end(), layout.value_width};
    if (!pairs) return {layout.value_column(f), layout.value_width};
    return f % 2 == 0 ? std::pair{layout.value_column(f / 2), layout.value_width}
                      : std::pair{layout.depth_column(f / 2), layout.depth_width};
  };
  const auto state_of = [&](int f) {
    const auto k = static_cast<std::size_t>(f / (pairs ? 2 : 1));
    return pairs && f % 2 == 1 ? line.depth_state[k] : line.state[k];
  };
  // The last number of the line running on from a field it does not fill
  // into the next, which it does not fill either, may be a line shifted to
  // the right: its numbers tell. (A number that fills its field may touch
  // the one before it, and an end mark may stand against the value before.)
  if (line.converted && !split) {
    int last = field_count;  // one past the last field that is not blank
    while (last > 0 && state_of(last - 1) == FieldState::kBlank) --last;
    // A number that begins against the digits before it and stops short of
    // its field's right column, while a later field holds a number, straddles
    // two fields: characters lost before it have drawn the line to the left
    // ("   987     1043   759"), and the columns would read its digits as
    // two values. (The line's last number is the run-on rule's below; a
    // number within its field that merely stops short keeps its year.)
    for (int f = 0; f + 1 < last && !split; ++f) {
      const auto [left, width] = field(f);
      if (!is_digit(columns[left]) || !is_digit(columns[left - 1]) || columns[left + width - 1] != ' ') continue;
      const auto [before, before_width] = f > 0 ? field(f - 1) : std::pair{left, std::size_t{0}};
      note_split(before, before_width + width);
    }
    const auto runs_on = [&](int a) {
      const auto [left, left_width] = field(a);
      const auto [right, right_width] = field(a + 1);
      if (columns[left] != ' ' || !is_digit(columns[right - 1]) || !is_digit(columns[right]) ||
          columns[right + right_width - 1] != ' ') {
        return false;
      }
      return !(layout.widths && is_end_mark(read_field(view.substr(right, right_width)).value));
    };
    // The last number is the digits that ran on, or it runs on past the ten slots.
    int at = -1;
    if (last > 1 && runs_on(last - 2)) at = last - 2;
    if (at < 0 && last == field_count && runs_on(last - 1)) at = last - 1;
    if (!split && at >= 0) note_split(field(at).first, field(at).second + field(at + 1).second);
    other_misfit = other_misfit || split;
  }
  line.out_of_columns = line.converted && split;
  if (line.out_of_columns && !other_misfit) {
    bool others_in_place = true;
    for (int f = 0; f < field_count && others_in_place; ++f) {
      const auto [column, width] = field(f);
      others_in_place = state_of(f) != FieldState::kNumber || columns[column + width - 1] != ' ';
    }
    line.split_in_its_columns = others_in_place;
  }
  line.past_fields = number_past_fields(layout, columns, line.out_of_columns, layout.fields_end());
  // A line of blank-separated numbers may hold them past its ten fields,
  // where they may fall into any columns; after the fields a TAB is a
  // blank, as at the end of any line.
  if (!split) {
    std::string past = all_columns;
    std::replace(past.begin(), past.end(), '\t', ' ');
    line.line_past_fields = line_past_fields(layout, past);
    if (!line.line_past_fields) line.text_past_fields = text_past_fields(layout, past, line.past_fields);
  }
  return line;
}

// The column (from 0) after a word ends at the right of a value field (an
// index or a depth field of a chronology).
bool ends_a_field(const DecadalLayout& layout, std::size_t column) {
  if (column <= layout.fields_column || column > layout.fields_end()) return false;
  const std::size_t into = (column - layout.fields_column) % layout.slot_width;
  return into == 0 || (layout.depth_width > 0 && into == layout.value_width);
}

// A line whose columns do not read, or are out of their columns, taken by
// its words: a data line when they are numbers after an identifier, or when
// its last value closes a series. It reads as an identifier, a year and
// values when they fit a line of the layout (the identifier within its
// columns, a year the layout writes) and its values keep no columns (a line
// whose values stand where their fields end has lost or damaged its year,
// and its first value is no year), unless its columns read it the same.
void take_by_words(const DecadalLayout& layout, DecadalLine& line) {
  const std::size_t stop = words_stop(layout, line.columns);
  const auto words = words_of(std::string_view(line.columns), 0, stop);
  const int values = static_cast<int>(words.size()) - 2;
  if (values < 1) return;
  std::vector<int> numbers;
  for (std::size_t w = 1; w < words.size(); ++w) {
    if (const auto n = number_of(words[w].text)) numbers.push_back(*n);
  }
  line.numbers_only = numbers.size() + 1 == words.size();
  const auto number_at_end = [&](std::size_t back) -> std::optional<int> {
    if (back > static_cast<std::size_t>(values)) return std::nullopt;
    return number_of(words[words.size() - back].text);
  };
  if (layout.widths) {
    const auto last = number_at_end(1);
    line.ends_with_end_mark = last && is_end_mark(*last);
  } else {
    const auto index = number_at_end(2);
    const auto depth = number_at_end(1);
    line.ends_with_end_mark = index && depth && *index >= kFillIndex && *depth == kFillDepth;
  }
  const Word& id = words[0];
  const Word& year = words[1];
  if (!line.numbers_only || id.text.size() > layout.id_columns || numbers[0] < kEarliestYear ||
      numbers[0] > kLatestYear) {
    return;
  }
  bool values_in_columns = false;
  for (const Word& w : words) {
    if (w.column < layout.fields_column) continue;
    values_in_columns = ends_a_field(layout, w.column + w.text.size());
    if (!values_in_columns) break;
  }
  if (values_in_columns) return;
  // A line that reads in its columns as the same identifier and year reads
  // one way.
  const std::string id_text(columns_of(line.text_of_fields(), id.column, id.text.size()));
  if (line.converted && trim_blanks(line.head.id) == id_text && line.year == numbers[0]) return;
  auto read = std::make_shared<DecadalLine>(line);
  read->from_words = true;
  read->head = {fixed_columns(id_text, kIdLength), layout.id_columns, layout.id_columns, {}};
  read->year_blank = false;
  read->year_reads = true;
  read->year_state = FieldState::kNumber;
  read->year = numbers[0];
  read->converted = true;
  read->out_of_columns = true;
  read->split_in_its_columns = false;
  read->misfit_column = 0;
  read->numbers_column = year.column + year.text.size();
  read->misfit_width = read->numbers_column;
  clear_fields(*read);
  for (int j = 0; j < std::min(values, kSlotsPerLine); ++j) {
    read->state[static_cast<std::size_t>(j)] = FieldState::kNumber;
    read->values[static_cast<std::size_t>(j)] = numbers[static_cast<std::size_t>(j + 1)];
  }
  read->past_fields = number_past_fields(layout, read->columns, true, stop);
  line.by_words = std::move(read);
}

}  // namespace

DecadalLine parse_decadal_line(const DecadalLayout& layout, std::string text, std::size_t record) {
  // A TAB before the identifier (perhaps after blanks) moves every field to
  // the right; the line is also taken apart as it reads without it.
  const std::size_t lead = text.find_first_not_of(" \t");
  std::shared_ptr<const DecadalLine> without_tab;
  if (lead != std::string::npos && text.find('\t') < lead) {
    DecadalLine rest = take_apart(layout, text.substr(text.rfind('\t', lead) + 1), record);
    if (rest.converted && rest.any_value_field()) without_tab = std::make_shared<const DecadalLine>(std::move(rest));
  }
  DecadalLine line = take_apart(layout, std::move(text), record);
  line.without_tab = std::move(without_tab);
  if (line.out_of_columns || (!line.converted && !(line.year_blank && !line.any_value_field()))) {
    take_by_words(layout, line);
  }
  return line;
}

LineByNumbers read_by_numbers(const DecadalLayout& layout, const DecadalLine& line, bool first_line) {
  LineByNumbers by;
  const auto words = words_of(std::string_view(line.columns), line.numbers_column, numbers_stop(layout, line));
  by.numbers = static_cast<int>(words.size());
  std::vector<int> numbers;
  numbers.reserve(words.size());
  for (const Word& w : words) {
    const auto n = number_of(w.text);
    if (n) numbers.push_back(*n);
  }
  // Each number must fit the field it stands for.
  const auto fits = [](int v, std::size_t width) {
    const int most = width >= 9 ? 999999999 : static_cast<int>(std::pow(10, width)) - 1;
    return v <= most && v >= -(most / 10);
  };
  bool all_numbers = numbers.size() == words.size();
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    const bool depth = layout.depth_width > 0 && k % 2 == 1;
    all_numbers = all_numbers && fits(numbers[k], depth ? layout.depth_width : layout.value_width);
  }
  const int m = static_cast<int>(numbers.size());
  DecadalLine out = line;
  clear_fields(out);
  if (layout.widths) {
    by.due = first_line ? values_of_first_line(line.year) : kSlotsPerLine;
    // An end mark closes them: so many values or fewer, whichever they are.
    const bool closed = m > 0 && is_end_mark(numbers.back());
    by.count_open = closed;
    if (!all_numbers || !(m == by.due || (closed && m <= by.due + 1))) return by;
    for (int j = 0; j < std::min(m, kSlotsPerLine); ++j) {
      out.state[static_cast<std::size_t>(j)] = FieldState::kNumber;
      out.values[static_cast<std::size_t>(j)] = numbers[static_cast<std::size_t>(j)];
    }
    if (m > kSlotsPerLine) out.mark_after_fields = numbers.back();
    by.line = std::move(out);
    return by;
  }
  const int start = first_line ? decade_slot(line.year) - 1 : 0;
  by.due = kSlotsPerLine - start;
  const int pairs = m / 2;
  if (!all_numbers || m % 2 != 0 || pairs == 0) return by;
  // The fill closes them: an index of 9990 or more, with no depth.
  const bool closed = numbers[static_cast<std::size_t>(m - 2)] >= kFillIndex &&
                      numbers[static_cast<std::size_t>(m - 1)] == kFillDepth;
  by.count_open = closed && pairs < kSlotsPerLine;
  int from = start;
  if (pairs == kSlotsPerLine) {
    from = 0;  // a whole line, the slots before the first year's included
  } else if (!(pairs == by.due || (closed && pairs < by.due))) {
    return by;
  }
  for (int p = 0; p < pairs; ++p) {
    const auto k = static_cast<std::size_t>(from + p);
    out.state[k] = out.depth_state[k] = FieldState::kNumber;
    out.values[k] = numbers[static_cast<std::size_t>(2 * p)];
    out.depths[k] = numbers[static_cast<std::size_t>(2 * p + 1)];
  }
  by.line = std::move(out);
  return by;
}

}  // namespace qb
