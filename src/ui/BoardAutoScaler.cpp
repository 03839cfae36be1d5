/*
 * Fits the board to the nearest enclosing scaled canvas and derives square grid cells from the
 * resulting width. Awake fills in only the references the layout left empty; ChangeSize does
 * nothing until both are known.
 */
#include "ui/BoardAutoScaler.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"

namespace game {

void BoardAutoScaler::Awake() {
  if (!gridLayout) gridLayout = gameObject()->GetComponent<platform::GridLayoutGroup>();
  if (!canvasRectTransform)
    for (platform::GameObject* o = gameObject()->Parent(); o; o = o->Parent())
      if (o->GetComponent<platform::CanvasScaler>()) {
        canvasRectTransform = o;
        break;
      }
}

float BoardAutoScaler::Size() const { return gridLayout ? gridLayout->cellSize.x / DefaultSize : 1.f; }

void BoardAutoScaler::ChangeSize() {
  if (!canvasRectTransform || !gridLayout) return;
  // A 600-unit canvas leaves 560, so ten columns without spacing get cells of 56 and Size() is 1;
  // from 720 units up the width stays at 680.
  const float available = canvasRectTransform->RectSize().x - 2 * minPadding;
  const float width = available < maxSize ? available : maxSize;
  platform::GameObject* o = gameObject();
  o->SetRectSize({width, o->RectSize().y});
  const int n = gridLayout->columnCount > 0 ? gridLayout->columnCount : cellAmount;
  if (n <= 0) return;
  const float cell = (o->RectSize().x - spacing * static_cast<float>(n - 1)) / static_cast<float>(n);
  gridLayout->cellSize = {cell, cell};
  gridLayout->spacing = {spacing, spacing};
}

}  // namespace game
