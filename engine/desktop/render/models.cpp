/*
 * Turns a model name into a mesh, either assembled from simple solids or taken from the content
 * folder. A name is tried as a truck first, then against the built-in table, then as a content
 * file; some table entries look for a content file themselves and build a shape only when there is
 * none. Parts meant to take the material's colour are left as paint, with alpha 0, while fixed
 * colours are opaque. The collider's size shapes some models and is ignored by others. Callers get
 * a mesh of their own each time.
 */
#include "engine/desktop/render/models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "engine/desktop/render/gltf_model.h"
#include "engine/desktop/render/truck_models.h"

namespace hauler::render {

namespace {

// Alpha 255 throughout, so MeshData::append never takes these for paint.
constexpr Rgba kTyre{28, 28, 30, 255}, kRim{170, 172, 178, 255}, kChrome{190, 192, 198, 255}, kGlass{38, 52, 70, 255},
    kDark{48, 48, 52, 255}, kWhite{226, 226, 222, 255}, kBark{92, 64, 42, 255}, kLeaf{58, 112, 46, 255},
    kLeafDark{38, 86, 40, 255}, kLeafLight{92, 138, 58, 255}, kPineDark{30, 70, 44, 255}, kOrange{236, 104, 24, 255},
    kRed{190, 30, 28, 255}, kSteel{120, 122, 128, 255}, kWood{150, 110, 70, 255}, kRoof{120, 52, 40, 255},
    kShirt{40, 70, 140, 255}, kTrousers{40, 44, 60, 255}, kHiVis{230, 220, 40, 255}, kHousing{236, 190, 32, 255},
    kConcrete{176, 174, 168, 255}, kScreen{40, 200, 120, 255}, kAmberLamp{250, 170, 40, 255},
    kBlackHose{26, 26, 28, 255}, kStone{128, 124, 118, 255}, kGold{250, 200, 40, 255};
constexpr Rgba kPaint = Rgba::paint();

// Vertex kinds are stored as floats beside the surface coordinates, hence the cast.
constexpr float kGlow = static_cast<float>(Surface::Glow);

// A model from the content folder, scaled evenly into the object's box
// collider when it has one, standing on the box's floor.
MeshData fitted(const MeshData& model, const ModelFit& fit) {
  // Without a solid box to fill, the model keeps the size and place it has in its file. An empty
  // mesh has no bounds to measure.
  if (!fit.present || fit.trigger || model.vertices.empty()) return model;
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (const Vertex& v : model.vertices) {
    lo = {std::min(lo.x, v.position[0]), std::min(lo.y, v.position[1]), std::min(lo.z, v.position[2])};
    hi = {std::max(hi.x, v.position[0]), std::max(hi.y, v.position[1]), std::max(hi.z, v.position[2])};
  }
  const Vec3 size = hi - lo;
  // The tightest axis decides, so proportions hold and nothing sticks out of the box: a 2 x 4 x 2
  // model in a 1 x 1 x 1 box gets min(0.5, 0.25, 0.5) = 0.25. The 1e-3 floor keeps a flat model
  // from dividing by zero.
  const float scale = std::min({fit.size.x / std::max(size.x, 1e-3f), fit.size.y / std::max(size.y, 1e-3f),
                                fit.size.z / std::max(size.z, 1e-3f)});
  // The middle of the model's underside lands on the middle of the box's floor, so a model shorter
  // than the box stands rather than floats.
  const Vec3 from{(lo.x + hi.x) / 2, lo.y, (lo.z + hi.z) / 2};
  const Vec3 to{fit.center.x, fit.center.y - fit.size.y / 2, fit.center.z};
  MeshData out;
  // Read from the right: bring the underside's middle to the origin, scale about it, then move it
  // to the box's floor. Scaling first would throw off the distance to move.
  out.append(model, translation(to) * placement(Mat3{}, {scale, scale, scale}, {}) * translation(-from));
  return out;
}

// `z` is the rear face, and the lamps stand 0.04 out from it towards -Z. Their kinds, not their
// colours, let the vehicle's state light them. For a half width of 1 the brake lamps span 0.58 to
// 0.86 from the middle and the reverse lamps 0.29 to 0.47.
void rearLights(MeshData& m, float halfWidth, float y, float z) {
  for (float side : {-1.0f, 1.0f}) {
    m.box({side * halfWidth - 0.28f * side - 0.14f, y, z - 0.04f},
          {side * halfWidth - 0.28f * side + 0.14f, y + 0.2f, z}, kRed, kBrakeLight);
    m.box({side * (halfWidth - 0.62f) - 0.09f, y, z - 0.04f}, {side * (halfWidth - 0.62f) + 0.09f, y + 0.2f, z}, kWhite,
          kReverseLight);
  }
}

// Mirrors rearLights at the front: `z` is the front face and the lamps stand 0.05 out towards +Z.
// These use the plain glow kind rather than one a vehicle's state switches.
void headLights(MeshData& m, float halfWidth, float y, float z) {
  for (float side : {-1.0f, 1.0f})
    m.box({side * (halfWidth - 0.35f) - 0.18f, y, z}, {side * (halfWidth - 0.35f) + 0.18f, y + 0.16f, z + 0.05f},
          kWhite, kGlow);
}

// Fills the collider about its own centre, unlike the builders that stand on y = 0. Without a
// collider it is a 1.2 cube.
MeshData crate(const ModelFit& fit) {
  MeshData m;
  const Vec3 s = fit.present ? fit.size : Vec3{1.2f, 1.2f, 1.2f};
  const Vec3 c = fit.present ? fit.center : Vec3{};
  const Vec3 lo = c - s * 0.5f, hi = c + s * 0.5f;
  m.box(lo, hi, kPaint);
  // The smaller of width and height sets the band, so a flat crate doesn't get bands as thick as
  // itself. A 1.2 cube gets 0.096, with each band set in from its edge by the same amount.
  const float band = std::min(s.x, s.y) * 0.08f;
  for (float y : {lo.y + band, hi.y - 2 * band})
    m.box({lo.x - 0.01f, y, lo.z - 0.01f}, {hi.x + 0.01f, y + band, hi.z + 0.01f}, kWood);
  return m;
}

// Only width and length follow the collider; heights are fixed, measured from the ground at y = 0.
MeshData car(const ModelFit& fit) {
  MeshData m;
  const Vec3 s = fit.present ? fit.size : Vec3{2, 1.6f, 4.4f};
  const float hw = s.x / 2, hl = s.z / 2;
  m.box({-hw, 0.32f, -hl}, {hw, 0.92f, hl}, kPaint);
  // The cabin is set in further at the front (1.2) than at the back (0.9), leaving room for a
  // bonnet.
  m.box({-hw + 0.14f, 0.92f, -hl + 0.9f}, {hw - 0.14f, 1.42f, hl - 1.2f}, kGlass);
  m.box({-hw + 0.16f, 1.42f, -hl + 1.0f}, {hw - 0.16f, 1.5f, hl - 1.3f}, kPaint);
  m.box({-hw - 0.02f, 0.28f, hl - 0.08f}, {hw + 0.02f, 0.45f, hl + 0.05f}, kDark);
  m.box({-hw - 0.02f, 0.28f, -hl - 0.05f}, {hw + 0.02f, 0.45f, -hl + 0.08f}, kDark);
  headLights(m, hw, 0.7f, hl);
  rearLights(m, hw, 0.68f, -hl);
  // Plain tyres: a parked car's wheels never turn.
  for (float z : {hl - 0.85f, -hl + 0.85f})
    for (float side : {-1.0f, 1.0f})
      m.cylinder({side * hw - 0.13f, 0.34f, z}, {side * hw + 0.01f, 0.34f, z}, 0.34f, kTyre, 8);
  return m;
}

// A four-legged animal filling its box collider, facing +Z: legs, body,
// neck and head, in the material's colour.
MeshData animal(const ModelFit& fit) {
  MeshData m;
  const Vec3 s = fit.present ? fit.size : Vec3{1, 1.5f, 2};
  const float hw = s.x / 2, hl = s.z / 2, h = s.y;
  // Heights are shares of the collider's: the default 1.5 puts the belly at 0.63 and the back at
  // 1.17. `leg` is half a leg's thickness, taken from the narrower side so that legs stay apart on
  // a slim animal.
  const float belly = h * 0.42f, back = h * 0.78f, leg = std::min(hw, hl) * 0.22f;
  for (float z : {hl * 0.62f, -hl * 0.7f})
    for (float side : {-1.0f, 1.0f})
      m.box({side * hw * 0.55f - leg, 0, z - leg}, {side * hw * 0.55f + leg, belly + 0.05f, z + leg}, kPaint);
  m.box({-hw * 0.85f, belly, -hl}, {hw * 0.85f, back, hl * 0.72f}, kPaint);
  m.box({-hw * 0.3f, back - 0.1f * h, hl * 0.55f}, {hw * 0.3f, h * 0.92f, hl * 0.8f}, kPaint);
  // The head alone reaches the full height and the front of the box.
  m.box({-hw * 0.35f, h * 0.8f, hl * 0.7f}, {hw * 0.35f, h, hl}, kPaint);
  return m;
}

MeshData bus() {
  MeshData m;
  m.box({-1.25f, 0.35f, -5.5f}, {1.25f, 3.1f, 5.5f}, kPaint);
  // Slightly wider than the body, so the glass shows as a strip along both sides while its ends
  // stay buried inside.
  m.box({-1.27f, 1.4f, -5.2f}, {1.27f, 2.6f, 4.8f}, kGlass);
  m.box({-1.15f, 1.0f, 5.5f}, {1.15f, 2.8f, 5.53f}, kGlass);
  headLights(m, 1.25f, 0.6f, 5.5f);
  rearLights(m, 1.25f, 0.6f, -5.5f);
  // One cylinder per axle, running right through the body and showing 0.05 on each side as the
  // wheels.
  for (float z : {3.8f, -3.6f}) m.cylinder({-1.3f, 0.5f, z}, {1.3f, 0.5f, z}, 0.5f, kTyre, 12);
  return m;
}

// Stands 1.76 tall with the feet at y = 0. The head is paint, so the material colours the skin and
// not the clothes, and limbs overlap the torso to hide the joints.
MeshData person(Rgba shirt) {
  MeshData m;
  for (float side : {-1.0f, 1.0f}) {
    m.box({side * 0.11f - 0.08f, 0, -0.09f}, {side * 0.11f + 0.08f, 0.86f, 0.09f}, kTrousers);
    m.box({side * 0.27f - 0.06f, 0.8f, -0.07f}, {side * 0.27f + 0.06f, 1.42f, 0.07f}, shirt);
  }
  m.box({-0.22f, 0.84f, -0.12f}, {0.22f, 1.46f, 0.12f}, shirt);
  m.sphere({0, 1.62f, 0}, {0.12f, 0.14f, 0.12f}, kPaint, 10);
  return m;
}

// A broadleaf tree: a trunk forking into two limbs under a crown
// of leaf clumps in three shades, so that it reads as foliage rather than
// one ball.
MeshData tree() {
  MeshData m;
  m.cylinder({0, 0, 0}, {0, 2.2f, 0}, 0.2f, kBark, 6);
  // The limbs start at 2.0, inside the trunk that ends at 2.2. The lowest clump reaches down to
  // 2.1 and hides the trunk's top.
  m.cylinder({0, 2.0f, 0}, {0.7f, 3.3f, 0.2f}, 0.1f, kBark, 4);
  m.cylinder({0, 2.0f, 0}, {-0.5f, 3.4f, -0.4f}, 0.1f, kBark, 4);
  struct Clump {
    Vec3 at, r;
    Rgba leaf;
  };
  constexpr Clump kCrown[] = {{{0, 3.4f, 0}, {1.7f, 1.3f, 1.7f}, kLeafDark},
                              {{0.9f, 3.9f, 0.4f}, {1.1f, 1.0f, 1.1f}, kLeaf},
                              {{-0.8f, 4.0f, -0.5f}, {1.1f, 1.0f, 1.0f}, kLeaf},
                              {{0.1f, 4.6f, -0.1f}, {1.0f, 0.9f, 1.0f}, kLeafLight},
                              {{-0.3f, 3.6f, 1.0f}, {0.9f, 0.8f, 0.9f}, kLeafLight}};
  // Six segments keep each clump cheap, as one tree has five of them.
  for (const Clump& c : kCrown) m.sphere(c.at, c.r, c.leaf, 6);
  return m;
}

// A conifer: a trunk under five tiers of boughs, alternately
// shaded, narrowing to the tip.
MeshData pine() {
  MeshData m;
  m.cylinder({0, 0, 0}, {0, 1.6f, 0}, 0.17f, kBark, 6);
  for (int tier = 0; tier < 5; ++tier) {
    // Goes from 0 at the lowest tier to 1 at the top. The lowest cone stands at 1.0 with radius
    // 1.9 and height 1.9; the top one stands at 4.8 with radius 0.55 and height 1.4, so its tip is
    // at 6.2. Tiers are 0.95 apart but taller than that, so each cone's tip is buried in the next.
    const float t = static_cast<float>(tier) / 4.0f;
    m.cone({0, 1.0f + 0.95f * static_cast<float>(tier), 0}, 1.9f - 1.35f * t, 1.9f - 0.5f * t,
           tier % 2 ? kLeafDark : kPineDark, 9);
  }
  return m;
}

// A shrub: three low leaf clumps.
MeshData bush() {
  MeshData m;
  m.sphere({0, 0.5f, 0}, {0.9f, 0.6f, 0.9f}, kLeafDark, 7);
  m.sphere({0.6f, 0.45f, 0.3f}, {0.6f, 0.45f, 0.6f}, kLeaf, 6);
  m.sphere({-0.5f, 0.55f, -0.3f}, {0.6f, 0.5f, 0.6f}, kLeafLight, 6);
  return m;
}

MeshData lamp() {
  MeshData m;
  m.cylinder({0, 0, 0}, {0, 6.5f, 0}, 0.09f, kSteel, 5);
  // The arm reaches out along +X only, so the object's rotation decides which side gets the light.
  // The glowing head overlaps the arm's underside by 0.03.
  m.box({-0.05f, 6.35f, -0.05f}, {1.6f, 6.5f, 0.05f}, kSteel);
  m.box({1.2f, 6.2f, -0.18f}, {1.75f, 6.38f, 0.18f}, kWhite, kGlow);
  return m;
}

MeshData cone(const ModelFit& fit) {
  MeshData m;
  const Vec3 s = fit.present ? fit.size : Vec3{0.6f, 1, 0.6f};
  // The height is capped, so a tall collider doesn't stretch the cone: anything from 1.2 up gives
  // 0.96. The narrower side sets the radius, which keeps the cone round and inside the box.
  const float r = std::min(s.x, s.z) / 2, h = std::min(s.y, 1.2f) * 0.8f;
  m.box({-r, 0, -r}, {r, 0.05f, r}, kDark);
  m.cone({0, 0.05f, 0}, r * 0.8f, h, kOrange, 12);
  m.cylinder({0, 0.45f * h, 0}, {0, 0.6f * h, 0}, r * 0.8f * 0.5f, kWhite, 12);
  return m;
}

MeshData barrier(const ModelFit& fit) {
  MeshData m;
  const Vec3 s = fit.present ? fit.size : Vec3{2, 1, 0.4f};
  // Strictly greater, so a square box is built directly and the swapped call below can't swap
  // again.
  if (s.z > s.x) {
    // Built along X, then turned to run along Z.
    const MeshData along = barrier({true, {s.z, s.y, s.x}, fit.center});
    m.append(along, rotationY(90));
    return m;
  }
  // Minimums keep a very thin or low collider from producing a barrier too slight to see: at least
  // 0.2 deep and 0.6 high.
  const float hw = s.x / 2, hd = std::max(0.1f, s.z / 2), top = std::max(0.6f, s.y);
  m.box({-hw, 0, -hd}, {-hw + 0.12f, top, hd}, kSteel);
  m.box({hw - 0.12f, 0, -hd}, {hw, top, hd}, kSteel);
  // One stripe for each 0.5 of width, and at least two so both colours show. A width of 2 gives 4
  // stripes of 0.5; a width of 0.8 gives 2 of 0.4.
  const int stripes = std::max(2, static_cast<int>(s.x / 0.5f));
  for (int i = 0; i < stripes; ++i) {
    const float x0 = -hw + s.x * static_cast<float>(i) / static_cast<float>(stripes);
    // The boards are 0.6 of the posts' depth, so the posts stand out in front and behind.
    m.box({x0, top * 0.6f, -hd * 0.6f}, {x0 + s.x / static_cast<float>(stripes), top * 0.92f, hd * 0.6f},
          i % 2 ? kWhite : kRed);
  }
  return m;
}

// A parking obstacle: a traffic cone (content/models, or built when the
// file is not there), or a barrier when it is long.
MeshData obstacle(const ModelFit& fit) {
  // Without a collider the choice falls to the cone, as there is no length to judge by.
  if (fit.present && std::max(fit.size.x, fit.size.z) > 1.5f) return barrier(fit);
  const MeshData* file = ModelFiles::find("traffic_cone");
  return file ? fitted(*file, fit) : cone(fit);
}

// A model from content/models when it is there, else the built-in one.
MeshData fileOr(std::string_view file, const ModelFit& fit, MeshData (*builtIn)()) {
  const MeshData* model = ModelFiles::find(file);
  return model ? fitted(*model, fit) : builtIn();
}

// A barrier gate's leaf: a yellow post housing with a warning lamp and the
// pivot, the red and white boom reaching `towards` the other leaf.
MeshData gateArm(float towards) {
  MeshData m;
  m.box({-0.32f, 0, -0.32f}, {0.32f, 0.06f, 0.32f}, kDark);
  m.box({-0.24f, 0.06f, -0.24f}, {0.24f, 1.05f, 0.24f}, kHousing);
  m.box({-0.26f, 1.05f, -0.26f}, {0.26f, 1.12f, 0.26f}, kDark);
  m.box({-0.26f, 0.3f, -0.245f}, {0.26f, 0.42f, 0.245f}, kDark);
  m.cylinder({0, 1.12f, 0}, {0, 1.22f, 0}, 0.07f, kRed, 8, kGlow);
  m.cylinder({0, 0.95f, -0.3f}, {0, 0.95f, 0.3f}, 0.09f, kDark, 8);
  // Six pieces of 0.47 run from 0.2 to 3.02 out from the post, red first and white at the tip.
  for (int i = 0; i < 6; ++i) {
    const float x0 = towards * (0.2f + 0.47f * static_cast<float>(i)),
                x1 = towards * (0.2f + 0.47f * static_cast<float>(i + 1));
    // With `towards` at -1, x0 is the greater of the two, and box needs its corners in order.
    m.box({std::min(x0, x1), 0.87f, -0.06f}, {std::max(x0, x1), 1.03f, 0.06f}, i % 2 ? kWhite : kRed);
  }
  // The counterweight behind the pivot.
  m.box({std::min(-towards * 0.25f, -towards * 0.6f), 0.82f, -0.1f},
        {std::max(-towards * 0.25f, -towards * 0.6f), 1.08f, 0.1f}, kDark);
  return m;
}

// A fuel dispenser on its island: a white cabinet under a header in the
// station's colour, lit displays and price panels on both faces, nozzles in
// their holsters with their hoses.
MeshData pump() {
  MeshData m;
  m.box({-0.75f, 0, -0.5f}, {0.75f, 0.16f, 0.5f}, kConcrete);
  m.box({-0.4f, 0.16f, -0.25f}, {0.4f, 1.75f, 0.25f}, kWhite);
  m.box({-0.42f, 1.75f, -0.27f}, {0.42f, 2.15f, 0.27f}, kPaint);
  m.box({-0.43f, 0.16f, -0.26f}, {0.43f, 0.4f, 0.26f}, kDark);
  for (float face : {-1.0f, 1.0f}) {
    // The back face has z1 below z0, hence the min and max in the boxes that follow. The panels
    // start at the cabinet's surface and stand 0.02 out.
    const float z0 = face * 0.25f, z1 = face * 0.27f;
    m.box({-0.28f, 1.2f, std::min(z0, z1)}, {0.28f, 1.45f, std::max(z0, z1)}, kScreen, kGlow);
    m.box({-0.28f, 1.5f, std::min(z0, z1)}, {0.28f, 1.68f, std::max(z0, z1)}, kDark);
    // Another 0.005 further out than the dark panel, so the lit price isn't lost in the panel's
    // own plane.
    m.box({-0.22f, 1.54f, std::min(z0, z1) - 0.005f}, {0.22f, 1.64f, std::max(z0, z1) + 0.005f}, kAmberLamp, kGlow);
  }
  for (float side : {-1.0f, 1.0f}) {
    m.box({side * 0.4f - 0.04f, 0.85f, -0.12f}, {side * 0.4f + 0.04f, 1.15f, 0.12f}, kDark);
    m.box({side * 0.44f - 0.03f, 0.95f, -0.05f}, {side * 0.44f + 0.03f, 1.25f, 0.05f}, kBlackHose);
    // The hose is two straight lengths meeting at a low point beside the cabinet, which reads as a
    // hanging loop.
    m.cylinder({side * 0.44f, 0.95f, 0}, {side * 0.56f, 0.45f, 0.12f}, 0.025f, kBlackHose, 5);
    m.cylinder({side * 0.56f, 0.45f, 0.12f}, {side * 0.41f, 1.5f, 0.2f}, 0.025f, kBlackHose, 5);
  }
  return m;
}

// A fuel station's canopy over two islands with their dispensers: pillars
// on kerbs, a fascia in the station's colour with a white band, and the
// lit underside.
MeshData station() {
  MeshData m;
  for (float x : {-5.0f, 5.0f}) {
    m.box({x - 0.45f, 0, -4.6f}, {x + 0.45f, 0.15f, 4.6f}, kConcrete);
    for (float z : {-4.0f, 4.0f}) m.box({x - 0.2f, 0.16f, z - 0.2f}, {x + 0.2f, 5.2f, z + 0.2f}, kWhite);
    const MeshData dispenser = pump();
    // Turned to face the lanes beside the island.
    for (float z : {-1.8f, 1.8f}) m.append(dispenser, translation({x, 0.0f, z}) * rotationY(90));
  }
  m.box({-7, 5.2f, -6}, {7, 5.95f, 6}, kPaint);
  // Reaches 0.01 past the fascia on all sides, so only the band's outer edge shows.
  m.box({-7.01f, 5.45f, -6.01f}, {7.01f, 5.6f, 6.01f}, kWhite);
  m.box({-6.8f, 5.1f, -5.8f}, {6.8f, 5.2f, 5.8f}, kWhite, kGlow);
  return m;
}

// The origin is the middle of the floor, and the door and windows are on the +Z wall.
MeshData house(Rgba walls, Rgba roof, float width, float depth, float height) {
  MeshData m;
  const float hw = width / 2, hd = depth / 2;
  m.box({-hw, 0, -hd}, {hw, height, hd}, walls);
  // A gabled roof along Z: two slopes and the gable ends.
  const float ridge = height + width * 0.35f;
  const Vec3 l0{-hw - 0.3f, height, -hd - 0.3f}, r0{hw + 0.3f, height, -hd - 0.3f}, t0{0, ridge, -hd - 0.3f};
  const Vec3 along{0, 0, depth + 0.6f};
  // Square to the slope: for that house the slope runs (4.3, 2.8) from eave to ridge, and (-2.8,
  // 4.3) has a zero dot product with it. The right side is its mirror image.
  const Vec3 leftN = Vec3{-(ridge - height), hw + 0.3f, 0}.normalized(), rightN{-leftN.x, leftN.y, 0};
  // `along` covers the depth plus a 0.3 overhang at both ends. The quad works out its own winding
  // from the normal, so the order of the two edges doesn't matter.
  m.quad(l0, along, t0 - l0, leftN, roof);
  m.quad(r0, t0 - r0, along, rightN, roof);
  for (float z : {-hd, hd}) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    const Vec3 n{0, 0, z < 0 ? -1.0f : 1.0f};
    for (Vec3 p : {Vec3{-hw, height, z}, Vec3{hw, height, z}, Vec3{0, ridge, z}})
      m.vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, walls, {0, 0, 0, 0}});
    // The corners are listed in the same order at both ends, so one end must reverse its indices
    // to face outwards.
    if (z < 0)
      m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
    else
      m.indices.insert(m.indices.end(), {base, base + 2, base + 1});
  }
  m.box({-0.6f, 0, hd}, {0.6f, 2.1f, hd + 0.05f}, kWood);
  for (float x : {-hw * 0.6f, hw * 0.6f}) m.box({x - 0.5f, 1.1f, hd}, {x + 0.5f, 2.0f, hd + 0.05f}, kGlass);
  return m;
}

