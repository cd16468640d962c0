#pragma once
// What the five promotion components share: the descriptor's download, the version rule, the
// cache files and the start-up sequence. A component derives from PromoHandler with its own
// class (for the once-per-run `_updatesChecked`), descriptor record and utility class, and
// brings its display pass, `updateUI`.
//
// Start-up, on the first frame: with a cached descriptor copy, show it (the display pass) and
// download the descriptor once per run at the end of the first pass; without one, download at
// once. A copy that cannot be read is moved aside and downloaded again, so it never blocks the
// component. A newer download (strictly higher "Version") replaces the copy, drops the pictures
// past the end of a shorter list and runs the pass again with every picture fetched anew.

#include "platform/config.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/registry.h"
#include "platform/routine.h"
#include "platform/services/atomic_file.h"
#include "platform/web.h"
#include "promo/CoroutineWithData.h"
#include "promo/promo_descriptor.h"
#include "promo/promo_utils.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace md::promo {

// The store's page of an app: <store.web_base>/store/apps/details?id=<id, percent-encoded>.
std::string StorePageUrl(std::string_view id);
std::string PercentEncode(std::string_view text);
// A generator for the random choices of one component: "promo.seed" fixes it (scenarios).
std::mt19937 MakeRng();
// Stores downloaded bytes in place of `path` without a half-written file in between.
bool StoreFile(const std::filesystem::path& path, const std::string& bytes, std::string_view prefix);
// Downloads `url` into `path` and produces whether it worked; errors are logged with `prefix`.
// With `log_address`, the address is logged once the request completes (the videos).
Routine DownloadInto(std::string url, std::filesystem::path path, WebLimits limits,
                     std::string prefix, bool log_address, Produce<bool> produce);

// What every promotion component is, whatever its descriptor: busy while a download, an update
// step or a display pass of its own is under way (automation waits for all of them to end).
class PromoComponent : public Component {
 public:
  bool Busy() const { return *busy_ > 0; }

 protected:
  // Runs `work` as one of this component's tasks. The count lives apart from the component, so
  // a task torn down after its component is gone still has it to count down.
  Routine Tracked(Routine work) {
    struct Mark {
      std::shared_ptr<int> count;
      explicit Mark(std::shared_ptr<int> c) : count(std::move(c)) { ++*count; }
      ~Mark() { --*count; }
    } mark(busy_);
    co_await work;
  }

 private:
  std::shared_ptr<int> busy_ = std::make_shared<int>(0);
};

template <typename Derived, typename Desc, typename Utils>
class PromoHandler : public PromoComponent {
 public:
  bool logOn = false;
  std::string configFileUrl;
  std::optional<Desc> _currentDesc;

  std::optional<Desc> parseResponse(const std::string& json) {
    auto d = Parse<Desc>(json);
    if (!d) Log::Error("{}Json parse error", Prefix());
    return d;
  }

  void loadConfig() {
    std::string text;
    if (!ReadWholeFile(Utils::GetSettingsFilePath(), text)) {
      _currentDesc.reset();
      return;
    }
    _currentDesc = parseResponse(text);
  }

  void checkForUpdates() {
    Derived::_updatesChecked = true;
    StartRoutine(Tracked(DownloadJsonDescriptor()));
  }

  Routine DownloadJsonDescriptor() {
    auto www = Web::Get(configFileUrl, {kMaxDescriptorBytes, kRequestTimeout});
    co_await www;
    if (!www->error().empty()) {
      Log::Error("{}WWW error: {}", Prefix(), www->error());
      co_return;
    }
    if (logOn && !Quiet()) Log::Info("{}Descriptor downloaded", Prefix());
    Routine update = UpdateStep(www->text());
    co_await update;
  }

  // updateMoreAppsPage (updateNativeAds on the native-ad component).
  Routine UpdateStep(std::string responseJson) {
    auto d = parseResponse(responseJson);
    if (!d) {
      Log::Error("{}Error parsing downloaded descriptor file", Prefix());
      co_return;
    }
    if (!Utils::ConfigFileExists() || !_currentDesc) {
      if (logOn && !Quiet()) Log::Info("{}First time file load", Prefix());
      StoreFile(Utils::GetSettingsFilePath(), responseJson, Prefix());
      _currentDesc = std::move(d);
      Routine pass = updateUI(false);
      co_await pass;
      co_return;
    }
    if (d->Version <= _currentDesc->Version) {
      if (logOn && !Quiet()) Log::Info("{}Downloaded version is not new.", Prefix());
      co_return;
    }
    for (int i = d->AppsCount; i < _currentDesc->AppsCount; ++i) DeleteItemFiles(i);
    StoreFile(Utils::GetSettingsFilePath(), responseJson, Prefix());
    _currentDesc = std::move(d);
    Routine pass = updateUI(true);
    co_await pass;
  }

  virtual Routine updateUI(bool forceReplace) = 0;

  std::function<void()> getBtnAction(std::string id) {
    return [id] {
      const std::string url = StorePageUrl(id);
      if (!url.empty()) Device::Get().OpenUrl(url);
    };
  }

  // An empty `configFileUrl` in the layout takes the address configured for the component
  // ("promo.descriptors.<kConfigKey>").
  void ResolveConfigFileUrl() {
    if (configFileUrl.empty()) configFileUrl = Config::GetString(std::string("promo.descriptors.") + Derived::kConfigKey);
  }

  void OnStart() override {
    ResolveConfigFileUrl();
    rng_ = MakeRng();
    BeforeStartUp();
    const auto copy = Utils::GetSettingsFilePath();
    if (Utils::ConfigFileExists()) {
      loadConfig();
      if (_currentDesc) {
        StartRoutine(Tracked(updateUI(false)));
      } else {
        std::filesystem::path aside = copy;
        aside += ".unreadable";
        std::error_code ec;
        std::filesystem::rename(copy, aside, ec);
        Log::Error("{}the cached descriptor could not be read; moved aside to {}, downloading again",
                   Prefix(), aside.filename().string());
        checkForUpdates();
      }
    } else {
      checkForUpdates();
    }
    if (logOn) Log::Info("{}data path: {}", Prefix(), copy.string());
  }

 protected:
  template <typename T>
  static void DescribeHandler(ClassBuilder<T>& c) {
    c.template Field<bool>("logOn", &T::logOn);
    c.template Field<std::string>("configFileUrl", &T::configFileUrl);
    c.Op("checkForUpdates", static_cast<void (T::*)()>(&T::checkForUpdates));
    c.Op("loadConfig", static_cast<void (T::*)()>(&T::loadConfig));
  }

  std::string_view Prefix() const { return Utils::kLogPrefix; }
  // The full-screen component writes no informational lines of the download and update.
  virtual bool Quiet() const { return false; }
  // The list component hides its button and loads its built-in list first.
  virtual void BeforeStartUp() {}
  // The cache files of an item that a shorter list no longer has.
  virtual void DeleteItemFiles(int index) {
    std::error_code ec;
    std::filesystem::remove(Utils::GetImagePath(index), ec);
  }

  bool FileExists(const std::filesystem::path& p) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
  }

  // Runs one download inside a CoroutineWithData and hands back what it produced.
  Routine Fetch(std::string url, std::filesystem::path path, WebLimits limits, bool* ok,
                bool log_address = false) {
    const std::string prefix(Prefix());
    CoroutineWithData<bool> cd([&](Produce<bool> produce) {
      return DownloadInto(url, path, limits, prefix, log_address, produce);
    });
    co_await cd.coroutine;
    *ok = cd.result();
  }

  std::mt19937 rng_;
};

}  // namespace md::promo
