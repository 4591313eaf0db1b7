#include "series/decadal_line_rules.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "platform/record_format.hpp"

namespace qb {
namespace {

// What a line is to the series read before it: its role, and the reason
// for it (a role that ends the judging) or the warnings it brings.
struct Judged {
  LineRole role = LineRole::kTitle;
  std::vector<std::size_t> reasons;
  ValueRun run;
};

Judged judge(const DecadalLayout& layout, const std::vector<std::string>& before, const std::string& text,
             const std::vector<std::string>& after) {
  std::vector<std::string> all = before;
  all.push_back(text);
  all.insert(all.end(), after.begin(), after.end());
  std::deque<DecadalLine> lines;
  for (std::size_t i = 0; i < all.size(); ++i) lines.push_back(parse_decadal_line(layout, all[i], i));
  SeriesSoFar series;
  FileSoFar file;
  const auto verdict_of = [&](std::size_t i) {
    return judge_line(layout, lines[i], series, [&lines, i](std::size_t k) {
      return i + k < lines.size() ? &lines[i + k] : nullptr;
    });
  };
  for (std::size_t i = 0; i < before.size(); ++i) {
    const LineVerdict v = verdict_of(i);
    advance(series, file, lines[i], v);
    series.previous = &lines[i];
    // A series closed by its end mark: the next line begins the next call.
    const bool data = v.role == LineRole::kStartsSeries || v.role == LineRole::kContinues;
    if (data && v.run.end != EndMark::kNone) {
      series = SeriesSoFar{};
      series.data_line_in_file = file.data_line_met;
      series.repeat_told = file.repeat_told;
    }
  }
  const std::size_t noted = series.notes.size();
  const bool out_of_columns = file.out_of_columns.has_value();
  const LineVerdict v = verdict_of(before.size());
  advance(series, file, lines[before.size()], v);
  Judged j{v.role, {}, v.run};
  switch (v.role) {
    case LineRole::kStartsSeries:
    case LineRole::kContinues:
      for (std::size_t n = noted; n < series.notes.size(); ++n) j.reasons.push_back(series.notes[n].reason.index());
      if (!out_of_columns && file.out_of_columns) j.reasons.push_back(kReasonIndex<why::NotInColumns>);
      break;
    case LineRole::kEndsSeries:
    case LineRole::kEndsCall:
    case LineRole::kRepeated:
    case LineRole::kRefuses: j.reasons.push_back(v.reason->reason.index()); break;
    case LineRole::kPassedOver:
    case LineRole::kColumnBlock:
    case LineRole::kTitle: break;
  }
  return j;
}

std::string tens(const char* head) {
  std::string text = head;
  for (int k = 0; k < 10; ++k) text += format_record("(i6,$)", 100 + k);
  return text;
}

std::string repeated(const std::string& slot, int slots) {
  std::string text;
  for (int i = 0; i < slots; ++i) text += slot;
  return text;
}

std::string fill(int slots) { return repeated("9990  0", slots); }
std::string indices(int slots) { return repeated(" 900  3", slots); }

struct Row {
  const char* what;
  const DecadalLayout* layout;
  std::vector<std::string> before;  // the lines of the series read so far
  std::string line;                 // the line judged
  std::vector<std::string> after;
  LineRole role;
  std::vector<std::size_t> reasons;
  int slots = -1;  // values the line gives, when it matters
  std::optional<long long> year = std::nullopt;  // of the first of them, when it matters
};

constexpr const DecadalLayout* kWidths = &kRingWidthLayout;
constexpr const DecadalLayout* kIndices = &kChronologyLayout;
const std::string kEL46SE1840 = "EL46SE  1840   184   284   192   299   242   223   170   215   158    94";
const std::string kBlock = "BLOCK1" + std::string(73, ' ') + "#";

TEST(JudgeLine, EachDepartureTakesItsRoleForItsReason) {
  const Row rows[] = {
      // A field whose digits blanks split: the line is read by its numbers
      // when they are the values its decade holds, else refused.
      {"shifted fields", kWidths, {kEL46SE1840},
       "EL46SE  1850    211   62   204   246   173   201   181   211   204   138", {},
       LineRole::kContinues, {kReasonIndex<why::NotInColumns>}, 10},
      {"a blank-separated line closed by its end mark", kWidths, {}, "SeriesA  1   10 30 50 70 999", {},
       LineRole::kStartsSeries, {kReasonIndex<why::NotInColumns>}, 4},
      {"numbers that are not the decade's values", kWidths, {kEL46SE1840},
       "EL46SE  1850    21 1   62   204   246   173   201   181   211   204   138", {},
       LineRole::kRefuses, {kReasonIndex<why::NumbersNotTheDecade>}},
      {"the last value pushed past column 72", kWidths, {tens("AA01    1950")},
       "AA01    1960   100   101   102   103   104   105   106   107   108    109", {},
       LineRole::kContinues, {kReasonIndex<why::NotInColumns>}, 10},
      {"a chronology of blank-separated pairs", kIndices, {},
       "tst1a 1960 250 6 100 1 300 2 400 2 500 2 600 2 700 2 800 2 900 2 950 2", {},
       LineRole::kStartsSeries, {kReasonIndex<why::NotInColumns>}, 10},
      {"a chronology slot pushed to the right", kIndices, {},
       "ca533. 820 990  31176  31030  31332  31326  31089   31219  31165  31092  31028  3", {},
       LineRole::kRefuses, {kReasonIndex<why::NumbersNotTheDecade>}},
      // A number drawn across the boundary of two fields by characters lost
      // before it is no pair of values.
      {"a number across two fields, the decade's values", kWidths, {tens("AA01    1950")},
       "AA01    1960   987     1043   759   110   999", {},
       LineRole::kContinues, {kReasonIndex<why::NotInColumns>}, 4},
      {"a number across two fields, not the decade's values", kWidths, {tens("AA01    1950")},
       "AA01    1960   634   941179   492   110   111   112   113   114   115", {},
       LineRole::kRefuses, {kReasonIndex<why::NumbersNotTheDecade>}},
      {"the last number run on, not the decade's values", kWidths, {tens("AA01    1950")},
       "AA01    1960   100   101   102   103   104   105   106   107     108", {},
       LineRole::kRefuses, {kReasonIndex<why::NumbersNotTheDecade>}},
      {"a year shifted into the values", kWidths, {tens("kok11b  1990")},
       "kok11b   2010   960   900   790   720   870 -9999", {},
       LineRole::kRefuses, {kReasonIndex<why::UnreadableField>}},
      {"a year of the decade due shifted into the values", kWidths, {tens("kok11b  1990")},
       "kok11b   2000   960   900   790   720   870 -9999", {},
       LineRole::kContinues, {kReasonIndex<why::NotInColumns>}, 5},
      {"a first line that does not read, an empty line before the next", kWidths, {},
       "BB01    1956   100     +   102   103", {"", tens("BB01    1960")},
       LineRole::kRefuses, {kReasonIndex<why::UnreadableField>}},
      // Blank fields inside a series are rings of 0, told once a series;
      // those that close a series without its end mark are no rings.
      {"a line cut short inside a series", kWidths, {tens("CAM011  1570"), "CAM011  1580    35    46"},
       tens("CAM011  1590"), {}, LineRole::kContinues, {kReasonIndex<why::BlankFields>}},
      {"a blank before the end mark", kWidths, {}, "AA01    1950   100   101         999", {},
       LineRole::kStartsSeries, {kReasonIndex<why::BlankFields>}, 3},
      {"an end mark on a line of its own", kWidths, {"AA01    1950   100   101   102"}, "AA01    1960   999", {},
       LineRole::kContinues, {kReasonIndex<why::BlankFields>}, 0},
      {"the next series after a short line", kWidths, {"AA01    1950   100   101"}, "BB01    1950   100   999", {},
       LineRole::kEndsSeries, {kReasonIndex<why::EndsWithoutMark>}},
      // A chronology's empty slots hold the fill: a blank index refuses.
      {"a blank index inside a chronology line", kIndices, {},
       "tst1a.1960 250  6 100  1" + std::string(28, ' ') + " 300  2 400  2", {},
       LineRole::kRefuses, {kReasonIndex<why::BlankIndex>}},
      {"a chronology line cut short", kIndices, {"tst1a.1960 250  6 100  1"}, "tst1a.1970 300  2" + fill(9), {},
       LineRole::kRefuses, {kReasonIndex<why::BlankIndex>}},
      // A sign alone is no number.
      {"a sign alone in a ring width", kWidths, {tens("AA01    1950")},
       "AA01    1960   100     -   102   103   104   105   106   107   108   109", {},
       LineRole::kRefuses, {kReasonIndex<why::UnreadableField>}},
      {"a sign alone in an index", kIndices, {"tst1a.1950" + repeated(" 900  3", 10)},
       "tst1a.1960 250  6   +  1" + fill(8), {}, LineRole::kRefuses, {kReasonIndex<why::UnreadableField>}},
      // A TAB before the identifier of a data line moves its fields: its
      // rings are no title.
      {"a TAB before a series' first line", kWidths, {}, "\tBSC29A  1758   100   101", {"BSC29A  1760   100   999"},
       LineRole::kRefuses, {kReasonIndex<why::TabBeforeIdentifier>}},
      {"blanks and a TAB before a line of the series", kWidths, {"BSC29A  1758   100   101"},
       "  \tBSC29A  1760   100   999", {}, LineRole::kRefuses, {kReasonIndex<why::TabBeforeIdentifier>}},
      {"a TAB before a chronology line", kIndices, {"tst1a.1950" + repeated(" 900  3", 10)},
       "\ttst1a.1960 250  6" + fill(9), {}, LineRole::kRefuses, {kReasonIndex<why::TabBeforeIdentifier>}},
      {"an indented title that reads as a year and values", kWidths, {}, "\tBig Bend 1992", {}, LineRole::kTitle, {}},
      // A column block ends the series before it, wherever it stands.
      {"a block before any value", kWidths, {}, kBlock, {}, LineRole::kColumnBlock, {}},
      {"a block after a series without its end mark", kWidths, {"AA01    1950   100   101"}, kBlock, {},
       LineRole::kEndsSeries, {kReasonIndex<why::EndsWithoutMark>}},
      // The column the year -1000 takes from the identifier forgives only a
      // blank or the sign.
      {"the next core at -1000", kWidths, {"022029A-1010   100   101   102   103   104   105   106   107   108   109"},
       "022029B-1000   100   999", {}, LineRole::kEndsSeries, {kReasonIndex<why::EndsWithoutMark>}},
      {"-1000 with a six-column identifier", kWidths,
       {"LONGID9-1010   100   101   102   103   104   105   106   107   108   109"}, "LONGID -1000   100   999", {},
       LineRole::kContinues, {}, 1},
      // A "-" in the identifier's last columns marks a year variant only
      // when that year reads.
      {"an identifier ending in -", kWidths, {}, "RAG29A- 1953   738   670   535   302   389   361   389", {},
       LineRole::kStartsSeries, {}, 7, 1953},
      {"an identifier ending in - against the year", kWidths, {}, "RAG29AX-1953   738   670   535   302   389   361   389",
       {tens("RAG29AX-1960")}, LineRole::kRefuses, {kReasonIndex<why::YearReadsTwoWays>}},
      {"a year of the seven-column variant", kWidths, {}, "0180039-3707   100   101   102   103   104   105   106",
       {tens("0180039-3700")}, LineRole::kStartsSeries, {}, 7, -3707},
      {"a year in neither the variant's nor the standard columns", kWidths, {}, "RAG29A- 19 3   738   670   999",
       {}, LineRole::kRefuses, {kReasonIndex<why::UnreadableField>}},
      // A year whose digits run into the identifier reads two ways.
      {"a year against a six-character identifier", kWidths, {}, "RAG29A 1953    738   670   535   999", {},
       LineRole::kRefuses, {kReasonIndex<why::YearAgainstIdentifier>}},
      {"a year against a seven-character identifier", kWidths, {tens("VLF053A 1940")},
       "VLF053A1956   211   999", {}, LineRole::kRefuses, {kReasonIndex<why::YearAgainstIdentifier>}},
      {"an eight-character identifier against the year", kWidths, {}, "vmm0301a1582   100   999", {},
       LineRole::kStartsSeries, {}, 1},
      {"an identifier ended by a TAB", kWidths, {}, "moo07b\t1800   100   999", {}, LineRole::kStartsSeries,
       {kReasonIndex<why::TabAfterIdentifier>}, 1},
      // Past the ten fields: another line's identifier, year and values are
      // a joined line; its identifier and year alone, or text outside the
      // tag's columns, are told.
      {"a line joined to the next", kWidths, {tens("AA01    1950")}, tens("AA01    1960") + tens("AA01    1970"), {},
       LineRole::kRefuses, {kReasonIndex<why::JoinedLine>}},
      {"a short line joined after its blanks", kWidths, {},
       "AA01    1955   100   101   102   103   104" + std::string(40, ' ') + "AA01    1960   100   999", {},
       LineRole::kRefuses, {kReasonIndex<why::JoinedLine>}},
      {"a title joined to a data line", kWidths, {},
       "RAG    3 D.Stahle  J.Maingi  M.Munyao" + std::string(43, ' ') + "RAG29A  1953   738   670   999", {},
       LineRole::kRefuses, {kReasonIndex<why::JoinedLine>}},
      {"an identifier and year past the fields", kWidths, {tens("AA01    1950")},
       tens("AA01    1960") + "AA01    1970", {}, LineRole::kContinues, {kReasonIndex<why::IdentifierPastFields>}},
      {"text past the tag's columns", kWidths, {}, tens("AA01    1950") + "        checked", {},
       LineRole::kStartsSeries, {kReasonIndex<why::TextPastFields>}},
      {"a note in the tag's columns", kWidths, {}, tens("lan011  1710") + "  gap", {}, LineRole::kStartsSeries, {}},
      {"a chronology's tag", kIndices, {}, "tst1a.1950" + indices(10) + "  stdcrn", {}, LineRole::kStartsSeries,
       {}},
      {"a TAB closing a line", kWidths, {}, tens("AA01    1950") + "\t", {}, LineRole::kStartsSeries, {}},
      {"blank-separated pairs past column 80, the year run on", kIndices, {},
       "107000   1370   567   1   1115   1   798   1   1105   1   1407   1   398   1   436   1   543   1   490   1   225   1",
       {}, LineRole::kRefuses, {kReasonIndex<why::UnreadableField>}},
      {"a closing line joined to the next series' first", kWidths, {},
       "ACM331 -1800    26    30    23    32    18    17    25    35   999ACM332 -1862    87    68", {},
       LineRole::kRefuses, {kReasonIndex<why::JoinedLine>}},
      {"a run of digits past the tag's columns", kWidths, {}, tens("AA01    1950") + std::string(16, ' ') +
       std::string(300, '1'), {}, LineRole::kStartsSeries, {kReasonIndex<why::TextPastFields>}},
      // A series' closing line written twice: the repeat is told with the
      // series, and passed over.
      {"a closing line and its repeat", kWidths, {}, "CC01    1950   100   101   102   999",
       {"CC01    1950   100   101   102   999"}, LineRole::kStartsSeries, {kReasonIndex<why::RepeatsLine>}},
      {"the repeat of a closing line", kWidths, {"CC01    1950   100   101   102   999"},
       "CC01    1950   100   101   102   999", {}, LineRole::kPassedOver, {}},
      // Fill before a chronology's first index is padding: the chronology
      // begins in the year of the index's slot.
      {"fill past the labelled year", kIndices, {}, "xxxres1931" + fill(2) + indices(8), {},
       LineRole::kStartsSeries, {kReasonIndex<why::FirstIndexAfterFill>}, 8, 1932},
      {"fill up to the labelled year", kIndices, {}, "xxxres1932" + fill(2) + indices(8), {},
       LineRole::kStartsSeries, {}, 8, 1932},
      // A line whose columns do not read is a data line when its words are
      // numbers after an identifier: read by them when they keep no columns
      // and start or continue a series, else refused. A title holds a word.
      {"an indented first line in mid-file", kWidths, {"AA01    1890   100   999"}, "    PM309N  1898  3063  1109",
       {"PM309N  1900   100   999"}, LineRole::kStartsSeries, {kReasonIndex<why::NotInColumns>}, 2},
      {"an indented line of the series", kWidths, {"PM309N  1898  3063  1109"}, "   PM309N  1900" + tens(""),
       {"PM309N  1910   100   999"}, LineRole::kContinues, {kReasonIndex<why::NotInColumns>}, 10},
      {"a one-line series closed by -9999 in mid-file", kWidths, {"AA01    1950   100   999"},
       "SeriesB  1   200 400 600 800 -9999", {}, LineRole::kStartsSeries, {kReasonIndex<why::NotInColumns>}, 4},
      {"single blanks after a short identifier", kWidths, {}, "R30A 1935 460 654 321 222 111",
       {"R30A 1940 1 2 3 4 5 6 7 8 9 10"}, LineRole::kStartsSeries, {kReasonIndex<why::NotInColumns>}, 5},
      {"single blanks, the series' next line", kWidths, {"R30A 1935 460 654 321 222 111"},
       "R30A 1940 1 2 3 4 5 6 7 8 9 10", {}, LineRole::kContinues, {}, 10},
      {"single blanks, numbers that are not the decade's", kWidths, {}, "R30A 1935 460 654 321", {},
       LineRole::kRefuses, {kReasonIndex<why::NumbersNotTheDecade>}},
      {"an indented line of the series without its year", kWidths, {tens("PM309N  1950")},
       "    PM309N          100   101   999", {}, LineRole::kRefuses, {kReasonIndex<why::WordsOtherDecade>}},
      // The year's digits in the identifier's columns: the line reads the way
      // that fits, and two ways not at all.
      {"a year in the identifier's columns", kWidths, {}, "R3A 1935 460 654 321 222 111", {},
       LineRole::kStartsSeries, {kReasonIndex<why::NotInColumns>}, 5},
      {"its next line", kWidths, {"R3A 1935 460 654 321 222 111"}, "R3A 1940 1 2 3 4 5 6 7 8 9 10", {},
       LineRole::kContinues, {}, 10},
      {"a year in the identifier's columns, read two ways", kWidths, {}, "R3A 1935 460 654 999", {},
       LineRole::kRefuses, {kReasonIndex<why::ColumnsOrWords>}},
      {"a chronology's year in the identifier's columns", kIndices, {}, "tst1 1965 250 6 100 1 300 2 400 3 500 4",
       {}, LineRole::kRefuses, {kReasonIndex<why::ColumnsOrWords>}},
      {"a one-line series whose year does not read", kWidths, {}, "RAG31A  19B0   123   456   999",
       {"AA01    1950   100 -9999"}, LineRole::kRefuses, {kReasonIndex<why::UnreadableField>}},
      {"a year lost from a line that keeps its columns", kWidths, {}, "AA01           100   101   999", {},
       LineRole::kRefuses, {kReasonIndex<why::UnreadableField>}},
      {"a one-line chronology whose year does not read", kIndices, {}, "tst1a 19X0 250  6 100  1" + fill(8), {},
       LineRole::kRefuses, {kReasonIndex<why::UnreadableField>}},
      {"a one-line chronology whose index does not read", kIndices, {}, "tst1a 1960 2X0  6 100  1" + fill(8), {},
       LineRole::kRefuses, {kReasonIndex<why::UnreadableField>}},
      {"a header line of words", kWidths, {}, "BAZENA   Italy  Larix decidua  1740M  4555N1023E   1825 2018", {},
       LineRole::kTitle, {}},
      // A sign stands for the number after it.
      {"an end mark's sign at the end of a field", kWidths, {}, "AA01    1990   100   101 530 -9999", {},
       LineRole::kStartsSeries, {kReasonIndex<why::NotInColumns>}, 3},
      // Digits split by blanks in a line that keeps its other columns: its
      // decade's count must tell one number from two.
      {"a split field on a series' last line", kWidths, {tens("AA01    1990")}, "AA01    2000   100   101  4 61   999",
       {}, LineRole::kRefuses, {kReasonIndex<why::OneNumberOrTwo>}},
      {"a split field on a one-line series", kWidths, {}, "AA01    2003  4 61   102   999", {}, LineRole::kRefuses,
       {kReasonIndex<why::OneNumberOrTwo>}},
      // A TAB between the numbers of a line separates them as a blank does;
      // after the last one it is no departure.
      {"fields separated by TABs", kWidths, {}, "RAG29A\t1953\t738\t670\t535\t302\t389\t361\t389", {},
       LineRole::kStartsSeries, {kReasonIndex<why::TabAfterIdentifier>, kReasonIndex<why::NotInColumns>}, 7},
      {"a TAB after the last value", kWidths, {}, "RAG29A  1953   738   670   535   302   389   361   389\t", {},
       LineRole::kStartsSeries, {}, 7},
      {"chronology pairs separated by TABs", kIndices, {}, "tst1a\t1960\t250\t6\t100\t1\t9990\t0", {},
       LineRole::kStartsSeries, {kReasonIndex<why::NotInColumns>}, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Judged j = judge(*row.layout, row.before, row.line, row.after);
    EXPECT_EQ(j.role, row.role);
    EXPECT_EQ(j.reasons, row.reasons);
    if (row.slots >= 0) {
      EXPECT_EQ(j.run.slots, row.slots);
    }
    if (row.year) {
      EXPECT_EQ(j.run.year, *row.year);
    }
  }
}

TEST(JudgeLine, ASeriesWithoutItsEndMarkTakesTheUnitOfTheFilesEndMarks) {
  using why::UnitTaken;
  EXPECT_EQ(unit_without_end_mark({false, false})->taken, UnitTaken::kNoEndMarkInFile);
  EXPECT_EQ(unit_without_end_mark({false, false})->unit, WidthUnit::kHundredths);
  EXPECT_EQ(unit_without_end_mark({true, false})->taken, UnitTaken::kEveryEndMarkSays);
  EXPECT_EQ(unit_without_end_mark({true, false})->unit, WidthUnit::kHundredths);
  EXPECT_EQ(unit_without_end_mark({false, true})->unit, WidthUnit::kThousandths);
  EXPECT_FALSE(unit_without_end_mark({true, true}));
}

}  // namespace
}  // namespace qb
