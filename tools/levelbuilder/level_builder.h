#pragma once
// The level builder: turns a compact description of an environment's levels
// (content/levels/<environment>.json) and its template (a scene file with
// placeholders, content/levels/templates/) into the environment's scene file.
//
// A level set:
//
//   {"scene": "GamePlay", "template": "templates/city.json", "kind": "mission",
//    "levels": [{"name": "Warm-up", "instruction": "...", "minutes": 2, "seconds": 30,
//                "start": {"at": [0, 0], "yaw": 0},
//                "route": [[0, 40], {"at": [20, 80], "stop": "Fin"}],
//                "finish": {"at": [20, 120], "tag": "Finish"}, ...}]}
//
// Points are [x, z] on the ground or [x, y, z]. Every level becomes an
// inactive object "Level<i>" (id "level<i>") holding its start point, its
// tagged volumes and props, and a mission level's "Route" (id
// "level<i>route"): the stops that route guidance shows one at a time
// (checkpoints, "Fin" pump stops, the "PC1" hitching area) with the finish
// last. A mission level also gets its closing scene's camera, driver and
// worker beside the finish, and a level that ends at a fuel stop ("F1") or
// in the refuelling scene ("Finish3") its fuel point there (tagged
// "FuelingPoint"); a refuelling level also its eight props ("level<i>prop<k>")
// and the point the truck drives off to ("level<i>driveoff").
//
// The template is a scene file in which:
//   - an element {"$generate": "levels"} of an "objects" or "children"
//     array is replaced by the generated levels;
//   - a field value "$levels", "$routes", "$instructions", "$minutes",
//     "$seconds", "$cams", "$drivers", "$workers", "$gateKeepers" (null on
//     a level without one) or "$traffic" becomes the array with one entry
//     per level (per traffic car for "$traffic"); "$pumps" the pump scenes
//     of the pump deliveries by pump number;
//   - an element {"$repeat": N, "from": F, "as": "i", "item": X} of an
//     array becomes N copies of X in which "{i}" in every text reads the
//     copy's number from F (0 unless given) and "{i+1}" the number after it
//     (repeats nest; "as" defaults to "i"); inside it
//     {"$number": [20, "i", "i%5*200", "i/5*90"]} is the sum of whole
//     numbers and counter terms (counter, then optional %m or /m, then *k);
//   - an element {"$include": "file.json", "with": {"name": "text"}} of an
//     array becomes the elements of that file beside the template (an
//     array, or one object), with "{name}" in its own texts read as the
//     text (a file it includes in turn has a "with" of its own); read
//     before everything else, so the file may hold placeholders;
//   - the top-level "kinds" object gives, per kind of generated object
//     ("checkpoint", "gate", "turn", "pump", "finish", "hitch",
//     "hitchArea", "coin", "car", "obstacle", "start", "finishCam",
//     "driver", "worker", "gateKeeper", "figure", "refuelProp", "pumpScene",
//     "finishArea", "finishWay", "carPark", "passengerCar", "passenger", "animal" (a standing figure; "figure" is a
//     walker), "hitchTanker": a loose tanker's look, "hitch" without it), extra keys merged into every object of that
//     kind ("components", "children", "scale", "active"); it is not written to the scene.
//
// A level set with "scenery" ("city", "offroad", "parking") also gets each
// level's scenery as a "Scenery" child of the level (scenery.h).
//
// A level set of kind "scene" has no levels: its template is only filled in
// (the menu is made this way). The same input always gives the same bytes.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace hauler::levels {

using Json = nlohmann::ordered_json;

// Builds the scene text from a parsed level set and template. On failure
// returns false with a message naming the level and the field.
bool buildScene(const Json& levelSet, const Json& sceneTemplate, std::string& sceneText, std::string& error);

// Reads the level set file and the template it names (relative to the level
// set's folder) and builds the scene text.
bool buildSceneFromFile(const std::filesystem::path& levelSetFile, std::string& sceneText, std::string& error);

}  // namespace hauler::levels
