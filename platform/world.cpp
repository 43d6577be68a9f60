#include "platform/world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

namespace hauler {

namespace {

// Ends the process, so the accessors that use it can return a plain reference. Physics and scenes
// are optional instead: their users test the pointer.
[[noreturn]] void missingService(const char* what) {
  std::fprintf(stderr, "hauler: fatal: the runtime provides no %s service\n", what);
  std::abort();
}

template <class T>
void eraseValue(std::vector<T*>& v, const T* value) {
  auto it = std::find(v.begin(), v.end(), value);
  if (it != v.end()) v.erase(it);
}

}  // namespace

World::World(const ComponentRegistry& registry, WorldServices services) : registry_(registry), services_(services) {}

World::~World() {
  // Free in the same careful order as a scene load, so that destructors of
  // components never see a half-destroyed scene.
  for (auto& s : sequences_)
    if (s.handle) s.handle.destroy();
  // Goes before the objects do, since a suspended sequence may hold locals that refer to
  // components.
  sequences_.clear();
  while (!roots_.empty()) {
    std::unique_ptr<SceneObject> o = std::move(roots_.back());
    roots_.pop_back();
    // Goes straight to teardown without setLive, so components get onDestroyed here with no
    // onDisabled before it.
    bury(std::move(o));
  }
  graveyard_.clear();
}

StoredSettings& World::settings() const {
  if (!services_.settings) missingService("settings store");
  return *services_.settings;
}
Application& World::app() const {
  if (!services_.app) missingService("application");
  return *services_.app;
}
AudioSystem& World::audio() const {
  if (!services_.audio) missingService("audio");
  return *services_.audio;
}
PrimaryAdNetwork& World::primaryAds() const {
  if (!services_.primaryAds) missingService("primary ad network");
  return *services_.primaryAds;
}
SecondaryAdNetwork& World::secondaryAds() const {
  if (!services_.secondaryAds) missingService("secondary ad network");
  return *services_.secondaryAds;
}

// ---------------------------------------------------------------- objects

SceneObject& World::create(std::string name, SceneObject* parent) {
  std::unique_ptr<SceneObject> o(new SceneObject(*this, std::move(name)));
  SceneObject& ref = *o;
  adopt(std::move(o), parent, nextOrder_++);
  return ref;
}

void World::adopt(std::unique_ptr<SceneObject> object, SceneObject* parent, std::uint64_t order) {
  SceneObject& o = *object;
  o.parent_ = parent;
  o.order_ = order;
  if (parent) parent->touched();
  (parent ? parent->children_ : roots_).push_back(std::move(object));
  ++objectCount_;
  // Nothing is ever found in a dormant world: it is only copied from.
  if (!dormant_) indexObject(o);
  if (buildDepth_ > 0) {
    o.building_ = true;
    built_.push_back(&o);
  } else {
    refreshLive(o);
  }
}

void World::indexObject(SceneObject& o) {
  o.indexed_ = true;
  appendIndexed(byName_[o.name_], &o, objectTails_);
  if (!o.tag_.empty()) appendIndexed(byTag_[o.tag_], &o, objectTails_);
}

// Entries come in creation order, except from a copy numbered as the last
// one was: where one breaks the order, the list's tail is merged back once
// the copy is made (mergeIndexTails).
template <class T>
void World::appendIndexed(std::vector<T*>& list, T* entry, std::unordered_map<std::vector<T*>*, std::size_t>& tails) {
  if (!list.empty() && list.back()->order_ > entry->order_) tails.try_emplace(&list, list.size());
  list.push_back(entry);
}

namespace {

// Keeps each index list in creation order, so "first" means first created.
void insertOrdered(std::vector<SceneObject*>& list, SceneObject* o, std::uint64_t (*orderOf)(SceneObject*)) {
  // With orders 3, 7 and 9 in the list, an object of order 5 goes in before the 7.
  auto it = std::upper_bound(list.begin(), list.end(), o,
                             [orderOf](SceneObject* a, SceneObject* b) { return orderOf(a) < orderOf(b); });
  list.insert(it, o);
}

// Where `item` stands in an object's children or components.
template <class P, class Q>
std::size_t placeOf(const std::vector<std::unique_ptr<P>>& list, const Q* item) {
  return static_cast<std::size_t>(
      std::find_if(list.begin(), list.end(), [item](const auto& x) { return x.get() == item; }) - list.begin());
}

}  // namespace

// Call it after name_ has changed: the old list is found by oldName, the new one by the object's
// present name.
void World::reindexName(SceneObject& o, const std::string& oldName) {
  eraseValue(byName_[oldName], &o);
  insertOrdered(byName_[o.name_], &o, [](SceneObject* x) { return x->order_; });
}

void World::reindexTag(SceneObject& o, const std::string& oldTag) {
  if (!oldTag.empty()) eraseValue(byTag_[oldTag], &o);
  if (!o.tag_.empty()) insertOrdered(byTag_[o.tag_], &o, [](SceneObject* x) { return x->order_; });
  if (!o.live_) return;
  if (!oldTag.empty()) eraseValue(byLiveTag_[oldTag], &o);
  if (!o.tag_.empty()) insertOrdered(byLiveTag_[o.tag_], &o, [](SceneObject* x) { return x->order_; });
}

void World::indexLiveTag(SceneObject& o) {
  if (o.tag_.empty()) return;
  auto& list = byLiveTag_[o.tag_];
  if (o.live_)
    insertOrdered(list, &o, [](SceneObject* x) { return x->order_; });
  else
    eraseValue(list, &o);
}

void World::registerComponent(Component& c, bool numbered) {
  if (!numbered) c.order_ = nextComponentOrder_++;
  if (!dormant_) appendIndexed(byType_[std::type_index(typeid(c))], &c, componentTails_);
  if (c.type_->physics == PhysicsRole::Body && !c.object().body_) c.object().body_ = &c;
  if (buildDepth_ > 0) {
    if (!c.object().building_) builtComponents_.push_back(&c);
    return;
  }
  SceneObject& o = c.object();
  if (!o.live_) return;
  c.created_ = true;
  c.onCreated();
  if (o.live_ && c.enabled_ && !c.live_ && !c.destroyed()) makeLive(c);
}

SceneObject* World::findWithTag(std::string_view tag) const {
  auto it = byTag_.find(tag);
  if (it == byTag_.end()) return nullptr;
  for (SceneObject* o : it->second)
    if (o->live_) return o;
  return nullptr;
}

SceneObject* World::findNamed(std::string_view name) const {
  auto it = byName_.find(name);
  if (it == byName_.end()) return nullptr;
  for (SceneObject* o : it->second)
    if (o->live_) return o;
  return nullptr;
}

// Unlike findWithTag this includes inactive objects. The reference is to the index's own list, so
// creating, retagging or freeing objects while iterating over it changes it underfoot.
const std::vector<SceneObject*>& World::allWithTag(std::string_view tag) const {
  static const std::vector<SceneObject*> none;
  auto it = byTag_.find(tag);
  return it == byTag_.end() ? none : it->second;
}

const std::vector<SceneObject*>& World::liveWithTag(std::string_view tag) const {
  static const std::vector<SceneObject*> none;
  auto it = byLiveTag_.find(tag);
  return it == byLiveTag_.end() ? none : it->second;
}

// Lists go by the exact class of the component: asking for a base class does not find objects of
// its derived classes.
const std::vector<Component*>& World::componentsOfType(std::type_index type) const {
  static const std::vector<Component*> none;
  auto it = byType_.find(type);
  return it == byType_.end() ? none : it->second;
}

Component* World::findFirstOfType(std::type_index type) const {
  auto it = byType_.find(type);
  if (it == byType_.end()) return nullptr;
  for (Component* c : it->second)
    if (c->live_) return c;
  return nullptr;
}

// Originals to copies. A copy of a whole world is kept in two arrays by the
// original's creation order (dense in a dormant world, where nothing is ever
// destroyed); a spawn's in hash maps. Anything not copied maps to itself.
// Of a part that stands in for its copy only the top is entered: what lies
// below it is found, when a reference asks for it, at its place under its
// parent's copy.
class World::CopyMap : public CopyRemap {
 public:
  CopyMap() = default;
  explicit CopyMap(const World& prototype)
      : prototype_(&prototype),
        denseObjects_(prototype.nextOrder_, nullptr),
        denseComponents_(prototype.nextComponentOrder_, nullptr) {}

