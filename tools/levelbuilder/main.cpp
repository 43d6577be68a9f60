// hauler_levelbuilder: writes a level scene file from a level set.
//   hauler_levelbuilder LEVELS.json SCENE.json          write the scene
//   hauler_levelbuilder --check LEVELS.json SCENE.json  fail when SCENE.json is out of date

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/levelbuilder/level_builder.h"

int main(int argc, char** argv) {
  const bool check = argc == 4 && std::string(argv[1]) == "--check";
  if (argc != 3 && !check) {
    std::cerr << "usage: hauler_levelbuilder [--check] LEVELS.json SCENE.json\n";
    return 2;
  }
  const std::string levels = argv[check ? 2 : 1];
  const std::string scene = argv[check ? 3 : 2];
  std::string text, error;
  if (!hauler::levels::buildSceneFromFile(levels, text, error)) {
    std::cerr << "hauler_levelbuilder: " << error << "\n";
    return 1;
  }
  if (check) {
    std::ifstream in(scene, std::ios::binary);
    std::ostringstream current;
    current << in.rdbuf();
    if (!in || current.str() != text) {
      std::cerr << "hauler_levelbuilder: " << scene << " is out of date; rebuild it from " << levels << "\n";
      return 1;
    }
    return 0;
  }
  std::ofstream out(scene, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) {
    std::cerr << "hauler_levelbuilder: " << scene << ": cannot be written\n";
    return 1;
  }
  return 0;
}
