#include "engine/desktop/render/truck_models.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

namespace hauler::render {

namespace {

constexpr Rgba kPaint = Rgba::paint();
// Shades of the truck's own paint (the shader mixes the paint towards the
// vertex colour by its alpha): the lower body and a light pinstripe.
constexpr Rgba kPaintLow{0, 0, 0, 84}, kPinstripe{255, 255, 255, 150};
constexpr Rgba kGlass{34, 46, 62, 255}, kGrille{30, 31, 34, 255}, kBlack{22, 22, 24, 255}, kRubber{36, 36, 38, 255},
    kChrome{196, 198, 204, 255}, kSteel{118, 120, 126, 255}, kAlloy{168, 170, 174, 255}, kWhite{232, 232, 228, 255},
    kRed{200, 24, 20, 255}, kAmber{250, 150, 20, 255}, kPlate{236, 226, 80, 255}, kDeck{112, 84, 58, 255};
constexpr float kGlow = static_cast<float>(Surface::Glow);

// A point of a side profile: along the truck (z) and up (y).
struct P2 {
  float z, y;
};

P2 lerp(P2 a, P2 b, float t) { return {a.z + (b.z - a.z) * t, a.y + (b.y - a.y) * t}; }

// A flat convex polygon facing `normal`, as a fan from its first corner;
// wound like MeshData::quad's faces.
void polygon(MeshData& m, std::span<const Vec3> corners, Vec3 normal, Rgba color, float kind = 0) {
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (Vec3 p : corners)
    m.vertices.push_back({{p.x, p.y, p.z}, {normal.x, normal.y, normal.z}, color, {0, 0, 0, kind}});
  const bool flip = dot(cross(corners[1] - corners[0], corners[2] - corners[0]), normal) > 0;
  for (std::uint32_t i = 1; i + 1 < corners.size(); ++i)
    if (flip)
      m.indices.insert(m.indices.end(), {base, base + i + 1, base + i});
    else
      m.indices.insert(m.indices.end(), {base, base + i, base + i + 1});
}

void polygon(MeshData& m, std::initializer_list<Vec3> corners, Vec3 normal, Rgba color, float kind = 0) {
  polygon(m, std::span<const Vec3>(corners.begin(), corners.size()), normal, color, kind);
}

// A solid from a convex side profile, extruded across the truck from x0 to x1.
void extrude(MeshData& m, std::span<const P2> profile, float x0, float x1, Rgba color) {
  P2 centre{0, 0};
  for (P2 p : profile)
    centre = {centre.z + p.z / static_cast<float>(profile.size()), centre.y + p.y / static_cast<float>(profile.size())};
  std::vector<Vec3> left, right;
  for (std::size_t i = 0; i < profile.size(); ++i) {
    const P2 a = profile[i], b = profile[(i + 1) % profile.size()];
    Vec3 n = Vec3{0, -(b.z - a.z), b.y - a.y}.normalized();
    if (n.z * ((a.z + b.z) / 2 - centre.z) + n.y * ((a.y + b.y) / 2 - centre.y) < 0) n = -n;
    polygon(m, {Vec3{x0, a.y, a.z}, Vec3{x1, a.y, a.z}, Vec3{x1, b.y, b.z}, Vec3{x0, b.y, b.z}}, n, color);
    left.push_back({x0, a.y, a.z});
    right.push_back({x1, a.y, a.z});
  }
  polygon(m, left, {-1, 0, 0}, color);
  polygon(m, right, {1, 0, 0}, color);
}

void extrude(MeshData& m, std::initializer_list<P2> profile, float x0, float x1, Rgba color) {
  extrude(m, std::span<const P2>(profile.begin(), profile.size()), x0, x1, color);
}

// A panel lying on the face between two profile points, inset from the
// truck's sides and lifted off the face so that it never fights with it.
void onSlope(MeshData& m, P2 a, P2 b, float halfWidth, Rgba color, float kind = 0) {
  Vec3 n = Vec3{0, -(b.z - a.z), b.y - a.y}.normalized();
  if (n.z < 0) n = -n;
  const Vec3 lift = n * 0.02f;
  polygon(m,
          {Vec3{-halfWidth, a.y, a.z} + lift, Vec3{halfWidth, a.y, a.z} + lift, Vec3{halfWidth, b.y, b.z} + lift,
           Vec3{-halfWidth, b.y, b.z} + lift},
          n, color, kind);
}

// The same four-cornered shape on both sides of the truck, just outside
// the body's side at `halfWidth`.
void onSides(MeshData& m, std::initializer_list<P2> outline, float halfWidth, Rgba color, float kind = 0) {
  for (float side : {-1.0f, 1.0f}) {
    std::vector<Vec3> corners;
    for (P2 p : outline) corners.push_back({side * (halfWidth + 0.015f), p.y, p.z});
    polygon(m, corners, {side, 0, 0}, color, kind);
  }
}

// A box mirrored on both sides: from x0 to x1 out from the middle.
void pair(MeshData& m, float x0, float x1, float y0, float y1, float z0, float z1, Rgba color, float kind = 0) {
  m.box({x0, y0, z0}, {x1, y1, z1}, color, kind);
  m.box({-x1, y0, z0}, {-x0, y1, z1}, color, kind);
}

// The shape of a cab: its box and how the front rakes back.
struct CabShape {
  float halfWidth, floor, roof, front, length;
  float dash;      // the height of the windscreen's foot above the floor
  float rake;      // how far the windscreen's top sits behind the front
  float doorBack;  // the door's rear edge behind the front
  float wheel;     // the front axle, which the steps keep clear of
  const TruckBuild* build;
};

// The cab: a painted shell with a raked windscreen and a rounded roof edge,
// the lower body a shade darker under a pinstripe, glass all round, the
// grille, bumper, lamps, mirrors and steps. Nothing overhangs the glass: the
// shadow map would saw its edge.
void cab(MeshData& m, const CabShape& c) {
  const float w = c.halfWidth, back = c.front - c.length, dash = c.floor + c.dash;
  const P2 nose{c.front, dash}, screenTop{c.front - c.rake, c.roof - 0.12f};
  extrude(m, {{back, c.floor}, {c.front, c.floor}, nose, screenTop, {c.front - c.rake - 0.18f, c.roof}, {back, c.roof}},
          -w, w, kPaint);
  // Lower body and pinstripe, just proud of the shell.
  const float belt = c.floor + c.dash * 0.55f;
  onSides(m, {{back, c.floor}, {c.front, c.floor}, {c.front, belt}, {back, belt}}, w, kPaintLow);
  if (c.build->pinstripe)
    onSides(m, {{back, belt}, {c.front, belt}, {c.front, belt + 0.07f}, {back, belt + 0.07f}}, w + 0.002f, kPinstripe);
  m.box({-w - 0.002f, c.floor, c.front}, {w + 0.002f, belt, c.front + 0.015f}, kPaintLow);

  // Windscreen, door windows with a quarter light, a rear window.
  onSlope(m, lerp(nose, screenTop, 0.08f), lerp(nose, screenTop, 0.94f), w - 0.1f, kGlass);
  const auto slopeZ = [&](float y) { return nose.z + (screenTop.z - nose.z) * (y - nose.y) / (screenTop.y - nose.y); };
  const float sill = dash + 0.04f, head = c.roof - 0.16f;
  const float doorBack = c.front - c.doorBack;
  onSides(m, {{doorBack, sill}, {slopeZ(sill) - 0.12f, sill}, {slopeZ(head) - 0.12f, head}, {doorBack, head}}, w,
          kGlass);
  onSides(m,
          {{doorBack - 0.06f, c.floor + 0.1f}, {doorBack, c.floor + 0.1f}, {doorBack, head}, {doorBack - 0.06f, head}},
          w + 0.004f, kBlack);
  m.box({-w + 0.35f, dash, back - 0.015f}, {w - 0.35f, head, back}, kGlass);
  // Door handles.
  pair(m, w, w + 0.04f, belt + 0.12f, belt + 0.17f, doorBack + 0.1f, doorBack + 0.32f, kChrome);

  // Grille with chrome slats between the headlights, indicators outside.
  const float grilleTop = dash - 0.12f, grilleFoot = c.floor + 0.22f, lampW = std::min(0.42f, w * 0.3f);
  m.box({-w + lampW + 0.12f, grilleFoot, c.front}, {w - lampW - 0.12f, grilleTop, c.front + 0.03f}, kGrille);
  for (int i = 1; i <= 3; ++i) {
    const float y = grilleFoot + (grilleTop - grilleFoot) * static_cast<float>(i) / 4.0f;
    m.box({-w + lampW + 0.14f, y - 0.025f, c.front + 0.03f}, {w - lampW - 0.14f, y + 0.025f, c.front + 0.05f}, kChrome);
  }
  pair(m, w - lampW - 0.06f, w - 0.1f, c.floor + 0.28f, c.floor + 0.5f, c.front, c.front + 0.04f, kWhite, kGlow);
  pair(m, w - 0.1f, w + 0.01f, c.floor + 0.28f, c.floor + 0.5f, c.front - 0.02f, c.front + 0.035f, kAmber);
  // Bumper and the number plate on it.
  m.box({-w - 0.03f, c.floor - 0.32f, c.front - 0.25f}, {w + 0.03f, c.floor + 0.08f, c.front + 0.12f},
        c.build->chromeBumper ? kChrome : kGrille);
  if (c.build->chromeBumper) {
    // A bull bar: two uprights and a hoop rail before the grille.
    for (float x : {-w * 0.55f, w * 0.55f})
      m.cylinder({x, c.floor + 0.08f, c.front + 0.1f}, {x, dash - 0.05f, c.front + 0.16f}, 0.04f, kChrome, 6);
    m.cylinder({-w * 0.55f, dash - 0.08f, c.front + 0.16f}, {w * 0.55f, dash - 0.08f, c.front + 0.16f}, 0.04f, kChrome,
               6);
  }
  m.box({-0.28f, c.floor - 0.22f, c.front + 0.12f}, {0.28f, c.floor - 0.06f, c.front + 0.135f}, kPlate);
  // Mirrors on arms at the front corners.
  for (float side : {-1.0f, 1.0f}) {
    const float z = slopeZ(head) - 0.2f, x = side * (w + 0.2f);
    m.box({std::min(side * w, x), head - 0.08f, z - 0.03f}, {std::max(side * w, x), head - 0.04f, z + 0.03f}, kBlack);
    m.box({x - 0.05f, sill - 0.05f, z - 0.08f}, {x + 0.05f, head - 0.02f, z + 0.04f}, kBlack);
    m.box({x - 0.045f, sill, z + 0.04f}, {x + 0.045f, head - 0.07f, z + 0.05f}, kGlass);
  }
  // Two steps under the door, ahead of the front wheel.
  const float stepRear = std::max(doorBack + 0.05f, c.wheel + 0.58f),
              stepFront = std::min(stepRear + 0.4f, c.front - 0.27f);
  for (float y : {c.floor - 0.5f, c.floor - 0.15f})
    pair(m, w - 0.3f, w + 0.01f, y, y + 0.06f, stepRear, stepFront, kAlloy);
  pair(m, w - 0.05f, w + 0.01f, c.floor - 0.55f, c.floor, stepRear - 0.04f, stepRear, kBlack);
}

// Two long frame rails under the body, from the bumper to the rear.
void chassis(MeshData& m, float front, float rear, float top, float halfGauge) {
  pair(m, halfGauge - 0.12f, halfGauge, top - 0.3f, top, rear, front, kBlack);
  m.box({-halfGauge, top - 0.28f, rear + 0.3f}, {halfGauge, top - 0.04f, rear + 0.42f}, kBlack);
}

// A rear bar with lamps (tail and brake lights, reverse lights inside
// them), the plate, and mudflaps behind the rear wheels.
void rearEnd(MeshData& m, float halfWidth, float y, float z, float wheelZ, float trackHalf) {
  m.box({-halfWidth + 0.05f, y - 0.12f, z - 0.1f}, {halfWidth - 0.05f, y + 0.12f, z}, kBlack);
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * (halfWidth - 0.32f);
    m.box({x - 0.2f, y - 0.1f, z - 0.13f}, {x + 0.2f, y + 0.1f, z - 0.1f + 0.001f}, kRed, kBrakeLight);
    const float inner = side * (halfWidth - 0.62f);
    m.box({inner - 0.08f, y - 0.07f, z - 0.13f}, {inner + 0.08f, y + 0.07f, z - 0.1f + 0.001f}, kWhite, kReverseLight);
    m.box({side * (halfWidth - 0.02f) - 0.05f, y - 0.05f, z - 0.13f},
          {side * (halfWidth - 0.02f) + 0.05f, y + 0.05f, z - 0.1f}, kAmber);
  }
  m.box({-0.26f, y - 0.42f, z - 0.06f}, {0.26f, y - 0.16f, z - 0.04f}, kPlate);
  pair(m, trackHalf - 0.3f, trackHalf + 0.3f, 0.2f, y - 0.15f, wheelZ - 0.62f, wheelZ - 0.6f, kRubber);
}

// A mudguard arched over a wheel: a flat top and its two slopes.
void mudguard(MeshData& m, float x0, float x1, float hub, float z, float radius) {
  const float top = hub + radius + 0.08f;
  for (auto [a, b] : {std::pair{-radius - 0.08f, -radius * 0.45f}, std::pair{radius * 0.45f, radius + 0.08f}}) {
    const float lowA = a < 0 ? hub + 0.1f : top, lowB = b > 0 ? hub + 0.1f : top;
    extrude(m, {{z + a, lowA}, {z + b, lowB}, {z + b, lowB + 0.05f}, {z + a, lowA + 0.05f}}, x0, x1, kBlack);
  }
  m.box({x0, top, z - radius * 0.45f}, {x1, top + 0.05f, z + radius * 0.45f}, kBlack);
}

// A fuel tank across the step line: a cylinder along the truck with straps.
void fuelTank(MeshData& m, float x, float y, float z0, float z1, float radius) {
  m.cylinder({x, y, z0}, {x, y, z1}, radius, kAlloy, 12);
  for (float z : {z0 + 0.15f, z1 - 0.15f})
    m.cylinder({x, y, z - 0.03f}, {x, y, z + 0.03f}, radius + 0.015f, kBlack, 12);
}

// The truck's box collider, read as the body between its sides.
struct Body {
  float halfWidth, bottom, top, front, rear;
  Body(Vec3 s, Vec3 c)
      : halfWidth(s.x / 2), bottom(c.y - s.y / 2), top(c.y + s.y / 2), front(c.z + s.z / 2), rear(c.z - s.z / 2) {}
};

Body bodyOf(const ModelFit& f, Vec3 fallbackSize, float fallbackCentreY) {
  return f.present ? Body(f.size, f.center) : Body(fallbackSize, {0, fallbackCentreY, 0});
}

// Where the class's wheels turn (the game's tuning: wheel base about the
// collider's middle, hubs 0.4 m up, radius 0.5 m).
struct Axles {
  float front, rear, hub = 0.4f, radius = 0.5f;
};

// Roof fittings a build may carry: marker lamps across the front of the
// roof, an amber beacon.
void roofFittings(MeshData& m, const TruckBuild& build, float halfWidth, float roof, float z) {
  if (build.markerLamps)
    for (float x = -halfWidth + 0.5f; x < halfWidth - 0.4f; x += (halfWidth - 0.5f) * 2 / 3)
      m.box({x - 0.07f, roof, z - 0.05f}, {x + 0.07f, roof + 0.07f, z + 0.05f}, kAmber, kGlow);
  if (build.beacon) {
    m.box({-0.15f, roof, z - 0.55f}, {0.15f, roof + 0.05f, z - 0.25f}, kBlack);
    m.cylinder({0, roof + 0.05f, z - 0.4f}, {0, roof + 0.2f, z - 0.4f}, 0.1f, kAmber, 8, kGlow);
  }
}

}  // namespace

