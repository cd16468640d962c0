// The descriptor, its download, the version rule and the cache files, against the promotion
// server on loopback (shown through the self-promotion picture, the simplest component).

#include "tests/promo/promo_fixture.h"

#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace md::testing {
namespace {

using promo_tool::DescriptorOptions;

// Text that is not a JSON object, or whose Android list is not an array, is refused. An odd
// version is not a reason to refuse: 5.9 is cut to 5, while "7a" and an absent version read as 0.
// A missing Android list gives no items, and an empty object in the list still counts as one.
TEST(PromoDescriptor, ParsesTheDocumentAsTheCatalogueWritesIt) {
  struct Case {
    const char* name;
    std::string text;
    bool ok;
    int version;
    int count;
  };
  DescriptorOptions text_version;
  text_version.version = 7;
  text_version.version_as_text = true;
  DescriptorOptions no_version;
  no_version.no_version = true;
  DescriptorOptions ios_only;
  ios_only.no_list = true;
  const Case cases[] = {
      {"plain", promo_tool::Descriptor({}), true, 5, 6},
      {"version as text", promo_tool::Descriptor(text_version), true, 7, 6},
      {"no version", promo_tool::Descriptor(no_version), true, 0, 6},
      {"only the other platform's list", promo_tool::Descriptor(ios_only), true, 5, 0},
      {"fraction", R"({"Version": 5.9, "AppsList-Android": []})", true, 5, 0},
      {"text that is no number", R"({"Version": "7a", "AppsList-Android": [{}]})", true, 0, 1},
      {"list not an array", R"({"Version": 9, "AppsList-Android": {"AppTitle": "x"}})", false, 0, 0},
      {"not JSON", R"({"Version": 9, "AppsList-Andr)", false, 0, 0},
      {"not an object", R"([1, 2])", false, 0, 0},
  };
  for (const Case& c : cases) {
    const auto d = promo::Parse<CrossPromoDescriptor>(c.text);
    ASSERT_EQ(d.has_value(), c.ok) << c.name;
    if (!d) continue;
    EXPECT_EQ(d->Version, c.version) << c.name;
    EXPECT_EQ(d->AppsCount, c.count) << c.name;
    EXPECT_EQ(d->Items.size(), static_cast<size_t>(c.count)) << c.name;
  }
  // Members that are absent or of another type read as empty strings.
  const auto d = promo::Parse<VideoCrossPromoDescriptor>(
      R"({"AppsList-Android": [{"AppTitle": 4, "Id": "a.b", "IsFullScreen": "Yes"}]})");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Items[0].AppTitle, "");
  EXPECT_EQ(d->Items[0].Id, "a.b");
  EXPECT_EQ(d->Items[0].IsFullScreen, "Yes");
  EXPECT_EQ(d->Items[0].VideoURL, "");
}

TEST(PromoDescriptor, StorePageAddressEncodesTheId) {
  Runtime rt;
  ConfigStore config;
  config.Override("store.web_base", "https://store.example//");
  Config::Bind(rt, &config);
  EXPECT_EQ(promo::StorePageUrl("com.orvane.tug"), "https://store.example/store/apps/details?id=com.orvane.tug");
  // The whole id is escaped as a single query value, so & and = cannot start another parameter; é
  // becomes its two UTF-8 bytes, C3 and A9.
  EXPECT_EQ(promo::StorePageUrl("a b&c=d/é"),
            "https://store.example/store/apps/details?id=a%20b%26c%3Dd%2F%C3%A9");
  // The base is read on each call, so an override after Bind takes effect, and without a base
  // there is no address.
  config.Override("store.web_base", "");
  EXPECT_EQ(promo::StorePageUrl("x"), "");
}

