// The score-percentile table reader: any text gives a table of distinct scores, each lookup
// answers a percentage of the table (or 100 for an empty one), and the table written back in
// the game's number format reads back as the same table.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "economy/PercentRecordController.h"

using game::PercentRecordController;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static PercentRecordController table;
  table.LoadTable(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto rows = table.percents;
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = i + 1; j < rows.size(); ++j) FUZZ_CHECK(!(rows[i].first == rows[j].first), "distinct scores");
  for (int score : {-1, 0, 1, 250, 1000, 123456, INT32_MAX}) {
    const float p = table.GetPercent(score);
    bool known = rows.empty() ? p == 100.f : false;
    for (const auto& [s, q] : rows) known = known || q == p || (q != q && p != p);
    FUZZ_CHECK(known, "a lookup answers a percentage of the table");
  }
  std::string text;
  for (const auto& [score, percent] : rows)
    text += PercentRecordController::FormatFloat(percent) + "%," + PercentRecordController::FormatFloat(score) + "\n";
  table.LoadTable(text);
  FUZZ_CHECK(table.percents.size() == rows.size(), "the written table has as many rows");
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& a = rows[i];
    const auto& b = table.percents[i];
    FUZZ_CHECK((a.first == b.first || (a.first != a.first && b.first != b.first)) &&
                   (a.second == b.second || (a.second != a.second && b.second != b.second)),
               "the written table reads back equal");
  }
  return 0;
}
