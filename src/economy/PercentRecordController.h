// The score-percentile table: which share of players a final score places the player among
// ("top p %"). Loaded once when the controller starts from a text resource of rows
// "percentage,score" (a "%" in the first field is ignored, "\r\n" line ends are fine), in
// ascending order of score starting at 0. The first row that lacks a field, holds something
// that is not a number, or repeats a score ends the table; the rows before it are kept.
// Lookups walk the rows: the percentage of the highest threshold strictly below the score.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Singleton.h"

namespace game {

class PercentRecordController : public platform::Singleton<PercentRecordController> {
 public:
  // Layout data: the resource path of the table (assets/percentile.txt).
  std::string file = "percentile.txt";
  // score threshold -> percentage, in the order of the file's rows.
  std::vector<std::pair<float, float>> percents;
  std::vector<float> handledPercents{50, 30, 20, 10, 5, 3, 2, 1, 0.5f, 0.3f, 0.1f, 0.05f, 0.01f};
  std::vector<float> completedPercents;

  void Start() override;

  // Replaces the table with the rows of `text` (the loading rules above).
  void LoadTable(std::string_view text);
  // The percentage for a final score. Below or at the first threshold: the score-0 row, or the
  // first row when the table has no score-0 row; 100 when the table is empty.
  float GetPercent(int score) const;
  // Announces the largest milestone that the score's percentage has reached and that has not
  // been announced in this run, with a short alert and the game-over sound.
  void HandleScore(int score);

  // A float as the game writes numbers in texts: shortest round-trip form, "." as the decimal
  // point, no exponent for ordinary values ("50", "2.5", "0.05").
  static std::string FormatFloat(float value);
  // A decimal number in the culture-neutral format (optional sign, optional exponent,
  // surrounding blanks); false when the text is not exactly such a number.
  static bool ParseNumber(std::string_view text, float& out);
};

}  // namespace game
