#pragma once
// The autopilot's practice level, until the game's own level scenes exist:
// a city level scene built in code on the game's own components. The run
// manager (GameManager) with its panels, cameras and figures; route
// guidance (MyPathManager) over a marker chain in each level's content; nine
// trucks (three of each class, as the game's scenes number them) carrying
// the city mission component (CheckPointManager) and hitch (Trailler_Attach).
// Every level drives the same road: two checkpoints with a gate between
// them, a hitching area ("PC1") with a loose trailer ("Pick1") lying on the
// road, a right-turn announcement, a curve of checkpoints and the "Finish"
// volume, whose sequence ends in LevelComp. Solid posts stand beside the
// road. Shared by the autopilot's tests and the benchmarks.

namespace hauler {

class World;

struct PracticeLevel {
  // The scene it stands in for; load it under this name.
  static constexpr const char* kScene = "GamePlay";
  static constexpr int kTrucks = 9;

  // Builds the scene into the world (use as a scene builder).
  static void build(World& world);
};

}  // namespace hauler
