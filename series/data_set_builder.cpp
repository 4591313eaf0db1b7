/*
 * Gathers series one at a time, checks each against the limits on values, years and series count,
 * and then moves the gathered set into a DataSet. Every warning and refusal goes through tell, so
 * the same text reaches the console and, when a list was given, the report. The naming helpers
 * build the phrases that messages use to point at a series, and they fall back to the data-file
 * line when the identifier is blank. Each series goes through add before fill, which empties the
 * builder; within_year_bound then checks the span of the filled set.
 */
#include "series/data_set_builder.hpp"

#include <algorithm>
#include <string>

#include "platform/character_columns.hpp"
#include "platform/console.hpp"
#include "platform/text_file.hpp"

namespace qb {

namespace {

// Shows the text first and then keeps it. A null list means the text goes to the console only.
void tell(const std::string& text, LoadWarnings* warnings) {
  console().put(text);
  if (warnings) warnings->push_back(text);
}

}  // namespace

std::string series_name(std::string_view id, std::optional<std::size_t> line, NameStyle style) {
  // An identifier of blanks alone counts as none. The name trims only trailing blanks, so leading
  // blanks stay in it. Both kLabel and kSentence give "Series ".
  if (!trim_blanks(id).empty()) return (style == NameStyle::kWithin ? "series " : "Series ") + trim_right(id);
  std::string name = style == NameStyle::kSentence ? "The series without an identifier" : "the series without an identifier";
  if (line) name += " on line " + std::to_string(*line);
  return name;
}

std::string series_name(const DataSet& data, std::size_t s, NameStyle style) {
  std::optional<std::size_t> line;
  // A zero entry, or a named_on list shorter than the set, means the line is unknown, so no line
  // is named.
  if (s < data.named_on.size() && data.named_on[s] > 0) line = data.named_on[s];
  return series_name(data.ids[s], line, style);
}

// For example, 3 gives ", as do 3 later lines".
std::string later_lines(int count) {
  if (count == 0) return {};
  if (count == 1) return ", as does one later line";
  return ", as do " + std::to_string(count) + " later lines";
}

namespace {

// The line that names a series, after the message about it.
std::string named_on(std::optional<std::size_t> line, const char* indent) {
  // Returns nothing when the line is unknown, so callers can append the result without testing.
  if (!line) return {};
  return format_record("(a,'It is named on line ',a,' of the data file.')", indent, std::to_string(*line));
}

}  // namespace

std::string long_series_refusal(std::string_view id, std::optional<std::size_t> line,
                                std::optional<std::size_t> named_on) {
  // `named_on` names the series, while `line` is where the value beyond the limit sits.
  std::string text = format_record("(/1x,'Data set refused: ',a,' holds more than ',i4,' values,'/1x,'the most this program can hold.')",
                                   series_name(id, named_on), kMaxYears);
  if (line) text += format_record("(1x,'Line ',a,' of the data file holds a value beyond them.')", std::to_string(*line));
  return text;
}

void DataSetBuilder::warn(const std::string& text) { tell(text, warnings_); }

bool DataSetBuilder::refuse(const std::string& text) {
  tell(text, warnings_);
  return false;
}

bool DataSetBuilder::add(std::string_view id, int first_year, std::vector<float> values,
                         std::optional<std::size_t> named_on_line) {
  // An empty series does not refuse the set. It is not stored and gets no identifier entry, so
  // later series numbers skip it.
  if (values.empty()) {
    warn(format_record("(/1x,'WARNING: ',a,' holds no values; it is left out.')", series_name(id, named_on_line, NameStyle::kLabel)) +
         named_on(named_on_line, "          "));
    return true;
  }
  // The length is checked before the years, so an overlong series gets the length refusal. add
  // passes no value line because it does not know one.
  if (static_cast<int>(values.size()) > kMaxYears) return refuse(long_series_refusal(id, std::nullopt, named_on_line));
  // Computed wide: a first year near the integer limit must not wrap.
  const long long last_year = static_cast<long long>(first_year) + static_cast<long long>(values.size()) - 1;
  // For example, first year 9990 with 20 values gives a last year of 10009, which is past
  // kLatestYear, so the set is refused.
  if (first_year < kEarliestYear || last_year > kLatestYear) {
    return refuse(format_record("(/1x,'Data set refused: ',a,' runs from the year ',a,' to ',a,';'/1x,'this program holds the years ',a,' to ',a,'.')",
                                series_name(id, named_on_line), std::to_string(first_year), std::to_string(last_year),
                                std::to_string(kEarliestYear), std::to_string(kLatestYear)) +
                  named_on(named_on_line, " "));
  }
  // size() counts the series already accepted, so the refusal comes when the limit is already held
  // and one more arrives.
  if (size() >= kMaxSeriesInSet) {
    std::string text = format_record("(/1x,'Data set refused: it holds more than ',i4,' series,'/1x,'the most this program can hold.')",
                                     kMaxSeriesInSet);
    if (named_on_line) {
      text += format_record("(1x,a,', named on line ',a,' of the data file, is one more.')",
                            series_name(id, named_on_line, NameStyle::kSentence), std::to_string(*named_on_line));
    }
    return refuse(text);
  }
  // One identifier may hold several segments of a core; segments that share
  // years are one series counted twice in every chronology.
  std::vector<std::size_t>& same_id = by_id_[trim_blanks(id)];
  for (std::size_t earlier : same_id) {
    const Series& e = series_[earlier];
    const long long e_last = static_cast<long long>(e.first_year) + static_cast<long long>(e.values.size()) - 1;
    if (first_year <= e_last && last_year >= e.first_year) {
      warn(format_record("(/1x,'WARNING: ',a,' number ',a,', the years ',a,' to ',a,', overlaps series number ',a,','/1x,'         the years ',a,' to ',a,', of the same identifier; both are kept.')",
                         series_name(id, named_on_line, NameStyle::kLabel), std::to_string(size() + 1), std::to_string(first_year),
                         std::to_string(last_year), std::to_string(earlier + 1), std::to_string(e.first_year),
                         std::to_string(e_last)) +
           named_on(named_on_line, "          "));
      // Only the first overlapping earlier series is named. Series numbers in the message count
      // from 1.
      break;
    }
  }
  // The index is taken before the push, so it is the new series' position.
  same_id.push_back(series_.size());
  // The identifier is cut or blank-padded to kIdLength columns. An unknown line is stored as 0.
  series_.push_back({fixed_columns(id, kIdLength), first_year, std::move(values), named_on_line.value_or(0)});
  return true;
}

void DataSetBuilder::fill(DataSet& data) {
  std::size_t rows = 0;
  // For example, series of 5 and 3 values give 5 rows. In the second column rows 3 and 4 keep
  // kMissing, because each column is copied from row 0.
  for (const auto& s : series_) rows = std::max(rows, s.values.size());
  data.x.resize(static_cast<int>(rows), size(), kMissing);
  data.spans.clear();
  data.ids.clear();
  data.named_on.clear();
  for (int col = 0; col < size(); ++col) {
    auto& s = series_[static_cast<std::size_t>(col)];
    std::copy(s.values.begin(), s.values.end(), data.x.column(col).begin());
    const int count = static_cast<int>(s.values.size());
    data.spans.push_back({s.first_year, s.first_year + count - 1, count});
    data.ids.push_back(std::move(s.id));
    data.named_on.push_back(s.named_on);
  }
  data.whole = span_of_set(data.spans);
  // Clearing the series and the identifier index leaves the builder empty and ready for another
  // set.
  series_.clear();
  by_id_.clear();
}

bool within_year_bound(const DataSet& data, LoadWarnings* warnings) {
  // A set without series reports a count of -19997, which passes this check.
  if (data.whole.count <= kMaxYears) return true;
  // The series at either end, so that the year read wrong can be found.
  std::size_t earliest = 0;
  std::size_t latest = 0;
  // Both ends start at series 0. The strict comparisons keep the lower index on a tie.
  for (std::size_t s = 1; s < data.spans.size(); ++s) {
    if (data.spans[s].first_year < data.spans[earliest].first_year) earliest = s;
    if (data.spans[s].last_year > data.spans[latest].last_year) latest = s;
  }
  tell(format_record("(/1x,'Data set refused: its series span ',a,' years, from ',a,' to ',a,';'/1x,'this program holds at most ',i4,' years.'/1x,a,' begins in the year ',a,', ',a,' ends in the year ',a,'.')",
                     std::to_string(data.whole.count), std::to_string(data.whole.first_year),
                     std::to_string(data.whole.last_year), kMaxYears, series_name(data, earliest, NameStyle::kSentence),
                     std::to_string(data.spans[earliest].first_year), series_name(data, latest),
                     std::to_string(data.spans[latest].last_year)),
       warnings);
  return false;
}

}  // namespace qb