  // Whether a whole world is copied (then the copy is numbered as the
  // original is), and whether it is a dormant one (then each copy may stand
  // in for its prototype object at a later load).
  [[nodiscard]] bool ofWorld() const { return prototype_ != nullptr; }
  [[nodiscard]] bool ofPrototype() const { return prototype_ && prototype_->dormant_; }

  void add(const SceneObject& from, SceneObject& to) {
    if (prototype_)
      denseObjects_[from.order_] = &to;
    else
      objects_.emplace(&from, &to);
  }
  void add(const Component& from, Component& to) {
    if (prototype_)
      denseComponents_[from.order_] = &to;
    else
      components_.emplace(&from, &to);
    order.emplace_back(&from, &to);
  }

  SceneObject* map(SceneObject* o) const override {
    if (prototype_) {
      SceneObject* to = o && o->world_ == prototype_ ? copyOf(*o) : nullptr;
      return to ? to : o;
    }
    auto it = objects_.find(o);
    return it == objects_.end() ? o : it->second;
  }
  Component* map(Component* c) const override {
    if (prototype_) {
      Component* to = c && c->object_->world_ == prototype_ ? copyOf(*c) : nullptr;
      return to ? to : c;
    }
    auto it = components_.find(c);
    return it == components_.end() ? c : it->second;
  }

  std::vector<std::pair<const Component*, Component*>> order;  // components in copy order

 private:
  // Below the top of a part standing in, parent and copy hold their
  // children and components alike (the part is untouched).
  static bool standsFor(const SceneObject& copy, const SceneObject& original) {
    return copy.untouchedCopyOf_ == &original && copy.children_.size() == original.children_.size() &&
           copy.components_.size() == original.components_.size();
  }
  SceneObject* copyOf(const SceneObject& o) const {
    SceneObject*& to = denseObjects_[o.order_];
    if (to || !o.parent_) return to;
    const SceneObject* parent = copyOf(*o.parent_);
    if (parent && standsFor(*parent, *o.parent_)) to = parent->children_[placeOf(o.parent_->children_, &o)].get();
    return to;
  }
  Component* copyOf(const Component& c) const {
    Component*& to = denseComponents_[c.order_];
    if (to) return to;
    const SceneObject* object = copyOf(*c.object_);
    if (object && standsFor(*object, *c.object_)) to = object->components_[placeOf(c.object_->components_, &c)].get();
    return to;
  }

