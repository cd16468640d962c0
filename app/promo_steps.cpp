// Automation steps for the cross promotion (see README "Automation scenarios"):
//   {"promo_server": {"apps": 6, "version": 5, "video_apps": 3, "video_width": 640,
//                     "video_height": 360, "video_seconds": 6}}
//        starts the promotion server of tools/promo/ inside this run, on 127.0.0.1 at a free
//        port, with its videos made, and points every promotion component's configured address
//        at it (components that start later read it: put the step before the scene that has them)
//   {"promo_descriptor": {"name": "apps", "version": 6, "count": 4, "own": 0, "fail": [1, 3],
//        "version_text": true, "no_version": true, "no_list": true, "video": true,
//        "full_screen": ["Yes", "No"]}}      (re)makes /promo/<name>.json on that server
//   {"promo_point": "MoreAppsHandler", "path": "/promo/broken.json"}
//        points the live component at another address of the server and downloads it now
//   {"promo_wait": true, "timeout": 20}    frames until every promotion component has ended its
//                                          downloads and passes (timeout in real seconds)
//   {"promo_cache": ["Orvane_MoreApps.json", "MoreAppIcon_0.png"], "absent": ["MoreAppIcon_5.png"]}
//        files in the data folder that must exist (and must not)
//   {"promo_list": {"count": 6, "names": ["Harbour Tug", ...]}}   the app list's entries

#include "app/runner.h"

#include "platform/config.h"
#include "platform/services/http.h"
#include "platform/web.h"
#include "promo/FullscreenCrossPromotionHandler.h"
#include "promo/ItemView.h"
#include "promo/MoreAppsHandler.h"
#include "promo/NativeAdsHandler.h"
#include "promo/SelfCrossPromotionHandler.h"
#include "promo/VideoCrossPromotionHandler.h"
#include "tools/promo/server.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <memory>
#include <string>
#include <vector>

