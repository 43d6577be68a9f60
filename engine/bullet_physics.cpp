#include "engine/bullet_physics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include <btBulletDynamicsCommon.h>

#include "engine/vehicle_model.h"
#include "platform/vehicle.h"
#include "platform/world.h"

namespace hauler {

namespace {

// Collision groups: static solids never meet each other, static triggers
// meet neither static solids nor each other.
constexpr int kGroupBody = btBroadphaseProxy::DefaultFilter;
constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
constexpr int kGroupBodyTrigger = btBroadphaseProxy::SensorTrigger;
constexpr int kGroupStaticTrigger = 64;
constexpr int kAll = -1;

// Static boxes wider than this are laid as tiles (see the header).
constexpr float kMaxTile = 64;
// A solid pair touches when a manifold point is this close; a trigger pair
// only when they overlap.
constexpr float kTouchDistance = 0.01f;

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 vec(const btVector3& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
btMatrix3x3 bt(const Mat3& m) {
  return {m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2], m.m[2][0], m.m[2][1], m.m[2][2]};
}
Mat3 mat(const btMatrix3x3& b) {
  Mat3 m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = static_cast<float>(b[r][c]);
  return m;
}
btTransform poseOf(const SceneObject& o, Vec3 localPoint) {
  return btTransform(bt(o.rotation()), bt(o.transformPoint(localPoint)));
}

float maxAbs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// The numbers that fix a collider's Bullet shape: a change rebuilds it.
struct ShapeKey {
  int kind = 0;
  float a = 0, b = 0, c = 0;
  bool operator==(const ShapeKey&) const = default;
};

ShapeKey shapeKey(const Collider& col) {
  const Vec3 s = col.object().lossyScale();
  if (auto* box = dynamic_cast<const BoxCollider*>(&col)) {
    const Vec3 h = scale(box->size, s) * 0.5f;
    return {1, std::fabs(h.x), std::fabs(h.y), std::fabs(h.z)};
  }
  if (auto* sph = dynamic_cast<const SphereCollider*>(&col)) return {2, sph->radius * maxAbs(s), 0, 0};
  if (auto* cap = dynamic_cast<const CapsuleCollider*>(&col)) {
    const float axes[3] = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    const int d = std::clamp(cap->direction, 0, 2);
    const float across = std::max(axes[(d + 1) % 3], axes[(d + 2) % 3]);
    return {3 + d, cap->radius * across, cap->height * axes[d], 0};
  }
  return {};
}

std::unique_ptr<btCollisionShape> makeShape(const ShapeKey& k) {
  switch (k.kind) {
    case 1: return std::make_unique<btBoxShape>(btVector3(k.a, k.b, k.c));
    case 2: return std::make_unique<btSphereShape>(k.a);
    case 3: return std::make_unique<btCapsuleShapeX>(k.a, std::max(0.0f, k.b - 2 * k.a));
    case 4: return std::make_unique<btCapsuleShape>(k.a, std::max(0.0f, k.b - 2 * k.a));
    case 5: return std::make_unique<btCapsuleShapeZ>(k.a, std::max(0.0f, k.b - 2 * k.a));
    default: return std::make_unique<btEmptyShape>();
  }
}

// Whether a world point lies inside a collider's shape: a ray that starts
// inside a collider does not hit it (a character's ground ray from its own
// centre must not find its own capsule).
bool inside(const btCollisionShape& shape, const btTransform& pose, int part, const btVector3& worldPoint) {
  const btVector3 p = pose.invXform(worldPoint);
  switch (shape.getShapeType()) {
    case COMPOUND_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCompoundShape&>(shape);
      if (part < 0 || part >= c.getNumChildShapes()) return false;
      return inside(*c.getChildShape(part), pose * c.getChildTransform(part), -1, worldPoint);
    }
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      return std::fabs(p.x()) < h.x() && std::fabs(p.y()) < h.y() && std::fabs(p.z()) < h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE: return p.length() < static_cast<const btSphereShape&>(shape).getRadius();
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& cap = static_cast<const btCapsuleShape&>(shape);
      const int axis = cap.getUpAxis();
      btVector3 q = p;
      q[axis] = std::max(btScalar(0), std::fabs(p[axis]) - cap.getHalfHeight());
      return q.length() < cap.getRadius();
    }
    default: return false;
  }
}