const TruckBuild& truckBuild(int build) {
  static constexpr TruckBuild kBuilds[] = {
      {true, true, false, false, true},
      {false, false, true, true, false},
      {false, true, false, false, true},
  };
  return kBuilds[((build % 3) + 3) % 3];
}

MeshData smallTruckModel(const ModelFit& fit, const TruckBuild& build) {
  MeshData m;
  const Body b = bodyOf(fit, {2.2f, 1.1f, 5.5f}, 1.75f);
  const Axles axles{b.front - 1.05f, b.rear + 1.05f};
  const float w = b.halfWidth, cabLength = std::min(1.95f, (b.front - b.rear) * 0.36f);
  chassis(m, b.front - 0.2f, b.rear + 0.1f, b.bottom - 0.1f, 0.5f);
  cab(m, {w, b.bottom - 0.15f, b.top + 0.45f, b.front, cabLength, 0.95f, 0.55f, 1.25f, axles.front, &build});
  roofFittings(m, build, w, b.top + 0.45f, b.front - 0.85f);
  if (!build.markerLamps && !build.beacon) {
    // A roof spoiler over the cab instead.
    extrude(m,
            {{b.front - 0.8f, b.top + 0.45f},
             {b.front - cabLength + 0.05f, b.top + 0.45f},
             {b.front - cabLength + 0.05f, b.top + 0.8f}},
            -w + 0.15f, w - 0.15f, kPaint);
  }

  // The dropside bed: a timber deck on a steel frame, painted drop sides
  // with their hinges, a headboard with a window guard, a tailgate.
  const float bedFront = b.front - cabLength - 0.1f, deck = b.bottom + 0.28f, sideTop = deck + 0.45f;
  m.box({-w, b.bottom, b.rear}, {w, deck - 0.05f, bedFront}, kSteel);
  m.box({-w + 0.02f, deck - 0.05f, b.rear + 0.02f}, {w - 0.02f, deck, bedFront - 0.02f}, kDeck);
  for (float side : {-1.0f, 1.0f}) {
    const float x0 = side * w - 0.05f, x1 = side * w + 0.05f;
    m.box({x0, deck, b.rear}, {x1, sideTop, bedFront}, kPaint);
    m.box({x0 - 0.005f, sideTop - 0.08f, b.rear - 0.005f}, {x1 + 0.005f, sideTop + 0.01f, bedFront}, kAlloy);
    for (float z = b.rear + 0.6f; z < bedFront - 0.3f; z += 1.1f)
      m.box({x0 - 0.01f, deck, z - 0.04f}, {x1 + 0.01f, sideTop, z + 0.04f}, kAlloy);
  }
  m.box({-w, deck, b.rear}, {w, sideTop, b.rear + 0.08f}, kPaint);
  m.box({-w - 0.055f, sideTop - 0.08f, b.rear - 0.005f}, {w + 0.055f, sideTop + 0.01f, b.rear + 0.085f}, kAlloy);
  m.box({-w, deck, bedFront - 0.08f}, {w, deck + 1.0f, bedFront}, kSteel);
  for (float x = -w + 0.25f; x < w - 0.1f; x += 0.35f)
    m.box({x - 0.03f, deck + 1.0f, bedFront - 0.06f}, {x + 0.03f, deck + 1.35f, bedFront - 0.02f}, kSteel);
  m.box({-w, deck + 1.33f, bedFront - 0.07f}, {w, deck + 1.39f, bedFront - 0.01f}, kSteel);

  fuelTank(m, -w + 0.28f, b.bottom - 0.45f, bedFront - 1.2f, bedFront - 0.1f, 0.24f);
  m.box({w - 0.5f, b.bottom - 0.7f, bedFront - 0.9f}, {w - 0.05f, b.bottom - 0.25f, bedFront - 0.2f}, kBlack);
  for (float side : {-1.0f, 1.0f})
    mudguard(m, side > 0 ? w - 0.6f : -w, side > 0 ? w : -w + 0.6f, axles.hub, axles.rear, axles.radius);
  rearEnd(m, w, b.bottom - 0.2f, b.rear + 0.1f, axles.rear, 1.0f);
  return m;
}

