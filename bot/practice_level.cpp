#include "bot/practice_level.h"

#include <string>

#include "bot/AutopilotRoute.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace hauler {

namespace {

struct Stop {
  const char* tag;
  Vec3 position;
};

// Up the road, a right turn, then along to the finish.
constexpr Stop kRoute[] = {
    {"CheckPoint", {0, 1.5f, 30}},   {"OpenGate", {0, 1.5f, 60}},     {"CheckPoint", {5, 1.5f, 85}},
    {"CheckPoint", {25, 1.5f, 102}}, {"CheckPoint", {50, 1.5f, 105}}, {"CheckPoint", {75, 1.5f, 105}},
    {"Finish", {100, 1.5f, 105}},
};
// The turn announcement stands on the road before the turn, outside the
// chain: met on the way, it only hides itself.
constexpr Vec3 kTurnAnnouncement{0, 1.5f, 72};

}  // namespace

void PracticeLevel::build(World& w, TruckClass truck) {
  SceneObject& ground = w.create("Ground");
  ground.setTag("Ground");
  ground.setPosition({0, -0.5f, 0});
  ground.add<BoxCollider>([](BoxCollider& b) { b.size = {600, 1, 600}; });
  buildTruck(w, "Truck", truck, {0, 0, 0});

  SceneObject* previous = nullptr;
  int index = 0;
  for (const Stop& s : kRoute) {
    SceneObject& v = w.create(std::string(s.tag) + std::to_string(index++));
    v.setTag(s.tag);
    v.setPosition(s.position);
    v.add<BoxCollider>([](BoxCollider& b) {
      b.isTrigger = true;
      b.size = {12, 3, 3};
    });
    v.add<AutopilotRoute>();
    v.setActive(previous == nullptr);
    if (previous) previous->get<AutopilotRoute>()->next = Ref<SceneObject>(&v);
    previous = &v;
  }
  SceneObject& turn = w.create("TurnRight");
  turn.setTag("Right");
  turn.setPosition(kTurnAnnouncement);
  turn.add<BoxCollider>([](BoxCollider& b) {
    b.isTrigger = true;
    b.size = {12, 3, 3};
  });
  turn.add<AutopilotRoute>([](AutopilotRoute& r) { r.reward = 0; });
  // Posts beside the road, clear of the route.
  for (int i = 0; i < 6; ++i) {
    SceneObject& post = w.create("Post");
    post.setTag("obstacles");
    post.setPosition({-9, 1, 15.0f * static_cast<float>(i)});
    post.add<BoxCollider>([](BoxCollider& b) { b.size = {1, 2, 1}; });
  }
}

}  // namespace hauler