MeshData rock() {
  MeshData m;
  // The lower part is sunk below y = 0, so the rock looks embedded rather than balanced on a
  // point.
  m.sphere({0, 0.3f, 0}, {1.2f, 0.8f, 0.9f}, kStone, 6);
  m.sphere({0.7f, 0.2f, 0.4f}, {0.6f, 0.45f, 0.5f}, kStone, 5);
  return m;
}

// Four metres of post-and-rail fence along Z.
MeshData fence() {
  MeshData m;
  // The end posts are centred on the ends of the rails, so pieces set 4 apart in line meet at a
  // shared post.
  for (float z : {-2.0f, 0.0f, 2.0f}) m.box({-0.06f, 0, z - 0.06f}, {0.06f, 1.2f, z + 0.06f}, kWood);
  for (float y : {0.5f, 1.0f}) m.box({-0.03f, y, -2.0f}, {0.03f, y + 0.12f, 2.0f}, kWood);
  return m;
}

MeshData coin() {
  MeshData m;
  // A short cylinder lying along X, so the coin stands on edge with its faces towards +X and -X.
  // Its lowest point is about 0.65 above the ground.
  m.cylinder({-0.06f, 1.2f, 0}, {0.06f, 1.2f, 0}, 0.55f, kGold, 16, kGlow);
  return m;
}