MeshData tractorModel(const ModelFit& fit, TractorKind kind, const TruckBuild& build) {
  MeshData m;
  const bool tanker = kind == TractorKind::Tanker;
  const Body b = tanker ? bodyOf(fit, {2.5f, 1.7f, 10.0f}, 2.05f) : bodyOf(fit, {2.5f, 1.5f, 8.5f}, 1.95f);
  const float w = b.halfWidth, cabLength = tanker ? 3.1f : 2.55f, roof = b.top + 0.95f, back = b.front - cabLength;
  const Axles axles{tanker ? b.front - 2.6f : b.front - 2.05f, tanker ? b.rear + 2.6f : b.rear + 2.05f};
  chassis(m, b.front - 0.3f, b.rear + 0.1f, b.bottom - 0.05f, 0.55f);
  cab(m, {w, b.bottom, roof, b.front, cabLength, 1.05f, 0.28f, 1.4f, axles.front, &build});
  if (build.fairing) {
    // The roof fairing rising behind the windscreen.
    extrude(
        m, {{b.front - 0.55f, roof}, {back + 0.1f, roof}, {back + 0.1f, roof + 0.62f}, {b.front - 1.35f, roof + 0.55f}},
        -w + 0.12f, w - 0.12f, kPaint);
  } else {
    // A light bar on posts over the windscreen and a pair of air horns.
    pair(m, w - 0.45f, w - 0.4f, roof, roof + 0.22f, b.front - 0.6f, b.front - 0.55f, kBlack);
    m.box({-w + 0.35f, roof + 0.22f, b.front - 0.66f}, {w - 0.35f, roof + 0.3f, b.front - 0.5f}, kBlack);
    for (float x = -w + 0.55f; x < w - 0.45f; x += (w - 0.55f) / 2)
      m.box({x - 0.12f, roof + 0.23f, b.front - 0.5f}, {x + 0.12f, roof + 0.29f, b.front - 0.48f}, kWhite, kGlow);
    for (float x : {-0.35f, 0.35f})
      m.cylinder({x, roof + 0.1f, b.front - 1.6f}, {x, roof + 0.1f, b.front - 1.0f}, 0.06f, kChrome, 8);
  }
  roofFittings(m, build, w, roof, b.front - 0.3f);
  // Side skirts with lockers between the cab's steps and the rear wheels;
  // the fuel tanks under them.
  const float skirtFront = back - 0.05f, skirtRear = axles.rear + 0.75f;
  if (skirtFront > skirtRear + 0.4f) {
    pair(m, w - 0.1f, w, b.bottom - 0.55f, b.bottom + 0.05f, skirtRear, skirtFront, kPaintLow);
    pair(m, w - 0.08f, w + 0.005f, b.bottom - 0.05f, b.bottom + 0.02f, skirtRear, skirtFront, kPinstripe);
  }
  fuelTank(m, w - 0.42f, b.bottom - 0.42f, back - 1.35f, back - 0.1f, 0.32f);
  fuelTank(m, -w + 0.42f, b.bottom - 0.42f, back - 1.35f, back - 0.1f, 0.32f);
  // Exhaust stacks behind the cab and the air intake beside them.
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * (w - 0.18f);
    m.cylinder({x, b.bottom + 0.2f, back - 0.12f}, {x, roof + 0.75f, back - 0.12f}, 0.08f, kChrome, 8);
    m.cylinder({x, roof + 0.55f, back - 0.12f}, {x, roof + 0.78f, back - 0.12f}, 0.095f, kBlack, 8);
  }
  m.box({-0.5f, b.bottom, back - 0.45f}, {0.5f, b.bottom + 0.5f, back - 0.05f}, kSteel);
  // Fifth wheel over the drive axle, the trailer's coupling.
  m.box({-0.75f, b.bottom - 0.05f, axles.rear - 0.8f}, {0.75f, b.bottom + 0.08f, axles.rear + 0.6f}, kBlack);
  m.cylinder({0, b.bottom + 0.08f, axles.rear - 0.1f}, {0, b.bottom + 0.12f, axles.rear - 0.1f}, 0.6f, kSteel, 12);
  if (tanker) {
    // A hose reel and a pump box on the long chassis ahead of the drive axle.
    m.cylinder({-0.45f, b.bottom + 0.25f, axles.rear + 1.25f}, {0.45f, b.bottom + 0.25f, axles.rear + 1.25f}, 0.3f,
               kRed, 12);
    m.box({-0.6f, b.bottom - 0.1f, axles.rear + 0.75f}, {0.6f, b.bottom + 0.02f, axles.rear + 1.7f}, kSteel);
  }
  for (float side : {-1.0f, 1.0f})
    mudguard(m, side > 0 ? w - 0.65f : -w + 0.05f, side > 0 ? w - 0.05f : -w + 0.65f, axles.hub, axles.rear,
             axles.radius);
  rearEnd(m, 1.15f, b.bottom - 0.25f, b.rear + 0.15f, axles.rear, 1.15f);
  return m;
}