  const World* prototype_ = nullptr;
  mutable std::vector<SceneObject*> denseObjects_;
  mutable std::vector<Component*> denseComponents_;
  std::unordered_map<const SceneObject*, SceneObject*> objects_;
  std::unordered_map<const Component*, Component*> components_;
};

// Objects and components first, depth first as a scene file lists them;
// the fields once the whole copy exists, so that references find it.
SceneObject& World::copyTree(const SceneObject& from, SceneObject* under, CopyMap& map) {
  if (!standIns_.empty())
    if (auto it = standIns_.find(&from); it != standIns_.end()) {
      std::unique_ptr<SceneObject> part = std::move(it->second);
      standIns_.erase(it);
      return takeOver(std::move(part), from, under, map);
    }
  const bool ofPrototype = map.ofPrototype();
  std::unique_ptr<SceneObject> made(new SceneObject(*this, from.name_));
  made->tag_ = from.tag_;
  SceneObject& to = *made;
  adopt(std::move(made), under, map.ofWorld() ? copyBase_ + from.order_ : nextOrder_++);
  to.activeSelf_ = from.activeSelf_;
  to.localPosition_ = from.localPosition_;
  to.localEuler_ = from.localEuler_;
  to.localRotation_ = from.localRotation_;
  to.localScale_ = from.localScale_;
  to.children_.reserve(from.children_.size());
  to.components_.reserve(from.components_.size());
  map.add(from, to);
  for (const auto& c : from.components_) {
    if (c->destroyed()) continue;
    // A world of another registry copies into this one's class of that name.
    const ComponentType* type = &from.world_->registry_ == &registry_ ? c->type_ : registry_.find(c->type_->name());
    if (!type) {
      log_.diagnostic("World: no component class '" + c->type_->name() + "' to copy '" + from.name_ + "' with");
      continue;
    }
    std::unique_ptr<Component> part = type->create();
    part->object_ = &to;
    part->type_ = type;
    part->enabled_ = c->enabled_;
    part->order_ = map.ofWorld() ? copyComponentBase_ + c->order_ : nextComponentOrder_++;
    part->untouched_ = ofPrototype;
    Component& copy = *part;
    to.components_.push_back(std::move(part));
    registerComponent(copy, true);
    map.add(*c, copy);
    if (ofPrototype && type->hasReferences() && !dormant_) referrers_.push_back(&copy);
  }
  for (const auto& ch : from.children_) copyTree(*ch, &to, map);
  if (ofPrototype) {
    to.untouchedCopyOf_ = &from;
    to.changedBelow_ = false;  // building its children touched it
  }
  return to;
}

// An untouched part of the last copy becomes this copy's: moved under the
// new parent as it is. Its numbers are a copy's already (the copy is
// numbered as the last one was), no code holds a handle into it or reached
// its components, and its references are made again with the others'.
SceneObject& World::takeOver(std::unique_ptr<SceneObject> part, const SceneObject& from, SceneObject* under,
                             CopyMap& map) {
  SceneObject& o = *part;
  o.standIn_ = false;
  o.parent_ = under;
  if (under) under->touched();
  (under ? under->children_ : roots_).push_back(std::move(part));
  map.add(from, o);
  o.building_ = true;
  built_.push_back(&o);
  return o;
}

void World::copyFields(const CopyMap& map) {
  for (const auto& [from, to] : map.order)
    for (const auto& f : from->type_->fields()) f.copy(*from, *to, map);
}

// The references of the parts standing in still point into the last copy:
// made again from their prototypes, into this one.
void World::copyReferencesAgain(const std::vector<Component*>& standing, const CopyMap& map) {
  for (Component* c : standing) {
    const SceneObject& o = *c->object_;
    const Component& from = *o.untouchedCopyOf_->components_[placeOf(o.components_, c)];
    for (const auto& f : c->type_->fields())
      if (f.references) f.copy(from, *c, map);
  }
}

// A copy numbered into the middle of the index lists appended its entries
// out of creation order: each such list's tail merged back in, looking only
// at the places the new entries go.
void World::mergeIndexTails() {
  auto merge = [](auto& list, std::size_t first) {
    auto less = [](const auto* a, const auto* b) { return a->order_ < b->order_; };
    auto tail = std::vector(list.begin() + static_cast<std::ptrdiff_t>(first), list.end());
    std::sort(tail.begin(), tail.end(), less);
    auto kept = list.begin() + static_cast<std::ptrdiff_t>(first);
    auto write = list.end();
    for (auto j = tail.rbegin(); j != tail.rend(); ++j) {
      const auto at = std::upper_bound(list.begin(), kept, *j, less);
      write = std::move_backward(at, kept, write);
      kept = at;
      *--write = *j;
    }
  };
  for (auto& [list, first] : objectTails_) merge(*list, first);
  for (auto& [list, first] : componentTails_) merge(*list, first);
  objectTails_.clear();
  componentTails_.clear();
}

SceneObject& World::spawn(const SceneObject& original, Vec3 position, Vec3 euler, SceneObject* parent) {
  CopyMap map;
  SceneObject* top = nullptr;
  build([&] {
    top = &copyTree(original, parent, map);
    copyFields(map);
    // Placed while the build is still open, so onCreated, onEnabled and the physics attach already
    // find the copy in its final place.
    top->setPosition(position);
    top->setEuler(euler);
  });
  // Within another build the copy is not live yet. Otherwise, if it is active, its onCreated and
  // onEnabled calls have run, and onFirstFrame waits for the next pass of runFirstFrames.
  return *top;
}

void World::buildDormant(const std::function<void()>& fn) {
  if (!dormant_) {
    dormant_ = true;
    ++buildDepth_;  // held for good: nothing here ever becomes live
  }
  fn();
  // No endBuild follows to use these notes, so they are dropped here.
  built_.clear();
  builtComponents_.clear();
}

void World::instantiate(const World& prototype) {
  CopyMap map(prototype);
  // Parts standing in carry the last copy's numbers: this copy takes the
  // same, so that they keep their places in creation order.
  if (standIns_.empty()) {
    copyBase_ = nextOrder_;
    copyComponentBase_ = nextComponentOrder_;
  }
  nextOrder_ = std::max(nextOrder_, copyBase_ + prototype.nextOrder_);
  nextComponentOrder_ = std::max(nextComponentOrder_, copyComponentBase_ + prototype.nextComponentOrder_);
  const std::vector<Component*> standing = std::move(standInReferrers_);
  standInReferrers_.clear();
  build([&] {
    for (const auto& root : prototype.roots_) copyTree(*root, nullptr, map).keep_ = root->keep_;
    copyFields(map);
    copyReferencesAgain(standing, map);
    mergeIndexTails();
  });
  referrers_.insert(referrers_.end(), standing.begin(), standing.end());
  lastPrototype_ = &prototype;
  lastPrototypeAlive_ = prototype.alive_.watch();
}

// ---------------------------------------------------------------- a load of a copy

// Every object kept across loads was made before the last copy: then this
// copy can take the last one's numbers (a fresh copy comes after them), and
// no kept object holds a reference that copy made (the copy makes them
// only into its own objects).
bool World::keptBeforeCopy() const {
  std::vector<const SceneObject*> stack;
  for (const auto& root : roots_)
    if (root->keep_) stack.push_back(root.get());
  while (!stack.empty()) {
    const SceneObject& o = *stack.back();
    stack.pop_back();
    if (o.order_ >= copyBase_) return false;
    for (const auto& c : o.components_)
      if (c->order_ >= copyComponentBase_) return false;
    for (const auto& ch : o.children_) stack.push_back(ch.get());
  }
  return true;
}

// The largest untouched parts of the last copy of `prototype`, looking only
// into what was touched.
void World::chooseStandIns(SceneObject& o, const World& prototype) {
  if (o.untouchedTree() && o.untouchedCopyOf_->world_ == &prototype &&
      o.order_ == copyBase_ + o.untouchedCopyOf_->order_) {
    o.standIn_ = true;
    chosen_.emplace_back(o.untouchedCopyOf_, &o);
    return;
  }
  for (const auto& ch : o.children_) chooseStandIns(*ch, prototype);
}

// A scene copied from its prototype. The old scene leaves first (its
// disable and destroy calls, as after a fresh load's build), then the copy
// is made and its lifecycle runs. When the scene copied last is loaded
// again, its untouched parts (the levels not played) stay to stand in for
// their copies; they stay in their places while the old scene is torn down,
// and one that the teardown touched leaves with it.
void World::loadCopy(const World& prototype) {
  const bool again =
      prototype.dormant_ && lastPrototype_ == &prototype && !lastPrototypeAlive_.expired() && keptBeforeCopy();
  if (again)
    for (const auto& root : roots_)
      if (!root->keep_) chooseStandIns(*root, prototype);
  // What the teardown makes stays, as after a fresh load.
  std::vector<std::unique_ptr<SceneObject>> leaving = detachOldRoots(roots_.size());
  for (auto& o : leaving)
    if (!o->standIn_) bury(std::move(o));
  for (const auto& [from, part] : chosen_) holdStandIn(*from, *part, leaving);
  chosen_.clear();
  // What the old copy's parts standing in refer to is made again below.
  for (Component* c : referrers_)
    if (!c->destroyed() && !c->object_->root().keep_) standInReferrers_.push_back(c);
  referrers_.clear();
  flushGraveyard();
  ++buildDepth_;
  instantiate(prototype);
  --buildDepth_;
}

void World::holdStandIn(const SceneObject& from, SceneObject& part, std::vector<std::unique_ptr<SceneObject>>& roots) {
  auto& slots = part.parent_ ? part.parent_->children_ : roots;
  auto it = std::find_if(slots.begin(), slots.end(), [&part](const auto& p) { return p.get() == &part; });
  std::unique_ptr<SceneObject> owned = std::move(*it);
  slots.erase(it);
  part.parent_ = nullptr;
  if (part.untouchedTree()) {
    standIns_.emplace(&from, std::move(owned));
    return;
  }
  part.standIn_ = false;
  bury(std::move(owned));
}

void World::destroy(SceneObject& object) {
  if (object.destroyPending_ || object.destroyed()) return;
  object.touched();
  object.destroyPending_ = true;
  destroyQueue_.emplace_back(&object);
}

void World::destroy(SceneObject& object, float delaySeconds) {
  if (delaySeconds <= 0) {
    destroy(object);
    return;
  }
  // Held by Ref, so an object that ends sooner by another way is skipped when the time comes. The
  // delay runs on scaled time.
  timedDestroys_.push_back({Ref<SceneObject>(&object), clock_.scaledNow() + secondsToTicks(delaySeconds)});
}

// Builds nest: with one inside another the depth goes 1, 2, 1, 0, and only the return to 0 runs
// the lifecycle, for the objects of both.
void World::build(const std::function<void()>& fn) {
  const std::size_t firstNew = built_.size();
  ++buildDepth_;
  fn();
  --buildDepth_;
  if (buildDepth_ > 0) return;  // the outermost build runs the lifecycle
  endBuild(firstNew);
}

void World::endBuild(std::size_t firstNew) {
  // Copied out first, because the lifecycle calls below may start builds of their own, which
  // append to built_ again.
  std::vector<SceneObject*> objects(built_.begin() + static_cast<std::ptrdiff_t>(firstNew), built_.end());
  built_.resize(firstNew);
  std::vector<Component*> extra = std::move(builtComponents_);
  builtComponents_.clear();
  // Objects whose parent was built in the same batch are reached through it.
  std::vector<SceneObject*> tops;
  for (SceneObject* o : objects)
    if (!o->parent_ || !o->parent_->building_) tops.push_back(o);
  // Cleared after the tops were picked by this flag and before the lifecycle calls, so that a
  // nested build adding a component to one of these objects notes it in builtComponents_.
  for (SceneObject* o : objects) o->building_ = false;
  for (SceneObject* o : tops)
    if (!o->destroyed()) refreshLive(*o);
  // Components added to objects from before the build. A lifecycle call above may have activated
  // such an object and created them already, hence the check of created_.
  for (Component* c : extra) {
    if (c->destroyed() || c->created_ || !c->object().live_) continue;
    c->created_ = true;
    c->onCreated();
    if (c->object().live_ && c->enabled_ && !c->live_) makeLive(*c);
  }
}

// ---------------------------------------------------------------- lifecycle

void World::refreshLive(SceneObject& o) {
  if (buildDepth_ > 0) return;
  // The parent's live_ already takes in its own ancestors, so looking one level up is enough.
  const bool parentLive = o.parent_ ? o.parent_->live_ : true;
  setLive(o, parentLive && o.activeSelf_ && !o.destroyed());
}

void World::setLive(SceneObject& o, bool live) {
  if (o.live_ == live) return;
  o.live_ = live;
  if (live) o.touched();
  indexLiveTag(o);
  if (!live) stopSequences(&o, nullptr);
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    if (o.live_ != live) return;  // a call changed it again; that call finished the walk
    Component& c = *o.components_[i];
    if (c.destroyed()) continue;
    if (live) {
      if (!c.created_) {
        c.created_ = true;
        c.onCreated();
      }
      if (o.live_ && c.enabled_ && !c.live_) makeLive(c);
    } else if (c.live_) {
      makeNotLive(c);
    }
  }
  for (std::size_t i = 0; i < o.children_.size(); ++i) {
    if (o.live_ != live) return;
    SceneObject& ch = *o.children_[i];
    setLive(ch, live && ch.activeSelf_ && !ch.destroyed());
  }
}

