/*
 * Loads a data set through a format menu. It reads the user's choice, refuses files that are not
 * readable text, and hands the file to the decadal reader or the column readers. loaddat clears
 * the data set, then loops through the menu until a reading choice returns; help and out-of-range
 * answers loop back to the menu. read_decadal calls trrw repeatedly with one DecadalReadState
 * until end of file. Each series passes through a DataSetBuilder, which fills the data set, and
 * then within_year_bound checks the whole span.
 */
#include "series/data_set_loader.hpp"

#include <cctype>
#include <optional>
#include <string>

#include "platform/character_columns.hpp"
#include "platform/console.hpp"
#include "series/data_set_builder.hpp"
#include "series/decadal_format.hpp"
#include "series/decadal_messages.hpp"
#include "series/format_help.hpp"

namespace qb {
namespace {

// The values are the menu numbers as typed.
enum Choice { kHelp = 0, kRingWidths = 1, kChronologies = 2, kSingleColumn = 3, kMultipleColumns = 4 };

void show_menu(FormatMenu menu) {
  Console& c = console();
  c.write("(/t19,'__ Input Data Format Menu __')");
  c.write("(t19,'_____________________________'/)");
  // Only the list-file menu marks [1] as the default, matching read_choice, where a blank answer
  // means 1.
  if (menu == FormatMenu::kListFile) {
    c.write("(t19,'Raw ring-widths (Decade) <[1]>')");
  } else {
    c.write("(t19,'Raw ring-widths (Decade)  [1]')");
  }
  c.write("(t19,'Chronologies (Index)      [2]')");
  c.write("(t19,'Single Column             [3]')");
  c.write("(t19,'Multiple Columns          [4]')");
  c.write("(t19,'Enter zer0 for HELP       [0]')");
  if (menu == FormatMenu::kListFile) {
    c.write("(t19,'                             ')");
    c.write("(t19,'<RET> selects Raw ring-widths')");
  }
  c.write("(t19,'_____________________________')");
  c.write("(a)", "");
}

// The menu's answer; std::nullopt when the interactive menu got no number.
// The list-file menu takes the first character: blank chooses ring widths,
// and anything but a digit ends the run.
std::optional<int> read_choice(FormatMenu menu) {
  if (menu == FormatMenu::kListFile) {
    // A blank answer becomes '1'. Any other non-digit, such as Q, ends the run. A digit from 5 to
    // 9 passes and reaches the out-of-range warning in loaddat.
    char c = first_char(console().ask("Enter a value [0-4], <RET> for [1], or [Q]uit"));
    if (c == ' ') c = '1';
    if (!std::isdigit(static_cast<unsigned char>(c))) console().abnormal_termination();
    return c - '0';
  }
  console().write("(1x,'Enter a value between [0-4] or [Q]uit',t50,'==> ',$)");
  // No number here, such as a Q, makes loaddat return kNothingLoaded.
  return console().read_free_integer();
}

void skip_header_lines(TextInput& input) {
  console().write("(/1x,'Enter number of file header lines to skip')");
  console().write("(1x,'before reading data or columns. If none then')");
  console().write("(1x,'enter a zer[0] for none',t50,'==> ',$)");
  const auto lines = console().read_free_integer();
  // An answer that is not a whole number ends the run.
  if (!lines) {
    console().write("(/1x,'The number of header lines must be a whole number.')");
    console().abnormal_termination();
  }
  // Counted as an editor shows them: CR CR LF line ends make an empty record
  // between two lines, which is no line of its own.
  for (int skipped = 0; skipped < *lines && input.next_record();) {
    if (input.is_line(input.position() - 1)) ++skipped;
  }
}

std::string data_file_named(const TextInput& input) {
  // An unnamed input reads as "the data file".
  return input.name().empty() ? std::string("the data file") : "the data file " + input.name();
}

// A file that no reader can take as text: refused before any layout reads
// it, since every layout would read it wrong or in part.
std::optional<std::string> unreadable_file(const TextInput& input) {
  // A read error takes precedence over anything the byte census found.
  if (input.read_error()) {
    return format_record("(/1x,'Data set refused: ',a,' could not be read to its end:'/1x,a,'.')",
                         data_file_named(input), *input.read_error());
  }
  const ByteCensus& census = input.census();
  // The line is looked up only by the cases that name it.
  const auto line = [&] { return std::to_string(input.line_of_byte(census.first)); };
  const char* utf16_sign = nullptr;
  switch (census.kind) {
    // Text passes. The two UTF-16 cases share the message after the switch.
    case TextBytes::kText: return std::nullopt;
    case TextBytes::kUtf16ByteOrderMark: utf16_sign = "it begins with the byte order mark of UTF-16"; break;
    case TextBytes::kUtf16NulBytes: utf16_sign = "it holds NUL bytes, as UTF-16 text does"; break;
    case TextBytes::kNulByte:
      return format_record("(/1x,'Data set refused: ',a,' holds a NUL byte on line ',a,';'/1x,'no text holds that byte, so the line cannot be read as it was written.')",
                           data_file_named(input), line());
    case TextBytes::kBinary:
      return format_record("(/1x,'Data set refused: ',a,' is not a text file'/1x,'(it holds ',a,' NUL and control bytes that no text holds, the first on line ',a,').'/1x,'Save the data as UTF-8 or ASCII text and load it again.')",
                           data_file_named(input), std::to_string(census.non_text), line());
  }
  return format_record("(/1x,'Data set refused: ',a,' is saved as UTF-16 text'/1x,'(',a,').'/1x,'Save it as UTF-8 or ASCII text and load it again.')",
                       data_file_named(input), utf16_sign);
}

// Title lines the file did not have are marked, so that the files written
// from this data set still carry three of them.
void mark_missing_titles(std::array<std::string, 3>& titles) {
  static constexpr const char* kMissing[] = {"1st itrdb line missing", "2nd itrdb line missing",
                                             "3rd itrdb line missing"};
  constexpr std::size_t kMarkLength = 22;
  constexpr std::size_t kSecondMarkColumn = 58;
  for (std::size_t l = 0; l < titles.size(); ++l) {
    std::string& title = titles[l];
    // A title whose first six columns are blank counts as missing. Its mark is written over 22
    // columns at column 0 and again at column 58.
    if (title.compare(0, 6, "      ") != 0) continue;
    replace_columns(title, 0, kMarkLength, kMissing[l]);
    replace_columns(title, kSecondMarkColumn, kMarkLength, kMissing[l]);
  }
}

LoadStatus read_decadal(TrrwMode mode, TextInput& input, DataSet& data, LoadWarnings* warnings) {
  const bool widths = mode == TrrwMode::kReadWidths;
  DataSetBuilder builder(warnings);
  DecadalReadState state;
  DecadalReadOptions options;
  options.store_depths = false;
  while (true) {
    DecadalSeries series = trrw(mode, input, state, options);
    // The titles are copied after every call, so data holds them even when a refusal returns
    // early.
    if (widths) mark_missing_titles(state.titles);
    data.titles = state.titles;
    if (state.series_counter == kEndOfFile) break;
    if (series.end == SeriesEnd::kRefused) {
      if (const auto w = out_of_columns_warning(state.file, input); !w.empty()) builder.warn(w);
      // On a refusal the builder still moves the series accepted so far into data, but the status
      // is kNotLoaded.
      builder.refuse(message(series.id, series.reason, input, series.first_record));
      builder.fill(data);
      return LoadStatus::kNotLoaded;
    }
    // A call that met only title lines read no series: in a ring-width file
    // that is a file of another layout, in a chronology file a long header.
    if (series.end == SeriesEnd::kTitleLines && series.count < 1) {
      // Chronology files may have long headers, so a call that met only titles just reads on. In a
      // ring-width file such a call refuses the set.
      if (!widths) continue;
      builder.refuse(message(series.id, series.reason, input));
      builder.fill(data);
      return LoadStatus::kNotLoaded;
    }
    if (series.overflow) {
      std::optional<std::size_t> beyond;
      if (series.overflow_record) beyond = input.line_number(*series.overflow_record);
      builder.refuse(long_series_refusal(series.id, beyond, input.line_number(series.first_record)));
      // Unlike the refusals above, this one returns without fill, so data gets none of the
      // accepted series.
      return LoadStatus::kRefused;
    }
    // An empty series is left out with add still returning true. A false return ends the load
    // without fill.
    if (!builder.add(series.id, series.first_year, std::move(series.values), input.line_number(series.first_record))) {
      return LoadStatus::kRefused;
    }
    // The notes are warned after add, so they follow any overlap warning.
    for (const LineNote& note : series.notes) builder.warn(message(series.id, note, input, series.first_record));
  }
  if (const auto w = out_of_columns_warning(state.file, input); !w.empty()) builder.warn(w);
  builder.fill(data);
  // Data is already filled when the span is refused.
  if (!within_year_bound(data, warnings)) return LoadStatus::kRefused;
  console().write("(/1x,'Input data read successfully')");
  return LoadStatus::kLoaded;
}

LoadStatus read_columns(Choice choice, TextInput& input, DataSet& data, LoadWarnings* warnings) {
  const LoadStatus status = choice == kSingleColumn ? rd1col(input, data, warnings) : rdmcol(input, data, warnings);
  if (status == LoadStatus::kLoaded) {
    console().write("(/1x,'Input data read successfully')");
  } else if (status == LoadStatus::kNotLoaded) {
    console().write("(/1x,'Input data not read in successfully')");
    console().pause("             Hit RETURN to Continue");
  }
  return status;
}

}  // namespace

LoadStatus loaddat(FormatMenu menu, TextInput& input, DataSet& data, LoadWarnings* warnings) {
  // Cleared first, so an early return leaves an empty data set.
  data = DataSet{};
  while (true) {
    show_menu(menu);
    const auto choice = read_choice(menu);
    if (!choice) return LoadStatus::kNothingLoaded;
    // Only reading choices check the bytes, so help still works on any file. The check runs before
    // the header skip.
    if (*choice >= kRingWidths && *choice <= kMultipleColumns) {
      if (const auto refusal = unreadable_file(input)) {
        // A temporary builder only shows and keeps the refusal.
        DataSetBuilder(warnings).refuse(*refusal);
        return LoadStatus::kNotLoaded;
      }
    }
    if (*choice == kSingleColumn || *choice == kMultipleColumns) skip_header_lines(input);
    switch (*choice) {
      // After help the menu is shown again.
      case kHelp: dathlp(input); break;
      case kRingWidths: return read_decadal(TrrwMode::kReadWidths, input, data, warnings);
      case kChronologies: return read_decadal(TrrwMode::kReadIndices, input, data, warnings);
      case kSingleColumn:
      case kMultipleColumns: return read_columns(static_cast<Choice>(*choice), input, data, warnings);
      default:
        console().write("(/1x,'WARNING: You must enter a value between 0 and 4')");
        console().pause("             Hit RETURN to Continue");
        break;
    }
  }
}

}  // namespace qb