// Drives a self-promotion component against the loopback server. Start builds the component,
// Settle lets its requests finish, and NewRun stands for leaving and reopening the app: files
// stay, what the run remembered goes. Request counts on the server carry on across runs, so
// expected counts include the seeding.
class PromoCache : public PromoFixture {
 protected:
  // A self-promotion picture with its play button, as a scene would have it.
  SelfCrossPromotionHandler* Start(const std::string& path = "/promo/apps.json") {
    GameObject* root = rt->CreateObject("Promo");
    GameObject* picture = rt->CreateObject("Picture");
    picture->SetParent(root);
    GameObject* play = rt->CreateObject("Play");
    play->SetParent(root);
    auto* h = root->AddComponent<SelfCrossPromotionHandler>();
    h->logOn = true;
    h->configFileUrl = Url(path);
    h->PromoImage = picture->AddComponent<ui::Image>();
    h->PlayBtn = play->AddComponent<ui::Button>();
    return h;
  }
  // The first run of the app, with the catalogue as served at `path`.
  void Seed(DescriptorOptions o = {}) {
    // The order matters: Settle must finish the files before NewRun ends the run, and the journal
    // is cleared last so that LogCount sees only what the test itself causes.
    server.SetDescriptor("apps", o);
    Start();
    Settle();
    NewRun();
    Log::ClearJournal();
  }
  int Icon(int i) const {
    return server.Count("/promo/icon/" + std::to_string(i) + (i % 3 == 2 ? ".jpg" : ".png"));
  }
  static std::string Picture(int i) { return "SelfCrossPromo_" + std::to_string(i) + ".png"; }
  static constexpr const char* kCopy = "Orvane_SelfCrossPromo.json";
};

TEST_F(PromoCache, FirstStartOfflineLogsOneErrorWritesNothingAndTheNextStartTriesAgain) {
  device.SetInternetReachable(false);
  Start();
  Settle();
  EXPECT_EQ(LogCount("SelfCrossPromo: WWW error: "), 1);
  EXPECT_TRUE(Files().empty());
  device.SetInternetReachable(true);
  Start();  // a second start in the same run: no copy yet, so it downloads at once
  Settle();
  EXPECT_TRUE(Has(kCopy));
  EXPECT_EQ(LogCount("SelfCrossPromo: WWW error: "), 1);
}

TEST_F(PromoCache, FirstStartOnlineKeepsTheTextAndFetchesEveryPictureOnce) {
  auto* h = Start();
  Settle();
  // Picture addresses in the document start with the server's own base, so the expected text needs
  // the same one. Comparing the whole text shows that the copy is kept as received and not written
  // out anew.
  DescriptorOptions served;
  served.base = server.base();
  EXPECT_EQ(ReadFile(kCopy), promo_tool::Descriptor(served));
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(Has(Picture(i))) << i;
    EXPECT_EQ(Icon(i), 1) << i;
  }
  // A JPEG is stored as received, under the .png name.
  EXPECT_EQ(ReadFile(Picture(2)).substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(LogCount("SelfCrossPromo: First time file load"), 1);
  EXPECT_EQ(LogCount("SelfCrossPromo: Descriptor downloaded"), 1);
  ASSERT_FALSE(h->PromoImage->sprite.empty());
  EXPECT_EQ(h->PromoImage->sprite, h->shown_sprite()->name());
  EXPECT_EQ(h->shown_sprite()->texture()->width(), 192);
  EXPECT_FALSE(h->shown_sprite()->texture()->mipmaps);
  // The app shown is picked at random, so the expected page comes from the index and id the
  // component reports, not from a fixed name.
  h->PlayBtn->Press();
  ASSERT_EQ(device.opened_urls().size(), 1u);
  EXPECT_EQ(device.opened_urls()[0], "https://store.example/store/apps/details?id=" + h->id);
  EXPECT_EQ(h->id, promo_tool::AppAt(h->randomNumberofApps).id);
  // The first pass came from the download, so the run downloads nothing more.
  EXPECT_EQ(server.Count("/promo/apps.json"), 1);
}

TEST_F(PromoCache, LaterStartsShowTheCacheAndDownloadOncePerRun) {
  Seed();
  const auto* first = Start();
  Frames(2);
  EXPECT_FALSE(first->PromoImage->sprite.empty()) << "shown from the cache before any answer";
  Settle();
  Start();
  Settle();
  EXPECT_EQ(server.Count("/promo/apps.json"), 2);  // the seeding run and this run's one check
  EXPECT_EQ(LogCount("SelfCrossPromo: Downloaded version is not new."), 1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Icon(i), 1) << i;
}