// Attaches physics before onEnabled, so that call finds it in place. A component that had its
// first frame rejoins the call lists at once; a new one waits in pendingStart_, so onFrame and
// onFixedStep never come before onFirstFrame.
void World::makeLive(Component& c) {
  c.live_ = true;
  if (c.type_->physics != PhysicsRole::None && services_.physics) services_.physics->attach(c);
  c.onEnabled();
  // onEnabled may have disabled its own component, which must then stay off the lists.
  if (!c.live_) return;
  if (!c.started_) {
    // Turning a component off and on before its first frame must not queue it twice.
    if (!c.startQueued_) {
      c.startQueued_ = true;
      pendingStart_.push_back(&c);
    }
  } else {
    addToLists(c);
  }
}

// Leaves the call lists before onDisabled runs. A queued start is left in pendingStart_, and
// runFirstFrames passes over it unless the component is live again by then.
void World::makeNotLive(Component& c) {
  c.live_ = false;
  removeFromLists(c);
  if (c.type_->physics != PhysicsRole::None && services_.physics) services_.physics->detach(c);
  c.onDisabled();
}

// A slot is the component's index in that list, or -1 when it is not there. This makes a second
// add harmless and lets removal go straight to the entry.
void World::addToLists(Component& c) {
  if (c.type_->everyFrame && c.frameSlot_ < 0) {
    c.frameSlot_ = static_cast<int>(frameList_.size());
    frameList_.push_back(&c);
  }
  if (c.type_->fixedStep && c.fixedSlot_ < 0) {
    c.fixedSlot_ = static_cast<int>(fixedList_.size());
    fixedList_.push_back(&c);
  }
}