// One Bullet object mirroring part of the scene.
struct Entry {
  enum class Kind { Body, Static, Trigger };
  Kind kind;
  SceneObject* owner;                // body object, or the collider's object
  Ref<Component> source;             // the PhysicsBody or the collider
  std::vector<std::unique_ptr<btCollisionShape>> shapes;  // shapes[0] is the root
  std::unique_ptr<btCollisionObject> co;
  std::vector<SceneObject*> parts;   // compound child index -> collider object
  std::vector<float> signature;      // what the shape was built from
  bool seen = false;
  // Bodies: the state last synced, to see kinematic switches and teleports.
  bool kinematic = false;
  Vec3 writtenLocalPos, writtenLocalEuler;
  btTransform lastPose;
  std::unique_ptr<VehicleModel> vehicle;

  [[nodiscard]] SceneObject* partObject(int index) const {
    if (index >= 0 && static_cast<std::size_t>(index) < parts.size()) return parts[static_cast<std::size_t>(index)];
    return owner;
  }
  [[nodiscard]] bool isTrigger() const { return kind == Kind::Trigger; }
  [[nodiscard]] SceneObject* bodyOwner() const {
    if (kind == Kind::Body) return owner;
    auto* col = static_cast<const Collider*>(source.get());
    return col ? col->bodyObject() : nullptr;
  }
};

struct Touch {
  SceneObject* a;
  SceneObject* b;
  bool trigger;
  bool same(const Touch& o) const {
    return trigger == o.trigger && ((a == o.a && b == o.b) || (a == o.b && b == o.a));
  }
};

}  // namespace

struct BulletPhysics::Impl {
  explicit Impl(const BulletSettings& s)
      : dispatcher(&config), dynamics(&dispatcher, &broadphase, &solver, &config), gravity(bt(s.gravity)) {
    dynamics.setGravity(gravity);
  }
  ~Impl() {
    while (!entries.empty()) drop(entries.size() - 1);
  }

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics;
  btVector3 gravity;

  std::vector<std::unique_ptr<Entry>> entries;  // in order of creation
  std::unordered_map<const Component*, Entry*> bySource;
  std::vector<Touch> touches;  // the previous step's contacts

  void refresh(const World& world, float dt);
  void walk(SceneObject& o, SceneObject* body, float dt);
  void syncBody(SceneObject& o, PhysicsBody& body, float dt);
  void syncCollider(SceneObject& o, const Collider& col, bool trigger);
  void gatherParts(SceneObject& o, SceneObject& bodyObject, const btTransform& bodyInv,
                   std::vector<const Collider*>& cols, std::vector<btTransform>& poses, std::vector<float>& sig);
  void buildBodyShape(Entry& e, const std::vector<const Collider*>& cols, const std::vector<btTransform>& poses);
  void addToWorld(Entry& e);
  void removeFromWorld(Entry& e);
  void drop(std::size_t index);
  void sweep();
  void writeBack();
  void collectContacts(std::vector<ContactEvent>& events);
  Entry* entryOf(const btCollisionObject* co) const { return static_cast<Entry*>(co->getUserPointer()); }
};

// ------------------------------------------------------------ scene sync

void BulletPhysics::Impl::refresh(const World& world, float dt) {
  for (auto& e : entries) e->seen = false;
  for (const auto& root : world.roots()) walk(*root, nullptr, dt);
  sweep();
}

void BulletPhysics::Impl::walk(SceneObject& o, SceneObject* body, float dt) {
  if (!o.activeInScene() || o.destroyed()) return;
  if (auto* b = o.get<PhysicsBody>()) {
    body = &o;
    syncBody(o, *b, dt);
  }
  for (const auto& c : o.components()) {
    auto* col = dynamic_cast<const Collider*>(c.get());
    if (!col || !col->enabled() || col->destroyed()) continue;
    if (col->isTrigger) syncCollider(o, *col, true);
    else if (!body) syncCollider(o, *col, false);
  }
  for (int i = 0; i < o.childCount(); ++i) walk(*o.child(i), body, dt);
}

namespace {

// Signatures hold collider addresses as raw bits, which may read as NaN:
// compare the bits, not the float values.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

}  // namespace

