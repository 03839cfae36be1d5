// Themes through the real binary: a theme bought with coins, another selected, a game played
// and left; after a restart the choice, the unlocked set and the coins are kept, and the
// restored board is drawn in the chosen theme.
#include <SDL_image.h>

#include "e2e/GameProcess.h"

namespace {

using e2e::json;

// Follows one theme choice through three launches on the same folder and ends by checking a colour
// on screen. The first launch stores 100 coins; the second buys one theme, selects another and
// places a block in the top left corner; the third reads the choice back and takes a screenshot.
// PixelAt samples that block, the shape id in the restored board picks the expected colour, and
// Near compares the two.
struct Rgb {
  int r, g, b;
};

// The pixel at (x, y) of a PNG file, or nullopt.
std::optional<Rgb> PixelAt(const std::string& png, int x, int y) {
  SDL_Surface* raw = IMG_Load(png.c_str());
  if (!raw) return std::nullopt;
  // In this format a little-endian machine holds the bytes as red, green, blue, alpha, whatever
  // the PNG used, so p[0] to p[2] below can be read directly.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return std::nullopt;
  std::optional<Rgb> out;
  // A point outside the image leaves out empty, and the surface is still freed below.
  if (x >= 0 && y >= 0 && x < s->w && y < s->h) {
    // Rows lie pitch bytes apart, which can be more than 4 * w: (10, 2) is at 2 * pitch + 40.
    const auto* p = static_cast<const std::uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch + x * 4;
    out = Rgb{p[0], p[1], p[2]};
  }
  SDL_FreeSurface(s);
  return out;
}

// The two closest colours in the test's palette, e69f00 and d55e00, differ by 17 + 65 + 0 = 82, so
// a pixel less than 40 away from one cannot also match the other.
bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 40; }

json ThemeEntry(const json& state, const std::string& name) {
  for (const json& t : state["themes"])
    if (t["name"] == name) return t;
  // A missing theme gives null; its fields then read as null too, and the caller's comparison
  // fails instead of throwing.
  return nullptr;
}