// A marker over a checkpoint: an arrow pointing down.
MeshData arrow() {
  MeshData m;
  m.box({-0.18f, 0.2f, -0.18f}, {0.18f, 0.9f, 0.18f}, kPaint);
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  const Vec3 tip{0, -0.45f, 0};
  const Vec3 corners[4] = {{-0.45f, 0.2f, -0.45f}, {0.45f, 0.2f, -0.45f}, {0.45f, 0.2f, 0.45f}, {-0.45f, 0.2f, 0.45f}};
  for (int i = 0; i < 4; ++i) {
    const Vec3 a = corners[i], b = corners[(i + 1) % 4];
    // The middle of the edge gives the outward part and the added -0.5 the downward part, so each
    // side leans out and down.
    const Vec3 n = ((a + b) * 0.5f + Vec3{0, -0.5f, 0}).normalized();
    const auto k = static_cast<std::uint32_t>(m.vertices.size());
    // Each side gets its own three vertices, tip included, because shared ones could hold just one
    // normal and would round off the edges.
    for (Vec3 p : {a, b, tip}) m.vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, kPaint, {0, 0, 0, 0}});
    m.indices.insert(m.indices.end(), {k, k + 2, k + 1});
  }
  // Closes the head from above with a normal straight up, again on vertices of its own.
  const auto top = static_cast<std::uint32_t>(m.vertices.size());
  for (const Vec3& p : corners) m.vertices.push_back({{p.x, p.y, p.z}, {0, 1, 0}, kPaint, {0, 0, 0, 0}});
  m.indices.insert(m.indices.end(), {top, top + 1, top + 2, top, top + 2, top + 3});
  (void)base;
  return m;
}