void BulletPhysics::Impl::gatherParts(SceneObject& o, SceneObject& bodyObject, const btTransform& bodyInv,
                                      std::vector<const Collider*>& cols, std::vector<btTransform>& poses,
                                      std::vector<float>& sig) {
  if (!o.activeInScene() || (&o != &bodyObject && o.get<PhysicsBody>())) return;
  for (const auto& c : o.components()) {
    auto* col = dynamic_cast<const Collider*>(c.get());
    if (!col || !col->enabled() || col->destroyed() || col->isTrigger) continue;
    const btTransform rel = bodyInv * poseOf(o, col->center);
    const ShapeKey k = shapeKey(*col);
    cols.push_back(col);
    poses.push_back(rel);
    std::uintptr_t id = reinterpret_cast<std::uintptr_t>(col);
    float idf[sizeof id / sizeof(float)];  // two floats for 64-bit addresses, one for 32-bit
    static_assert(sizeof idf == sizeof id);
    std::memcpy(idf, &id, sizeof id);
    sig.insert(sig.end(), std::begin(idf), std::end(idf));
    sig.insert(sig.end(), {static_cast<float>(k.kind), k.a, k.b, k.c});
    const btVector3& p = rel.getOrigin();
    const btMatrix3x3& r = rel.getBasis();
    sig.insert(sig.end(), {static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(p.z())});
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) sig.push_back(static_cast<float>(r[i][j]));
  }
  for (int i = 0; i < o.childCount(); ++i) gatherParts(*o.child(i), bodyObject, bodyInv, cols, poses, sig);
}

void BulletPhysics::Impl::buildBodyShape(Entry& e, const std::vector<const Collider*>& cols,
                                         const std::vector<btTransform>& poses) {
  e.shapes.clear();
  e.parts.clear();
  auto compound = std::make_unique<btCompoundShape>();
  btCompoundShape* root = compound.get();
  e.shapes.push_back(std::move(compound));
  for (std::size_t i = 0; i < cols.size(); ++i) {
    auto child = makeShape(shapeKey(*cols[i]));
    root->addChildShape(poses[i], child.get());
    e.shapes.push_back(std::move(child));
    e.parts.push_back(&cols[i]->object());
  }
}

