#pragma once
// The player's trucks and their trailers, built from shaped parts: a cab
// with a raked windscreen, side and rear windows, grille, bumper, lamps,
// mirrors and steps; a chassis with fuel tanks and mudguards; the small
// truck's dropside bed, the tractor units' sleeper, roof fairing, exhaust
// stacks and fifth wheel; the flat trailer's deck and the tanker's barrel.
//
// The body is the truck's paint (its material: each of the nine trucks has
// its own colour), with a darker shade of it below the belt line. The three
// trucks of a class differ in their build (TruckBuild: lamps, fairing,
// bumper, beacon, stripe); truck N is drawn from model "truck_small" N (and
// so on) in the menu's shop and in a level alike. Wheels are drawn apart
// (models.h: wheelMesh), so every part here leaves their place free.

#include "engine/desktop/render/models.h"

namespace hauler::render {

// How the three trucks of a class differ besides their paint (the shop's
// and the level's truck N both take build N % 3).
struct TruckBuild {
  bool markerLamps;   // amber lamps along the cab's roof
  bool fairing;       // the tractor's roof fairing (else a light bar and horns)
  bool chromeBumper;  // chrome bumper and a bull bar, else a black bumper
  bool beacon;        // an amber beacon on the roof
  bool pinstripe;     // the light stripe at the belt line
};
[[nodiscard]] const TruckBuild& truckBuild(int build);

// The small truck in its box collider (2.2 x 1.1 x 5.5 m above the wheels),
// the cab over the front axle and an open dropside bed for the cargo.
[[nodiscard]] MeshData smallTruckModel(const ModelFit& fit, const TruckBuild& build);

enum class TractorKind { Flatbed, Tanker };
// A tractor unit in its collider: cab-over with a sleeper, fairing and
// stacks; the tanker's unit carries a hose rack and a longer chassis.
[[nodiscard]] MeshData tractorModel(const ModelFit& fit, TractorKind kind, const TruckBuild& build);

// The trailers, in their own colliders (or the game's trailer size when
// they sit in a hitching volume).
[[nodiscard]] MeshData flatTrailerModel(const ModelFit& fit);
[[nodiscard]] MeshData tankTrailerModel(const ModelFit& fit);

}  // namespace hauler::render
