// The shipped theme data: every theme is usable and complete, the free ones are as meant,
// and every theme's text colour reads against what it is drawn on (WCAG contrast >= 4.5:1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/Resources.h"
#include "platform/render/Sprite.h"
#include "theme/UITheme.h"

namespace {

using platform::Color;

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Luminance(Color c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }
double Contrast(Color a, Color b) {
  double la = Luminance(a), lb = Luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}
Color Over(Color top, Color under) { return Color::Lerp(under.WithAlpha(1), top.WithAlpha(1), top.a); }

// The colours of the play background (bg/game.svg): its gradient stops, and its middle under
// the lilac halo at its strongest.
const Color kBackdrop[] = {Color::Hex(0x1b1550), Color::Hex(0x261b6e), Color::Hex(0x35207f),
                           Over(Color::Hex(0x6f58e8, 0.22f), Color::Hex(0x261b6e))};

// The colour tags the play field and the theme screen paint with.
const char* const kColorTags[] = {"background", "board", "cell", "accent", "glow", "score", "hud"};

class ThemeDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string fault;
    std::vector<std::string> faults;
    settings = game::LoadUIThemeSettings(resources, &sprites, "UIThemeSettings", &fault, &faults);
    ASSERT_TRUE(settings) << fault;
    for (const std::string& f : faults) ADD_FAILURE() << f;
  }
  platform::Resources resources;
  platform::SpriteLibrary sprites{resources.AssetDir() + "/sprites"};
  std::optional<game::UIThemeSettings> settings;
};

TEST_F(ThemeDataTest, SevenOrMoreCompleteThemesTwoOrThreeFreeTheContrastThemeAmongThem) {
  EXPECT_TRUE(settings->useUIThemes);
  EXPECT_GE(settings->allThemeConfigs.size(), 7u);
  int free = 0;
  for (const game::ThemeConfig& t : settings->allThemeConfigs) {
    SCOPED_TRACE(t.themeName);
    ASSERT_TRUE(t.IsUsable());
    EXPECT_NE(t.demoSprite, nullptr);
    for (std::string_view tag : game::kBlockTags) EXPECT_NE(t.uiTheme->FindSprite(tag), nullptr) << tag;
    for (const char* tag : kColorTags) EXPECT_NE(t.uiTheme->FindColor(tag), nullptr) << tag;
    if (t.IsFree()) ++free;
    else EXPECT_GT(t.unlockCost, 0);
  }
  EXPECT_GE(free, 2);
  EXPECT_LE(free, 3);
  const game::ThemeConfig* contrast = settings->Find("Theme7_Contrast");
  ASSERT_NE(contrast, nullptr);
  EXPECT_TRUE(contrast->IsFree());
  // The first start lands on the classic look.
  EXPECT_EQ(settings->defaultTheme, 0);
  EXPECT_EQ(settings->allThemeConfigs[0].themeName, "Theme1_Classic");
  EXPECT_TRUE(settings->allThemeConfigs[0].IsFree());
  // The list climbs by price, the free themes first.
  for (size_t i = 1; i < settings->allThemeConfigs.size(); ++i)
    EXPECT_LE(settings->allThemeConfigs[i - 1].unlockCost, settings->allThemeConfigs[i].unlockCost)
        << settings->allThemeConfigs[i].themeName;
  // The fallback tables are complete too.
  std::string fault;
  auto fallback = game::LoadUITheme(resources, &sprites, "UIThemes/DefaultTheme", &fault);
  ASSERT_NE(fallback, nullptr) << fault;
  for (std::string_view tag : game::kBlockTags) EXPECT_NE(fallback->FindSprite(tag), nullptr) << tag;
}

TEST_F(ThemeDataTest, TheScoreTextReadsOnTheThemedBackgroundInEveryTheme) {
  for (const game::ThemeConfig& t : settings->allThemeConfigs) {
    SCOPED_TRACE(t.themeName);
    const Color score = *t.uiTheme->FindColor("score");
    const Color veil = *t.uiTheme->FindColor("background");
    EXPECT_FLOAT_EQ(score.a, 1.f);
    for (Color backdrop : kBackdrop) EXPECT_GE(Contrast(score, Over(veil, backdrop)), 4.5);
  }
}

TEST(ThemeColours, HexColoursParseWithAndWithoutAlpha) {
  EXPECT_EQ(game::ParseHexColor("#ff8000"), Color::Hex(0xff8000));
  EXPECT_EQ(game::ParseHexColor("#ff800080"), Color::Hex(0xff8000, 128 / 255.f));
  for (const char* bad : {"", "ff8000", "#ff80", "#ff800g", "#ff8000801"}) EXPECT_FALSE(game::ParseHexColor(bad)) << bad;
}

}  // namespace