void BulletPhysics::Impl::addToWorld(Entry& e) {
  e.co->setUserPointer(&e);
  e.co->setActivationState(DISABLE_DEACTIVATION);
  if (e.kind == Entry::Kind::Body) {
    dynamics.addRigidBody(static_cast<btRigidBody*>(e.co.get()), kGroupBody, kAll);
    return;
  }
  const bool onBody = e.bodyOwner() != nullptr;
  if (e.kind == Entry::Kind::Trigger) {
    e.co->setCollisionFlags(e.co->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (onBody) dynamics.addCollisionObject(e.co.get(), kGroupBodyTrigger, kAll);
    else dynamics.addCollisionObject(e.co.get(), kGroupStaticTrigger, kAll ^ kGroupStatic ^ kGroupStaticTrigger);
    return;
  }
  dynamics.addCollisionObject(e.co.get(), kGroupStatic, kAll ^ kGroupStatic ^ kGroupStaticTrigger);
}

void BulletPhysics::Impl::removeFromWorld(Entry& e) {
  if (e.kind == Entry::Kind::Body) dynamics.removeRigidBody(static_cast<btRigidBody*>(e.co.get()));
  else dynamics.removeCollisionObject(e.co.get());
}

void BulletPhysics::Impl::syncBody(SceneObject& o, PhysicsBody& body, float dt) {
  auto it = bySource.find(&body);
  Entry* e = it != bySource.end() && it->second->source.get() == &body ? it->second : nullptr;
  const btTransform pose = poseOf(o, {});
  std::vector<const Collider*> cols;
  std::vector<btTransform> poses;
  std::vector<float> sig;
  gatherParts(o, o, pose.inverse(), cols, poses, sig);
  const auto* controller = o.get<VehicleDriveController>();
  const float mass = controller ? controller->mass : body.mass;
  sig.push_back(mass);

  if (!e) {
    auto entry = std::make_unique<Entry>();
    e = entry.get();
    e->kind = Entry::Kind::Body;
    e->owner = &o;
    e->source = Ref<Component>(&body);
    buildBodyShape(*e, cols, poses);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, e->shapes[0].get());
    auto rb = std::make_unique<btRigidBody>(info);
    rb->setWorldTransform(pose);
    rb->setInterpolationWorldTransform(pose);
    e->co = std::move(rb);
    e->kinematic = !body.kinematic();  // forces the set-up below
    e->signature = {};
    e->lastPose = pose;
    e->writtenLocalPos = o.localPosition();
    e->writtenLocalEuler = o.localEuler();
    entries.push_back(std::move(entry));
    bySource[&body] = e;
    addToWorld(*e);
  }
  e->seen = true;
  auto* rb = static_cast<btRigidBody*>(e->co.get());

  const bool shapeChanged = !sameBits(sig, e->signature);
  const bool kinematicChanged = e->kinematic != body.kinematic();
  if (shapeChanged || kinematicChanged) {
    removeFromWorld(*e);
    if (shapeChanged) {
      buildBodyShape(*e, cols, poses);
      rb->setCollisionShape(e->shapes[0].get());
      e->signature = std::move(sig);
    }
    e->kinematic = body.kinematic();
    int flags = rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (e->kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb->setCollisionFlags(flags);
    btVector3 inertia(0, 0, 0);
    if (!e->kinematic) {
      if (!cols.empty()) e->shapes[0]->calculateLocalInertia(mass, inertia);
      else inertia = btVector3(1, 1, 1) * mass;
    }
    rb->setMassProps(e->kinematic ? 0 : std::max(mass, 0.001f), inertia);
    rb->updateInertiaTensor();
    if (kinematicChanged) {
      // A switch either way starts from rest: the truck stops dead.
      rb->setLinearVelocity({0, 0, 0});
      rb->setAngularVelocity({0, 0, 0});
    }
    addToWorld(*e);
  }

  // Moved by the game since the last write-back (a teleport), or kinematic
  // and following its object: Bullet takes the object's pose.
  const bool moved = o.localPosition() != e->writtenLocalPos || o.localEuler() != e->writtenLocalEuler;
  if (e->kinematic || moved) {
    if (e->kinematic && dt > 0) {
      rb->setLinearVelocity((pose.getOrigin() - e->lastPose.getOrigin()) / dt);
    }
    rb->setWorldTransform(pose);
    rb->setInterpolationWorldTransform(pose);
    dynamics.updateSingleAabb(rb);
    e->writtenLocalPos = o.localPosition();
    e->writtenLocalEuler = o.localEuler();
  }
  e->lastPose = pose;
  rb->setGravity(body.useGravity ? gravity : btVector3(0, 0, 0));

  if (controller && (!e->vehicle || !e->vehicle->tunedAs(controller->tuning())))
    e->vehicle = std::make_unique<VehicleModel>(dynamics, *rb, controller->tuning());
  else if (!controller)
    e->vehicle.reset();
  if (e->vehicle) e->vehicle->setSimulated(!e->kinematic);
}

void BulletPhysics::Impl::syncCollider(SceneObject& o, const Collider& col, bool trigger) {
  auto it = bySource.find(&col);
  Entry* e = it != bySource.end() && it->second->source.get() == &col ? it->second : nullptr;
  const ShapeKey k = shapeKey(col);
  const std::vector<float> sig{static_cast<float>(k.kind), k.a, k.b, k.c};
  const btTransform pose = poseOf(o, col.center);
  if (e && !sameBits(e->signature, sig)) {  // resized: built anew
    const auto at = std::find_if(entries.begin(), entries.end(), [&](const auto& x) { return x.get() == e; });
    drop(static_cast<std::size_t>(at - entries.begin()));
    e = nullptr;
  }
  if (!e) {
    auto entry = std::make_unique<Entry>();
    e = entry.get();
    e->kind = trigger ? Entry::Kind::Trigger : Entry::Kind::Static;
    e->owner = &o;
    e->source = Ref<Component>(const_cast<Collider*>(&col));
    e->signature = sig;
    // Wide static boxes become tiles; everything else is one shape.
    const bool tiled = !trigger && k.kind == 1 && std::max(k.a, k.c) * 2 > kMaxTile;
    if (tiled) {
      auto compound = std::make_unique<btCompoundShape>();
      const int nx = static_cast<int>(std::ceil(k.a * 2 / kMaxTile)), nz = static_cast<int>(std::ceil(k.c * 2 / kMaxTile));
      const float tx = k.a * 2 / static_cast<float>(nx), tz = k.c * 2 / static_cast<float>(nz);
      auto tile = std::make_unique<btBoxShape>(btVector3(tx * 0.5f, k.b, tz * 0.5f));
      for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j) {
          btTransform t = btTransform::getIdentity();
          t.setOrigin({-k.a + tx * (static_cast<float>(i) + 0.5f), 0, -k.c + tz * (static_cast<float>(j) + 0.5f)});
          compound->addChildShape(t, tile.get());
        }
      e->shapes.push_back(std::move(compound));
      e->shapes.push_back(std::move(tile));
    } else {
      e->shapes.push_back(makeShape(k));
    }
    e->co = std::make_unique<btCollisionObject>();
    e->co->setCollisionShape(e->shapes[0].get());
    e->co->setWorldTransform(pose);
    if (e->bodyOwner()) e->co->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    entries.push_back(std::move(entry));
    bySource[&col] = e;
    addToWorld(*e);
  } else if (!(e->co->getWorldTransform() == pose)) {
    e->co->setWorldTransform(pose);
    dynamics.updateSingleAabb(e->co.get());
  }
  e->seen = true;
}

