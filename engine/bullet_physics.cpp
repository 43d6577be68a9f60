#include "engine/bullet_physics.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/bullet_ray.h"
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

// A collider's pose in its body's frame from the local transforms between
// them alone: the same local values give the same bits every step, whatever
// the body's own pose (a pose taken through the body's world Euler angles
// never comes out bit-identical twice).
btTransform relativePose(const SceneObject& o, const SceneObject& body, Vec3 center) {
  Vec3 p = center;
  Mat3 r;
  for (const SceneObject* x = &o; x && x != &body; x = x->parent()) {
    const Mat3 local = Mat3::fromEuler(x->localEuler());
    p = local * scale(p, x->localScale()) + x->localPosition();
    r = local * r;
  }
  return btTransform(bt(r), bt(scale(p, body.lossyScale())));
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
  switch (col.type().physics) {
    case PhysicsRole::Box: {
      const Vec3 h = scale(static_cast<const BoxCollider&>(col).size, s) * 0.5f;
      return {1, std::fabs(h.x), std::fabs(h.y), std::fabs(h.z)};
    }
    case PhysicsRole::Sphere: return {2, static_cast<const SphereCollider&>(col).radius * maxAbs(s), 0, 0};
    case PhysicsRole::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(col);
      const float axes[3] = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
      const int d = std::clamp(cap.direction, 0, 2);
      const float across = std::max(axes[(d + 1) % 3], axes[(d + 2) % 3]);
      return {3 + d, cap.radius * across, cap.height * axes[d], 0};
    }
    case PhysicsRole::Heightfield: {
      const float cell = static_cast<const HeightfieldCollider&>(col).cellSize;
      return {6, cell * std::fabs(s.x), std::fabs(s.y), cell * std::fabs(s.z)};
    }
    default: return {};
  }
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

// Bodies with more parts than this have their parts' tree built at once.
// Bullet inserts a compound's parts one at a time, and a long row of parts
// so inserted makes the tree a chain (a body of 10,000 parts took seconds
// to build). Smaller bodies keep Bullet's own tree, and with it the order
// their contacts come in.
constexpr std::size_t kPartsInsertedOneByOne = 64;

// A part's place on a Morton curve through the parts' bounds: 10 bits a
// axis, interleaved, so that parts near each other sort near each other.
std::uint32_t mortonCode(const btVector3& p, const btVector3& lo, const btVector3& extent) {
  std::uint32_t code = 0;
  std::uint32_t q[3];
  for (int a = 0; a < 3; ++a) {
    const btScalar t = extent[a] > 0 ? (p[a] - lo[a]) / extent[a] : 0;
    q[a] = static_cast<std::uint32_t>(std::clamp(t, btScalar(0), btScalar(1)) * 1023);
  }
  for (int bit = 9; bit >= 0; --bit)
    for (std::uint32_t v : q) code = (code << 1) | ((v >> bit) & 1);
  return code;
}

class ManyPartsCompound : public btCompoundShape {
 public:
  ManyPartsCompound() : btCompoundShape(false) {}

  // The parts sorted along a Morton curve of their centres (a radix sort)
  // and paired into a balanced tree from the leaves up: linear in the
  // parts, where inserting them and then rebuilding the tree top-down grew
  // as n log n and was most of a large body's first step.
  void buildTree() {
    const int n = m_children.size();
    m_dynamicAabbTree = new (btAlignedAlloc(sizeof(btDbvt), 16)) btDbvt();
    if (n == 0) return;
    std::vector<Leaf> leaves(static_cast<std::size_t>(n));
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int i = 0; i < n; ++i) {
      btCompoundShapeChild& child = m_children[i];
      btVector3 a, b;
      child.m_childShape->getAabb(child.m_transform, a, b);
      Leaf& leaf = leaves[static_cast<std::size_t>(i)] = {0, i, btDbvtVolume::FromMM(a, b)};
      lo.setMin(leaf.box.Center());
      hi.setMax(leaf.box.Center());
    }
    for (Leaf& l : leaves) l.code = mortonCode(l.box.Center(), lo, hi - lo);
    sortByCode(leaves);
    btDbvt& tree = *m_dynamicAabbTree;
    tree.m_root = build(leaves.data(), leaves.data() + n, nullptr);
    tree.m_leaves = n;
  }

 private:
  struct Leaf {
    std::uint32_t code;
    int index;
    btDbvtVolume box;
  };

  // Least significant byte first, stable, so that equal codes keep the
  // parts' order.
  static void sortByCode(std::vector<Leaf>& leaves) {
    std::vector<Leaf> spare(leaves.size());
    for (int shift = 0; shift < 32; shift += 8) {
      std::size_t start[257] = {};
      for (const Leaf& l : leaves) ++start[((l.code >> shift) & 255) + 1];
      for (int b = 0; b < 256; ++b) start[b + 1] += start[b];
      for (const Leaf& l : leaves) spare[start[(l.code >> shift) & 255]++] = l;
      leaves.swap(spare);
    }
  }

  // Nodes are allocated one by one as Bullet's own tree does, which frees
  // them so when the compound goes.
  static btDbvtNode* node(btDbvtNode* parent) {
    auto* x = new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
    x->parent = parent;
    x->childs[0] = x->childs[1] = nullptr;
    return x;
  }

  btDbvtNode* build(Leaf* first, Leaf* last, btDbvtNode* parent) {
    btDbvtNode* x = node(parent);
    if (last - first == 1) {
      x->volume = first->box;
      x->data = reinterpret_cast<void*>(static_cast<std::intptr_t>(first->index));
      m_children[first->index].m_node = x;
      return x;
    }
    Leaf* middle = first + (last - first) / 2;
    x->childs[0] = build(first, middle, x);
    x->childs[1] = build(middle, last, x);
    Merge(x->childs[0]->volume, x->childs[1]->volume, x->volume);
    return x;
  }
};

