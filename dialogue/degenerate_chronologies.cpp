/*
 * Finds the chronology columns that either hold one written value in more than half their years,
 * or hold values below 0 where the indices are ratios or raw widths, and warns of each.
 * chronology_columns lists the columns as views into the chronologies. degenerate_columns compares
 * their values as the column file prints them. warn_of_degenerate_columns turns each finding into
 * one message.
 */
#include "dialogue/degenerate_chronologies.hpp"

#include <unordered_map>

#include "dialogue/chronology_files.hpp"
#include "platform/record_format.hpp"
#include "platform/text_file.hpp"

namespace qb {
namespace {

// values is a non-owning view, so the DataSetChronologies it came from must outlive this entry.
struct NamedChronology {
  std::string name;
  std::span<const float> values;
};

std::vector<NamedChronology> chronology_columns(const DataSetChronologies& c) {
  const std::string standard = c.standard_prefix();
  const std::string signal_free = c.signal_free_prefix();
  // The two Crn columns always come first; the Stb columns follow only when stabilised, giving two
  // or four entries.
  std::vector<NamedChronology> columns = {{standard + "Crn", c.standard}, {signal_free + "Crn", c.signal_free}};
  if (c.stabilised()) {
    columns.push_back({standard + "Stb", c.stabilised_standard});
    columns.push_back({signal_free + "Stb", c.stabilised_signal_free});
  }
  return columns;
}

// The column file's own field: two values that it writes alike are one
// value to the reader.
std::string as_written(float value) { return trim_blanks(format_record("(f8.3,$)", value)); }

}  // namespace

std::vector<DegenerateColumn> degenerate_columns(const DataSetChronologies& c) {
  // Ratios and ring widths are never negative; residuals may be.
  const bool never_negative = c.ratios || c.raw_data_average;
  std::vector<DegenerateColumn> found;
  for (const NamedChronology& column : chronology_columns(c)) {
    DegenerateColumn d;
    d.name = column.name;
    d.years = static_cast<int>(column.values.size());
    // Counts key on the printed text. For example, 0.9996 and 1.0004 both print as 1.000 and count
    // as one value.
    std::unordered_map<std::string, int> counts;
    std::string most;
    for (std::size_t row = 0; row < column.values.size(); ++row) {
      const float value = column.values[row];
      std::string text = as_written(value);
      const int count = ++counts[text];
      // The comparison is strict, so on a tie the value that reached the count first is kept.
      if (count > d.repeated_years) {
        d.repeated_years = count;
        most = std::move(text);
      }
      if (!never_negative || value >= 0.0f) continue;
      if (++d.negative_years <= DegenerateColumn::kNegativeYearsNamed) {
        // The depth is reported as 0 when sample_depth is shorter than the column.
        const int depth = row < c.sample_depth.size() ? c.sample_depth[row] : 0;
        d.first_negative.push_back({c.first_year + static_cast<int>(row), depth});
      }
    }
    // The test needs a strict majority. With 10 years, 6 alike gives 12 > 10 and is reported; 5
    // alike gives 10, which is not, and repeated_years is reset to 0.
    if (2 * d.repeated_years > d.years) {
      d.repeated = std::move(most);
    } else {
      d.repeated_years = 0;
    }
    // An empty column has 0 years and no negatives, so it is never listed.
    if (!d.repeated.empty() || d.negative_years > 0) found.push_back(std::move(d));
  }
  return found;
}

void warn_of_degenerate_columns(Console& console, ReportFile& report, const DataSetChronologies& c,
                                std::string_view data_set_name) {
  const std::string file = column_file_name(data_set_name);
  // This word is used only in the below-0 message, which appears only for ratios or
  // raw_data_average.
  const char* never_negative = c.raw_data_average ? "ring widths" : "ratios";
  for (const DegenerateColumn& d : degenerate_columns(c)) {
    std::string warning = format_record("(/1x,'WARNING: ',a,', column ',a,':')", file, d.name);
    const std::string of_years = " of its " + std::to_string(d.years) + " years";
    if (!d.repeated.empty()) {
      warning += format_record("(10x,'It holds ',a,' in ',a,a,': one value carries no signal.')", d.repeated,
                               std::to_string(d.repeated_years), of_years);
    }
    if (d.negative_years > 0) {
      // The mean of ratios or widths is never below 0: only the shift of the
      // chronology to a mean of 1 takes years there, most often those of a
      // low sample depth.
      warning += format_record("(10x,'It holds values below 0 in ',a,a,': the centring of the'/"
                               "10x,'chronology put them below 0, where a mean of ',a,' never is.')",
                               std::to_string(d.negative_years), of_years, never_negative);
      std::string years;
      for (const YearAndDepth& y : d.first_negative) {
        if (!years.empty()) years += ", ";
        years += std::to_string(y.year) + " (" + std::to_string(y.depth) + ")";
      }
      // Example: 7 negative years with 5 named leave more = 2, so the list ends with "," and is
      // followed by "and 2 more."; otherwise it ends with ".".
      const int more = d.negative_years - static_cast<int>(d.first_negative.size());
      warning += format_record("(10x,'Years (sample depth): ',a,a)", years, more > 0 ? "," : ".");
      if (more > 0) warning += format_record("(10x,'and ',a,' more.')", std::to_string(more));
    }
    // The same assembled text goes to the console and to the report.
    console.put(warning);
    report.echo("(a,$)", warning);
  }
}

}  // namespace qb
