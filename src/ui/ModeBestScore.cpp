/*
 * Reads one stored integer per refresh and lets it drive both the label text and the visibility of
 * the display.
 */
#include "ui/ModeBestScore.h"

#include <string>

#include "core/NumberText.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/ui/Graphic.h"
#include "save/PrefKeys.h"
#include "core/ButtonPress.h"

namespace game {

void ModeBestScore::OnEnable() { Refresh(); }

void ModeBestScore::Refresh() {
  // A missing key reads as 0, which hides the display below.
  const int best = GetScene().GetServices().prefs->GetInt(save::keys::BestScore.With(ModeName(mode)), 0);
  if (label) label->SetText(FormatNumber(best));
  if (display) display->SetActive(best > 0);
}

}  // namespace game