namespace md {
namespace {

using Json = nlohmann::json;

// The server of the run: it lives as long as the runtime's module state.
struct PromoServerState {
  std::unique_ptr<promo_tool::PromoServer> server;
};

promo_tool::PromoServer* Server(Runner& r) {
  return r.game().runtime().ModuleState<PromoServerState>().server.get();
}

StepResult StartServer(Runner& r, const Json& step) {
  const Json& o = step["promo_server"];
  if (!o.is_object()) return {false, "promo_server takes {\"apps\": n, \"version\": n, \"video_apps\": n}"};
  promo_tool::ServerOptions options;
  options.apps = o.value("apps", options.apps);
  options.version = o.value("version", options.version);
  options.video_apps = o.value("video_apps", options.video_apps);
  options.video.width = o.value("video_width", options.video.width);
  options.video.height = o.value("video_height", options.video.height);
  options.video.seconds = o.value("video_seconds", options.video.seconds);
  if (options.video.width < 16 || options.video.height < 16 || options.video.width > 1920 ||
      options.video.height > 1080 || options.video.width % 2 || options.video.height % 2 ||
      options.video.seconds <= 0 || options.video.seconds > 60) {
    return {false, "promo_server: video_width and video_height are even, 16..1920 x 16..1080; video_seconds 0..60"};
  }
  auto& state = r.game().runtime().ModuleState<PromoServerState>();
  state.server.reset();
  state.server = std::make_unique<promo_tool::PromoServer>(options);
  std::string why;
  if (!state.server->Start(&why)) return {false, why};
  // Made before any download asks for them, so no download waits on the encoder.
  if (!state.server->PrepareVideos(&why)) return {false, why};
  const std::string apps = state.server->Url("/promo/apps.json");
  for (const char* key : {"picture", "native", "more_apps"}) Config::Override(std::string("promo.descriptors.") + key, apps);
  Config::Override("promo.descriptors.fullscreen", state.server->Url("/promo/fullscreen.json"));
  Config::Override("promo.descriptors.video", state.server->Url("/promo/video.json"));
  return {true, "serving on " + state.server->base()};
}

StepResult MakeDescriptor(Runner& r, const Json& step) {
  auto* server = Server(r);
  if (!server) return {false, "no promo_server step ran before"};
  const Json& o = step["promo_descriptor"];
  if (!o.is_object() || !o.value("name", std::string()).size()) return {false, "promo_descriptor needs a \"name\""};
  promo_tool::DescriptorOptions d;
  d.version = o.value("version", d.version);
  d.count = o.value("count", d.count);
  d.own_index = o.value("own", -1);
  d.version_as_text = o.value("version_text", false);
  d.no_version = o.value("no_version", false);
  d.no_list = o.value("no_list", false);
  d.video = o.value("video", false);
  if (o.contains("fail")) {
    for (const auto& i : o["fail"]) d.failing.insert(i.get<int>());
  }
  if (o.contains("full_screen")) {
    for (const auto& f : o["full_screen"]) d.full_screen.push_back(f.get<std::string>());
  }
  server->SetDescriptor(o["name"].get<std::string>(), d);
  return {true, "/promo/" + o["name"].get<std::string>() + ".json"};
}

template <typename T>
bool Point(Runner& r, const std::string& url) {
  auto* h = r.game().runtime().FindObjectOfType<T>();
  if (!h) return false;
  h->configFileUrl = url;
  h->checkForUpdates();
  return true;
}

StepResult PointAt(Runner& r, const Json& step) {
  auto* server = Server(r);
  const std::string cls = step["promo_point"].is_string() ? step["promo_point"].get<std::string>() : "";
  const std::string path = step.value("path", std::string());
  if (path.empty()) return {false, "promo_point needs a \"path\" (on the run's server) or an address"};
  const std::string url = path.rfind("http", 0) == 0 ? path : server ? server->Url(path) : "";
  if (url.empty()) return {false, "no promo_server step ran before"};
  const bool found = cls == "SelfCrossPromotionHandler"         ? Point<SelfCrossPromotionHandler>(r, url)
                     : cls == "NativeAdsHandler"                ? Point<NativeAdsHandler>(r, url)
                     : cls == "FullscreenCrossPromotionHandler" ? Point<FullscreenCrossPromotionHandler>(r, url)
                     : cls == "MoreAppsHandler"                 ? Point<MoreAppsHandler>(r, url)
                     : cls == "VideoCrossPromotionHandler"      ? Point<VideoCrossPromotionHandler>(r, url)
                                                                : false;
  if (!found) return {false, "no live promotion component \"" + cls + "\""};
  return {true, cls + " downloads " + url};
}

StepResult Wait(Runner& r, const Json& step) {
  // The answers come from the loopback server in real time while headless frames take next to
  // none, so this runs frames with a moment between them until every promotion component has
  // ended its downloads, update steps and display passes (and nothing else is downloading), up
  // to `timeout` real seconds.
  const double timeout = step.value("timeout", 20.0);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  auto busy = [&r] {
    for (auto* c : r.game().runtime().FindObjectsOfType<promo::PromoComponent>(true)) {
      if (c->Busy()) return true;
    }
    HttpClient* http = Http::Client();
    return http && http->InFlight() > 0;
  };
  do {  // at least one frame, so that components created by the last step have started
    if (std::chrono::steady_clock::now() > end) return {false, "downloads still in flight after the timeout"};
    r.AdvanceFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (busy());
  return {true, "no download in flight"};
}

// Appends " name"; built by appends, which keeps g++ 12 from a false overlap warning in release.
void AddName(std::string& list, const std::string& name) {
  list.push_back(' ');
  list.append(name);
}

StepResult Cache(Runner& r, const Json& step) {
  const auto dir = r.game().data_dir();
  std::string missing, present, files;
  for (const auto& name : step["promo_cache"]) {
    if (!std::filesystem::exists(dir / name.get<std::string>())) AddName(missing, name.get<std::string>());
  }
  if (step.contains("absent")) {
    for (const auto& name : step["absent"]) {
      if (std::filesystem::exists(dir / name.get<std::string>())) AddName(present, name.get<std::string>());
    }
  }
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  for (const auto& n : names) AddName(files, n);
  std::string message;
  if (!missing.empty()) message.append("missing:").append(missing).append("; ");
  if (!present.empty()) message.append("present:").append(present).append("; ");
  message.append("the folder holds").append(files);
  return {missing.empty() && present.empty(), message};
}

StepResult List(Runner& r, const Json& step) {
  const Json& want = step["promo_list"];
  auto* list = r.game().runtime().FindObjectOfType<MoreAppsScrollController>(true);
  if (!list || !list->_fitter) return {false, "no app list in this scene"};
  std::vector<std::string> names;
  for (const auto& child : list->_fitter->children()) {
    if (child->IsDestroyed()) continue;
    auto* view = child->GetComponent<ItemView>();
    names.push_back(view && view->appName ? view->appName->text : "");
  }
  const Json got = names;
  if (want.contains("count") && want["count"].get<size_t>() != names.size()) {
    return {false, "the list holds " + std::to_string(names.size()) + " entries: " + got.dump()};
  }
  if (want.contains("names") && want["names"] != got) return {false, "the list holds " + got.dump()};
  return {true, got.dump()};
}

[[maybe_unused]] const bool registered = [] {
  Runner::AddStep("promo_server", StartServer);
  Runner::AddStep("promo_descriptor", MakeDescriptor);
  Runner::AddStep("promo_point", PointAt);
  Runner::AddStep("promo_wait", Wait);
  Runner::AddStep("promo_cache", Cache);
  Runner::AddStep("promo_list", List);
  return true;
}();

}  // namespace
}  // namespace md
