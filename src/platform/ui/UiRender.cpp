#include "platform/ui/UiRender.h"

#include "platform/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace platform {

namespace {
void Walk(GameObject* o, DrawContext ctx) {
  if (!o->ActiveInHierarchy() || o->IsDestroying()) return;
  for (auto& c : o->Components()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (auto* s = dynamic_cast<CanvasScaler*>(c.get())) ctx.canvasScale = s->ScaleFactor();
    else if (auto* g = dynamic_cast<CanvasGroup*>(c.get())) ctx.alpha *= g->alpha;
    else if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && cv->overrideSorting) ctx.sortKey = cv->sortingOrder;
  }
  if (ctx.alpha <= 0.001f) return;
  for (auto& c : o->Components()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (auto* g = dynamic_cast<Graphic*>(c.get())) g->Populate(ctx);
  }
  for (GameObject* ch : o->Children()) Walk(ch, ctx);
}
}  // namespace

void BuildDrawList(Scene& scene, const FontSet& fonts, DrawList& out) {
  out.Clear();
  DrawContext ctx;
  ctx.list = &out;
  ctx.fonts = &fonts;
  for (GameObject* r : scene.Roots()) Walk(r, ctx);
}

}  // namespace platform
