/*
 * Collects what one frame needs from the scene and turns anchored rectangles into pixels.
 * gatherScene walks the active roots depth first, sorts their live components by type, then
 * settles whether the truck can be driven and orders the widgets by layer. The result holds plain
 * pointers into the scene, so it is good only while those objects live.
 */
#include "engine/desktop/frame_scene.h"

#include <algorithm>

#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/vehicle.h"
#include "platform/world.h"

namespace hauler {

// The offset runs from the anchor to the rectangle's centre. On a 640x360 screen the scale is 0.5,
// so anchorX 0.5, x 100 and width 200 give a centre at 370 and edges at 320 and 420.
PixelRect place(const ScreenRect& r, const ScreenLayout& screen) {
  const float s = screen.scale();
  const float cx = r.anchorX * screen.width + r.x * s, cy = r.anchorY * screen.height + r.y * s;
  const float hw = r.width * s / 2, hh = r.height * s / 2;
  return {cx - hw, cy - hh, cx + hw, cy + hh};
}

namespace {

struct Walk {
  FrameScene out;
  int cameraDepth = 0;

  void visit(SceneObject& o, int inheritedLayer) {
    int layer = inheritedLayer;
    for (const auto& c : o.components()) {
      if (!c->live()) continue;
      if (auto* w = dynamic_cast<Widget*>(c.get())) {
        layer = std::max(layer, w->layer);
        // Takes the inherited layer, not the running one, so a second widget on the same object is
        // not raised by the first.
        out.widgets.push_back({w, std::max(inheritedLayer, w->layer)});
      } else if (auto* m = dynamic_cast<MeshRenderer*>(c.get())) {
        if ((m->isStatic || m->shape == MeshShape::Terrain) && m->material.color.a >= 1)
          out.draw.statics.push_back(m);
        else if (m->shape != MeshShape::Terrain)
          out.draw.meshes.push_back({m, o.get<VehicleDriveController>()});
      } else if (auto* cam = dynamic_cast<Camera*>(c.get())) {
        // On equal depth the camera met first stays.
        if (!out.draw.camera || cam->depth > cameraDepth) {
          out.draw.camera = cam;
          cameraDepth = cam->depth;
        }
      } else if (auto* light = dynamic_cast<DirectionalLight*>(c.get())) {
        if (!out.draw.light) out.draw.light = light;
      } else if (auto* v = dynamic_cast<VehicleDriveController*>(c.get())) {
        if (!out.vehicle) {
          out.vehicle = v;
          const auto* body = o.get<PhysicsBody>();
          out.drivable = !(body && body->kinematic());
        }
      }
    }
    for (int i = 0; i < o.childCount(); ++i)
      if (SceneObject* child = o.child(i); child->activeInScene()) visit(*child, layer);
  }
};

}  // namespace

FrameScene gatherScene(const World& world) {
  Walk walk;
  for (const auto& root : world.roots())
    if (root->activeInScene() && !root->destroyed()) walk.visit(*root, 0);
  // Stopped time leaves the vehicle set but not drivable.
  walk.out.drivable = walk.out.drivable && world.clock().timeScale() > 0;
  // Stable: widgets of one layer keep their scene order.
  std::stable_sort(walk.out.widgets.begin(), walk.out.widgets.end(),
                   [](const PlacedWidget& a, const PlacedWidget& b) { return a.layer < b.layer; });
  return std::move(walk.out);
}

}  // namespace hauler