// Nulls the entry instead of erasing it: the list may be in the middle of a walk, and erasing
// would shift later components under its index.
void World::removeFromLists(Component& c) {
  if (c.frameSlot_ >= 0) {
    frameList_[static_cast<std::size_t>(c.frameSlot_)] = nullptr;
    c.frameSlot_ = -1;
    listsDirty_ = true;
  }
  if (c.fixedSlot_ >= 0) {
    fixedList_[static_cast<std::size_t>(c.fixedSlot_)] = nullptr;
    c.fixedSlot_ = -1;
    listsDirty_ = true;
  }
}

// Packs in place and keeps the order: [first, null, third] becomes [first, third], and the slot of
// the third changes from 2 to 1. Must run when neither list is being walked.
void World::compactLists() {
  if (!listsDirty_) return;
  listsDirty_ = false;
  auto compact = [](std::vector<Component*>& list, int Component::*slot) {
    std::size_t n = 0;
    for (Component* c : list)
      if (c) {
        c->*slot = static_cast<int>(n);
        list[n++] = c;
      }
    list.resize(n);
  };
  compact(frameList_, &Component::frameSlot_);
  compact(fixedList_, &Component::fixedSlot_);
}

void World::componentEnabledChanged(Component& c) {
  // On an inactive object only the flag is kept, and setLive reads it when the object goes live.
  if (!c.object_->live_ || c.destroyed()) return;
  if (!c.created_) return;  // creation happens with the object's activation
  if (c.enabled_ && !c.live_) makeLive(c);
  if (!c.enabled_ && c.live_) makeNotLive(c);
}

void Component::leaveUntouched() const {
  untouched_ = false;
  object_->touched();
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  object_->touched();
  enabled_ = enabled;
  world().componentEnabledChanged(*this);
}

// ---------------------------------------------------------------- scheduling

void World::startSequence(Component& owner, TimedSequence sequence) {
  // The world owns the coroutine from here on and must destroy it on each way out: when refused,
  // when finished and when stopped.
  TimedSequence::Handle h = sequence.release();
  if (!h) return;
  if (!owner.object_->live_ || owner.destroyed()) {
    diagnostic(owner, "", "a timed sequence cannot start while the object is inactive");
    h.destroy();
    return;
  }
  h.promise().clock = &clock_;
  sequences_.push_back(Sequence{h, &owner, owner.object_});
  // Counted before the first resume, because a sequence that finishes without waiting is ended in
  // there, which takes the count down again.
  ++owner.object_->sequenceCount_;
  // Runs the sequence up to its first wait right now, inside the caller's call.
  resume(sequences_.size() - 1);
}