// Bit for bit: float comparison would call a NaN pose changed every time.
bool sameTransform(const btTransform& a, const btTransform& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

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

// The backend's record of one live body or collider. Bodies, static solids
// and triggers are Bullet objects; a solid collider on a body is a Part of
// that body's compound and has no Bullet object of its own.
struct Entry {
  enum class Kind { Body, Static, Trigger, Part };
  struct Piece {
    const Collider* collider;
    SceneObject* object;
    ShapeKey key;
    Vec3 center;
    btTransform pose;  // in the body's frame
    bool operator==(const Piece& o) const {
      return collider == o.collider && object == o.object && key == o.key && center == o.center &&
             sameTransform(pose, o.pose);
    }
  };

  Kind kind;
  SceneObject* owner;  // the body's object, or the collider's object
  Component* source;   // the PhysicsBody or the collider; forgotten before it is freed
  // Part and Trigger: the body it belongs to or follows; nullptr while that
  // body is not live (a part is then inert, a trigger stays where it is).
  Entry* body = nullptr;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;  // shapes[0] is the root
  std::unique_ptr<btCollisionObject> co;
  ShapeKey key;  // Static and Trigger: what the shape was built from
  // Static: where the shape's origin lies in its collider's frame (a
  // heightfield's is the middle of its bounds), and a heightfield's samples,
  // which Bullet reads in place.
  Vec3 shapeOffset;
  std::vector<float> heights;

  // Bodies only.
  PhysicsBody* physicsBody = nullptr;
  VehicleDriveController* controller = nullptr;
  std::vector<Piece> pieces;      // compound child index -> collider
  std::vector<Entry*> followers;  // triggers and bodies below it, posed with it
  Entry* parentBody = nullptr;    // the body whose followers list holds this one
  bool dirty = true;              // pieces and followers to gather again
  bool kinematic = false;
  float mass = 0;
  int depth = 0;       // in the scene tree: parents write back first
  Vec3 gatheredScale;  // the object's scale when its parts were gathered
  Vec3 writtenLocalPos, writtenLocalEuler;
  btTransform lastPose;  // kinematic: the pose at the last step
  std::unique_ptr<VehicleModel> vehicle;

  [[nodiscard]] SceneObject* partObject(int index) const {
    if (index >= 0 && static_cast<std::size_t>(index) < pieces.size())
      return pieces[static_cast<std::size_t>(index)].object;
    return owner;
  }
  [[nodiscard]] bool isTrigger() const { return kind == Kind::Trigger; }
  [[nodiscard]] const Entry* bodyOf() const { return kind == Kind::Body ? this : body; }
  [[nodiscard]] btRigidBody* rigid() const { return static_cast<btRigidBody*>(co.get()); }
};

// A live PhysicsJoint and, while both its bodies are live, its constraint.
struct Link {
  PhysicsJoint* joint;
  Entry* a = nullptr;  // the body of the joint's object
  Entry* b = nullptr;  // the connected body
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
};

struct Touch {
  SceneObject* a;
  SceneObject* b;
  bool trigger;
  int missed = 0;  // solid pairs: steps in a row without a touching point
  bool same(const Touch& o) const { return trigger == o.trigger && ((a == o.a && b == o.b) || (a == o.b && b == o.a)); }
};

// A solid pair that stops touching for fewer steps than this has not ended:
// a truck pushed against an obstacle loses and finds its contact points from
// step to step, and each end and new begin would count as another hit.
constexpr int kCollisionEndSteps = 10;

}  // namespace

struct BulletPhysics::Impl {
  explicit Impl(const BulletSettings& s)
      : dispatcher(&config), dynamics(&dispatcher, &broadphase, &solver, &config), gravity(bt(s.gravity)) {
    dynamics.setGravity(gravity);
    // Only objects that may move have their bounds refreshed each step;
    // statics are refreshed when the scene moves them (updateSingleAabb).
    dynamics.setForceUpdateAllAabbs(false);
  }
  ~Impl() {
    for (auto& [joint, link] : links) unlink(*link);
    for (Entry* b : bodies) b->vehicle.reset();
    for (auto& [source, e] : entries)
      if (e.co) removeFromWorld(e);
  }

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics;
  btVector3 gravity;

  // Held in the map's own nodes: one allocation a collider, not two.
  std::unordered_map<const Component*, Entry> entries;
  std::vector<Entry*> bodies;  // in order of registration
  bool bodiesSorted = true;    // by depth, for the write-back
  std::vector<Entry*> writeOrder;
  std::vector<Entry*> dirtyBodies;
  std::vector<SceneObject*> moved;       // scratch for World::takeMoved
  std::vector<SceneObject*> movedStack;  // scratch for movedBelow
  std::vector<Touch> touches;            // the pairs touching (or held) after the last step
  int bodyBuilds = 0;
  std::unordered_map<const Component*, std::unique_ptr<Link>> links;
  bool linksPending = false;  // a joint waits for its bodies