using Builder = MeshData (*)(const ModelFit&);
// `build` is called without a check, so each entry must have one.
struct Entry {
  std::string_view name;
  Builder build;
};
// Names listed here win over content files of the same name, because buildModel searches this
// table first. A file can stand in for a listed model only where its entry looks for one, as with
// the horse for "animal".
constexpr Entry kModels[] = {
    {"trailer", flatTrailerModel},
    {"tanker_trailer", tankTrailerModel},
    {"crate", crate},
    {"car", car},
    {"animal",
     [](const ModelFit& f) {
       const MeshData* horse = ModelFiles::find("horse");
       return horse ? fitted(*horse, f) : animal(f);
     }},
    {"bus", [](const ModelFit&) { return bus(); }},
    {"person", [](const ModelFit& f) { return fileOr("person", f, [] { return person(kShirt); }); }},
    {"worker", [](const ModelFit& f) { return fileOr("worker", f, [] { return person(kHiVis); }); }},
    {"tree", [](const ModelFit&) { return tree(); }},
    {"pine", [](const ModelFit&) { return pine(); }},
    {"bush", [](const ModelFit&) { return bush(); }},
    {"lamp", [](const ModelFit&) { return lamp(); }},
    {"cone", cone},
    {"barrier", barrier},
    {"obstacle", obstacle},
    {"gate_left", [](const ModelFit&) { return gateArm(1); }},
    {"gate_right", [](const ModelFit&) { return gateArm(-1); }},
    {"pump", [](const ModelFit&) { return pump(); }},
    {"station", [](const ModelFit&) { return station(); }},
    {"house",
     [](const ModelFit&) {
       return house({214, 200, 170, 255}, kRoof, 8, 10, 3.2f);
     }},
    {"barn",
     [](const ModelFit&) {
       return house({150, 44, 36, 255}, {90, 90, 96, 255}, 12, 16, 5.0f);
     }},
    {"rock", [](const ModelFit&) { return rock(); }},
    {"fence", [](const ModelFit&) { return fence(); }},
    {"coin", [](const ModelFit&) { return coin(); }},
    {"arrow", [](const ModelFit&) { return arrow(); }},
};