TEST(ThemesEndToEnd, ABoughtThemeAndTheChoiceSurviveARestartAndTheBoardFollows) {
  const e2e::TempDir dir("themes");
  {
    e2e::GameProcess game(dir.path());
    ASSERT_TRUE(game.SkipFirstLaunch());
    ASSERT_EQ(game.Ask({{"cmd", "set_pref"}, {"key", "coinBalance"}, {"int", 100}})["ok"], true);
  }
  {
    e2e::GameProcess game(dir.path());
    game.Advance(4.2);
    json s = game.State();
    EXPECT_EQ(s["theme"], "Theme1_Classic");
    ASSERT_EQ(s["themes"].size(), 7u) << s.dump();
    EXPECT_EQ(s["themes"][0], (json{{"name", "Theme1_Classic"}, {"unlocked", true}, {"current", true}, {"price", 0}}));
    EXPECT_EQ(ThemeEntry(s, "Theme2_Candy")["unlocked"], false);

    ASSERT_EQ(game.Tap("btn-theme")["ok"], true);
    EXPECT_EQ(game.State()["active"].back(), "SelectTheme");
    EXPECT_EQ(game.Ask({{"cmd", "find"}, {"name", "Theme2_Candy/btn-unlock"}})["active"], true);
    ASSERT_EQ(game.Tap("Theme2_Candy/btn-unlock")["ok"], true);
    s = game.State();
    // The theme costs 30 of the 100 coins, and buying it also makes it the current one.
    EXPECT_EQ(s["coins"], 70);
    EXPECT_EQ(s["theme"], "Theme2_Candy");
    EXPECT_EQ(game.Ask({{"cmd", "find"}, {"name", "Theme2_Candy/btn-active"}})["active"], true);
    EXPECT_EQ(game.Ask({{"cmd", "find"}, {"name", "Theme1_Classic/btn-select"}})["active"], true);
    // Selected without a purchase: the next launch still has 70 coins. Since it is not the theme
    // just bought, the restart checks the choice and the unlock separately.
    ASSERT_EQ(game.Tap("Theme7_Contrast/btn-select")["ok"], true);
    ASSERT_EQ(game.Tap("SelectTheme/btn-close")["ok"], true);
    ASSERT_EQ(game.Tap("btn-classic")["ok"], true);
    game.Advance(1);
    // This is the cell sampled at the end, so the shape has to cover it.
    ASSERT_EQ(game.Ask({{"cmd", "drag_shape"}, {"container", 0}, {"row", 0}, {"column", 0}})["placed"], true);
    game.Advance(1);
    game.Ask({{"cmd", "app"}, {"state", "background"}});
  }
  e2e::GameProcess game(dir.path(), {"--seed", "7", "--render", "software", "--size", "540x960"});
  json s = game.State();
  EXPECT_EQ(s["theme"], "Theme7_Contrast");
  EXPECT_EQ(s["coins"], 70);
  EXPECT_EQ(ThemeEntry(s, "Theme2_Candy")["unlocked"], true);
  EXPECT_EQ(ThemeEntry(s, "Theme3_Neon")["unlocked"], false);
  EXPECT_EQ(ThemeEntry(s, "Theme7_Contrast")["current"], true);
  json prefs = game.Ask({{"cmd", "prefs"}})["prefs"];
  EXPECT_EQ(prefs["currentThemeName"], "Theme7_Contrast");
  EXPECT_EQ(prefs["ThemeUnlockStatus_Theme2_Candy"], 1);

  game.Advance(4.2);
  ASSERT_EQ(game.Tap("btn-classic")["ok"], true);
  game.Advance(1);
  s = game.State();
  ASSERT_TRUE(s["playfield"].is_object()) << s.dump();
  // An empty cell holds -1. The tag lookup below relies on this check, as -1 would come out as tag
  // 2.
  ASSERT_GE(s["playfield"]["cells"][0][0].get<int>(), 0) << "the saved board came back";
  // The top left cell, on the left of its face, below the top sheen: the block's own colour,
  // which must be one of the high-contrast theme's.
  json board = game.Ask({{"cmd", "find"}, {"name", "Board"}});
  ASSERT_EQ(board["found"], true);
  // The board is ten cells wide. With a width of 500 a cell is 50, and the sample lies 10 right of
  // and 31 below the board's corner.
  const double cell = board["rect"][2].get<double>() / 10;
  const std::string shot = (dir.path() / "restored.png").string();
  ASSERT_EQ(game.Ask({{"cmd", "screenshot"}, {"path", shot}})["ok"], true);
  std::optional<Rgb> px = PixelAt(shot, static_cast<int>(board["rect"][0].get<double>() + cell * 0.2),
                                  static_cast<int>(board["rect"][1].get<double>() + cell * 0.62));
  ASSERT_TRUE(px.has_value());
  const Rgb contrast[] = {{0xf0, 0xe4, 0x42}, {0xe6, 0x9f, 0x00}, {0xd5, 0x5e, 0x00}, {0xcc, 0x79, 0xa7}, {0x00, 0x72, 0xb2},
                          {0x56, 0xb4, 0xe9}, {0x00, 0x9e, 0x73}, {0xee, 0xee, 0xee}, {0x3c, 0x3c, 0x4c}};
  // The sprite tag of a standard shape id (assets/shapes/standard.xml).
  const int id = s["playfield"]["cells"][0][0].get<int>();
  // The ranges are tried in rising order: id 5 fails <= 2, passes <= 6 and gets tag 3, while 18
  // and above get 9.
  const int tag = id == 0 ? 1 : id <= 2 ? 2 : id <= 6 ? 3 : id == 7 ? 4 : id <= 9 ? 5 : id <= 11 ? 6 : id <= 13 ? 7 : id <= 17 ? 8 : 9;
  // Tags count from 1 and the array from 0, so tag 3 takes d55e00 and tag 9 the last of the nine
  // entries.
  const Rgb want = contrast[tag - 1];
  EXPECT_TRUE(Near(*px, want)) << "tag " << tag << ": pixel " << px->r << "," << px->g << "," << px->b;
}

}  // namespace