  Entry* find(const Component* c) {
    auto it = entries.find(c);
    return it == entries.end() ? nullptr : &it->second;
  }
  // Whether any collider of the object is registered (a held contact of an
  // object whose colliders all left ends at once). Objects have few
  // components, and only held contacts ask.
  bool hasLiveCollider(const SceneObject& o) {
    return std::any_of(o.components().begin(), o.components().end(),
                       [&](const auto& c) { return c->type().isCollider() && find(c.get()); });
  }
  Entry* bodyEntryOn(const SceneObject& o) {
    const Component* body = o.physicsBody();
    return body && !body->destroyed() ? find(body) : nullptr;
  }
  Entry* entryOf(const btCollisionObject* co) const { return static_cast<Entry*>(co->getUserPointer()); }

  void attach(Component& c);
  void detach(Component& c);
  void attachBody(PhysicsBody& body);
  void attachCollider(Collider& col);
  void dropBody(Entry& e);
  void dropCollider(Entry& e);
  void markDirty(Entry& body);
  void reparented(SceneObject& o);

  void sync(World& world);
  void onMoved(SceneObject& o);
  void movedBelow(SceneObject& o);
  void teleport(Entry& body);
  void poseFollowers(Entry& body, bool teleportBodies);
  void gather(Entry& body);
  void gatherFrom(SceneObject& o, Entry& body, std::vector<Entry::Piece>& pieces);
  void rebuildBody(Entry& e);
  void checkBody(Entry& e, float dt);
  void buildStatic(Entry& e);
  bool usableHeightfield(const HeightfieldCollider& col) const;
  void buildHeightfield(Entry& e, const HeightfieldCollider& col);
  void poseStatic(Entry& e);
  void setFollowed(Entry& trigger, Entry* body);

  void link(Link& l);
  void unlink(Link& l);
  void unlinkBody(const Entry& body);

  void addToWorld(Entry& e);
  void removeFromWorld(Entry& e);
  void writeBack();
  void collectContacts(std::vector<ContactEvent>& events);
};

// ------------------------------------------------------------ registration

void BulletPhysics::Impl::attach(Component& c) {
  switch (c.type().physics) {
    case PhysicsRole::None: return;
    case PhysicsRole::Body: attachBody(static_cast<PhysicsBody&>(c)); return;
    case PhysicsRole::Vehicle:
      if (Entry* b = bodyEntryOn(c.object())) markDirty(*b);
      return;
    case PhysicsRole::Joint:
      links.emplace(&c, std::make_unique<Link>()).first->second->joint = static_cast<PhysicsJoint*>(&c);
      linksPending = true;
      return;
    default: attachCollider(static_cast<Collider&>(c)); return;
  }
}

void BulletPhysics::Impl::detach(Component& c) {
  if (auto it = links.find(&c); it != links.end()) {
    unlink(*it->second);
    links.erase(it);
    return;
  }
  Entry* e = find(&c);
  if (!e) return;
  if (e->kind == Entry::Kind::Body)
    dropBody(*e);
  else
    dropCollider(*e);
}

void BulletPhysics::Impl::markDirty(Entry& body) {
  if (body.dirty) return;
  body.dirty = true;
  dirtyBodies.push_back(&body);
}

void BulletPhysics::Impl::attachBody(PhysicsBody& pb) {
  if (find(&pb)) return;
  Entry& e = entries.try_emplace(&pb).first->second;
  e.kind = Entry::Kind::Body;
  e.owner = &pb.object();
  e.source = &pb;
  e.physicsBody = &pb;
  for (const SceneObject* o = e.owner->parent(); o; o = o->parent()) ++e.depth;
  const btTransform pose = poseOf(*e.owner, {});
  e.shapes.push_back(std::make_unique<btCompoundShape>());
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, e.shapes[0].get());
  auto rb = std::make_unique<btRigidBody>(info);
  rb->setWorldTransform(pose);
  rb->setInterpolationWorldTransform(pose);
  e.co = std::move(rb);
  e.kinematic = pb.kinematic();
  e.lastPose = pose;
  e.writtenLocalPos = e.owner->localPosition();
  e.writtenLocalEuler = e.owner->localEuler();
  addToWorld(e);  // in the world from the start: it may be moved before its parts are gathered
  bodies.push_back(&e);
  bodiesSorted = false;
  e.dirty = false;
  markDirty(e);
  // A body inside another body's tree follows it when the outer one is moved.
  for (SceneObject* o = e.owner->parent(); o; o = o->parent())
    if (Entry* outer = bodyEntryOn(*o)) {
      markDirty(*outer);
      break;
    }
}

