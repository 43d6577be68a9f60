#include "platform/physics.h"

#include "platform/scene_object.h"

namespace hauler {

void PhysicsBody::describe(TypeBuilder<PhysicsBody>& t) {
  t.field("mass", &PhysicsBody::mass)
      .field("useGravity", &PhysicsBody::useGravity)
      .field("kinematic", &PhysicsBody::kinematic_);
}

void PhysicsBody::setKinematic(bool kinematic) {
  kinematic_ = kinematic;
  if (kinematic) velocity = {};
}

SceneObject* Collider::bodyObject() const {
  for (SceneObject* o = &object(); o; o = o->parent())
    if (o->hasPhysicsBody()) return o;
  return nullptr;
}

void PhysicsJoint::describe(TypeBuilder<PhysicsJoint>& t) {
  t.field("connectedBody", &PhysicsJoint::connectedBody)
      .field("anchor", &PhysicsJoint::anchor)
      .field("lowerDegrees", &PhysicsJoint::lowerDegrees)
      .field("upperDegrees", &PhysicsJoint::upperDegrees);
}

SceneObject* PhysicsJoint::connectedObject() const {
  if (SceneObject* o = connectedBody.get()) return o;
  for (SceneObject* o = object().parent(); o; o = o->parent())
    if (o->hasPhysicsBody()) return o;
  return nullptr;
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
  t.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center).field("size", &BoxCollider::size);
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
  t.field("isTrigger", &Collider::isTrigger)
      .field("center", &Collider::center)
      .field("radius", &SphereCollider::radius);
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
  t.field("isTrigger", &Collider::isTrigger)
      .field("center", &Collider::center)
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
}

}  // namespace hauler