void BulletPhysics::Impl::drop(std::size_t index) {
  Entry& e = *entries[index];
  removeFromWorld(e);
  e.vehicle.reset();
  auto it = bySource.find(e.source.get());
  if (it != bySource.end() && it->second == &e) bySource.erase(it);
  for (auto i = bySource.begin(); i != bySource.end();)
    i = i->second == &e ? bySource.erase(i) : std::next(i);
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
}

void BulletPhysics::Impl::sweep() {
  for (std::size_t i = entries.size(); i-- > 0;)
    if (!entries[i]->seen) drop(i);
}

// ------------------------------------------------------------ after the step

void BulletPhysics::Impl::writeBack() {
  for (auto& e : entries) {
    if (e->kind != Entry::Kind::Body) continue;
    auto* body = static_cast<PhysicsBody*>(e->source.get());
    if (!body) continue;
    auto* rb = static_cast<btRigidBody*>(e->co.get());
    if (e->vehicle)
      if (auto* controller = e->owner->get<VehicleDriveController>()) controller->forwardSpeed = e->vehicle->forwardSpeed();
    if (e->kinematic) {
      body->velocity = {};
      continue;
    }
    const btTransform& t = rb->getWorldTransform();
    e->owner->setPosition(vec(t.getOrigin()));
    e->owner->setRotation(mat(t.getBasis()));
    body->velocity = vec(rb->getLinearVelocity());
    e->writtenLocalPos = e->owner->localPosition();
    e->writtenLocalEuler = e->owner->localEuler();
    e->lastPose = t;
  }
}

void BulletPhysics::Impl::collectContacts(std::vector<ContactEvent>& events) {
  std::vector<Touch> now;
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const Entry* e0 = entryOf(m->getBody0());
    const Entry* e1 = entryOf(m->getBody1());
    if (!e0 || !e1) continue;
    const bool trigger = e0->isTrigger() || e1->isTrigger();
    SceneObject* b0 = e0->bodyOwner();
    if (b0 && b0 == e1->bodyOwner()) continue;  // a body's own parts
    for (int p = 0; p < m->getNumContacts(); ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      if (pt.getDistance() > (trigger ? 0.0f : kTouchDistance)) continue;
      const Touch t{e0->partObject(pt.m_index0), e1->partObject(pt.m_index1), trigger};
      if (t.a == t.b) continue;
      if (std::none_of(now.begin(), now.end(), [&](const Touch& x) { return x.same(t); })) now.push_back(t);
    }
  }
  for (const Touch& t : now) {
    const bool had = std::any_of(touches.begin(), touches.end(), [&](const Touch& x) { return x.same(t); });
    if (!had) events.push_back({t.trigger ? ContactKind::TriggerBegin : ContactKind::CollisionBegin, t.a, t.b});
    else if (t.trigger) events.push_back({ContactKind::TriggerStay, t.a, t.b});
  }
  for (const Touch& t : touches)
    if (std::none_of(now.begin(), now.end(), [&](const Touch& x) { return x.same(t); }))
      events.push_back({t.trigger ? ContactKind::TriggerEnd : ContactKind::CollisionEnd, t.a, t.b});
  touches = std::move(now);
}