namespace {

// A trailer's frame, landing legs and lamps; its wheels are drawn apart,
// from its own running gear.
void trailerChassis(MeshData& m, float front, float rear, float deck, float halfWidth) {
  pair(m, 0.45f, 0.6f, deck - 0.4f, deck, rear, front, kBlack);
  for (float z = rear + 0.8f; z < front - 0.5f; z += 1.2f)
    m.box({-0.6f, deck - 0.3f, z - 0.05f}, {0.6f, deck - 0.05f, z + 0.05f}, kBlack);
  // Landing legs with their cross brace and foot plates.
  pair(m, 0.85f, 0.97f, 0.1f, deck - 0.3f, front - 2.25f, front - 2.1f, kSteel);
  pair(m, 0.8f, 1.05f, 0.0f, 0.1f, front - 2.3f, front - 2.05f, kBlack);
  m.box({-0.9f, 0.6f, front - 2.2f}, {0.9f, 0.68f, front - 2.15f}, kSteel);
  // The underrun guard and rear bar with lamps.
  m.box({-halfWidth + 0.1f, 0.45f, rear + 0.1f}, {halfWidth - 0.1f, 0.6f, rear + 0.2f}, kAlloy);
  pair(m, 0.9f, 1.0f, 0.45f, deck - 0.35f, rear + 0.12f, rear + 0.2f, kAlloy);
  rearEnd(m, halfWidth, deck - 0.55f, rear + 0.12f, rear + 0.8f, 1.15f);
}

// The trailer's own collider, or the game's trailer size inside a hitching
// volume.
Body trailerBody(const ModelFit& fit, float height, float centreY) {
  if (fit.present && !fit.trigger) return Body(fit.size, fit.center);
  return Body(Vec3{2.5f, height, 9}, Vec3{0, centreY, 0});
}

}  // namespace

