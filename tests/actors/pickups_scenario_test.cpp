// Pickups and props: the coin counter and cargo items that fail the run
// when they touch the ground.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "actors/CoinsCollecter.h"
#include "actors/ItemsCollider.h"
#include "engine/memory_store.h"
#include "missions/GameManager.h"
#include "missions/OffroadGameManager.h"
#include "platform/physics.h"
#include "tests/missions/parking_scene.h"
#include "tests/support/test_runtime.h"

namespace hauler {
namespace {

// An empty optional leaves the key out of the store altogether, which is a different case from a
// stored 0. The store has to be in the options before the Runtime is built from them.
RuntimeOptions withDollars(std::optional<std::int32_t> dollars) {
  RuntimeOptions o = test::gameOptions();
  MemoryStore::Values saved;
  if (dollars) saved["dollars"] = *dollars;
  o.settings = std::make_unique<MemoryStore>(saved);
  return o;
}

// The scene is built in the constructor body, after the default member initialisers have run.
// Building it earlier, while rt is being initialised, would let those initialisers reset the
// pointers to null.
struct CoinRun {
  explicit CoinRun(std::optional<std::int32_t> dollars) : rt(withDollars(dollars)) {
    test::loadBuilt(rt, "Coins", [this](World& w) {
      truck = &w.create("Truck");
      // The sound player is added before the collector because the collector's set-up callback
      // looks it up on the truck.
      truck->add<SoundPlayer>().clip = SoundClip{"Ding", "", 1, false};
      label = &w.create("CoinLabel").add<TextLabel>();
      collector = &truck->add<CoinsCollecter>([this](CoinsCollecter& c) {
        c.coins = label;
        c.clip = truck->get<SoundPlayer>();
      });
      for (int i = 0; i < 2; ++i) {
        SceneObject& coin = w.create("Coin" + std::to_string(i));
        coin.setTag("dollar");
        coin.add<BoxCollider>().isTrigger = true;
        coins.push_back(&coin);
      }
      // The rock is a trigger like the coins but has no "dollar" tag, so it shows that the tag
      // decides what is collected.
      rock = &w.create("Rock");
      rock->add<BoxCollider>().isTrigger = true;
    });
    rt.step();
  }
  // A full pass: the contact is begun and ended with a step after each, so no overlap is left over
  // for the next pass.
  void driveThrough(SceneObject& o) {
    rt.beginTrigger(*truck, o);
    rt.step();
    rt.endTrigger(*truck, o);
    rt.step();
  }