TEST_F(PromoCache, VersionRule) {
  struct Case {
    const char* name;
    DescriptorOptions published;
    bool replaced;
  };
  // The seeded copy has version 5 and 6 apps, and only a greater number replaces it: 6 and "7" do;
  // 5, 4 and an absent version, read as 0, do not. All but the first case also change the number
  // of apps, so a wrong replacement would show in the files too.
  DescriptorOptions same;
  DescriptorOptions newer_shorter;
  newer_shorter.version = 6;
  newer_shorter.count = 4;
  DescriptorOptions older;
  older.version = 4;
  older.count = 2;
  DescriptorOptions text_seven;
  text_seven.version = 7;
  text_seven.version_as_text = true;
  text_seven.count = 4;
  DescriptorOptions no_version;
  no_version.no_version = true;
  no_version.count = 4;
  const Case cases[] = {{"same version", same, false},
                        {"version 6 with 4 apps", newer_shorter, true},
                        {"lower version", older, false},
                        {"\"7\" as text", text_seven, true},
                        {"no version", no_version, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the folder because a case that replaced the copy leaves version 6 or 7 behind; Seed
    // needs a first start that downloads version 5 again.
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    Seed();
    const std::string before = ReadFile(kCopy);
    const auto stamp = std::filesystem::last_write_time(dir.path() / Picture(0));
    // The server counts on through all cases, so only the difference from here says anything about
    // this one.
    const int icon0 = Icon(0);
    server.SetDescriptor("apps", c.published);
    Start();
    Settle();
    const std::string after = ReadFile(kCopy);
    if (!c.replaced) {
      EXPECT_EQ(after, before);
      EXPECT_EQ(LogCount("SelfCrossPromo: Downloaded version is not new."), 1);
      EXPECT_EQ(Files().size(), 7u);
      EXPECT_EQ(std::filesystem::last_write_time(dir.path() / Picture(0)), stamp);
      EXPECT_EQ(Icon(0), icon0);
    } else {
      DescriptorOptions served = c.published;
      served.base = server.base();
      EXPECT_EQ(after, promo_tool::Descriptor(served));
      // A shorter list also removes the pictures beyond its end: with 4 apps, files 4 and 5 go.
      EXPECT_FALSE(Has(Picture(4)));
      EXPECT_FALSE(Has(Picture(5)));
      for (int i = 0; i < 4; ++i) EXPECT_TRUE(Has(Picture(i))) << i;
      EXPECT_EQ(Icon(0), icon0 + 1) << "every picture is fetched again";
      // Picture 3 is compared with the count of picture 0: both belong to the lists of 6 and of 4,
      // so they have been fetched equally often.
      EXPECT_EQ(Icon(3), icon0 + 1);
    }
    NewRun();
  }
}

TEST_F(PromoCache, OnlyTheMissingPictureIsFetched) {
  Seed();
  std::filesystem::remove(dir.path() / Picture(3));
  Start();
  Settle();
  EXPECT_TRUE(Has(Picture(3)));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Icon(i), i == 3 ? 2 : 1) << i;
}

TEST_F(PromoCache, AnUnreadableCopyIsMovedAsideAndDownloadedAgain) {
  // The temporary stream closes at the end of the statement, so the cut-off text is on disk before
  // the component starts.
  std::ofstream(dir.path() / kCopy) << "{\"Version\": 3, \"AppsList-Andr";
  auto* h = Start();
  Settle();
  EXPECT_EQ(LogCount("SelfCrossPromo: Json parse error"), 1);
  // Moving the text aside leaves no copy under the real name, which makes this a first start with
  // a download.
  EXPECT_TRUE(Has(std::string(kCopy) + ".unreadable"));
  ASSERT_TRUE(promo::Parse<CrossPromoDescriptor>(ReadFile(kCopy)));
  EXPECT_FALSE(h->PromoImage->sprite.empty());
}

TEST_F(PromoCache, ABrokenDownloadChangesNothing) {
  Seed();
  const std::string before = ReadFile(kCopy);
  Start("/promo/broken.json");
  Settle();
  EXPECT_EQ(LogCount("SelfCrossPromo: Json parse error"), 1);
  EXPECT_EQ(LogCount("SelfCrossPromo: Error parsing downloaded descriptor file"), 1);
  // The download has to parse before the copy is touched, so a failed parse costs neither the text
  // nor its version.
  EXPECT_EQ(ReadFile(kCopy), before);
}

