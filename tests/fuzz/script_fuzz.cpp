// Automation scripts, run step by step against a headless game on the shipped content. Steps that
// start programs or write files where the script says are replaced, the network answers nothing,
// the saved state lives in memory, and each input gets a bounded number of frames.
#include "app/game.h"
#include "app/runner.h"
#include "platform/services/http.h"
#include "tests/fuzz/fuzz_common.h"

#include <map>

namespace {

// Every request fails at the next poll, as with the network down.
class NoNetwork final : public md::HttpClient {
 public:
  uint64_t Send(md::HttpRequest, Callback done) override {
    waiting_.emplace(++last_, std::move(done));
    return last_;
  }
  void Poll() override {
    auto waiting = std::move(waiting_);
    waiting_.clear();
    md::HttpResponse r;
    r.error = "no network in the fuzz harness";
    for (auto& [id, done] : waiting) done(r);
  }
  size_t InFlight() const override { return waiting_.size(); }
  void Cancel(uint64_t id) override { waiting_.erase(id); }

 private:
  uint64_t last_ = 0;
  std::map<uint64_t, Callback> waiting_;
};

constexpr int kFramesPerInput = 300;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const char* step : {"time_service", "promo_server", "screenshot"}) {
    md::Runner::AddStep(step, [](md::Runner&, const md::Runner::Json&) {
      return md::StepResult{false, "not in the fuzz harness"};
    });
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  md::fuzz::Quiet();
  md::AppOptions options;
  options.headless = true;
  options.content_dir = MD_CONTENT_DIR;
  options.data_dir = (md::fuzz::Scratch() / "data").string();
  options.frame_step = 0.1;
  md::GameBackends backends;
  backends.open_prefs = [](const std::filesystem::path&) -> std::unique_ptr<md::PrefStore> {
    return std::make_unique<md::MemoryPrefStore>();
  };
  backends.make_http = []() -> std::unique_ptr<md::HttpClient> { return std::make_unique<NoNetwork>(); };
  md::Game game(options, backends);
  if (!game.Start()) return 0;
  md::Runner runner(game);
  int frames = 0;
  runner.SetFrameDriver([&](double dt) {
    if (++frames <= kFramesPerInput) game.Frame(dt);
  });
  (void)md::Runner::Print(runner.Run(std::string(reinterpret_cast<const char*>(data), size)));
  return 0;
}