// A player's truck: "truck_small", "truck_big" or "truck_tanker", with the
// truck's number (0 to 8) after it for that truck's build.
struct TruckName {
  std::string_view kind;
  int build = 0;
};
// "truck_big" gives build 0 and "truck_big7" build 7. "truck_big9" and "truck_big12" match no
// truck and fall through to the other lookups. The returned kind points at the literal in this
// list, not into `name`, so it outlives the caller's string.
std::optional<TruckName> truckName(std::string_view name) {
  for (std::string_view kind : {"truck_small", "truck_big", "truck_tanker"}) {
    if (name.substr(0, kind.size()) != kind) continue;
    const std::string_view number = name.substr(kind.size());
    if (number.empty()) return TruckName{kind, 0};
    if (number.size() == 1 && number[0] >= '0' && number[0] <= '8') return TruckName{kind, number[0] - '0'};
  }
  return std::nullopt;
}

// Relies on truckName having let through only its three kinds: whatever is neither small nor big
// is built as the tanker.
MeshData truck(const TruckName& t, const ModelFit& fit) {
  const TruckBuild& build = truckBuild(t.build);
  if (t.kind == "truck_small") return smallTruckModel(fit, build);
  return tractorModel(fit, t.kind == "truck_big" ? TractorKind::Flatbed : TractorKind::Tanker, build);
}

}  // namespace

