/*
 * Builds the frame's draw list by a depth-first walk from the scene's roots. A parent draws before
 * its children, and siblings follow in child order. Scale, opacity and sort key travel down in a
 * DrawContext.
 */
#include "platform/ui/UiRender.h"

#include "platform/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace platform {

namespace {
// `ctx` is taken by value, so what an object changes reaches its own graphics and its descendants
// but not its siblings.
void Walk(GameObject* o, DrawContext ctx) {
  if (!o->ActiveInHierarchy() || o->IsDestroying()) return;
  const std::uint8_t roles = o->ComponentRoles();
  // This pass must finish before any graphic is drawn, since a group may come after a graphic in
  // the component list.
  if (roles & (kRoleCanvasScaler | kRoleCanvasGroup | kRoleCanvas))
    for (auto& c : o->Components()) {
      const std::uint8_t r = c->Roles();
      if (!r || !c->IsActiveAndEnabled()) continue;
      if (r & kRoleCanvasScaler) ctx.canvasScale = static_cast<CanvasScaler*>(c.get())->ScaleFactor();
      else if (r & kRoleCanvasGroup) ctx.alpha *= static_cast<CanvasGroup*>(c.get())->alpha;
      else if (r & kRoleCanvas) {
        if (const auto* cv = static_cast<const Canvas*>(c.get()); cv->overrideSorting) ctx.sortKey = cv->sortingOrder;
      }
    }
  if (ctx.alpha <= 0.001f) return;
  if (roles & kRoleGraphic)
    for (auto& c : o->Components())
      if ((c->Roles() & kRoleGraphic) && c->IsActiveAndEnabled()) static_cast<Graphic*>(c.get())->Populate(ctx);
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