void BulletPhysics::Impl::attachCollider(Collider& col) {
  if (find(&col)) return;
  if (col.type().physics == PhysicsRole::Heightfield && !usableHeightfield(static_cast<HeightfieldCollider&>(col)))
    return;
  SceneObject* bodyObject = col.bodyObject();
  Entry* body = bodyObject ? bodyEntryOn(*bodyObject) : nullptr;
  Entry& e = entries.try_emplace(&col).first->second;
  e.owner = &col.object();
  e.source = &col;
  if (col.isTrigger) {
    // Built where it stands; a live body adopts it when it gathers.
    e.kind = Entry::Kind::Trigger;
    buildStatic(e);
    addToWorld(e);
  } else if (bodyObject) {
    e.kind = Entry::Kind::Part;  // inert until its body is live
  } else {
    e.kind = Entry::Kind::Static;
    buildStatic(e);
    addToWorld(e);
  }
  if (body) markDirty(*body);
}

void BulletPhysics::Impl::dropBody(Entry& e) {
  unlinkBody(e);
  e.vehicle.reset();
  removeFromWorld(e);
  for (const Entry::Piece& p : e.pieces)
    if (Entry* part = find(p.collider); part && part->body == &e) part->body = nullptr;
  for (Entry* f : e.followers) {
    if (f->kind == Entry::Kind::Trigger)
      setFollowed(*f, nullptr);
    else
      f->parentBody = nullptr;
  }
  if (e.parentBody) {
    std::erase(e.parentBody->followers, &e);
    markDirty(*e.parentBody);
  }
  std::erase(bodies, &e);
  std::erase(writeOrder, &e);
  std::erase(dirtyBodies, &e);
  const Component* source = e.source;  // the key lives in the entry being erased
  entries.erase(source);
}

void BulletPhysics::Impl::dropCollider(Entry& e) {
  if (Entry* body = e.body) {
    std::erase(body->followers, &e);
    markDirty(*body);
  }
  if (e.co) removeFromWorld(e);
  const Component* source = e.source;
  entries.erase(source);
}

// A subtree under a new parent: its colliders may now belong to another
// body, so each one registers afresh; bodies stay (and keep their motion).
void BulletPhysics::Impl::reparented(SceneObject& o) {
  std::vector<SceneObject*> stack{&o};
  while (!stack.empty()) {
    SceneObject* x = stack.back();
    stack.pop_back();
    for (const auto& c : x->components()) {
      if (!c->live() || !c->type().isCollider()) continue;
      detach(*c);
      attach(*c);
    }
    if (Entry* b = bodyEntryOn(*x)) {
      b->depth = 0;
      for (const SceneObject* p = x->parent(); p; p = p->parent()) ++b->depth;
      bodiesSorted = false;
      markDirty(*b);
    }
    for (int i = 0; i < x->childCount(); ++i) stack.push_back(x->child(i));
  }
  for (SceneObject* p = o.parent(); p; p = p->parent())
    if (Entry* outer = bodyEntryOn(*p)) {
      markDirty(*outer);
      break;
    }
  onMoved(o);
}

// ------------------------------------------------------------ scene sync

// Brings Bullet in line with what changed since the last sync: objects the
// game moved, then bodies whose parts changed. Nothing else is looked at.
void BulletPhysics::Impl::sync(World& world) {
  world.takeMoved(moved);
  for (SceneObject* o : moved) onMoved(*o);
  while (!dirtyBodies.empty()) {
    Entry* b = dirtyBodies.back();
    dirtyBodies.pop_back();
    gather(*b);
  }
  if (linksPending) {
    linksPending = false;
    for (auto& [joint, l] : links)
      if (!l->constraint) link(*l);
  }
}

// ------------------------------------------------------------ joints

// The joint's frame is the anchor on its own object; on the other body it is
// where that frame lies now, so the pose the bodies have when they are
// joined is the joint's centre.
void BulletPhysics::Impl::link(Link& l) {
  SceneObject& self = l.joint->object();
  SceneObject* selfBody = self.hasPhysicsBody() ? &self : nullptr;
  for (SceneObject* o = &self; !selfBody && o; o = o->parent())
    if (o->hasPhysicsBody()) selfBody = o;
  SceneObject* other = l.joint->connectedObject();
  l.a = selfBody ? bodyEntryOn(*selfBody) : nullptr;
  l.b = other ? bodyEntryOn(*other) : nullptr;
  if (!l.a || !l.b || l.a == l.b) {
    linksPending = linksPending || !l.a || !l.b;  // waits for the body that is not live yet
    return;
  }
  const btTransform inA = relativePose(self, *l.a->owner, l.joint->anchor);
  const btTransform inB = l.b->rigid()->getWorldTransform().inverse() * l.a->rigid()->getWorldTransform() * inA;
  // Yaw first: the middle axis of the order is the one kept within a right
  // angle, and that is pitch, which a kingpin barely allows.
  l.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*l.a->rigid(), *l.b->rigid(), inA, inB, RO_YXZ);
  l.constraint->setLinearLowerLimit({0, 0, 0});
  l.constraint->setLinearUpperLimit({0, 0, 0});
  const Vec3 lo = l.joint->lowerDegrees * kDegToRad, hi = l.joint->upperDegrees * kDegToRad;
  l.constraint->setAngularLowerLimit(bt(lo));
  l.constraint->setAngularUpperLimit(bt(hi));
  dynamics.addConstraint(l.constraint.get(), true);  // the joined bodies do not collide
}

void BulletPhysics::Impl::unlink(Link& l) {
  if (l.constraint) dynamics.removeConstraint(l.constraint.get());
  l.constraint.reset();
  l.a = l.b = nullptr;
}

