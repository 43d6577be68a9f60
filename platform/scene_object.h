#pragma once
// A node of the running scene: name, tag, active flag, transform, ordered
// children and ordered components. The World owns every object; code keeps
// Ref<SceneObject> handles, never owning pointers.

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace hauler {

class World;

class SceneObject {
 public:
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  [[nodiscard]] World& world() const { return *world_; }
  [[nodiscard]] const Lifetime& lifetime() const { return lifetime_; }
  [[nodiscard]] bool destroyed() const { return lifetime_.ended(); }
  [[nodiscard]] bool destroyPending() const { return destroyPending_; }

  [[nodiscard]] const std::string& name() const { return name_; }
  void setName(std::string name);
  [[nodiscard]] const std::string& tag() const { return tag_; }
  void setTag(std::string tag);
  [[nodiscard]] bool compareTag(std::string_view tag) const { return tag_ == tag; }

  // Its own flag, and whether it and all its ancestors are active.
  [[nodiscard]] bool activeSelf() const { return activeSelf_; }
  [[nodiscard]] bool activeInScene() const { return live_; }
  void setActive(bool active);

  // ---- Transform ----
  // Every setter tells the World that the object moved, so that physics
  // re-syncs what moved and nothing else.
  [[nodiscard]] Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p);
  [[nodiscard]] Vec3 localEuler() const { return localEuler_; }
  void setLocalEuler(Vec3 degrees);
  [[nodiscard]] Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s);

  [[nodiscard]] Vec3 position() const;
  void setPosition(Vec3 world);
  [[nodiscard]] Mat3 rotation() const;
  void setRotation(const Mat3& world);
  // World Euler angles in degrees, each in [0, 360).
  [[nodiscard]] Vec3 euler() const { return rotation().toEuler(); }
  void setEuler(Vec3 degrees) { setRotation(Mat3::fromEuler(degrees)); }
  [[nodiscard]] Vec3 forward() const { return rotation().column(2); }
  [[nodiscard]] Vec3 right() const { return rotation().column(0); }
  [[nodiscard]] Vec3 up() const { return rotation().column(1); }
  // Turns the object so that its forward axis points at the target, with
  // world up as up. A target at the object's own position changes nothing.
  void lookAt(Vec3 target);
  [[nodiscard]] Vec3 transformPoint(Vec3 local) const;
  // The accumulated scale of the object and its ancestors.
  [[nodiscard]] Vec3 lossyScale() const;

  // ---- Hierarchy ----
  [[nodiscard]] SceneObject* parent() const { return parent_; }
  [[nodiscard]] int childCount() const { return static_cast<int>(children_.size()); }
  // nullptr when the index is outside 0..childCount()-1.
  [[nodiscard]] SceneObject* child(int index) const;
  [[nodiscard]] SceneObject* findChild(std::string_view name) const;
  [[nodiscard]] SceneObject& root();
  [[nodiscard]] bool isDescendantOf(const SceneObject& ancestor) const;
  // Moves the object under a new parent (nullptr: to the scene's roots),
  // keeping its world position and rotation unless told otherwise.
  void setParent(SceneObject* parent, bool keepWorld = true);

  // ---- Components ----
  // Handing out a component tells it that code reached it (see Ref).
  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const {
    noteHandle();
    return components_;
  }
  template <class T>
  [[nodiscard]] T* get() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) {
        c->noteUse();
        return t;
      }
    return nullptr;
  }
  template <class T>
  [[nodiscard]] T* getInChildren() const;
  // Adds a component; on a live object its creation and enable calls run at
  // once. The initialiser runs before them, to set fields as a scene would.
  template <class T>
  T& add();
  template <class T, class Init>
  T& add(Init&& init);
  Component& addComponent(const ComponentType& type);

  // Whether a PhysicsBody was ever added here, and the first one
  // (components are never removed one by one, so this holds for the
  // object's life).
  [[nodiscard]] bool hasPhysicsBody() const { return body_ != nullptr; }
  [[nodiscard]] Component* physicsBody() const {
    if (body_) body_->noteUse();
    return body_;
  }

  // Code holds a handle to the object or reached its components: it no
  // longer stands in for a fresh copy at the next load (see Ref).
  void noteHandle() const {
    if (untouchedCopyOf_) const_cast<SceneObject*>(this)->touched();
  }

  // Survive loads of another scene (applies to the root of this object).
  void keepAcrossLoads();
  [[nodiscard]] bool keptAcrossLoads() const { return keep_; }

 private:
  friend class World;
  friend class Component;  // enabling or disabling one touches its object
  SceneObject(World& world, std::string name);

  Component& attach(std::unique_ptr<Component> c, const ComponentType& type,
                    const std::function<void(Component&)>& init);
  void moved();
  // Anything done to the object since it was copied from a prototype makes
  // it unfit to stand in for a fresh copy at the next load, and its
  // ancestors' subtrees with it.
  void touched() {
    untouchedCopyOf_ = nullptr;
    for (SceneObject* p = parent_; p && !p->changedBelow_; p = p->parent_) p->changedBelow_ = true;
  }
  // Untouched, and so is everything below it.
  [[nodiscard]] bool untouchedTree() const { return untouchedCopyOf_ && !changedBelow_; }

  World* world_;
  Lifetime lifetime_;
  std::string name_;
  std::string tag_;
  bool activeSelf_ = true;
  bool live_ = false;
  bool keep_ = false;
  bool destroyPending_ = false;
  bool indexed_ = false;
  bool building_ = false;  // created inside World::build, lifecycle held back
  bool leaving_ = false;   // an old root while a load replaces the scene
  Component* body_ = nullptr;
  int movedSlot_ = -1;       // index in the World's list of moved objects
  int sequenceCount_ = 0;    // timed sequences running on the object
  std::uint64_t order_ = 0;  // creation order, for "first" in finds
  // The prototype object this one was copied from, while it has never been
  // in the scene and nothing has been done to it (see World::instantiate).
  const SceneObject* untouchedCopyOf_ = nullptr;
  bool changedBelow_ = false;  // something below was touched since the copy
  bool standIn_ = false;       // scratch of a load: kept to stand in for its copy
  Vec3 localPosition_;
  Vec3 localEuler_;
  Mat3 localRotation_ = Mat3::fromEuler({});  // Mat3::fromEuler(localEuler_), kept with it
  Vec3 localScale_{1, 1, 1};
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace hauler
