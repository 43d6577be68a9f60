#pragma once
// A headless runtime with the engine's and the game's components, for tests.

#include <string>

#include "app/game_components.h"
#include "engine/runtime.h"

namespace hauler::test {

inline RuntimeOptions gameOptions() {
  RuntimeOptions o;
  o.registerComponents = registerAllComponents;
  return o;
}

// Builds a scene in code under `name`, loads it, and leaves the first
// frame to the caller's first step().
inline void loadBuilt(Runtime& rt, const std::string& name, SceneList::Builder builder) {
  rt.scenes().addBuilder(name, std::move(builder));
  std::string error;
  if (!rt.load(name, &error)) throw std::runtime_error(error);
}

}  // namespace hauler::test
