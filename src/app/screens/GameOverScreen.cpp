// The game-over screen ("GameOver"): the final score large, a "new best score" ribbon with a
// burst of confetti when the score beats the mode's best, the best score with a crown, the
// percentile line (classic mode only), and home and replay.
#include "app/Kit.h"
#include "app/screens/Screens.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Particles.h"
#include "ui/GameOver.h"

namespace app::screens {

using namespace app::kit;
using platform::Image;
using platform::Text;

GameObject* BuildGameOver(Scene& scene, GameObject* canvas) {
  Dialog d = MakeDialog(scene, canvas, "GameOver", "txt-game-over", {600, 940}, false);
  auto* over = d.root->AddComponent<game::GameOver>();

  GameObject* scoreCaption = Label(d.body, "txt-score-caption", "txt-score", anchor::Top, {0, -16}, {480, 48}, sizes::Body, colors::TextMuted);
  GameObject* score = PlainLabel(d.body, "txt-score", "0", anchor::Top, {0, -62}, {500, 130}, 112, colors::TextOnPanel);
  over->txtScore = score->GetComponent<Text>();
  over->txtScore->wrap = false;
  over->txtScore->minFontSize = 60;

  // The celebration: a gold ribbon under the score and confetti from behind it.
  GameObject* ribbon = Rect(d.body, "NewBest", anchor::Top, {0, -196}, {440, 72});
  AddSliced(ribbon, "ui/ribbon", Color::White(), 72 / 48.f);
  GameObject* ribbonText = Fill(ribbon, "txt-new-best", 62, 10, 62, 6);
  Text* rt = AddLocalizedText(ribbonText, "txt-new-best", 30, colors::TextLight);
  rt->wrap = false;
  rt->minFontSize = 18;
  rt->shadowColor = Color::Hex(0x8a4a00, 0.6f);
  rt->shadowOffset = {0, -2};
  ribbon->SetActive(false);
  over->newBestBadge = ribbon;

  GameObject* burstAt = Rect(d.window, "Confetti", anchor::Top, {0, -220}, {10, 10});
  auto* burst = burstAt->AddComponent<platform::ParticleBurst>();
  burst->sprite = LoadSprite(scene, "fx/square");
  burst->count = 70;
  burst->lifetime = 1.6f;
  burst->speedMin = 350;
  burst->speedMax = 900;
  burst->angleMin = 20;
  burst->angleMax = 160;
  burst->gravity = -1100;
  burst->sizeMin = 12;
  burst->sizeMax = 24;
  burst->palette = {Color::Hex(0xffc21f), Color::Hex(0xff4fa8), Color::Hex(0x4a6cff), Color::Hex(0x2bd27a),
                    Color::Hex(0x1fb8f2), Color::Hex(0xa452ff)};
  over->celebration = burst;
  // Drawn right after the card's panel, under the title, the score and the best score, so the
  // confetti never hides them.
  burstAt->SetSiblingIndex(0);

  // Best score: a crown, the caption and the number on a dark strip.
  GameObject* bestRow = Rect(d.body, "Best", anchor::Top, {0, -290}, {440, 84});
  AddSliced(bestRow, "ui/panel-dark", Color::White(), 84 / 128.f);
  GameObject* crown = Rect(bestRow, "icon", anchor::Left, anchor::Center, {50, 3}, {58, 58});
  AddImage(crown, "icons/crown", colors::Gold)->preserveAspect = true;
  GameObject* caption = Fill(bestRow, "txt-best-caption", 88, 8, 190, 6);
  Text* ct = AddLocalizedText(caption, "txt-best-score", sizes::Body, colors::TextSoft, true, platform::HAlign::Left);
  ct->wrap = false;
  GameObject* best = Rect(bestRow, "txt-best-score", anchor::Right, {-24, 0}, {170, 70});
  best->SetPivot({1, 0.5f});
  over->txtBestScore = AddText(best, "0", 44, colors::Gold, true, platform::HAlign::Right);
  over->txtBestScore->wrap = false;

  GameObject* percent = PlainLabel(d.body, "txt-percent", "", anchor::Top, {0, -398}, {500, 96}, sizes::Body,
                                   colors::TextOnPanel);
  over->txtPercent = percent->GetComponent<Text>();
  over->txtPercent->minFontSize = 22;

  // The rows stack from the top; the ribbon and the percent line take room only when shown.
  // Title and margins (132), the gap above the buttons (78) and the buttons' block (236).
  over->cardRows = {{scoreCaption, 16}, {score, -2}, {ribbon, 4}, {bestRow, 22}, {percent, 24}};
  over->cardWindow = d.window;
  over->cardFixedHeight = 132 + 78 + 236;

  // Play again is the primary action; home sits under it.
  GameObject* replay = TextButton(d.body, "btn-replay", ButtonStyle::Green, "txt-replay", anchor::Bottom, {0, 128},
                                  {420, 108}, "icons/restart");
  GameObject* home = TextButton(d.body, "btn-home", ButtonStyle::Orange, "txt-home", anchor::Bottom, {0, 4},
                                {420, 108}, "icons/home");
  OnClick(home, [over] { over->OnHomeButtonPressed(); });
  OnClick(replay, [over] { over->OnReplayButtonPressed(); });
  return d.root;
}

}  // namespace app::screens