// Resumes one sequence by its index: the vector may grow while it runs (it
// may start others), but nothing is removed from it before runSequences
// compacts it, so the index stays good.
void World::resume(std::size_t index) {
  TimedSequence::Handle h = sequences_[index].handle;  // not const: experimental handles resume only when mutable
  // Tells stopSequences that this coroutine is executing, so it must be marked cancelled rather
  // than destroyed.
  sequences_[index].running = true;
  h.resume();
  // Looked up again, since a sequence started meanwhile may have made the vector move its storage.
  Sequence& s = sequences_[index];
  s.running = false;
  if (h.done() || s.cancelled) endSequence(s);
}

// A cancelled sequence was taken off its object's count when cancelled (its
// object may be gone by the time it suspends).
void World::endSequence(Sequence& s) {
  if (!s.cancelled) --s.object->sequenceCount_;
  s.handle.destroy();
  s.handle = {};
}

// A null filter matches everything: setLive passes only the object and so ends the sequences of
// all its components.
void World::stopSequences(const SceneObject* object, const Component* owner) {
  // Most objects run none: deactivating a scene's objects costs no scans.
  if (object && object->sequenceCount_ == 0) return;
  for (auto& s : sequences_) {
    if (!s.handle || s.cancelled) continue;
    if ((object && s.object != object) || (owner && s.owner != owner)) continue;
    if (s.running) {
      s.cancelled = true;  // ends when it next suspends
      --s.object->sequenceCount_;
    } else {
      endSequence(s);
    }
  }
}

int World::runningSequences() const {
  return static_cast<int>(
      std::count_if(sequences_.begin(), sequences_.end(), [](const Sequence& s) { return s.handle && !s.cancelled; }));
}

// Checks the name now, so a wrong one is reported at the request rather than when it falls due.
// With a delay of zero or less, a call asked for in onFrame runs later in the same frame.
void World::callLater(Component& target, std::string_view method, float delaySeconds) {
  if (!target.type_->method(method)) {
    diagnostic(target, "", "has no callable method named '" + std::string(method) + "'");
    return;
  }
  const Ticks delay = delaySeconds > 0 ? secondsToTicks(delaySeconds) : 0;
  calls_.push_back(Call{Ref<Component>(&target), std::string(method), clock_.scaledNow() + delay, nextCallOrder_++});
}

void World::cancelCalls(Component& target, std::string_view method) {
  std::erase_if(calls_, [&](const Call& c) { return c.target.get() == &target && c.method == method; });
}

bool World::invoke(Component& target, std::string_view method, const MethodArg& arg) {
  const MethodInfo* m = target.type_->method(method);
  if (!m) {
    diagnostic(target, "", "has no callable method named '" + std::string(method) + "'");
    return false;
  }
  if (m->arg != arg.kind) {
    diagnostic(target, "", "method '" + std::string(method) + "' takes a different kind of argument");
    return false;
  }
  target.object_->touched();
  m->invoke(target, arg);
  return true;
}

// ---------------------------------------------------------------- scenes

void World::loadScene(int buildIndex) {
  if (!services_.scenes || buildIndex < 0 || buildIndex >= services_.scenes->count()) {
    log_.diagnostic("SceneLoader: no scene with build index " + std::to_string(buildIndex));
    return;
  }
  // Only remembered here; runSceneLoad does the work at the end of the frame. A second request in
  // the same frame replaces the first.
  pendingLoad_ = services_.scenes->nameAt(buildIndex);
  loadRequested_ = true;
}

void World::loadScene(std::string_view name) {
  if (!services_.scenes || services_.scenes->indexOf(name) < 0) {
    log_.diagnostic("SceneLoader: no scene named '" + std::string(name) + "' in the build");
    return;
  }
  pendingLoad_ = std::string(name);
  loadRequested_ = true;
}

// Frees the old scene before it returns, so it must not be called from a component of the scene
// being replaced.
bool World::loadSceneNow(std::string_view name, std::string& error) {
  if (!services_.scenes || services_.scenes->indexOf(name) < 0) {
    error = "no scene named '" + std::string(name) + "' in the build";
    return false;
  }
  return performLoad(std::string(name), error);
}

int World::activeSceneIndex() const { return services_.scenes ? services_.scenes->indexOf(activeScene_) : -1; }

bool World::performLoad(const std::string& name, std::string& error) {
  // A scene's prototype is made (its file read) before anything changes, so
  // that a bad scene leaves the current one running.
  const World* prototype = nullptr;
  if (!services_.scenes->prototype(name, *this, prototype, error)) return false;
  const std::size_t firstNew = built_.size();
  if (prototype)
    loadCopy(*prototype);
  else if (!buildAndReplace(name, error))
    return false;
  activeScene_ = name;
  ++sceneLoads_;
  endBuild(firstNew);
  return true;
}

// A scene built in code or read from its file at every load: built first,
// held back from the lifecycle, then the old roots leave together (one pass
// over the roots, not one each).
bool World::buildAndReplace(const std::string& name, std::string& error) {
  const std::size_t firstNew = built_.size();
  const std::size_t oldRoots = roots_.size();
  lastPrototype_ = nullptr;
  ++buildDepth_;
  const bool ok = services_.scenes->build(name, *this, error);
  --buildDepth_;
  if (!ok) {
    for (std::size_t i = firstNew; i < built_.size(); ++i) built_[i]->building_ = false;
    built_.resize(firstNew);
    builtComponents_.clear();
    while (roots_.size() > oldRoots) {
      std::unique_ptr<SceneObject> o = std::move(roots_.back());
      roots_.pop_back();
      bury(std::move(o));
    }
    flushGraveyard();
    return false;
  }
  for (auto& o : detachOldRoots(oldRoots)) bury(std::move(o));
  flushGraveyard();
  return true;
}