// Asks the same three sources as buildModel, and the two must stay in step, or a name could be
// reported as known and still build nothing. The file lookup comes last, so built-in names never
// touch the content folder here.
bool knownModel(std::string_view name) {
  return truckName(name) ||
         std::any_of(std::begin(kModels), std::end(kModels), [&](const Entry& e) { return e.name == name; }) ||
         ModelFiles::find(name);
}

MeshData buildModel(std::string_view name, const ModelFit& fit) {
  if (const auto t = truckName(name)) return truck(*t, fit);
  for (const Entry& e : kModels)
    if (e.name == name) return e.build(fit);
  if (const MeshData* file = ModelFiles::find(name)) return fitted(*file, fit);
  // An unknown name gives an empty mesh rather than an error; knownModel tells the cases apart
  // beforehand.
  return {};
}

// Goes by the kind of truck alone, so "truck_big" and "truck_big7" get the same layout. Trailers
// must match by their full names, and other models get the default layout.
WheelLayout restingWheels(std::string_view model) {
  const auto t = truckName(model);
  if (t && t->kind == "truck_small") return {true, 0.5f, 3.4f, 2.0f, 0, 0.4f};
  if (t && t->kind == "truck_big") return {true, 0.5f, 4.4f, 2.3f, 0, 0.4f};
  if (t && t->kind == "truck_tanker") return {true, 0.5f, 4.8f, 2.3f, 0, 0.4f};
  if (model == "trailer" || model == "tanker_trailer") return {true, 0.5f, 1.4f, 2.3f, -3, 0.4f};
  return {};
}

// Built to unit size, radius 1 and tyre width 1, around the X axis with its centre at the origin.
// It can therefore be scaled to a truck's wheel and spun by a turn about X without wobbling.
MeshData wheelMesh() {
  MeshData m;
  m.cylinder({-0.5f, 0, 0}, {0.5f, 0, 0}, 1.0f, kTyre, 14);
  // The rims stand 0.02 out from the tyre's sides, and the spoke below a further 0.01, so each
  // shows over the one beneath.
  for (float side : {-1.0f, 1.0f}) m.cylinder({side * 0.5f, 0, 0}, {side * 0.52f, 0, 0}, 0.6f, kRim, 10);
  // A spoke that shows the wheel turning.
  m.box({-0.53f, -0.08f, -0.55f}, {0.53f, 0.08f, 0.55f}, kDark);
  return m;
}

}  // namespace hauler::render
