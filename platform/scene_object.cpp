/*
 * Keeps a scene node's local transform, its place in the tree and its components. World positions,
 * rotations and scales are computed on demand through the parents, so moving a parent carries its
 * children along without updating them. Changes mark the object as touched, which stops it
 * standing in for a fresh prototype copy, and the World is told where its name index, live state
 * or list of moved objects is concerned.
 */
#include "platform/scene_object.h"

#include <algorithm>

#include "platform/world.h"

namespace hauler {

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::setName(std::string name) {
  touched();
  // The old name is kept because the World needs it as well as the new one to reindex the object.
  std::string old = std::exchange(name_, std::move(name));
  if (indexed_) world_->reindexName(*this, old);
}

void SceneObject::setTag(std::string tag) {
  touched();
  std::string old = std::exchange(tag_, std::move(tag));
  if (indexed_) world_->reindexTag(*this, old);
}

void SceneObject::setActive(bool active) {
  if (activeSelf_ == active || destroyed()) return;
  touched();
  activeSelf_ = active;
  world_->refreshLive(*this);
}

void SceneObject::setLocalPosition(Vec3 p) {
  localPosition_ = p;
  moved();
}

void SceneObject::setLocalEuler(Vec3 degrees) {
  localEuler_ = degrees;
  // The matrix is derived from the angles, so the two must change together.
  localRotation_ = Mat3::fromEuler(degrees);
  moved();
}

void SceneObject::setLocalScale(Vec3 s) {
  localScale_ = s;
  moved();
}

void SceneObject::moved() {
  touched();
  // A slot of 0 or more means the object is already in the World's list, so repeated moves add it
  // once.
  if (live_ && movedSlot_ < 0) world_->noteMoved(*this);
}

Vec3 SceneObject::transformPoint(Vec3 local) const {
  // Scale, then rotation, then translation: local x = 1 with scale 2, no rotation and position 5
  // gives 7, which the parent then transforms in turn.
  Vec3 p = localRotation_ * scale(local, localScale_) + localPosition_;
  return parent_ ? parent_->transformPoint(p) : p;
}

Vec3 SceneObject::position() const { return parent_ ? parent_->transformPoint(localPosition_) : localPosition_; }

void SceneObject::setPosition(Vec3 world) {
  if (!parent_) {
    setLocalPosition(world);
    return;
  }
  // Invert the parent's rotation and scale.
  const Vec3 rel = parent_->rotation().transposed() * (world - parent_->position());
  const Vec3 s = parent_->lossyScale();
  // An axis scaled to 0 cannot be inverted, so it gets 0. With an unrotated parent at x = 10 and
  // scale 2, world x = 16 becomes local 3.
  setLocalPosition({s.x != 0 ? rel.x / s.x : 0, s.y != 0 ? rel.y / s.y : 0, s.z != 0 ? rel.z / s.z : 0});
}

Vec3 SceneObject::lossyScale() const { return parent_ ? scale(parent_->lossyScale(), localScale_) : localScale_; }

Mat3 SceneObject::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void SceneObject::setRotation(const Mat3& world) {
  const Mat3 local = parent_ ? parent_->rotation().transposed() * world : world;
  // Goes through the angles so that localEuler_ and localRotation_ stay in step.
  setLocalEuler(local.toEuler());
}

void SceneObject::lookAt(Vec3 target) {
  const Vec3 dir = target - position();
  if (dir.length() < 1e-6f) return;
  setRotation(Mat3::lookRotation(dir, Vec3{0, 1, 0}));
}

SceneObject* SceneObject::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)].get();
}

SceneObject* SceneObject::findChild(std::string_view name) const {
  for (const auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

SceneObject& SceneObject::root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

bool SceneObject::isDescendantOf(const SceneObject& ancestor) const {
  // Starts at the parent, so an object is not its own descendant; setParent() tests that case
  // separately.
  for (const SceneObject* o = parent_; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

void SceneObject::setParent(SceneObject* parent, bool keepWorld) {
  if (parent == parent_ || destroyed()) return;
  // Such a move would close a loop, and every walk up the parents would then run forever.
  if (parent && (parent == this || parent->isDescendantOf(*this))) {
    world_->log().diagnostic("SceneObject '" + name_ + "': cannot become a child of its own descendant '" +
                             parent->name_ + "'");
    return;
  }
  // Read before parent_ changes, since both are computed through it.
  const Vec3 worldPos = position();
  const Mat3 worldRot = rotation();
  // Called while parent_ is still the old one, so that the old ancestors are marked as changed
  // below. Both parents are touched themselves because their child lists change.
  touched();
  if (parent_) parent_->touched();
  if (parent) parent->touched();

  auto& from = parent_ ? parent_->children_ : world_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
  // Ownership is taken out first, or erasing the entry would destroy this object.
  std::unique_ptr<SceneObject> self = std::move(*it);
  from.erase(it);
  parent_ = parent;
  (parent ? parent->children_ : world_->roots_).push_back(std::move(self));

  if (keepWorld) {
    setPosition(worldPos);
    setRotation(worldRot);
  }
  // Whether the object is live depends on its ancestors, so this waits until the new links are in
  // place.
  world_->refreshLive(*this);
  world_->reparented(*this);
}

Component& SceneObject::addComponent(const ComponentType& type) {
  return attach(type.create(), type, [](Component&) {});
}

Component& SceneObject::attach(std::unique_ptr<Component> c, const ComponentType& type,
                               const std::function<void(Component&)>& init) {
  touched();
  c->object_ = this;
  c->type_ = &type;
  // Taken before the move empties c; it stays valid when the vector grows, as the component itself
  // does not move.
  Component& ref = *c;
  components_.push_back(std::move(c));
  init(ref);
  world_->registerComponent(ref);
  return ref;
}

void SceneObject::keepAcrossLoads() {
  SceneObject& r = root();
  // The flag is set on the root, so the root is what counts as touched.
  r.touched();
  r.keep_ = true;
}

}  // namespace hauler
