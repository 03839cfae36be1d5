/*
 * Two helpers built on the ports: one fetches display text, the other sends the player to the
 * shop. A missing port gives an empty text or skips that step.
 */
#include "core/Ports.h"

namespace game {

std::string LocalizedTextOf(std::string_view tag) {
  ITexts* t = Port<ITexts>();
  if (!t) return {};
  std::optional<std::string> raw = t->GetLocalizedTextForTag(tag);
  if (!raw) return {};
  std::string out;
  out.reserve(raw->size());
  for (size_t i = 0; i < raw->size(); ++i) {
    if ((*raw)[i] == '\\' && i + 1 < raw->size() && (*raw)[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back((*raw)[i]);
    }
  }
  return out;
}

void OpenShopFor(int price) {
  // The price is set before the shop opens, so it is there when the shop appears.
  if (ICoins* coins = Port<ICoins>()) coins->SetWantedPrice(price);
  if (IScreens* screens = Port<IScreens>())
    if (platform::GameObject* shop = screens->GetScreen(IScreens::Screen::Shop)) screens->Open(shop);
}

}  // namespace game
