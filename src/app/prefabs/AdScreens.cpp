#include "app/prefabs/AdScreens.h"

#include "ui/CanvasScaleSetter.h"

#include <algorithm>

#include "ads/AdManager.h"
#include "ads/AdOverlay.h"
#include "ads/DemoAdNetwork.h"
#include "ads/DemoAdViews.h"
#include "ads/YandexAds.h"
#include "ads/YandexBanner.h"
#include "ads/YandexInterstitial.h"
#include "ads/YandexRewarded.h"
#include "app/Kit.h"
#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace app {

using namespace platform;
namespace colors = kit::colors;
namespace anchor = kit::anchor;

namespace {

constexpr Color kAdBackdrop = Color::Hex(0x0b0726);
constexpr Color kAdHeader = Color::Hex(0x1c1452);

// A child stretched along the top (or bottom) edge of its parent, `height` tall.
GameObject* Band(GameObject* parent, std::string name, bool top, float height) {
  GameObject* o = parent->GetScene().CreateObject(std::move(name), parent);
  o->SetAnchorMin({0, top ? 1.f : 0.f});
  o->SetAnchorMax({1, top ? 1.f : 0.f});
  o->SetPivot({0.5f, top ? 1.f : 0.f});
  o->SetAnchoredPosition({0, 0});
  o->SetSizeDelta({0, height});
  return o;
}

void SortAbove(GameObject* o, int order) {
  auto* c = o->AddComponent<Canvas>();
  c->overrideSorting = true;
  c->sortingOrder = order;
}

Text* Shadowed(Text* t) {
  t->shadowColor = colors::Shadow;
  t->shadowOffset = {0, -2};
  return t;
}

// ---- the full-screen ad ------------------------------------------------------------------

game::DemoAdScreen* BuildAdScreen(Scene& scene, GameObject* canvas) {
  GameObject* root = kit::Screen(scene, canvas, "AdScreen");
  SortAbove(root, kAdScreenSortOrder);
  auto* group = root->AddComponent<CanvasGroup>();
  auto* view = root->AddComponent<game::DemoAdScreen>();
  view->group = group;

  // Everything behind the ad is covered and takes no touch while it shows.
  GameObject* backdrop = kit::Fill(root, "Backdrop");
  kit::AddSolid(backdrop, kAdBackdrop)->raycastTarget = true;

  // Header: what this is (an advertisement), the seconds left, and the way out.
  GameObject* header = Band(root, "Header", true, 124);
  kit::AddSolid(header, kAdHeader);
  GameObject* badge = kit::Rect(header, "AdBadge", anchor::Left, {24, -2}, {300, 72});
  kit::AddSliced(badge, "ui/panel-header", Color::White(), 0.55f);
  GameObject* title = kit::Fill(badge, "txt-advertisement", 22, 8, 22, 6);
  Shadowed(kit::AddLocalizedText(title, "txt-advertisement", 34, colors::TextLight))->wrap = false;

  GameObject* timerPill = kit::Rect(header, "Timer", anchor::Right, {-122, 0}, {124, 64});
  kit::AddSliced(timerPill, "ui/badge", Color::White(), 0.5f);
  GameObject* clock = kit::Rect(timerPill, "icon", anchor::Left, {14, 0}, {36, 36});
  kit::AddImage(clock, "icons/clock", colors::TextSoft)->preserveAspect = true;
  GameObject* timer = kit::Fill(timerPill, "txt-ad-timer", 52, 4, 12, 4);
  Text* timerText = kit::AddText(timer, "5", 34, colors::TextLight);
  timerText->wrap = false;
  view->timer = timerText;
  view->timerPill = timerPill;

  GameObject* close = kit::IconButton(header, "btn-close", "icons/close", anchor::Right, {-20, 0}, 84,
                                      kit::ButtonStyle::Red);
  view->closeButton = kit::ButtonOf(close);

  // The ad itself; a tap on it is a click on the ad.
  GameObject* creative = kit::Fill(root, "Creative", 40, 330, 40, 156);
  Image* art = kit::AddImage(creative, "ads/demo-ad");
  art->preserveAspect = true;
  art->raycastTarget = true;
  view->creative = creative->AddComponent<Button>();
  view->creative->pressedScale = 1.f;

  // Footer: a note on the demo and the video's progress; the reward line below them (a
  // rewarded video only; without it the footer moves down into its place).
  GameObject* footer = kit::Rect(root, "Footer", anchor::Bottom, {0, 150}, {640, 150});
  kit::Label(footer, "txt-ad-demo", "txt-ad-demo", anchor::Top, {0, 0}, {640, 84}, 24, colors::TextSoft, false);
  GameObject* track = kit::Rect(footer, "Progress", anchor::Bottom, {0, 18}, {600, 24});
  kit::AddSliced(track, "ui/bar-track", Color::White(), 0.75f);
  GameObject* fill = kit::Fill(track, "Fill");
  kit::AddSliced(fill, "ui/bar-fill", Color::White(), 0.75f);
  view->progressFill = fill;
  view->footer = footer;
  view->footerDrop = 90;

  GameObject* reward = kit::Rect(root, "RewardLine", anchor::Bottom, {0, 64}, {540, 80});
  kit::AddSliced(reward, "ui/badge", Color::White(), 0.6f);
  GameObject* icon = kit::Rect(reward, "icon", anchor::Left, {44, 0}, {52, 52});
  Image* rewardIcon = kit::AddImage(icon, "icons/video");
  rewardIcon->preserveAspect = true;
  view->rewardIcon = rewardIcon;
  view->watchingIcon = kit::LoadSprite(scene, "icons/video");
  view->earnedIcon = kit::LoadSprite(scene, "icons/check");
  view->watchingColor = colors::Gold;
  view->earnedColor = colors::Good;
  GameObject* rewardLabel = kit::Fill(reward, "txt-ad-reward", 100, 6, 36, 6);
  Text* rewardText = Shadowed(kit::AddText(rewardLabel, "", 32, colors::Gold));
  rewardText->wrap = false;
  view->rewardLine = reward;
  view->rewardText = rewardText;
  return view;
}

// ---- the banner strip --------------------------------------------------------------------

game::DemoBannerStrip* BuildBannerStrip(Scene& scene, GameObject* canvas) {
  // The reserved band is drawn across the width; only the banner itself takes touches.
  GameObject* area = Band(canvas, "AdBannerArea", false, game::YandexBanner::kStripHeight);
  SortAbove(area, kBannerSortOrder);
  kit::AddSolid(area, Color::Hex(0x0b0726, 0.92f));
  auto* strip = area->AddComponent<game::DemoBannerStrip>();
  (void)scene;

  GameObject* banner =
      kit::Rect(area, "AdBanner", anchor::Bottom, {0, 0}, {game::YandexBanner::kStripWidth, game::YandexBanner::kStripHeight});

  // The demo creative: a light card with the ad art, a line of text and a play mark.
  GameObject* creative = kit::Fill(banner, "Creative", 4, 6, 4, 6);
  Image* card = kit::AddSliced(creative, "ui/panel", Color::White(), 0.4f);
  card->raycastTarget = true;
  strip->button = creative->AddComponent<Button>();
  strip->button->pressedScale = 1.f;
  strip->creative = creative;

  GameObject* thumb = kit::Rect(creative, "Thumb", anchor::Left, {12, 0}, {58, 80});
  kit::AddImage(thumb, "ads/demo-ad")->preserveAspect = true;
  // The "ad" mark over two lines of text, both at the legible size.
  GameObject* tag = kit::Rect(creative, "txt-advertisement", anchor::TopLeft, {84, -2}, {300, 30});
  kit::AddLocalizedText(tag, "txt-advertisement", Text::kLegibleSize, colors::TextMuted, true, HAlign::Left)->wrap = false;
  GameObject* line = kit::Rect(creative, "txt-ad-demo", anchor::BottomLeft, {84, 2}, {456, 56});
  Text* lineText = kit::AddLocalizedText(line, "txt-ad-demo", Text::kLegibleSize, colors::TextOnPanel, false, HAlign::Left);
  lineText->lineSpacing = 0.92f;
  GameObject* play = kit::Rect(creative, "Play", anchor::Right, {-12, 0}, {66, 66});
  kit::AddImage(play, "ui/button-round");
  GameObject* playIcon = kit::Rect(play, "icon", anchor::Center, {2, 2}, {34, 34});
  kit::AddImage(playIcon, "icons/play")->preserveAspect = true;

  // No ad to show: the strip stays, marked as ad space.
  GameObject* placeholder = kit::Fill(banner, "Placeholder", 4, 6, 4, 6);
  kit::AddSliced(placeholder, "ui/badge", Color::White(), 0.4f);
  GameObject* ph = kit::Fill(placeholder, "txt-advertisement", 20, 10, 20, 10);
  kit::AddLocalizedText(ph, "txt-advertisement", 24, colors::TextSoft, false)->wrap = false;
  strip->placeholder = placeholder;
  return strip;
}

// ---- the countdown overlay ---------------------------------------------------------------

game::AdOverlay* BuildOverlay(GameObject* canvas) {
  GameObject* root = kit::Fill(canvas, "AdOverlay");
  root->SetActive(false);  // hidden until an announcement
  SortAbove(root, kAdOverlaySortOrder);
  auto* group = root->AddComponent<CanvasGroup>();
  // Hidden until an announcement: transparent, not interactive, not blocking.
  group->alpha = 0;
  group->interactable = false;
  group->blocksRaycasts = false;

  GameObject* dim = kit::Fill(root, "Dim");
  kit::AddSolid(dim, colors::Dim)->raycastTarget = true;  // the board below takes no touch

  GameObject* panel = kit::Rect(root, "Panel", anchor::Center, {0, 40}, {560, 330});
  kit::AddSliced(panel, "ui/panel-dark");
  GameObject* icon = kit::Rect(panel, "icon", anchor::Top, {0, -44}, {104, 104});
  kit::AddImage(icon, "icons/clock")->preserveAspect = true;
  GameObject* label = kit::Rect(panel, "txt-ad-break", anchor::Bottom, {0, 40}, {500, 150});
  Text* text = Shadowed(kit::AddText(label, "", 52, colors::TextLight));

  auto* overlay = root->AddComponent<game::AdOverlay>();
  overlay->canvasGroup = group;
  overlay->text = text;
  return overlay;
}

}  // namespace