  Runtime rt;
  SceneObject *truck = nullptr, *rock = nullptr;
  std::vector<SceneObject*> coins;
  TextLabel* label = nullptr;
  CoinsCollecter* collector = nullptr;
};

// Starting from 40, the first coin gives 41, the repeat pass and the rock add nothing, and the
// second coin gives 42 with two "Ding" plays in total. Without a stored value the count starts at
// 0 and ends at 2.
TEST(CoinsCollecterTest, CountsEachCoinOnceFromTheStoredDollarsAndShowsTheCount) {
  struct Case {
    std::optional<std::int32_t> dollars;
    std::int32_t start;
  };
  for (const Case& c : {Case{std::nullopt, 0}, Case{40, 40}}) {
    SCOPED_TRACE(c.start);
    CoinRun run(c.dollars);
    EXPECT_EQ(CoinsCollecter::Instance.get(), run.collector);
    EXPECT_EQ(run.label->text, std::to_string(c.start));
    run.driveThrough(*run.coins[0]);
    EXPECT_FALSE(run.coins[0]->activeSelf());
    EXPECT_EQ(run.label->text, std::to_string(c.start + 1));
    run.driveThrough(*run.coins[0]);  // its place again: the coin is gone
    run.driveThrough(*run.rock);
    run.driveThrough(*run.coins[1]);
    EXPECT_EQ(run.collector->counter, c.start + 2);
    EXPECT_EQ(run.rt.audio().playCount("Ding"), 2);
    // The stored value still reads as the start value, and a missing key reads as 0.
    EXPECT_EQ(run.rt.settings().get("dollars"), c.start);  // never written back
  }
}

TEST(CoinsCollecterTest, TheLatestCollectorTakesTheSlot) {
  CoinRun run(std::nullopt);
  CoinsCollecter* second = nullptr;
  // The second collector gets no set-up callback, so its label stays unset. It takes the slot all
  // the same and reports the missing label.
  run.rt.world().build([&] { second = &run.rt.world().create("Second").add<CoinsCollecter>(); });
  run.rt.step();
  EXPECT_EQ(CoinsCollecter::Instance.get(), second);
  EXPECT_TRUE(test::hasDiagnostic(run.rt.log(), "Second: CoinsCollecter.coins: is not set"));
}

// A cargo item over city and offroad ground, with both run managers held
// back from their own set-up and placed in their slots.
class ItemsColliderTest : public ::testing::Test {
 protected:
  ItemsColliderTest() : rt(test::gameOptions()) {
    test::loadBuilt(rt, "Cargo", [this](World& w) {
      cityFail = panel(w, "CityFail");
      offroadFail = panel(w, "OffroadFail");
      city = &w.create("City").add<GameManager>([this](GameManager& g) { g.FailPanal = cityFail; });
      offroad =
          &w.create("Offroad").add<OffroadGameManager>([this](OffroadGameManager& g) { g.FailPanal = offroadFail; });
      city->setEnabled(false);
      offroad->setEnabled(false);
      item = &w.create("Crate");
      item->add<BoxCollider>();
      item->add<ItemsCollider>();
      // The tag order fixes the indices that the tests use: ground[0] is "Ground", ground[1] is
      // "Ground1" and ground[2] is "Road".
      for (const char* tag : {"Ground", "Ground1", "Road"}) {
        SceneObject& g = w.create(std::string(tag) + "Surface");
        g.setTag(tag);
        g.add<BoxCollider>();
        ground.push_back(&g);
      }
    });
    // The slots are static and outlive a test. Filling them for each fixture keeps the null that
    // one test stores from reaching the next.
    GameManager::instance = city;
    OffroadGameManager::instance = offroad;
    rt.step();
  }
  static SceneObject* panel(World& w, const std::string& name) {
    SceneObject& o = w.create(name);
    // Panels start hidden, so an active panel means that a failure showed it.
    o.setActive(false);
    return &o;
  }
  void touch(SceneObject& g) {
    rt.beginCollision(*item, g);
    rt.step();
    rt.endCollision(*item, g);
    rt.step();
  }

  Runtime rt;
  GameManager* city = nullptr;
  OffroadGameManager* offroad = nullptr;
  SceneObject *cityFail = nullptr, *offroadFail = nullptr, *item = nullptr;
  std::vector<SceneObject*> ground;
};

// The panel is hidden by hand before the second contact. A second failure would show it again, so
// its staying hidden proves that the first contact was the last to count.
TEST_F(ItemsColliderTest, CityGroundFailsOnlyTheCityRunOnce) {
  touch(*ground[0]);
  EXPECT_TRUE(city->isFail);
  EXPECT_TRUE(cityFail->activeSelf());
  EXPECT_FALSE(offroad->isFail);
  cityFail->setActive(false);
  touch(*ground[0]);
  EXPECT_FALSE(cityFail->activeSelf());  // the first contact decided
}

// "Ground1" belongs to the offroad run: the city manager is present in its slot as well, yet must
// not fail.
TEST_F(ItemsColliderTest, OffroadGroundFailsOnlyTheOffroadRunOnce) {
  touch(*ground[1]);
  EXPECT_TRUE(offroad->isFail);
  EXPECT_TRUE(offroadFail->activeSelf());
  EXPECT_FALSE(city->isFail);
  offroadFail->setActive(false);
  touch(*ground[1]);
  EXPECT_FALSE(offroadFail->activeSelf());
}

TEST_F(ItemsColliderTest, OtherSurfacesAreIgnoredAndAMissingRunManagerIsReported) {
  touch(*ground[2]);
  EXPECT_FALSE(city->isFail || offroad->isFail);
  // With the slot emptied, a contact that would fail the offroad run has no manager to tell, and
  // the log line names both the crate and the missing slot.
  OffroadGameManager::instance = nullptr;
  touch(*ground[1]);
  EXPECT_TRUE(test::hasDiagnostic(rt.log(), "Crate: ItemsCollider.OffroadGameManager.instance: is not set"));
}

}  // namespace
}  // namespace hauler
