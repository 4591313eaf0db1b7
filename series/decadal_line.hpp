// One line of a decadal file taken apart into the fields of its layout, and
// read again by its blank-separated numbers when its fields are not in their
// columns.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "series/decadal_layout.hpp"

namespace qb {

// One numeric field. Blanks around the number are ignored; a field whose
// digits (or sign and digits) are separated by blanks is split: the line is
// not in its columns. A sign alone is no number.
enum class FieldState { kBlank, kNumber, kSplit, kUnreadable };

struct Field {
  FieldState state = FieldState::kBlank;
  int value = 0;  // the digits with the blanks between them left out; 0 unless a number
};

Field read_field(std::string_view text);

// The identifier of a line: its bytes, blank-padded to the identifier length,
// and the columns the line's layout gives it.
struct LineHead {
  std::string id;
  std::size_t id_columns = 0;
  // The columns compared with another line's identifier: one fewer on a
  // line of the year -1000 that gives the year five columns, since writers
  // disagree on whether it takes five or six.
  std::size_t compared_columns = 0;
  // That line's character in the column left out of the comparison.
  std::string left_out;
};

// A number written after the ten fields, or text beyond them outside the
// tag's columns, which the layout does not read.
struct UnreadNumber {
  std::string text;
  std::size_t first_column = 0;  // from 1, as an editor shows them
  std::size_t last_column = 0;
};

// Another line's identifier and year past the ten fields, where two lines
// joined into one put the second.
struct LinePastFields {
  std::string head;              // its identifier and year, as written
  std::size_t first_column = 0;  // from 1, as an editor shows them
  bool values = false;           // values follow them
};

struct DecadalLine {
  std::size_t record = 0;  // index of the record in the file, from 0
  std::string text;        // the line as the file holds it
  // The line with a TAB in the identifier's columns expanded; empty when it
  // holds none.
  std::string fields;
  // A line that begins with a TAB (perhaps after blanks) taken apart as it
  // reads without it, when so it converts and holds values.
  std::shared_ptr<const DecadalLine> without_tab;
  // One byte per column, blank-padded to the title length; a TAB within the
  // identifier's columns of a ring-width line is expanded to column 9.
  std::string columns;
  LineHead head;
  bool year_blank = false;  // the year's columns proper (9-12, 7-10) are blank
  // A "-" in the identifier's last columns marks a year variant, but the
  // year reads neither so nor in the standard columns.
  bool year_in_no_variant = false;
  // A year read in a variant's columns whose standard columns read a year
  // too ("RAG29AX-1953": -1953, or 1953 after the identifier RAG29AX-).
  std::optional<int> standard_year;
  // Ring widths: the year's digits stop short of column 12 while column 8
  // holds a digit, so the year has run into the identifier.
  bool year_against_id = false;
  bool year_reads = false;
  FieldState year_state = FieldState::kBlank;
  int year = 0;
  // The year and every value and depth field read (split fields included).
  bool converted = false;
  // Converted, but its fields are not in their columns: a field holds
  // digits split by blanks, a number runs on from one field into the next
  // (a line shifted, numbers drawn across a field boundary), a sign stands
  // at the end of a field before the digits of the next, or a TAB stands
  // before its last value. Read by its numbers when they are its decade's
  // values, else refused.
  bool out_of_columns = false;
  // Out of its columns only by fields of digits split by blanks ("  4 61"):
  // every other number ends where its field ends. One number split in two
  // and two numbers in one field read alike; only the count of values the
  // line's decade fixes tells them apart.
  bool split_in_its_columns = false;
  // A line whose values keep no columns (indented, or written with single
  // blanks) while its words are an identifier, a year and values, all
  // numbers: the line as its words read, when its columns do not read, or
  // read another identifier or year (the year's digits in the identifier's
  // columns).
  std::shared_ptr<const DecadalLine> by_words;
  // This line is such a reading: its identifier and year are its first two
  // words, and it is out of its columns.
  bool from_words = false;
  // Of a line whose columns do not read (or are out of them): its words
  // after the first are a year and at least one value, all of them numbers;
  // its last value is an end mark (ring widths) or the fill pair
  // (chronologies). Either makes it a data line, never a title.
  bool numbers_only = false;
  bool ends_with_end_mark = false;
  // The column (from 0) its values begin in when read by its numbers.
  std::size_t numbers_column = 0;
  // The column (from 0) and width of the first field out of its columns.
  std::size_t misfit_column = 0;
  std::size_t misfit_width = 0;
  std::optional<UnreadNumber> past_fields;
  std::optional<LinePastFields> line_past_fields;
  // A line in its columns: the first text past its ten fields, outside the
  // tag's columns, that is neither the number above nor an end mark.
  std::optional<UnreadNumber> text_past_fields;
  std::array<FieldState, kSlotsPerLine> state{};
  std::array<int, kSlotsPerLine> values{};  // 0 where blank or unreadable
  std::array<int, kSlotsPerLine> depths{};  // chronologies
  std::array<FieldState, kSlotsPerLine> depth_state{};
  // A line read by its numbers: an end mark after the ten values.
  std::optional<int> mark_after_fields;

  // The bytes the fields are taken from.
  const std::string& text_of_fields() const { return fields.empty() ? text : fields; }
  // A value field (index field of a chronology) holds anything.
  bool any_value_field() const {
    return std::any_of(state.begin(), state.end(), [](FieldState s) { return s != FieldState::kBlank; });
  }
};

DecadalLine parse_decadal_line(const DecadalLayout& layout, std::string text, std::size_t record);

// The line a data line is read from, before the series it may belong to
// is known: its columns, or, when they do not read, its words.
inline const DecadalLine& as_data(const DecadalLine& line) {
  return line.converted || !line.by_words ? line : *line.by_words;
}

// A line out of its columns read by its numbers (separated by blanks or
// TABs), which must be the values its decade holds from its year's slot (ten
// on a line after a series' first), perhaps closed early by an end mark or
// the fill: the line with its fields taken from those numbers, else nothing.
struct LineByNumbers {
  std::optional<DecadalLine> line;
  int numbers = 0;      // numbers written (for chronologies: index / depth pairs)
  int due = 0;          // values the decade holds from the line's first slot
  // An end mark or the fill closes them before a whole line: their decade
  // does not fix how many they are.
  bool count_open = false;
};
LineByNumbers read_by_numbers(const DecadalLayout& layout, const DecadalLine& line, bool first_line);

}  // namespace qb