TEST_F(PromoCache, DownloadsAreBoundedAndOnlyPicturesThatDecodeAreShown) {
  // Every picture misbehaves in its own way; none is stored half-written or shown.
  server.Put("/promo/garbage.png", "this is not a picture", "image/png");
  server.Put("/promo/apps.json", R"({"Version": 1, "AppsList-Android": [
      {"AppTitle": "Huge", "IconUrl": ")" + Url("/huge/promo/icon/0.png") + R"(", "Id": "a.huge"},
      {"AppTitle": "Cut", "IconUrl": ")" + Url("/truncated/promo/icon/1.png") + R"(", "Id": "a.cut"},
      {"AppTitle": "Gone", "IconUrl": ")" + Url("/fail/promo/icon/2.png") + R"(", "Id": "a.gone"},
      {"AppTitle": "Junk", "IconUrl": ")" + Url("/promo/garbage.png") + R"(", "Id": "a.junk"},
      {"AppTitle": "Path", "IconUrl": "file:///etc/passwd", "Id": "../../escape"}]})");
  auto* h = Start();
  Settle(20);
  // Pictures 0, 1, 2 and 4 leave no file, not even a partial one. Picture 3 arrives whole and is
  // stored, but it does not decode, so nothing can be shown. The last entry's Id holds path parts,
  // but local names are built from the index.
  EXPECT_EQ(LogCount("SelfCrossPromo: Failded to load image"), 4);
  EXPECT_FALSE(Has(Picture(0)));
  EXPECT_FALSE(Has(Picture(1)));
  EXPECT_FALSE(Has(Picture(2)));
  EXPECT_TRUE(Has(Picture(3)));  // stored as received, refused when read
  EXPECT_FALSE(Has(Picture(4)));
  EXPECT_EQ(Files(), (std::vector<std::string>{kCopy, Picture(3)}));
  EXPECT_TRUE(h->PromoImage->sprite.empty());
  h->PlayBtn->Press();
  EXPECT_TRUE(device.opened_urls().empty());
}

TEST_F(PromoCache, OwnGameOnlyHidesThePicture) {
  DescriptorOptions own;
  // The single entry is the running game itself. It is not promoted to its own player, so no
  // choice is left: the picture's object is switched off and the button opens nothing.
  own.count = 1;
  own.own_index = 0;
  server.SetDescriptor("apps", own);
  auto* h = Start();
  Settle();
  EXPECT_FALSE(h->PromoImage->game_object().active_self());
  h->PlayBtn->Press();
  EXPECT_TRUE(device.opened_urls().empty());
}

TEST_F(PromoCache, ANewerDescriptorChoosesAgainAndOneTapOpensOnePage) {
  Seed();
  auto* h = Start();
  Settle();
  DescriptorOptions newer;
  newer.version = 6;
  server.SetDescriptor("apps", newer);
  h->checkForUpdates();  // a second pass in the same scene
  Settle();
  EXPECT_EQ(h->PromoImage->sprite, h->shown_sprite()->name());
  // A second choice must replace the button's listener, not add to it; with two listeners one tap
  // would open two pages.
  EXPECT_EQ(h->PlayBtn->ListenerCount(), 1u);
  h->PlayBtn->Press();
  EXPECT_EQ(device.opened_urls().size(), 1u);
}

TEST_F(PromoCache, EachComponentClassKeepsItsOwnFiles) {
  GameObject* native = rt->CreateObject("Native");
  auto* n = native->AddComponent<NativeAdsHandler>();
  n->configFileUrl = Url("/promo/apps.json");
  GameObject* full = rt->CreateObject("Full");
  auto* f = full->AddComponent<FullscreenCrossPromotionHandler>();
  f->configFileUrl = Url("/promo/fullscreen.json");
  f->logOn = true;
  Settle();
  // The names follow no common pattern: a prefix on some, an underscore before the index on
  // others. They are the key to files from earlier runs, so a changed name would start that cache
  // afresh.
  EXPECT_TRUE(Has("Orvane_NativeAds.json"));
  EXPECT_TRUE(Has("NativeAds_5.png"));
  EXPECT_TRUE(Has("FullscreenCrossPromo.json"));
  EXPECT_TRUE(Has("FullscreenCrossPromotion5.png"));
  EXPECT_EQ(LogCount("First time file load"), 0) << "the full-screen component writes no such line";
}

}  // namespace
}  // namespace md::testing
