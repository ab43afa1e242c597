#include "kitcheck/NearName.h"

#include <algorithm>

#include "pathtext/PathText.h"

namespace kitcheck {

size_t EditDistance(std::string_view a, std::string_view b, size_t limit,
                    std::vector<size_t>& row) {
  const size_t n = a.size(), m = b.size();
  if ((n > m ? n - m : m - n) >= limit) return limit;
  row.assign(m + 1, limit);  // cells never reached stay at the limit
  for (size_t j = 0; j <= m && j < limit; ++j) row[j] = j;
  for (size_t i = 1; i <= n; ++i) {
    const size_t from = i >= limit ? i - limit + 1 : 1;
    const size_t to = std::min(m, i + limit - 1);
    size_t diagonal = row[from - 1];
    row[from - 1] = from == 1 ? std::min(i, limit) : limit;
    size_t least = row[from - 1];
    for (size_t j = from; j <= to; ++j) {
      const size_t above = row[j];
      const size_t change =
          diagonal + (pathtext::AsciiLower(a[i - 1]) == pathtext::AsciiLower(b[j - 1]) ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, change, limit});
      diagonal = above;
      least = std::min(least, row[j]);
    }
    if (least >= limit) return limit;
  }
  return row[m];
}

}  // namespace kitcheck
