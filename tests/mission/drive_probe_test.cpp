// Temporary: prints a mission drive.
#include "app/game.h"
#include "core/keys.h"
#include "mission/UIManager.h"
#include "platform/physics_vehicle.h"
#include "platform/animation.h"
#include "mission/levelscript.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>

namespace md {
// Drives one mission headless on the autopilot and prints its state once per simulated second, for
// a person to read. The DISABLED_ prefix keeps it out of normal runs, so it needs
// --gtest_also_run_disabled_tests; LEVEL and VEH choose the level and vehicle, each 1 when unset.
// The choice reaches the game through a preferences file written before Start. The run ends when
// the active scene changes or after 9000 frames (150 s), and a successful start is all it asserts.
TEST(DriveProbe, DISABLED_Run) {
  testing::TempDir dir;
  AppOptions o;
  o.headless = true;
  o.data_dir = dir.path().string();
  o.content_dir = MD_CONTENT_DIR;
  o.scene = "Game Play";
  const int level = getenv("LEVEL") ? atoi(getenv("LEVEL")) : 1;
  const int vehicle = getenv("VEH") ? atoi(getenv("VEH")) : 1;
  {
    std::string seed = (dir.path() / "seed.json").string();
    FILE* f = fopen(seed.c_str(), "w");
    fprintf(f, "{\"int\": {\"PrivacyPanel\": 1, \"CurrentLevel\": %d, \"UnLockLevel\": %d, \"Vehicle\": %d}}", level, level, vehicle);
    fclose(f);
    o.seed_prefs = seed;
  }
  Game g(o);
  ASSERT_TRUE(g.Start()) << g.error();
  VehicleController::SetAutopilot(true);
  for (int i = 0; i < 60 * 150; ++i) {
    g.Frame(1.0 / 60);
    // Checked every frame, not just on the printing ones, so the time is exact to a frame: leaving
    // at i = 90 prints 1.5.
    if (g.runtime().ActiveSceneName() != "Game Play") { printf("scene %s at %.1f\n", g.runtime().ActiveSceneName().c_str(), i/60.0); break; }
    if (i % 60 == 0) {
      GameObject* p = g.runtime().FindWithTag("Player");
      auto* hud = UIManager::instance;
      if (p) {
        auto* vc = p->GetComponent<VehicleController>();
        Vec3 pos = p->Position();
        printf("t=%3d pos=(%6.1f %5.1f %6.1f) up=%.2f kmh=%5.1f in=(%.2f %.2f %.2f) ctl=%d eng=%d clock=%.1f hits=%d\n", i/60, pos.x,pos.y,pos.z, p->Up().y, vc?vc->SpeedKmh():0, vc?vc->input().throttle:0, vc?vc->input().brake:0, vc?vc->input().steer:0, vc?vc->canControl:0, vc?vc->engineRunning:0, hud?hud->mytime:0, hud?hud->carhit:0);
      } else printf("t=%d no player\n", i/60);
      if (auto* ls = levelscript::instance) {
        GameObject* f = ls->FinalCutScene;
        // Here -1 marks a missing object, animator or HUD, which keeps it apart from a real 0.
        printf("   ls first=%d station=%d final=%d finalshown=%d nt=%.2f pause=%d done=%d\n", ls->firstend, ls->stationend, ls->finalend, f ? f->ActiveInHierarchy() : -1, ls->finalAnimator ? ls->finalAnimator->NormalizedTime() : -1.0f, hud ? hud->isPause : -1, hud ? hud->isGameCompleted : -1);
      } else printf("   no levelscript\n");
    }
  }
  printf("GameOver=%s HitOver=%s\n", keys::kGameOver.Get().c_str(), keys::kHitOver.Get().c_str());
}
}