void BulletPhysics::Impl::unlinkBody(const Entry& body) {
  for (auto& [joint, l] : links)
    if (l->a == &body || l->b == &body) {
      unlink(*l);
      linksPending = true;
    }
}

void BulletPhysics::Impl::onMoved(SceneObject& o) {
  if (Entry* b = bodyEntryOn(o)) {
    // The backend's own write-back also lands here, and changes nothing.
    if (o.localPosition() != b->writtenLocalPos || o.localEuler() != b->writtenLocalEuler) teleport(*b);
    // The parts' poses in the body's frame do not depend on where it is;
    // a change of scale resizes them.
    if (!b->pieces.empty() && o.lossyScale() != b->gatheredScale) markDirty(*b);
    return;
  }
  movedBelow(o);
}

// A moved object without a body: the colliders in its subtree move with it.
void BulletPhysics::Impl::movedBelow(SceneObject& o) {
  std::vector<SceneObject*>& stack = movedStack;
  stack.assign(1, &o);
  while (!stack.empty()) {
    SceneObject* x = stack.back();
    stack.pop_back();
    if (x != &o)
      if (Entry* b = bodyEntryOn(*x)) {
        teleport(*b);  // carried along by its parent
        continue;
      }
    for (const auto& c : x->components()) {
      if (!c->type().isCollider()) continue;
      Entry* e = find(c.get());
      if (!e) continue;
      if (e->kind == Entry::Kind::Part) {
        if (e->body) markDirty(*e->body);
      } else if (e->body) {
        markDirty(*e->body);
      } else {
        poseStatic(*e);
      }
    }
    for (int i = 0; i < x->childCount(); ++i) stack.push_back(x->child(i));
  }
}

void BulletPhysics::Impl::teleport(Entry& b) {
  btRigidBody* rb = b.rigid();
  const btTransform pose = poseOf(*b.owner, {});
  rb->setWorldTransform(pose);
  rb->setInterpolationWorldTransform(pose);
  dynamics.updateSingleAabb(rb);
  b.writtenLocalPos = b.owner->localPosition();
  b.writtenLocalEuler = b.owner->localEuler();
  poseFollowers(b, true);
}

void BulletPhysics::Impl::poseFollowers(Entry& b, bool teleportBodies) {
  for (Entry* f : b.followers) {
    if (f->kind == Entry::Kind::Body) {
      if (teleportBodies) teleport(*f);
      continue;
    }
    const btTransform pose = poseOf(*f->owner, static_cast<const Collider*>(f->source)->center);
    if (!sameTransform(f->co->getWorldTransform(), pose)) {
      f->co->setWorldTransform(pose);
      dynamics.updateSingleAabb(f->co.get());
    }
  }
}

void BulletPhysics::Impl::setFollowed(Entry& trigger, Entry* body) {
  if (trigger.body == body) return;
  removeFromWorld(trigger);
  trigger.body = body;
  int flags = trigger.co->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (body) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  trigger.co->setCollisionFlags(flags);
  addToWorld(trigger);
}

// Collects the body's parts (solid colliders on it and on children without
// a body of their own) with their exact poses in its frame, its trigger
// followers and the bodies directly below it.
void BulletPhysics::Impl::gatherFrom(SceneObject& o, Entry& body, std::vector<Entry::Piece>& pieces) {
  if (!o.activeInScene()) return;
  if (&o != body.owner && o.hasPhysicsBody()) {
    // Its own body's tree (inert while that body is not live).
    if (Entry* inner = bodyEntryOn(o)) {
      inner->parentBody = &body;
      body.followers.push_back(inner);
    }
    return;
  }
  for (const auto& c : o.components()) {
    const PhysicsRole role = c->type().physics;
    if (role == PhysicsRole::Vehicle && &o == body.owner && !c->destroyed())
      body.controller = static_cast<VehicleDriveController*>(c.get());
    if (!c->live() || !c->type().isCollider()) continue;
    Entry* e = find(c.get());
    if (!e) continue;
    const auto& col = static_cast<const Collider&>(*c);
    if (e->kind == Entry::Kind::Trigger) {
      setFollowed(*e, &body);
      body.followers.push_back(e);
    } else if (e->kind == Entry::Kind::Part) {
      e->body = &body;
      pieces.push_back({&col, &o, shapeKey(col), col.center, relativePose(o, *body.owner, col.center)});
    }
  }
  for (int i = 0; i < o.childCount(); ++i) gatherFrom(*o.child(i), body, pieces);
}

void BulletPhysics::Impl::gather(Entry& b) {
  b.dirty = false;
  b.gatheredScale = b.owner->lossyScale();
  for (Entry* f : b.followers)
    if (f->kind == Entry::Kind::Body) f->parentBody = nullptr;
  b.followers.clear();
  b.controller = nullptr;
  std::vector<Entry::Piece> pieces;
  gatherFrom(*b.owner, b, pieces);
  const bool changed = pieces != b.pieces;
  b.pieces = std::move(pieces);
  if (changed || b.shapes.size() != b.pieces.size() + 1) rebuildBody(b);
  poseFollowers(b, false);
}