// The old roots are marked rather than looked up in a set: a large flat scene
// has thousands. Retiring may take one out of the roots; an object destroyed
// meanwhile waits in the graveyard, so every mark can be cleared.
std::vector<std::unique_ptr<SceneObject>> World::detachOldRoots(std::size_t count) {
  std::vector<SceneObject*> old;
  for (std::size_t i = 0; i < count; ++i)
    if (!roots_[i]->keep_) old.push_back(roots_[i].get());
  for (SceneObject* o : old) o->leaving_ = true;
  for (SceneObject* o : old)
    if (!o->standIn_) retire(*o);
  std::vector<std::unique_ptr<SceneObject>> leaving;
  leaving.reserve(old.size());
  for (auto& root : roots_)
    if (root && root->leaving_) leaving.push_back(std::move(root));
  for (SceneObject* o : old) o->leaving_ = false;
  std::erase(roots_, nullptr);
  return leaving;
}

// ---------------------------------------------------------------- destroy

void World::retire(SceneObject& o) {
  o.destroyPending_ = true;
  // Keeps a later refreshLive from bringing the object back before its teardown.
  o.activeSelf_ = false;
  setLive(o, false);
}

void World::destroyNow(SceneObject& o) {
  if (o.destroyed()) return;
  if (o.parent_) o.parent_->touched();
  retire(o);
  auto& from = o.parent_ ? o.parent_->children_ : roots_;
  auto it = std::find_if(from.begin(), from.end(), [&o](const auto& p) { return p.get() == &o; });
  if (it == from.end()) return;
  std::unique_ptr<SceneObject> owned = std::move(*it);
  from.erase(it);
  bury(std::move(owned));
}

// Ends an object that is already detached from the scene: its children
// first, then its own components. The memory goes to the graveyard until
// flushGraveyard(), so the indices can be purged in one pass.
void World::teardown(SceneObject& o) {
  // A part standing in for its copy stays (see loadCopy).
  for (auto& ch : o.children_)
    if (!ch->standIn_) teardown(*ch);
  for (auto& c : o.components_) {
    if (c->destroyed()) continue;
    if (c->type_->hasReferences()) referrersStale_ = true;
    if (c->created_) c->onDestroyed();
    removeFromLists(*c);
    c->lifetime_.end();
  }
  if (services_.physics) services_.physics->forget(o);
  if (o.movedSlot_ >= 0) moved_[static_cast<std::size_t>(o.movedSlot_)] = nullptr;
  o.movedSlot_ = -1;
  o.indexed_ = false;
  o.lifetime_.end();
  --objectCount_;
}

void World::bury(std::unique_ptr<SceneObject> object) {
  teardown(*object);
  graveyard_.push_back(std::move(object));
}

void World::flushGraveyard() {
  if (graveyard_.empty()) return;
  // Only the lists the dead objects were in are purged, each once.
  std::unordered_set<std::vector<SceneObject*>*> objectLists;
  std::unordered_set<std::vector<Component*>*> componentLists;
  std::vector<const SceneObject*> stack;
  for (const auto& o : graveyard_) stack.push_back(o.get());
  while (!stack.empty()) {
    const SceneObject* o = stack.back();
    stack.pop_back();
    objectLists.insert(&byName_[o->name_]);
    if (!o->tag_.empty()) {
      objectLists.insert(&byTag_[o->tag_]);
      objectLists.insert(&byLiveTag_[o->tag_]);
    }
    for (const auto& c : o->components_) {
      const Component& component = *c;  // typeid of a plain reference: no side effect to evaluate
      componentLists.insert(&byType_[std::type_index(typeid(component))]);
    }
    for (const auto& ch : o->children_) stack.push_back(ch.get());
  }
  for (auto* list : objectLists) std::erase_if(*list, [](const SceneObject* x) { return x->destroyed(); });
  for (auto* list : componentLists) std::erase_if(*list, [](const Component* x) { return x->destroyed(); });
  std::erase_if(pendingStart_, [](const Component* c) { return c && c->destroyed(); });
  if (referrersStale_) std::erase_if(referrers_, [](const Component* c) { return c->destroyed(); });
  referrersStale_ = false;
  graveyard_.clear();
}

// ---------------------------------------------------------------- the frame

void World::frame(Ticks realDelta) {
  // The clock moves first, so the passes below work with the new frame's time.
  clock_.beginFrame(realDelta);
  runFirstFrames();
  runFixedSteps();
  runFrameCalls();
  runDelayedCalls();
  runSequences();
  // Destroys and the scene load free memory, so they wait until the walks over components are
  // over.
  runDestroys();
  runSceneLoad();
  compactLists();
  input_.beginFrame();
}

void World::runFirstFrames() {
  // Components made live by a first-frame call get theirs in the same pass.
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (!c) continue;
    // Cleared even if the component is skipped below, so that enabling it later can queue it
    // again.
    c->startQueued_ = false;
    if (c->destroyed() || !c->live_ || c->started_) continue;
    c->started_ = true;
    c->onFirstFrame();
    // If onFirstFrame disabled its component, it stays off the lists, and makeLive adds it when it
    // is enabled again.
    if (c->live_) addToLists(*c);
  }
  pendingStart_.clear();
}

// Runs the whole steps that scaled time has built up and carries the rest over: with a 20 ms step
// and 50 ms gathered, two steps run and 10 ms wait, if the limit per frame allows two.
void World::runFixedSteps() {
  fixedAccumulator_ += clock_.scaledDeltaTicks();
  const Ticks step = clock_.fixedStepTicks();
  int steps = 0;
  while (fixedAccumulator_ >= step && steps < maxFixedStepsPerFrame_) {
    fixedAccumulator_ -= step;
    ++steps;
    // Counted up front, so a component that joins during this step starts with the next one.
    const std::size_t n = fixedList_.size();
    for (std::size_t i = 0; i < n; ++i)
      if (Component* c = fixedList_[i]) c->onFixedStep();
    if (services_.physics) {
      contacts_.clear();
      services_.physics->step(*this, clock_.fixedDeltaTime(), contacts_);
      // Delivered within the step, so contact calls come before the next step's onFixedStep.
      deliverContacts(contacts_);
    }
  }
  if (steps == maxFixedStepsPerFrame_) fixedAccumulator_ = 0;  // a long stall drops time, not frames
}