// ------------------------------------------------------------ the backend

BulletPhysics::BulletPhysics(BulletSettings settings) : impl_(std::make_unique<Impl>(settings)) {}
BulletPhysics::~BulletPhysics() = default;

void BulletPhysics::step(World& world, float dt, std::vector<ContactEvent>& events) {
  Impl& d = *impl_;
  d.refresh(world, dt);
  for (auto& e : d.entries) {
    if (e->kind != Entry::Kind::Body) continue;
    auto* body = static_cast<PhysicsBody*>(e->source.get());
    auto* rb = static_cast<btRigidBody*>(e->co.get());
    const Vec3 j = body->takeImpulse();
    if (!e->kinematic && j != Vec3{}) rb->applyCentralImpulse(bt(j));
    if (e->vehicle) {
      const auto* controller = e->owner->get<VehicleDriveController>();
      e->vehicle->drive(controller->controls(), controller->live());
    }
  }
  // One step of exactly dt: Bullet's own accumulator would drift with float
  // sums and now and then take two steps or none.
  d.dynamics.stepSimulation(dt, 0);
  d.writeBack();
  d.collectContacts(events);
}

bool BulletPhysics::raycast(const World& world, Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit,
                            bool hitTriggers) {
  const Vec3 dir = direction.normalized();
  if (dir.length() == 0 || !(maxDistance > 0)) return false;
  impl_->refresh(world, 0);
  const btVector3 from = bt(origin), to = bt(origin + dir * maxDistance);
  struct Callback : btCollisionWorld::RayResultCallback {
    bool triggers = false;
    btVector3 origin;
    int part = -1;
    btVector3 normal;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      const auto* e = static_cast<const Entry*>(co->getUserPointer());
      return e && (triggers || !e->isTrigger());
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      const btCollisionObject* co = r.m_collisionObject;
      if (inside(*co->getCollisionShape(), co->getWorldTransform(), index, origin)) return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = co;
      part = index;
      normal = normalInWorld ? r.m_hitNormalLocal : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return r.m_hitFraction;
    }
  } cb;
  cb.triggers = hitTriggers;
  cb.origin = from;
  impl_->dynamics.rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  const auto* e = static_cast<const Entry*>(cb.m_collisionObject->getUserPointer());
  hit.object = e->kind == Entry::Kind::Body ? e->partObject(cb.part) : e->owner;
  hit.distance = static_cast<float>(cb.m_closestHitFraction) * maxDistance;
  hit.point = origin + dir * hit.distance;
  hit.normal = vec(cb.normal.normalized());
  return true;
}

void BulletPhysics::forget(SceneObject& object) {
  Impl& d = *impl_;
  for (std::size_t i = d.entries.size(); i-- > 0;) {
    Entry& e = *d.entries[i];
    if (e.owner == &object) {
      d.drop(i);
      continue;
    }
    // A part of a body's compound: the shape is rebuilt at the next step.
    for (auto& p : e.parts)
      if (p == &object) {
        p = e.owner;
        e.signature.clear();
      }
  }
  std::erase_if(d.touches, [&](const Touch& t) { return t.a == &object || t.b == &object; });
}

int BulletPhysics::objectCount() const { return static_cast<int>(impl_->entries.size()); }

std::uint64_t BulletPhysics::stateHash() const {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](btScalar v) {
    const float f = static_cast<float>(v);
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    h = (h ^ bits) * 1099511628211ull;
  };
  for (const auto& e : impl_->entries) {
    if (e->kind != Entry::Kind::Body) continue;
    const auto* rb = static_cast<const btRigidBody*>(e->co.get());
    const btTransform& t = rb->getWorldTransform();
    for (int i = 0; i < 3; ++i) {
      mix(t.getOrigin()[i]);
      mix(rb->getLinearVelocity()[i]);
      for (int j = 0; j < 3; ++j) mix(t.getBasis()[i][j]);
    }
  }
  return h;
}

}  // namespace hauler