void AddAdControllers(Engine& engine, GameObject* controllers, GameObject* canvas, int adFillPercent) {
  Scene& scene = engine.GetScene();
  scene.Construct([&]() -> GameObject* {
    // The network's own canvas, scaled like the game's: its views are not the game's screens.
    GameObject* adCanvas = scene.CreateObject("AdCanvas");
    auto* scaler = adCanvas->AddComponent<CanvasScaler>();
    if (const CanvasScaler* main = canvas ? canvas->GetComponent<CanvasScaler>() : nullptr) {
      scaler->referenceResolution = main->referenceResolution;
      scaler->matchWidthOrHeight = main->matchWidthOrHeight;
      if (canvas->GetComponent<game::CanvasScaleSetter>()) adCanvas->AddComponent<game::CanvasScaleSetter>();
    }
    // Views first, so they exist when the controllers wake.
    game::DemoBannerStrip* strip = BuildBannerStrip(scene, adCanvas);
    game::DemoAdScreen* screen = BuildAdScreen(scene, adCanvas);
    game::AdOverlay* overlay = BuildOverlay(canvas ? canvas : adCanvas);

    auto* network = scene.CreateObject("AdNetwork", controllers)->AddComponent<game::DemoAdNetwork>();
    network->SetFillPercent(std::clamp(adFillPercent, 0, 100));
    network->adScreen = screen;
    network->bannerStrip = strip;

    GameObject* adsObject = scene.CreateObject("YandexAds", controllers);
    auto* ads = adsObject->AddComponent<game::YandexAds>();
    auto* banner = scene.CreateObject("BannerAd", adsObject)->AddComponent<game::YandexBanner>();
    banner->adUnitId = kBannerAdUnitId;
    auto* interstitial = scene.CreateObject("InterstitialAd", adsObject)->AddComponent<game::YandexInterstitial>();
    interstitial->adUnitId = kInterstitialAdUnitId;
    auto* rewarded = scene.CreateObject("RewardedAd", adsObject)->AddComponent<game::YandexRewarded>();
    rewarded->adUnitId = kRewardedAdUnitId;
    ads->banner = banner;
    ads->interstitial = interstitial;
    ads->rewarded = rewarded;
    ads->adOverlay = overlay;

    scene.CreateObject("AdManager", controllers)->AddComponent<game::AdManager>();
    return adsObject;
  });
}

}  // namespace app
