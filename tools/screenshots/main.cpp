// hauler_screenshots OUT_DIR: plays the game's own scenes in an offscreen
// window and writes the pictures of docs/screenshots: the HUD while the
// autopilot drives a city level with a trailer, the completion panel, and
// the same drive in a portrait window. Run under SDL_VIDEODRIVER=offscreen
// (or a display).

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "app/game_components.h"
#include "bot/Autopilot.h"
#include "engine/bullet_physics.h"
#include "engine/desktop/desktop_session.h"
#include "engine/desktop/desktop_window.h"
#include "menus/MainMenu.h"
#include "missions/GameManager.h"

#ifndef HAULER_CONTENT_DIR
#define HAULER_CONTENT_DIR "content"
#endif

namespace hauler {
namespace {

struct Shot {
  const char* file;
  int width, height;
  int level, truck;
  double driveSeconds;
  bool complete;  // end the level and show the completion panel
};

const Shot kShots[] = {
    {"hud_driving.png", 1280, 720, 21, 3, 9, false},
    {"complete_panel.png", 1280, 720, 0, 0, 3, true},
    {"portrait_driving.png", 405, 720, 0, 0, 8, false},
};

bool take(const Shot& shot, const std::filesystem::path& out) {
  WindowOptions wo;
  wo.width = shot.width;
  wo.height = shot.height;
  wo.vsync = false;
  std::string error;
  auto window = DesktopWindow::open(wo, error);
  if (!window) {
    std::fprintf(stderr, "hauler_screenshots: %s\n", error.c_str());
    return false;
  }
  RuntimeOptions o;
  o.registerComponents = registerAllComponents;
  o.physics = std::make_unique<BulletPhysics>();
  Runtime rt(std::move(o));
  if (!rt.scenes().loadBuildList(std::filesystem::path(HAULER_CONTENT_DIR) / "build.json", error) ||
      !rt.load(rt.scenes().nameAt(0), &error)) {
    std::fprintf(stderr, "hauler_screenshots: %s\n", error.c_str());
    return false;
  }
  rt.runSeconds(7);  // start-up, ads and the menu
  MainMenu::levelNo = shot.level;
  MainMenu::Carnum = shot.truck;
  rt.load("GamePlay");
  rt.runSeconds(1);
  rt.press("Ok");
  rt.step();
  DesktopSession session(rt, *window, {HAULER_CONTENT_DIR, false});
  GameManager* manager = GameManager::instance.get();
  Autopilot pilot(rt.world(), *manager->ActiveTruck);
  for (int frame = 0; frame < static_cast<int>(shot.driveSeconds * 60); ++frame) {
    pilot.drive();
    rt.step();
    // A full-screen ad would cover the picture: close it as a player would.
    rt.primaryAds().closeFullScreenAd();
    rt.secondaryAds().closeFullScreenAd();
  }
  if (shot.complete) {
    manager->LevelComp();
    rt.runSeconds(2);
    rt.primaryAds().closeFullScreenAd();
    rt.secondaryAds().closeFullScreenAd();
    rt.runSeconds(1);
  }
  session.frame(0);
  if (!window->savePng(out / shot.file, error)) {
    std::fprintf(stderr, "hauler_screenshots: %s\n", error.c_str());
    return false;
  }
  std::printf("%s\n", (out / shot.file).c_str());
  return true;
}

}  // namespace
}  // namespace hauler

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hauler_screenshots OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  for (const auto& shot : hauler::kShots)
    if (!hauler::take(shot, out)) return 1;
  return 0;
}
