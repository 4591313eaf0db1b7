/*
 * Checks a loaded data set before detrending and reports each finding on the console and in the
 * report file: missing (negative) values, a year that no series covers, the span totals, and the
 * five-number summary of series lengths. In the shown programs, missing_value_test runs first,
 * then report_missing_values when it counted any, then can_be_standardised; a nonzero count or a
 * false answer ends the run. segment_length_statistics computes the numbers that
 * write_segment_length_statistics prints, and its median column is handed on to the curve-fit
 * menu.
 */
#include "dialogue/data_set_checks.hpp"

#include <string>
#include <vector>

#include "detrend/robust_statistics.hpp"
#include "series/data_set_builder.hpp"

namespace qb {

namespace {

// A refusal goes to the console and, in upper case, to the report.
template <class... Args>
void tell(Console& console, ReportFile& report, std::string_view format, const Args&... args) {
  console.write(format, args...);
  report.echo(format, args...);
}

}  // namespace

long missing_value_test(Console& console, ReportFile& report, const DataSet& data) {
  console.write("(1x,'Regardless of the warning, test for missing data flags:')");
  long total = 0;
  // Series s occupies column s from row 0, so only the first `length` rows of its column are
  // scanned. The rows bound keeps a span longer than the matrix from reading past it.
  for (int s = 0; s < data.ns(); ++s) {
    const int length = data.spans[s].last_year - data.spans[s].first_year + 1;
    int count = 0;
    for (int row = 0; row < length && row < data.x.rows(); ++row) {
      if (data.x(row, s) < 0.0f) ++count;
    }
    // Only series with at least one flag are named, but every series adds its count to the total.
    if (count > 0) {
      tell(console, report, "(1x,'Series ',a,' has',i4,' missing (negative) values')", data.ids[s], count);
    }
    total += count;
  }
  return total;
}

void report_missing_values(Console& console, ReportFile& report, long total) {
  tell(console, report, "(/1x,'Missing (negative) values encountered: ',i9)", total);
  tell(console, report, "(1x,'Run the data set through KELMOR to fill the gaps and save the data.')");
}

std::optional<int> first_uncovered_year(const DataSet& data) {
  const int years = data.whole.last_year - data.whole.first_year + 1;
  // With no series or an inverted whole span there is nothing to test, so no gap is reported.
  if (data.ns() == 0 || years < 1) return std::nullopt;
  // Difference array of the coverage: +1 where a series starts, -1 after it ends.
  std::vector<int> change(static_cast<std::size_t>(years) + 1, 0);
  // The indices assume every span lies within the whole span. The extra last slot takes the -1 of
  // a series that ends in the final year.
  for (const auto& span : data.spans) {
    ++change[static_cast<std::size_t>(span.first_year - data.whole.first_year)];
    --change[static_cast<std::size_t>(span.last_year - data.whole.first_year + 1)];
  }
  int depth = 0;
  // The running sum is the number of series covering each year. Example: a whole span of 1900–1910
  // with spans 1900–1904 and 1906–1910 gives change[0]=+1, change[5]=-1, change[6]=+1 and
  // change[11]=-1. The depth first reaches 0 at row 5, so 1905 is returned.
  for (int row = 0; row < years; ++row) {
    depth += change[static_cast<std::size_t>(row)];
    if (depth == 0) return data.whole.first_year + row;
  }
  return std::nullopt;
}

bool can_be_standardised(Console& console, ReportFile& report, const DataSet& data) {
  // An empty set is refused before the gap search, which would return nothing for it.
  if (data.ns() == 0) {
    tell(console, report, "(/1x,'No series were read from the data file: nothing to standardise.')");
    return false;
  }
  if (auto year = first_uncovered_year(data)) {
    // The series on either side of the gap tell the user where to look: the
    // first that ends just before it, the first that begins soonest after it.
    std::size_t before = 0;
    std::size_t after = 0;
    for (std::size_t s = 0; s < data.spans.size(); ++s) {
      const SeriesSpan& span = data.spans[s];
      // before moves to a later series only while the series it holds does not end just before the
      // gap, so the first such series wins. after moves only to a series that starts after the gap
      // and sooner than the one it holds, so ties keep the earlier index. Either index stays 0
      // when no series qualifies.
      if (span.last_year == *year - 1 && data.spans[before].last_year != *year - 1) before = s;
      const SeriesSpan& best = data.spans[after];
      if (span.first_year > *year && (best.first_year <= *year || span.first_year < best.first_year)) after = s;
    }
    tell(console, report,
         "(/1x,'No series covers the year ',i6,'.'/"
         "1x,a,' ends in the year ',a,', ',a,' begins in the year ',a,'.'/"
         "1x,'The data set falls apart into groups of series that do not overlap in time;'/"
         "1x,'process each group as a data set of its own.')",
         *year, series_name(data, before, NameStyle::kSentence), std::to_string(data.spans[before].last_year),
         series_name(data, after), std::to_string(data.spans[after].first_year));
    return false;
  }
  return true;
}

void write_span_summary(Console& console, ReportFile& report, const DataSet& data) {
  const auto& w = data.whole;
  console.write("(/t30,'    NS   IFY   ILY   NYR')");
  // w.count is printed as NYR, the total number of years.
  console.write("(1x,'Total series read in:',t30,4i6)", data.ns(), w.first_year, w.last_year, w.count);
  report.write("(/t30,'    NS   IFY   ILY   NYR')");
  report.write("(1x,'TOTAL SERIES READ IN:',t30,4i6,'  SERIES, FIRST YEAR, LAST YEAR, TOTAL YEARS')", data.ns(),
               w.first_year, w.last_year, w.count);
}

SegmentLengthStatistics segment_length_statistics(const DataSet& data) {
  SegmentLengthStatistics stats;
  std::vector<float> lengths;
  lengths.reserve(data.spans.size());
  for (const auto& span : data.spans) lengths.push_back(static_cast<float>(span.count));
  // With no series, the stats stay default-initialised and no counts are taken.
  if (lengths.empty()) return stats;
  const FiveNumberSummary f = mfs(lengths);
  const float values[5] = {f.min, f.lower, f.median, f.upper, f.max};
  // The values are truncated to int. A median of 70.5 is shown and compared as 70, while
  // stats.median keeps 70.5.
  for (int k = 0; k < 5; ++k) stats.value[k] = static_cast<int>(values[k]);
  stats.median = f.median;
  // The counts compare with the statistics as shown: a series counts under a
  // column when its length reaches the number printed above it.
  for (const auto& span : data.spans) {
    const int length = span.count;
    // MIN and MAX count exact matches; the three middle columns count lengths at or above their
    // value. Example: lengths 40, 60, 80, 100 and 120 with a median of 80 give count[2] = 3.
    if (length == stats.value[0]) ++stats.count[0];
    for (int k = 1; k < 4; ++k) {
      if (length >= stats.value[k]) ++stats.count[k];
    }
    if (length == stats.value[4]) ++stats.count[4];
  }
  return stats;
}

void write_segment_length_statistics(Console& console, ReportFile& report, const char* heading,
                                     const SegmentLengthStatistics& s) {
  // Console and report share this header; the report lines repeat the console lines with
  // upper-case labels.
  const std::string header = "(/1x,a,t30,'   MIN   25%   MED   75%   MAX')";
  console.write(header, heading);
  console.write("(1x,'Segment length statistics:',t30,5i6)", s.value[0], s.value[1], s.value[2], s.value[3],
                s.value[4]);
  console.write("(1x,'Series .ge. segment length:',t30,5i6)", s.count[0], s.count[1], s.count[2], s.count[3],
                s.count[4]);
  report.write(header, heading);
  report.write("(1x,'SEGMENT LENGTH STATISTICS:',t30,5i6)", s.value[0], s.value[1], s.value[2], s.value[3],
               s.value[4]);
  report.write("(1x,'SERIES .GE. SEGMENT LENGTH:',t30,5i6)", s.count[0], s.count[1], s.count[2], s.count[3],
               s.count[4]);
}

}  // namespace qb
