/*
 * Turns a final score into a percentage and announces milestones. Loading fills the table that the
 * lookup walks, and the score handler compares the looked-up percentage with the milestones not
 * yet announced. Without a table the lookup gives 100, which is above each default milestone, so
 * nothing is announced.
 */
#include "economy/PercentRecordController.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "core/ButtonPress.h"
#include "core/Extentions.h"
#include "core/Ports.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Services.h"

namespace game {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}
}  // namespace

bool PercentRecordController::ParseNumber(std::string_view text, float& out) {
  std::string_view s = Trim(text);
  bool negative = false;
  // The sign is taken off here because from_chars accepts no leading plus. A second sign, as in
  // "+-5", then fails the digit test below.
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Digits, a point and an exponent only: no "inf", "nan" or hexadecimal forms.
  if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '.')) return false;
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // The whole text must be consumed, so "5x" fails, and out is written only on success.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
  out = negative ? -v : v;
  return true;
}

std::string PercentRecordController::FormatFloat(float value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return "0";
  std::string s(buf, end);
  // Values written with an exponent by the shortest form (1e-05) read better in full.
  if (s.find('e') != std::string::npos) {
    // The shortest form also picks an exponent for round large values: 100000 comes out as 1e+05
    // and is rewritten as 100000.
    auto [e2, ec2] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec2 == std::errc()) s.assign(buf, e2);
  }
  return s;
}

void PercentRecordController::Start() {
  std::optional<std::string> text = GetScene().GetServices().resources->LoadText(file);
  if (!text) {
    platform::Log::Error("The percentile table '" + file + "' is missing; the game-over screen shows 100%");
    return;
  }
  LoadTable(*text);
}

void PercentRecordController::LoadTable(std::string_view text) {
  percents.clear();
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view row = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    // One past the end stops the loop after a last row without a line break. A closing line break
    // leaves an empty row, which has no comma and ends the table.
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;

    const size_t comma = row.find(',');
    if (comma == std::string_view::npos) return;
    std::string_view second = row.substr(comma + 1);
    second = second.substr(0, second.find(','));  // fields after the second are not read
    std::string first(row.substr(0, comma));
    std::erase(first, '%');
    float score = 0, percent = 0;
    if (!ParseNumber(second, score) || !ParseNumber(first, percent)) return;
    for (const auto& [s, p] : percents)
      if (s == score) return;
    percents.emplace_back(score, percent);
  }
}

float PercentRecordController::GetPercent(int score) const {
  if (percents.empty()) return 100.f;
  const float s = static_cast<float>(score);
  // Stays 0 when no threshold is below the score, so the second loop then looks for the score-0
  // row.
  float key = 0;
  for (const auto& [threshold, percent] : percents) {
    // Stopping here relies on ascending rows. With thresholds 0, 500 and 1000, a score of 1000
    // takes the row of 500 and 1001 the row of 1000.
    if (!(threshold < s)) break;
    key = threshold;
  }
  for (const auto& [threshold, percent] : percents)
    if (threshold == key) return percent;
  return percents.front().second;
}

void PercentRecordController::HandleScore(int score) {
  const float p = GetPercent(score);
  float milestone = -1;
  for (float m : handledPercents) {
    // A smaller percentage is better, and the milestones run downwards, so the first one reached
    // and not yet announced is the largest. At 4 percent successive calls announce 50, 30, 20, 10
    // and 5, one per call, then nothing.
    if (p > m) continue;
    bool done = false;
    for (float c : completedPercents) done = done || c == m;
    if (done) continue;
    milestone = m;
    break;
  }
  if (milestone < 0) return;
  // Recorded before the alert is looked up, so the milestone is used up even when no alert window
  // is found.
  completedPercents.push_back(milestone);

  std::string message;
  if (ITexts* texts = Port<ITexts>()) message = texts->GetLocalizedTextForTag("txt-percent").value_or(std::string());
  message = Extentions::ReplaceAll(std::move(message), "x", FormatFloat(milestone));

  IScreens* screens = Port<IScreens>();
  platform::GameObject* window = screens ? screens->GetScreen(IScreens::Screen::Alert) : nullptr;
  if (IAlertMessage* alert = window ? window->GetComponent<IAlertMessage>() : nullptr) alert->ShowMessage(std::move(message));
  press::GameOverSound();
}

}  // namespace game