void World::deliverContacts(std::vector<ContactEvent>& events) {
  // Goes by the order in which ContactKind declares its values; the stable sort keeps events of
  // one kind as physics reported them.
  std::stable_sort(events.begin(), events.end(),
                   [](const ContactEvent& x, const ContactEvent& y) { return x.kind < y.kind; });
  for (const ContactEvent& e : events) {
    if (!e.a || !e.b || e.a->destroyed() || e.b->destroyed()) continue;
    deliverTo(*e.a, *e.b, e.kind);
    deliverTo(*e.b, *e.a, e.kind);
  }
}

// Tells the touched object, then the nearest ancestor that has a body, so a hit on a truck's child
// part reaches the truck too. An object with a body of its own is told once and the climb ends
// there.
void World::deliverTo(SceneObject& self, SceneObject& other, ContactKind kind) {
  auto call = [&](SceneObject& o) {
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      if (!c.live_ || !c.type_->contacts) continue;
      switch (kind) {
        case ContactKind::TriggerBegin: c.onTriggerBegin(other); break;
        case ContactKind::TriggerStay: c.onTriggerStay(other); break;
        case ContactKind::TriggerEnd: c.onTriggerEnd(other); break;
        case ContactKind::CollisionBegin: c.onCollisionBegin(other); break;
        case ContactKind::CollisionEnd: c.onCollisionEnd(other); break;
      }
    }
  };
  call(self);
  SceneObject* body = &self;
  while (body && !body->body_) body = body->parent_;
  if (body && body != &self) call(*body);
}

// Components that join during the pass begin with the next frame, and those that leave it show up
// as nulls and are skipped.
void World::runFrameCalls() {
  const std::size_t n = frameList_.size();
  for (std::size_t i = 0; i < n; ++i)
    if (Component* c = frameList_[i]) c->onFrame();
}

void World::runDelayedCalls() {
  const Ticks now = clock_.scaledNow();
  std::vector<Call> due;
  for (auto it = calls_.begin(); it != calls_.end();) {
    if (it->due <= now) {
      due.push_back(std::move(*it));
      it = calls_.erase(it);
    } else {
      ++it;
    }
  }
  std::sort(due.begin(), due.end(),
            [](const Call& a, const Call& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
  for (const Call& c : due)
    if (Component* target = c.target.get()) invoke(*target, c.method);
}

void World::runSequences() {
  // Sequences started during this pass had their first resume in startSequence, so they are left
  // for the next frame.
  const std::size_t n = sequences_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Sequence& s = sequences_[i];
    if (!s.handle || s.cancelled || !s.handle.promise().ready()) continue;
    resume(i);
  }
  std::erase_if(sequences_, [](const Sequence& s) { return !s.handle; });
}

void World::runDestroys() {
  const Ticks now = clock_.scaledNow();
  for (auto it = timedDestroys_.begin(); it != timedDestroys_.end();) {
    if (it->due <= now) {
      // Goes through the queue, so an object already waiting there is not added twice.
      if (SceneObject* o = it->object.get()) destroy(*o);
      it = timedDestroys_.erase(it);
    } else {
      ++it;
    }
  }
  // A destroy call during teardown joins the queue and is handled here too.
  for (std::size_t i = 0; i < destroyQueue_.size(); ++i)
    if (SceneObject* o = destroyQueue_[i].get()) destroyNow(*o);
  destroyQueue_.clear();
  flushGraveyard();
}

void World::runSceneLoad() {
  if (!loadRequested_) return;
  // Content still on its way: the request waits, the current scene runs on.
  if (!services_.scenes->ready(pendingLoad_)) return;
  loadRequested_ = false;
  std::string error;
  const std::string name = std::move(pendingLoad_);
  if (!performLoad(name, error)) log_.diagnostic("SceneLoader: scene '" + name + "' failed to load: " + error);
}

// Expects movedSlot_ to be -1: a second entry would overwrite the slot, and teardown could then
// null only the later one.
void World::noteMoved(SceneObject& o) {
  o.movedSlot_ = static_cast<int>(moved_.size());
  moved_.push_back(&o);
}

// Swaps the lists, so objects moved from now on gather in a fresh one, and resets the slots so
// that these can be noted again.
void World::takeMoved(std::vector<SceneObject*>& out) {
  out.clear();
  std::swap(out, moved_);
  for (SceneObject* o : out)
    if (o) o->movedSlot_ = -1;
  std::erase(out, nullptr);
}

void World::reparented(SceneObject& o) {
  // An object that is not live needs no notice, since makeLive attaches its components when it
  // goes live.
  if (o.live_ && services_.physics) services_.physics->reparented(o);
}

bool World::raycast(Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit, bool hitTriggers) {
  // Without physics a ray meets nothing, and hit is left as it was.
  if (!services_.physics) return false;
  return services_.physics->raycast(*this, origin, direction, maxDistance, hit, hitTriggers);
}

// Reads as "object: Type.field: message", or "object: Type: message" when the field is empty.
void World::diagnostic(const Component& where, std::string_view field, std::string_view message) {
  std::string text = where.object().name() + ": " + where.typeName();
  if (!field.empty()) text += "." + std::string(field);
  text += ": ";
  text += message;
  log_.diagnostic(text);
}

}  // namespace hauler