MeshData flatTrailerModel(const ModelFit& fit) {
  MeshData m;
  const Body b = trailerBody(fit, 1.4f, 1.6f);
  const float deck = b.bottom + 0.4f, w = b.halfWidth;
  trailerChassis(m, b.front, b.rear, deck, w);
  // A painted side beam under a timber deck, with stake pockets and lashing
  // rails, and a bulkhead at the front.
  m.box({-w, deck - 0.12f, b.rear}, {w, deck + 0.1f, b.front}, kPaint);
  m.box({-w + 0.03f, deck + 0.1f, b.rear + 0.03f}, {w - 0.03f, deck + 0.18f, b.front - 0.03f}, kDeck);
  for (float side : {-1.0f, 1.0f}) {
    m.box({side * w - 0.01f, deck - 0.12f, b.rear}, {side * w + 0.01f, deck - 0.06f, b.front}, kPinstripe);
    for (float z = b.rear + 0.5f; z < b.front - 0.3f; z += 1.0f)
      m.box({side * w - 0.04f, deck - 0.05f, z - 0.06f}, {side * w + 0.04f, deck + 0.12f, z + 0.06f}, kBlack);
  }
  m.box({-w, deck + 0.18f, b.front - 0.12f}, {w, deck + 1.35f, b.front}, kSteel);
  for (float x = -w + 0.3f; x < w - 0.1f; x += 0.4f)
    m.box({x - 0.04f, deck + 0.18f, b.front - 0.14f}, {x + 0.04f, deck + 1.35f, b.front - 0.12f}, kAlloy);
  m.box({-w, deck + 1.35f, b.front - 0.13f}, {w, deck + 1.42f, b.front + 0.01f}, kPaint);
  return m;
}