void BulletPhysics::Impl::rebuildBody(Entry& e) {
  ++bodyBuilds;
  btRigidBody* rb = e.rigid();
  removeFromWorld(e);
  e.shapes.clear();
  const bool many = e.pieces.size() > kPartsInsertedOneByOne;
  std::unique_ptr<btCompoundShape> compound;
  if (many)
    compound = std::make_unique<ManyPartsCompound>();
  else
    compound = std::make_unique<btCompoundShape>();
  btCompoundShape* root = compound.get();
  e.shapes.push_back(std::move(compound));
  for (const Entry::Piece& p : e.pieces) {
    auto child = makeShape(p.key);
    root->addChildShape(p.pose, child.get());
    e.shapes.push_back(std::move(child));
  }
  if (many) static_cast<ManyPartsCompound*>(root)->buildTree();
  markClosedForm(*root);
  rb->setCollisionShape(root);
  e.mass = -1;  // mass properties follow the new shape in checkBody
  addToWorld(e);
}

// The few things game code may change on a body without telling: its
// kinematic flag, mass, gravity, its parts' sizes, its vehicle's tuning.
// Bodies are few; their checks cost nothing against a scene walk.
void BulletPhysics::Impl::checkBody(Entry& e, float dt) {
  const PhysicsBody& body = *e.physicsBody;
  for (const Entry::Piece& p : e.pieces)
    if (p.collider->isTrigger || !(p.key == shapeKey(*p.collider)) || !(p.center == p.collider->center)) {
      gather(e);
      break;
    }
  btRigidBody* rb = e.rigid();
  const float mass = e.controller ? e.controller->mass : body.mass;
  const bool kinematicChanged = e.kinematic != body.kinematic();
  if (kinematicChanged || mass != e.mass) {
    removeFromWorld(e);
    e.kinematic = body.kinematic();
    e.mass = mass;
    int flags = rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (e.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb->setCollisionFlags(flags);
    btVector3 inertia(0, 0, 0);
    if (!e.kinematic) {
      if (!e.pieces.empty())
        e.shapes[0]->calculateLocalInertia(mass, inertia);
      else
        inertia = btVector3(1, 1, 1) * mass;
    }
    rb->setMassProps(e.kinematic ? 0 : std::max(mass, 0.001f), inertia);
    rb->updateInertiaTensor();
    if (kinematicChanged) {
      // A switch either way starts from rest: the truck stops dead.
      rb->setLinearVelocity({0, 0, 0});
      rb->setAngularVelocity({0, 0, 0});
    }
    addToWorld(e);
  }
  if (e.kinematic) {
    // Follows its object; its speed is what it moved since the last step.
    const btTransform pose = poseOf(*e.owner, {});
    if (dt > 0) rb->setLinearVelocity((pose.getOrigin() - e.lastPose.getOrigin()) / dt);
    if (!sameTransform(rb->getWorldTransform(), pose)) {
      rb->setWorldTransform(pose);
      rb->setInterpolationWorldTransform(pose);
      dynamics.updateSingleAabb(rb);
      poseFollowers(e, false);
    }
    e.lastPose = pose;
    e.writtenLocalPos = e.owner->localPosition();
    e.writtenLocalEuler = e.owner->localEuler();
  }
  rb->setGravity(body.useGravity ? gravity : btVector3(0, 0, 0));
  const VehicleDriveController* controller = e.controller;
  if (controller && (!e.vehicle || !e.vehicle->tunedAs(controller->tuning())))
    e.vehicle = std::make_unique<VehicleModel>(dynamics, *rb, controller->tuning());
  else if (!controller)
    e.vehicle.reset();
  if (e.vehicle) e.vehicle->setSimulated(!e.kinematic);
}

void BulletPhysics::Impl::buildStatic(Entry& e) {
  const auto& col = static_cast<const Collider&>(*e.source);
  const ShapeKey k = shapeKey(col);
  e.key = k;
  e.shapes.clear();
  // Wide static boxes become tiles; everything else is one shape.
  const bool tiled = e.kind == Entry::Kind::Static && k.kind == 1 && std::max(k.a, k.c) * 2 > kMaxTile;
  if (tiled) {
    auto compound = std::make_unique<btCompoundShape>();
    const int nx = static_cast<int>(std::ceil(k.a * 2 / kMaxTile)),
              nz = static_cast<int>(std::ceil(k.c * 2 / kMaxTile));
    const float tx = k.a * 2 / static_cast<float>(nx), tz = k.c * 2 / static_cast<float>(nz);
    auto tile = std::make_unique<btBoxShape>(btVector3(tx * 0.5f, k.b, tz * 0.5f));
    for (int i = 0; i < nx; ++i)
      for (int j = 0; j < nz; ++j) {
        btTransform t = btTransform::getIdentity();
        t.setOrigin({-k.a + tx * (static_cast<float>(i) + 0.5f), 0, -k.c + tz * (static_cast<float>(j) + 0.5f)});
        compound->addChildShape(t, tile.get());
      }
    markClosedForm(*compound);
    e.shapes.push_back(std::move(compound));
    e.shapes.push_back(std::move(tile));
  } else if (k.kind == 6) {
    buildHeightfield(e, static_cast<const HeightfieldCollider&>(col));
  } else {
    e.shapes.push_back(makeShape(k));
  }
  if (!e.co) e.co = std::make_unique<btCollisionObject>();
  e.co->setCollisionShape(e.shapes[0].get());
  e.co->setWorldTransform(poseOf(*e.owner, col.center + e.shapeOffset));
}

// A heightfield is fixed ground with a sound grid; anything else is reported
// and left out of the world.
bool BulletPhysics::Impl::usableHeightfield(const HeightfieldCollider& col) const {
  std::string message;
  if (const char* field = col.fault(message)) {
    col.world().diagnostic(col, field, message);
    return false;
  }
  if (col.bodyObject()) {
    col.world().diagnostic(
        col, "heights",
        "a heightfield is fixed ground and cannot be part of the body on '" + col.bodyObject()->name() + "'");
    return false;
  }
  return true;
}

// Bullet centres a heightfield on its bounds; the entry keeps its own copy
// of the samples, so game code changing the component never pulls them away.
void BulletPhysics::Impl::buildHeightfield(Entry& e, const HeightfieldCollider& col) {
  e.heights = col.heights;
  const auto [lo, hi] = std::minmax_element(e.heights.begin(), e.heights.end());
  const float low = *lo, high = std::max(*hi, *lo + 0.001f);
  auto shape =
      std::make_unique<btHeightfieldTerrainShape>(col.columns, col.rows, e.heights.data(), low, high, 1, false);
  const Vec3 s = col.object().lossyScale();
  shape->setLocalScaling({col.cellSize * std::fabs(s.x), std::fabs(s.y), col.cellSize * std::fabs(s.z)});
  shape->buildAccelerator();
  e.shapeOffset = {static_cast<float>(col.columns - 1) * col.cellSize * 0.5f, (low + high) * 0.5f,
                   static_cast<float>(col.rows - 1) * col.cellSize * 0.5f};
  e.shapes.push_back(std::move(shape));
}

// A static solid or a trigger whose object (or an ancestor) moved: posed
// again, and built again when its size changed with it.
void BulletPhysics::Impl::poseStatic(Entry& e) {
  const auto& col = static_cast<const Collider&>(*e.source);
  if (!(shapeKey(col) == e.key)) {
    removeFromWorld(e);
    buildStatic(e);
    addToWorld(e);
    return;
  }
  const btTransform pose = poseOf(*e.owner, col.center + e.shapeOffset);
  if (sameTransform(e.co->getWorldTransform(), pose)) return;
  e.co->setWorldTransform(pose);
  dynamics.updateSingleAabb(e.co.get());
}

// What stands still (static solids, triggers that follow no body) is only
// in the broadphase, never in the world's list of objects: Bullet walks that
// list several times a step (bounds, islands, kinematic state), and a city's
// thousands of statics would cost that walk every step for nothing. Pairs,
// contacts and rays all come from the broadphase, so they meet it as before.
void BulletPhysics::Impl::addToWorld(Entry& e) {
  e.co->setUserPointer(&e);
  // What stands still sleeps: its bounds are not recomputed every step.
  const bool still = e.kind == Entry::Kind::Static || (e.kind == Entry::Kind::Trigger && !e.body);
  e.co->setActivationState(still ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
  if (e.kind == Entry::Kind::Body) {
    dynamics.addRigidBody(e.rigid(), kGroupBody, kAll);
    return;
  }
  if (e.kind == Entry::Kind::Trigger)
    e.co->setCollisionFlags(e.co->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (e.kind == Entry::Kind::Trigger && e.body) {
    dynamics.addCollisionObject(e.co.get(), kGroupBodyTrigger, kAll);
    return;
  }
  const int group = e.kind == Entry::Kind::Trigger ? kGroupStaticTrigger : kGroupStatic;
  btVector3 lo, hi;
  e.co->getCollisionShape()->getAabb(e.co->getWorldTransform(), lo, hi);
  e.co->setBroadphaseHandle(broadphase.createProxy(lo, hi, e.co->getCollisionShape()->getShapeType(), e.co.get(), group,
                                                   kAll ^ kGroupStatic ^ kGroupStaticTrigger, &dispatcher));
}

void BulletPhysics::Impl::removeFromWorld(Entry& e) {
  if (e.kind == Entry::Kind::Body) {
    dynamics.removeRigidBody(e.rigid());
    return;
  }
  if (e.co->getWorldArrayIndex() >= 0) {
    dynamics.removeCollisionObject(e.co.get());
    return;
  }
  if (btBroadphaseProxy* proxy = e.co->getBroadphaseHandle()) {
    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
    broadphase.destroyProxy(proxy, &dispatcher);
    e.co->setBroadphaseHandle(nullptr);
  }
}

// ------------------------------------------------------------ after the step

void BulletPhysics::Impl::writeBack() {
  if (!bodiesSorted) {
    writeOrder = bodies;
    std::stable_sort(writeOrder.begin(), writeOrder.end(),
                     [](const Entry* a, const Entry* b) { return a->depth < b->depth; });
    bodiesSorted = true;
  }
  for (Entry* e : writeOrder) {
    btRigidBody* rb = e->rigid();
    if (e->vehicle && e->controller) e->vehicle->report(*e->controller);
    if (e->kinematic) {
      e->physicsBody->velocity = {};
      continue;
    }
    const btTransform& t = rb->getWorldTransform();
    e->owner->setPosition(vec(t.getOrigin()));
    e->owner->setRotation(mat(t.getBasis()));
    e->physicsBody->velocity = vec(rb->getLinearVelocity());
    e->writtenLocalPos = e->owner->localPosition();
    e->writtenLocalEuler = e->owner->localEuler();
    poseFollowers(*e, false);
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
    const Entry* b0 = e0->bodyOf();
    if (b0 && b0 == e1->bodyOf()) continue;  // a body's own parts
    for (int p = 0; p < m->getNumContacts(); ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      if (pt.getDistance() > (trigger ? 0.0f : kTouchDistance)) continue;
      const Touch t{e0->partObject(pt.m_index0), e1->partObject(pt.m_index1), trigger};
      if (t.a == t.b) continue;
      if (std::none_of(now.begin(), now.end(), [&](const Touch& x) { return x.same(t); })) now.push_back(t);
    }
  }
  // Trigger stays come from the begin step on, as overlaps last.
  for (const Touch& t : now) {
    const bool had = std::any_of(touches.begin(), touches.end(), [&](const Touch& x) { return x.same(t); });
    if (!had) events.push_back({t.trigger ? ContactKind::TriggerBegin : ContactKind::CollisionBegin, t.a, t.b});
    if (t.trigger) events.push_back({ContactKind::TriggerStay, t.a, t.b});
  }
  for (Touch& t : touches) {
    if (std::any_of(now.begin(), now.end(), [&](const Touch& x) { return x.same(t); })) continue;
    // A solid pair is held a few steps; one whose collider left ends at once.
    if (!t.trigger && ++t.missed < kCollisionEndSteps && hasLiveCollider(*t.a) && hasLiveCollider(*t.b)) {
      now.push_back(t);
      continue;
    }
    events.push_back({t.trigger ? ContactKind::TriggerEnd : ContactKind::CollisionEnd, t.a, t.b});
  }
  touches = std::move(now);
}

// ------------------------------------------------------------ the backend

BulletPhysics::BulletPhysics(BulletSettings settings) : impl_(std::make_unique<Impl>(settings)) {}
BulletPhysics::~BulletPhysics() = default;

void BulletPhysics::attach(Component& c) { impl_->attach(c); }
void BulletPhysics::detach(Component& c) { impl_->detach(c); }
void BulletPhysics::reparented(SceneObject& o) { impl_->reparented(o); }

void BulletPhysics::step(World& world, float dt, std::vector<ContactEvent>& events) {
  Impl& d = *impl_;
  d.sync(world);
  for (Entry* e : d.bodies) d.checkBody(*e, dt);
  for (Entry* e : d.bodies) {
    btRigidBody* rb = e->rigid();
    const Vec3 j = e->physicsBody->takeImpulse();
    if (!e->kinematic && j != Vec3{}) rb->applyCentralImpulse(bt(j));
    if (e->vehicle && e->controller) e->vehicle->drive(e->controller->controls(), e->controller->live(), dt);
  }
  // One step of exactly dt: Bullet's own accumulator would drift with float
  // sums and now and then take two steps or none.
  d.dynamics.stepSimulation(dt, 0);
  d.writeBack();
  d.collectContacts(events);
}

bool BulletPhysics::raycast(World& world, Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit,
                            bool hitTriggers) {
  const Vec3 dir = direction.normalized();
  if (dir.length() == 0 || !(maxDistance > 0)) return false;
  impl_->sync(world);
  const btVector3 from = bt(origin), to = bt(origin + dir * maxDistance);
  struct Filter : RayFilter {
    bool triggers = false;
    btVector3 origin;
    bool accepts(const btCollisionObject& co) const override {
      const auto* e = static_cast<const Entry*>(co.getUserPointer());
      return e && (triggers || !e->isTrigger());
    }
    bool passesOver(const btCollisionObject& co, int part) const override {
      return inside(*co.getCollisionShape(), co.getWorldTransform(), part, origin);
    }
  } filter;
  filter.triggers = hitTriggers;
  filter.origin = from;
  ClosestRayHit found;
  if (!closestRayHit(impl_->dynamics, from, to, filter, found)) return false;
  const auto* e = static_cast<const Entry*>(found.object->getUserPointer());
  hit.object = e->kind == Entry::Kind::Body ? e->partObject(found.part) : e->owner;
  hit.distance = static_cast<float>(found.fraction) * maxDistance;
  hit.point = origin + dir * hit.distance;
  hit.normal = vec(found.normal.normalized());
  return true;
}

// The object's components leave at once (at a scene's end they are still
// live here); what referred to the object is dropped with them.
void BulletPhysics::forget(SceneObject& object) {
  Impl& d = *impl_;
  for (const auto& c : object.components())
    if (c->type().physics != PhysicsRole::None) d.detach(*c);
  std::erase_if(d.touches, [&](const Touch& t) { return t.a == &object || t.b == &object; });
}

int BulletPhysics::objectCount() const {
  return static_cast<int>(std::count_if(impl_->entries.begin(), impl_->entries.end(),
                                        [](const auto& e) { return e.second.co != nullptr; }));
}

int BulletPhysics::bodyBuilds() const { return impl_->bodyBuilds; }

std::uint64_t BulletPhysics::stateHash() const {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](btScalar v) {
    const float f = static_cast<float>(v);
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    h = (h ^ bits) * 1099511628211ull;
  };
  for (const Entry* e : impl_->bodies) {
    const btRigidBody* rb = e->rigid();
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
