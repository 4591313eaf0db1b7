/*
 * Turns each LineNote of the decadal line rules into the text the user reads, a warning or a
 * refusal, by visiting its LineReason with one lambda per reason gathered into an overload set.
 * message works out the line number and the series' name, then builds most texts through two
 * shared layouts: a two-line warning and a refusal opening. All formatting goes through
 * format_record with Fortran-style descriptors, where each a takes the next string argument in
 * order. out_of_columns_warning stands apart because the lines of a file read by their numbers are
 * told once, from FileSoFar, with a count of the later ones, while message tells each such note
 * alone with a count of 0.
 */
#include "series/decadal_messages.hpp"

#include "platform/record_format.hpp"
#include "series/data_set_builder.hpp"

namespace qb {
namespace {

// One handler for each reason: a reason without one does not compile.
template <class... Handlers>
struct Each : Handlers... {
  using Handlers::operator()...;
};
// Deduction guide so that Each{lambda, lambda, ...} takes its handler types from the lambdas
// written inside it, with no template arguments spelled out.
template <class... Handlers>
Each(Handlers...) -> Each<Handlers...>;

std::string number(long long n) { return std::to_string(n); }

// Only kThousandths is named 0.001 mm; every other unit is named 0.01 mm.
const char* unit_name(WidthUnit unit) { return unit == WidthUnit::kThousandths ? "0.001 mm" : "0.01 mm"; }
// Uses the same test as unit_name, so the end mark quoted in the EndsWithoutMark text always
// matches the unit named beside it.
int end_mark_of(WidthUnit unit) { return unit == WidthUnit::kThousandths ? kStopThousandths : kStopHundredths; }

// "column 73" or "columns 73-78".
std::string columns_named(const UnreadNumber& text) {
  // The columns are converted to long long only to pass through number.
  const auto first = static_cast<long long>(text.first_column);
  const auto last = static_cast<long long>(text.last_column);
  // Worked case: columns 73 to 78 give "columns 73-78"; a one-column number in column 73 gives
  // "column 73".
  return first == last ? "column " + number(first) : "columns " + number(first) + "-" + number(last);
}

// Shared by message, which passes later 0, and out_of_columns_warning, which passes the count of
// later lines; one text then covers every line of the file read by its numbers.
std::string not_in_columns(const std::string& name, const std::string& line, const why::NotInColumns& r, int later) {
  // The last year is raised to the first when it falls below it: first 1950 and last 1949 print
  // "1950 to 1950". A comma ends the first sentence only when the sentence about later lines
  // follows.
  const std::string text = format_record(
      "(/1x,'WARNING: ',a,': line ',a,' does not keep its fields in their columns (\"',a,'\");'/1x,'         its blank-separated numbers are read as the years ',a,' to ',a,' in order',a)",
      name, line, r.field, number(r.first_year), number(std::max(r.last_year, r.first_year)), later > 0 ? "," : ".");
  if (later == 0) return text;
  // later 1 gives "one later line"; later 3 gives "3 later lines".
  return text + format_record("(1x,'         as are those of ',a,'.')",
                              later == 1 ? std::string("one later line") : number(later) + " later lines");
}

}  // namespace

std::string message(std::string_view series_id, const LineNote& note, const TextInput& input,
                    std::optional<std::size_t> series_record) {
  // The note's record index is turned into the line number as an editor counts it.
  const std::string line = number(static_cast<long long>(input.line_number(note.record)));
  // With series_record given, the series is named by that line instead of the note's own, so a
  // series without an identifier keeps one name across all its notes.
  const std::size_t named_on = input.line_number(series_record.value_or(note.record));
  // Two styles of the same name: the label opens warnings, and the plain form sits inside the
  // sentence of a refusal.
  const std::string name = series_name(series_id, named_on, NameStyle::kLabel);
  const std::string within = series_name(series_id, named_on);
  const auto warning = [&](const std::string& first, const std::string& second) {
    // The second line is indented with blanks to align under the text that follows "WARNING: ".
    return format_record("(/1x,'WARNING: ',a,': line ',a,' ',a/1x,'         ',a)", name, line, first, second);
  };
  // The opening is left unclosed, ending in a comma, so each refusal appends its own descriptors
  // and the closing parenthesis.
  const std::string at = "(/1x,'Data set refused: line ',a,' of the data file, ',a,";
  const auto refused = [&](const std::string& rest, const auto&... more) {
    // Line and series fill the two a descriptors of the opening; the further arguments fill those
    // of rest in order.
    return format_record(at + rest, line, within, more...);
  };
  // Every handler returns std::string, so the visit has one result type. A reason added to
  // LineReason without a handler stops compilation here.
  return std::visit(
      Each{
          [&](const why::TabAfterIdentifier&) {
            return warning("ends its identifier with a TAB;", "the year is read from column 9, as a tab stop of 8 puts it.");
          },
          [&](const why::OtherCase& r) {
            return warning("writes the identifier " + r.written + ";",
                           "it differs in upper/lower case only and is read as the same series.");
          },
          [&](const why::OtherDecade& r) {
            return format_record("(/1x,'WARNING: ',a,': line ',a,' is labelled ',a,' where ',a,' was due;'/1x,'         its values and those of the lines after it are read as the years'/1x,'         from ',a,' on, ten years a line, whatever their labels.')",
                                 name, line, number(r.label), number(r.due), number(r.due));
          },
          [&](const why::RepeatsLine& r) {
            return warning("repeats the line before it, the decade " + number(r.decade) + ";", "the repeat is passed over.");
          },
          [&](const why::RingsOf999OnTheirLine& r) {
            // One full warning per year, concatenated; an empty years list gives empty text.
            std::string text;
            for (long long year : r.years) {
              text += warning("holds 999 for the year " + number(year) + " with rings after it;",
                              "it is read as a ring, not as the end of the series.");
            }
            return text;
          },
          [&](const why::RingOf999BeforeLine& r) {
            return warning("ends with 999 for the year " + number(r.year) + ", but the series goes on",
                           "and ends with -9999 (0.001 mm): the 999 is read as a ring.");
          },
          [&](const why::EndMarkAfterDecade& r) {
            // The end mark stands in the slot of its year, so the series ends the year before: a
            // mark at 1960 gives 1959.
            return warning("holds its end mark after its decade, for the year " + number(r.year) + ";",
                           "the series is read as ending in the year " + number(r.year - 1) + ".");
          },
          [&](const why::NumberPastFields& r) {
            return warning("holds the number " + r.number.text + " in " + columns_named(r.number) + ", past its ten fields;",
                           "the layout reads no eleventh value, so it is not read.");
          },
          [&](const why::NotInColumns& r) { return not_in_columns(name, line, r, 0); },
          [&](const why::BlankFields& r) {
            // One blank field gives the singular sentence; a larger count tells all of the series'
            // blank fields in this one warning.
            return warning("has a blank field for the year " + number(r.year) + ";",
                           r.count == 1 ? std::string("the series reads it as a ring of 0.")
                                        : "the series reads " + number(r.count) +
                                              " blank fields, from this line on, as rings of 0.");
          },
          [&](const why::EndsWithoutMark& r) {
            // This default opening serves the endings at another identifier, at the next header
            // and at a column block.
            std::string first = name + " ends without its end mark after line " + line + ", where the next series begins;";
            if (r.ending == why::Ending::kEndOfFile) {
              // At the end of the file no next series exists, so the sentence names the series
              // inside which the file ends.
              first = "The data file ends inside " + within + ", which has no end mark after line " + line + ";";
            } else if (r.ending == why::Ending::kTitleLines) {
              first = name + " ends without its end mark after line " + line + ", before lines of text;";
            }
            // The format is left open so that each case below finishes the sentence and closes it.
            const std::string kept = "(/1x,'WARNING: ',a/1x,'         its values up to the year ',a,' are kept";
            switch (r.taken) {
              case why::UnitTaken::kNone: return format_record(kept + ".')", first, number(r.last_year));
              case why::UnitTaken::kNoEndMarkInFile:
                return format_record(kept + ", read in 0.01 mm.')", first, number(r.last_year));
              case why::UnitTaken::kEveryEndMarkSays:
                // The unit is named, then its end mark value in parentheses, both taken from
                // r.unit.
                return format_record(kept + ", read in ',a,','/1x,'         the unit that every end mark of the file gives (',a,').')",
                                     first, number(r.last_year), unit_name(r.unit), number(end_mark_of(r.unit)));
            }
            // Reached only if r.taken holds a value outside the three enumerators; the text is
            // then empty.
            return std::string();
          },
          [&](const why::UnreadableField& r) {
            using Trouble = why::UnreadableField::Trouble;
            // kSplit and kRunsOn have their own phrases; kNoNumber takes the default.
            const std::string what = r.trouble == Trouble::kSplit    ? "whose digits are split by blanks"
                                     : r.trouble == Trouble::kRunsOn ? "whose number runs on into the values"
                                                                     : "which does not read as a number";
            // The year is named only when the field's year is known.
            if (r.year) {
              return refused("', year ',a,','/1x,'holds the field \"',a,'\", ',a,'.')", number(*r.year), r.field, what);
            }
            return refused("','/1x,'holds the field \"',a,'\", ',a,'.')", r.field, what);
          },
          [&](const why::TabBeforeIdentifier& r) {
            // The identifier is the one written after the TAB.
            return format_record(at + "','/1x,'has a TAB before its identifier, which moves its year and values out of their columns.')",
                                 line, series_name(r.id, input.line_number(note.record)));
          },
          [&](const why::OverfullFirstLine& r) {
            // For example, a first line that starts in a decade's last years and holds more values
            // than that decade's remaining slots.
            return refused("', starts in the year ',a/1x,'and holds ',a,' values where its decade holds ',a,'.')",
                           number(r.year), number(r.holds), number(r.decade_holds));
          },
          [&](const why::ValuesBeforeFirstYear& r) {
            return refused("', starts in the year ',a/1x,'but holds ',a,' values in the slots of the years before it.')",
                           number(r.year), number(r.count));
          },
          [&](const why::ValuesAfterEndMark& r) {
            return refused("','/1x,'holds values after its end mark in the year ',a,'.')", number(r.year));
          },
          [&](const why::OneNumberOrTwo& r) {
            // Unlike UnreadableField, this names both readings, since the line's end mark cannot
            // settle the count of its values.
            return refused("', year ',a,','/1x,'holds the field \"',a,'\", digits split by blanks while its other fields keep their columns:'/1x,'one number split in two, or two numbers? Its end mark leaves the count of its values open.')",
                           number(r.year), r.field);
          },
          [&](const why::ColumnsOrWords& r) {
            // Does not use the shared refusal opening: the two readings give two series, so no
            // single series is named.
            return format_record("(/1x,'Data set refused: line ',a,' of the data file reads two ways (\"',a,'\"): by its columns'/1x,'as series ',a,' from the year ',a,', by its words as series ',a,' from the year ',a,'.')",
                                 line, r.field, r.columns_id, number(r.columns_year), r.words_id, number(r.words_year));
          },
          [&](const why::WordsOtherDecade& r) {
            return refused("', does not keep its fields in their columns (\"',a,'\"),'/1x,'and is labelled ',a,' where ',a,' was due: its first number may be no year.')",
                           r.field, number(r.label), number(r.due));
          },
          [&](const why::NumbersNotTheDecade& r) {
            // The two a descriptors run together: due 10 with widths gives "10 values", and
            // without widths gives "10 index and depth pairs".
            return refused("', does not keep its fields in their columns (\"',a,'\"),'/1x,'and its ',a,' numbers are not the ',a,a,' of its decade from the year ',a,'.')",
                           r.field, number(r.numbers), number(r.due), r.widths ? " values" : " index and depth pairs",
                           number(r.year));
          },
          [&](const why::BlankIndex& r) {
            return refused("', year ',a,','/1x,'holds a blank index; a chronology writes 9990 in the slots it leaves empty.')",
                           number(r.year));
          },
          [&](const why::EndMarksDisagree&) {
            // Names no year: the refusal holds for every ring of the series, since either unit
            // could be the wrong one.
            return format_record("(/1x,'Data set refused: ',a,' ends without its end mark after line ',a,' of the data file,'/1x,'and the end marks of the file disagree on its unit (999 for 0.01 mm, -9999 for 0.001 mm):'/1x,'each of its rings could be off by ten.')",
                                 within, line);
          },
          [&](const why::BlockValueUnreadable& r) {
            return format_record("(/1x,'Data set refused: line ',a,' of the data file, in the column block of ',a,','/1x,'holds a value that does not read with the block''s format ',a,'.')",
                                 line, within, r.format);
          },
          [&](const why::BlockCutShort& r) {
            return format_record("(/1x,'Data set refused: the data file ends at line ',a,', inside the column block of ',a,','/1x,'before the last of its ',a,' values.')",
                                 line, within, number(r.count));
          },
          [&](const why::BlockWithoutHeader& r) {
            const std::string first = "(/1x,'Data set refused: line ',a,' of the data file opens a column block (\"#\" in column 80),'/1x,";
            // No data line recorded means the file ended before any header came.
            if (!r.data_line) return format_record(first + "'but the file ends before the block''s header.')", line);
            // The data line is given as a record index and turned into its line number like the
            // note's own.
            return format_record(first + "'but line ',a,', a line of ring widths, comes before the block''s header.')", line,
                                 number(static_cast<long long>(input.line_number(*r.data_line))));
          },
          [&](const why::TextPastFields& r) {
            // A run of text thousands of columns long is shown by its start.
            constexpr std::size_t kShown = 20;
            // Text longer than 20 characters shows its first 20 followed by "..."; shorter text
            // shows whole.
            const std::string text = r.text.text.size() > kShown ? r.text.text.substr(0, kShown) + "..." : r.text.text;
            return warning("holds \"" + text + "\" in " + columns_named(r.text) + ", past its ten fields and its tag;",
                           "the layout reads nothing there, so it is not read.");
          },
          [&](const why::IdentifierPastFields& r) {
            return warning("holds the identifier and year of another line, \"" + r.head + "\", from column " +
                               number(static_cast<long long>(r.first_column)) + ";",
                           "the layout reads nothing past the ten fields, so they are not read.");
          },
          [&](const why::FirstIndexAfterFill& r) {
            // The chronology is read from the first index's year, not from the label; both years
            // are named.
            return warning("is labelled " + number(r.label) + ", but holds the fill 9990 before its first index;",
                           "the chronology begins with that index, in the year " + number(r.first) +
                               " its slot stands for.");
          },
          [&](const why::YearAgainstIdentifier& r) {
            return format_record("(/1x,'Data set refused: line ',a,' of the data file begins \"',a,'\":'/1x,'its year runs into its identifier (a digit in column 8, the year''s digits ending before'/1x,'column 12), so that columns 9-12 would read the year ',a,'.')",
                                 line, r.written, number(r.year));
          },
          [&](const why::YearReadsTwoWays& r) {
            return format_record("(/1x,'Data set refused: line ',a,' of the data file begins \"',a,'\": its year reads as ',a,' after an identifier'/1x,'of ',a,' columns, or as ',a,' after one of ',a,' ending in \"-\", which the next line follows.')",
                                 line, r.written, number(r.variant_year), number(static_cast<long long>(r.variant_id_columns)),
                                 number(r.standard_year), number(static_cast<long long>(r.standard_id_columns)));
          },
          [&](const why::JoinedLine& r) {
            return format_record("(/1x,'Data set refused: line ',a,' of the data file holds, from column ',a,', past its ten fields,'/1x,'the identifier, year and values of another line (\"',a,'\"): two lines joined into one.')",
                                 line, number(static_cast<long long>(r.first_column)), r.head);
          },
          [&](const why::TitleLinesBeyondCap& r) {
            return format_record("(/1x,'Data set refused: line ',a,' of the data file is the ',a,'th title line from line ',a,' on'/1x,'before any ring width, where the layout takes at most ',a,': is the file in another layout?')",
                                 line, number(r.lines), number(static_cast<long long>(input.line_number(r.first))),
                                 number(r.lines - 1));
          },
          [&](const why::BlockOverfull& r) {
            // r.count is the count the block's header announces; the refusal names the line
            // holding the values past it.
            return format_record("(/1x,'Data set refused: line ',a,' of the data file holds values past the ',a,' values'/1x,'that the header of the column block of ',a,' announces.')",
                                 line, number(r.count), within);
          },
      },
      note.reason);
}

// Called once for the whole file, after its lines have been judged, so the later count is
// complete.
std::string out_of_columns_warning(const FileSoFar& file, const TextInput& input) {
  // No line read by its numbers was met: no warning.
  if (!file.out_of_columns) return {};
  const LineNote& note = *file.out_of_columns;
  // The series is named by the line of its first record, in label style. The stored note must hold
  // a NotInColumns reason; std::get throws std::bad_variant_access otherwise.
  return not_in_columns(series_name(file.out_of_columns_id, input.line_number(file.out_of_columns_first_record),
                                    NameStyle::kLabel),
                        std::to_string(input.line_number(note.record)),
                        std::get<why::NotInColumns>(note.reason), file.out_of_columns_later);
}

}  // namespace qb