MeshData tankTrailerModel(const ModelFit& fit) {
  MeshData m;
  const Body b = trailerBody(fit, 2.2f, 2.0f);
  const float deck = b.bottom + 0.4f, radius = std::min(b.halfWidth, (b.top - deck) / 2 + 0.1f);
  trailerChassis(m, b.front, b.rear, deck, b.halfWidth);
  const float axis = deck + radius, z0 = b.rear + 0.45f, z1 = b.front - 0.5f;
  // The barrel with dished ends, its hoops and a band in the paint's shade.
  m.cylinder({0, axis, z0}, {0, axis, z1}, radius, kPaint, 20);
  m.sphere({0, axis, z0}, {radius, radius, 0.35f}, kPaint, 12);
  m.sphere({0, axis, z1}, {radius, radius, 0.35f}, kPaint, 12);
  m.cylinder({0, axis, z0 + 0.1f}, {0, axis, z1 - 0.1f}, radius + 0.005f, kPaint, 20);
  for (float z = z0 + 0.9f; z < z1 - 0.5f; z += (z1 - z0 - 1.8f) / 3)
    m.cylinder({0, axis, z - 0.05f}, {0, axis, z + 0.05f}, radius + 0.03f, kAlloy, 16);
  for (float side : {-1.0f, 1.0f}) {
    m.box({side * (radius + 0.01f) - 0.01f, axis - 0.22f, z0 + 0.2f},
          {side * (radius + 0.01f) + 0.01f, axis - 0.1f, z1 - 0.2f}, kPaintLow);
  }
  // The walkway with its railing and manholes on top, a ladder at the back,
  // the valve box and cradle underneath.
  const float top = axis + radius;
  m.box({-0.35f, top - 0.02f, z0 + 1.0f}, {0.35f, top + 0.06f, z1 - 1.2f}, kAlloy);
  for (float z = z0 + 1.6f; z < z1 - 1.3f; z += 2.2f) m.cylinder({0, top, z}, {0, top + 0.14f, z}, 0.25f, kSteel, 10);
  pair(m, 0.3f, 0.34f, top + 0.55f, top + 0.6f, z0 + 1.0f, z1 - 1.2f, kAlloy);
  for (float z = z0 + 1.0f; z < z1 - 1.1f; z += 1.5f) pair(m, 0.3f, 0.34f, top, top + 0.6f, z, z + 0.04f, kAlloy);
  pair(m, 0.25f, 0.29f, deck, top + 0.1f, z0 - 0.3f, z0 - 0.26f, kAlloy);
  for (float y = deck + 0.3f; y < top; y += 0.35f)
    m.box({-0.27f, y, z0 - 0.3f}, {0.27f, y + 0.04f, z0 - 0.26f}, kAlloy);
  m.box({-0.5f, deck - 0.45f, b.rear + 1.6f}, {0.5f, deck - 0.05f, b.rear + 2.4f}, kSteel);
  m.box({-radius * 0.7f, deck - 0.02f, z0 + 0.5f}, {radius * 0.7f, axis - radius * 0.6f, z1 - 0.5f}, kBlack);
  return m;
}

}  // namespace hauler::render
