// What the promotion components show: the app list with its built-in entries, the full-screen
// window, the video player and the promotion videos, against the promotion server on loopback.

#include "tests/promo/promo_fixture.h"

#include "platform/audio/mixer.h"
#include "platform/render/background_pictures.h"
#include "platform/render/sprites.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "promo/ItemLoader.h"
#include "promo/ItemView.h"

namespace md::testing {
namespace {

using promo_tool::DescriptorOptions;

// One list entry: picture, name and button, as the menu's template has them.
class EntryTemplate final : public Template {
 public:
  const std::string& name() const override { return name_; }
  // The raw pointers stored in the view stay valid after the moves: moving a unique_ptr hands over
  // ownership while the object itself stays where it is. The button sits on the root, the picture
  // and the name on child objects.
  std::unique_ptr<GameObject> Build() const override {
    auto root = std::make_unique<GameObject>("Entry");
    auto* view = root->AddComponent<ItemView>();
    view->btn = root->AddComponent<ui::Button>();
    auto icon = std::make_unique<GameObject>("Icon");
    view->icon = icon->AddComponent<ui::Image>();
    auto label = std::make_unique<GameObject>("Name");
    view->appName = label->AddComponent<ui::Text>();
    root->AddChild(std::move(icon));
    root->AddChild(std::move(label));
    return root;
  }

 private:
  std::string name_ = "Entry";
};

// Fixture for the app list. Start builds the objects and returns before any frame has run, so each
// test decides what is on disk and on the server first and can then look at the state after
// exactly one frame.
class MoreApps : public PromoFixture {
 protected:
  MoreAppsHandler* Start(const std::string& path = "/promo/apps.json") {
    GameObject* root = rt->CreateObject("MoreApps");
    button = rt->CreateObject("MoreAppsButton");
    GameObject* content = rt->CreateObject("Content");
    content->SetParent(root);
    list = root->AddComponent<MoreAppsScrollController>();
    // The list points at the fixture's own template. TearDown resets the runtime before the
    // fixture's members are destroyed, so the template outlives the list.
    list->_itemPrefab = &entry;
    list->_fitter = content;
    auto* loader = root->AddComponent<ItemLoader>();
    // The second entry carries kOwnId, which the fixture also sets as app.id. The game must not
    // advertise itself, so four built-in entries here give three names in the list.
    loader->AndroidApps = {{"promo_builtin_0", "Built-in A", "com.orvane.a"},
                           {"promo_builtin_1", "This game", kOwnId},
                           {"promo_builtin_2", "Built-in B", "com.orvane.b"},
                           {"promo_builtin_3", "Built-in C", "com.orvane.c"}};
    auto* h = root->AddComponent<MoreAppsHandler>();
    h->configFileUrl = Url(path);
    h->_moreAppsBtn = button;
    return h;
  }
  // The names of the entries the list holds now.
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& child : list->_fitter->children()) {
      // An object marked as destroyed can still be among the children, and counting it would mix
      // entries of a replaced list with the current ones.
      if (child->IsDestroyed()) continue;
      out.push_back(child->GetComponent<ItemView>()->appName->text);
    }
    return out;
  }
  // The range is half open: Titles(1, 6) gives the titles of apps 1 to 5.
  std::vector<std::string> Titles(int from, int to) const {
    std::vector<std::string> out;
    for (int i = from; i < to; ++i) out.push_back(promo_tool::AppAt(i).title);
    return out;
  }

  EntryTemplate entry;
  GameObject* button = nullptr;
  MoreAppsScrollController* list = nullptr;
};

TEST_F(MoreApps, BuiltInEntriesStayUntilTheFirstDownloadedPictureIsReady) {
  // The first picture fails, the second is slow: until it arrives, the built-in list shows.
  const std::string slow = Url("/slow/600/promo/icon/1.png");
  std::string text = promo_tool::Descriptor([&] {
    DescriptorOptions o;
    o.base = server.base();
    o.failing = {0};
    return o;
  }());
  // The descriptor must contain the icon address exactly as Url spells it. If find came back with
  // npos, replace would throw std::out_of_range instead of leaving the text as it was.
  text.replace(text.find(Url("/promo/icon/1.png")), Url("/promo/icon/1.png").size(), slow);
  server.Put("/promo/apps.json", text);
  Start();
  Frames(1);
  EXPECT_TRUE(button->active_self()) << "shown for the built-in entries";
  EXPECT_EQ(Names(), (std::vector<std::string>{"Built-in A", "Built-in B", "Built-in C"}));
  // The journal is searched for this exact text, so the spelling here has to follow the logged
  // message. Waiting for it makes sure the first picture has already failed before the list is
  // looked at again.
  ASSERT_TRUE(RunUntil([&] { return LogCount("MoreAppsPage: Failded to load image") == 1; }));
  Frames(3);
  EXPECT_EQ(Names().size(), 3u) << "the slow second picture is not there yet";
  Settle();
  // App 0 is left out because its picture failed; apps 1 to 5 remain, which is also why ItemCount
  // is 5.
  EXPECT_EQ(Names(), Titles(1, 6));
  EXPECT_EQ(list->ItemCount(), 5);
  EXPECT_TRUE(button->active_self());
  EXPECT_FALSE(list->game_object().GetComponent<ItemLoader>()) << "removed 0.1 s after start";
  // A tap on an entry opens that app's page, once.
  list->_fitter->Child(list->_fitter->ChildCount() - 1)->GetComponent<ItemView>()->btn->Press();
  ASSERT_EQ(device.opened_urls().size(), 1u);
  // The tap went to the last child, and the list ends with app 5.
  EXPECT_EQ(device.opened_urls()[0], "https://store.example/store/apps/details?id=" + promo_tool::AppAt(5).id);
}

TEST_F(MoreApps, CachedPicturesComeInAfterThePassAndOneThatDoesNotDecodeStaysEmpty) {
  DescriptorOptions o;
  o.base = server.base();
  o.count = 4;
  server.SetDescriptor("apps", o);
  // The descriptor and the pictures are put in the data folder before Start, so the run begins as
  // if an earlier one had downloaded them. Each temporary stream closes at the end of its
  // statement, so the files are complete by then.
  std::ofstream(Utils::GetSettingsFilePath()) << promo_tool::Descriptor(o);
  for (int i = 0; i < 4; ++i) {
    std::string png = promo_tool::PaintIcon(i);
    if (i == 2) png.resize(png.size() / 2);  // its header reads, its pixels do not
    std::ofstream(Utils::GetImagePath(i), std::ios::binary) << png;
  }
  Start();
  Frames(1);
  EXPECT_EQ(Names(), Titles(0, 4)) << "every entry in the first pass, in order";
  BackgroundPictures::Finish();
  Settle();
  std::vector<int> sides;
  for (const auto& child : list->_fitter->children()) {
    if (child->IsDestroyed()) continue;
    const auto texture = Sprites::Find(child->GetComponent<ItemView>()->icon->sprite);
    // -1 stands for a sprite that is not found at all, which keeps that case apart from the empty
    // texel of width 1.
    sides.push_back(texture ? texture->width() : -1);
  }
  EXPECT_EQ(sides, (std::vector<int>{192, 192, 1, 192})) << "the broken one keeps its empty texel";
  EXPECT_EQ(LogCount("MoreAppsPage: picture MoreAppIcon_2.png does not decode"), 1);
}

TEST_F(MoreApps, ADescriptorOfOnlyThisGameEmptiesTheList) {
  DescriptorOptions own;
  own.count = 1;
  // With one app in the catalogue and index 0 being this game, nothing is left to show. The
  // built-in entries must go as well, although no downloaded entry takes their place.
  own.own_index = 0;
  server.SetDescriptor("apps", own);
  Start();
  Settle();
  EXPECT_TRUE(Names().empty());
  EXPECT_TRUE(button->active_self()) << "keeps the state the built-in entries gave it";
}

TEST_F(MoreApps, ANewerCatalogueReplacesTheListOnTheNextRun) {
  Start();
  Settle();
  // NewRun keeps the data folder and only renews the runtime and the _updatesChecked flags, so the
  // second run starts with the files of the first and checks for updates again.
  NewRun();
  DescriptorOptions shorter;
  shorter.version = 6;
  shorter.count = 2;
  server.SetDescriptor("apps", shorter);
  Start();
  Settle();
  EXPECT_EQ(Names(), Titles(0, 2));
  // Two apps use picture indexes 0 and 1, so picture 2 from the first run must be gone from the
  // folder.
  EXPECT_FALSE(Has("MoreAppIcon_2.png"));
  EXPECT_TRUE(Has("MoreAppIcon_1.png"));
}

using FullscreenPromo = PromoFixture;

TEST_F(FullscreenPromo, WindowHoldsTheGameAndClosesWhenTheDelayEndsEvenIfOpenedMeanwhile) {
  GameObject* root = rt->CreateObject("Fullscreen");
  GameObject* window = rt->CreateObject("Window");
  window->SetParent(root);
  window->SetActive(false);
  auto* h = root->AddComponent<FullscreenCrossPromotionHandler>();
  h->configFileUrl = Url("/promo/fullscreen.json");
  h->PromoWindow = window;
  Frames(1);
  h->OpenPromotion();
  EXPECT_TRUE(window->active_self());
  EXPECT_TRUE(rt->Held());
  const double game_time = rt->time().time;
  h->CloseFullscreenCrosspormotion();
  // The close delay must run on while the game is held. After 30 frames (0.5 s) the window is
  // still up; after the 4 frames below (34/60, about 0.57 s) it is closed, so the second
  // OpenPromotion did not start the delay anew.
  Frames(30);  // 0.5 s
  EXPECT_TRUE(window->active_self());
  EXPECT_DOUBLE_EQ(rt->time().time, game_time) << "the game stands while the window is up";
  h->OpenPromotion();
  Frames(4);
  EXPECT_FALSE(window->active_self());
  EXPECT_FALSE(rt->Held());
  // Leaving the scene with the window open lets the game go too.
  h->OpenPromotion();
  root->SetActive(false);
  // Checked without running a frame: the hold has to be released by the deactivation itself.
  EXPECT_FALSE(rt->Held());
}

class Video : public PromoFixture {
 protected:
  std::string MakeVideo(const std::string& name, bool sound = true) {
    std::string why;
    const std::string path = (dir.path() / name).string();
    // EXPECT rather than ASSERT, because an ASSERT macro returns without a value and would not
    // compile in a function that returns a string.
    EXPECT_TRUE(promo_tool::WriteVideo(path, 1, {160, 96, 15, 1.0, sound}, &why)) << why;
    return path;
  }
  VideoPlayer* Player(const std::string& url) {
    auto* p = rt->CreateObject("Player")->AddComponent<VideoPlayer>();
    p->url = url;
    return p;
  }
  static const uint8_t* Pixel(const VideoPlayer& p, int x, int y) { return p.texture()->image().At(x, y); }
};

TEST_F(Video, PlaysEveryPictureIntoItsTextureAndEnds) {
  auto* p = Player(MakeVideo("clip.mp4"));
  int ends = 0;
  p->loopPointReached = [&] { ++ends; };
  Frames(1);
  p->Play();
  ASSERT_TRUE(p->IsPlaying()) << p->error();
  EXPECT_EQ(p->frame_count(), 15u);
  EXPECT_EQ(p->frame(), 0);
  EXPECT_EQ(p->width(), 160);
  EXPECT_EQ(p->height(), 96);
  ASSERT_TRUE(Sprites::Find(p->texture_name()));
  // The time bar along the bottom edge has barely started on the first picture.
  EXPECT_LT(Pixel(*p, 150, 94)[1], 120);
  EXPECT_GT(Audio::Mixer().VoiceCount(), 0u) << "the sound plays through the mixer";
  // The index is noted before each frame runs, so the loop ends with the last one seen while
  // playing: 14 for 15 pictures. After the end frame() reads 15. The 3 s bound stops the loop
  // should the one-second clip play on.
  int64_t last = -1;
  while (p->IsPlaying() && p->time() < 3.0) {
    last = p->frame();
    Frames(1);
  }
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_EQ(last, 14);
  EXPECT_EQ(p->frame(), 15) << "past the last picture once the video ended";
  EXPECT_NEAR(p->time(), 1.0, 0.1);
  EXPECT_EQ(ends, 1);
  // The last picture shows the bar full: yellow to the right end.
  EXPECT_GT(Pixel(*p, 150, 94)[0], 200);
  EXPECT_GT(Pixel(*p, 150, 94)[1], 150);
  EXPECT_LT(Pixel(*p, 150, 94)[2], 110);
}

TEST_F(Video, LoopsRestartsAndRefusesWhatIsNoVideo) {
  auto* p = Player(MakeVideo("clip.mp4", false));
  p->isLooping = true;
  int loops = 0;
  p->loopPointReached = [&] { ++loops; };
  Frames(1);
  p->Play();
  // The clip lasts 1 s, so 1.67 s wraps it once and leaves it about 0.67 s into the second round,
  // near picture 10.
  Frames(100);  // 1.67 s
  EXPECT_TRUE(p->IsPlaying());
  EXPECT_EQ(loops, 1);
  EXPECT_LT(p->frame(), 15);
  p->Stop();
  // -1 means no picture at all, as opposed to 0, the first one, where Play starts again.
  EXPECT_EQ(p->frame(), -1);
  p->Play();
  EXPECT_EQ(p->frame(), 0);

  std::ofstream(dir.path() / "junk.mp4") << "not a video at all";
  auto* bad = Player((dir.path() / "junk.mp4").string());
  bad->Play();
  EXPECT_FALSE(bad->IsPlaying());
  EXPECT_FALSE(bad->error().empty());
  auto* missing = Player((dir.path() / "none.mp4").string());
  missing->Play();
  EXPECT_FALSE(missing->IsPlaying());
}

class VideoPromo : public PromoFixture {
 protected:
  VideoCrossPromotionHandler* Start(const std::string& path = "/promo/video.json") {
    GameObject* root = rt->CreateObject("VideoPromo");
    // Puts the button and the image on the same object, which ButtonOf relies on. The object
    // starts inactive, so a test that finds it active knows the handler has shown it.
    auto surface = [&](const char* name) {
      GameObject* o = rt->CreateObject(name);
      o->SetParent(root);
      o->AddComponent<ui::Button>();
      o->SetActive(false);
      return o->AddComponent<ui::RawImage>();
    };
    auto* h = root->AddComponent<VideoCrossPromotionHandler>();
    h->configFileUrl = Url(path);
    h->PromoVideoImage = surface("Small");
    h->FullScreenVideoPromoImage = surface("Full");
    h->CrossPromoVideoPlayer = rt->CreateObject("SmallPlayer")->AddComponent<VideoPlayer>();
    h->CrossPromoVideoPlayer->isLooping = true;
    h->FullScreenPromoPlayer = rt->CreateObject("FullPlayer")->AddComponent<VideoPlayer>();
    // The full-screen video holds the runtime while it plays. Without this flag its own player
    // would stand still too, like the small one.
    h->FullScreenPromoPlayer->playsOverHold = true;
    h->FullScreenPromoSkipButton = rt->CreateObject("Skip");
    h->FullScreenPromoSkipButton->SetActive(false);
    h->FullScreenAdCloseButton = rt->CreateObject("Close");
    h->FullScreenAdCloseButton->SetActive(false);
    // 0.4 s is 24 frames, well inside the one-second video. The test looks after 12 frames (no
    // button yet) and after 32 (button shown).
    h->TimeToShowSkip = 0.4f;
    return h;
  }
  static ui::Button& ButtonOf(ui::RawImage* image) { return *image->game_object().GetComponent<ui::Button>(); }
};

TEST_F(VideoPromo, FullScreenVideoSkipClosingPictureAndClose) {
  auto* h = Start();
  Settle(30);
  EXPECT_EQ(Files(), (std::vector<std::string>{"ImageCrossPromo_0.png", "VideoCrossPromo_0.mp4",
                                               "VideoCrossPromo_1.mp4", "VideoCrossPromo_2.mp4",
                                               "VideoCrossPromotion.json"}));
  // The small video shows an app not kept for the full-screen one, and opens its page.
  EXPECT_NE(h->randomNumberofApps, 0);
  EXPECT_TRUE(h->PromoVideoImage->game_object().active_self());
  EXPECT_TRUE(h->CrossPromoVideoPlayer->IsPlaying());
  EXPECT_EQ(h->PromoVideoImage->texture, h->CrossPromoVideoPlayer->texture_name());
  ButtonOf(h->PromoVideoImage).Press();
  ASSERT_EQ(device.opened_urls().size(), 1u);
  EXPECT_NE(device.opened_urls()[0].find(h->id), std::string::npos);

  int skip_shown = 0;
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      // Only a change from hidden to shown is counted, so a button that stays visible over many
      // frames counts once per playback.
      const bool before = h->FullScreenPromoSkipButton->active_self();
      Frames(1);
      if (!before && h->FullScreenPromoSkipButton->active_self()) ++skip_shown;
    }
  };
  h->PlayFullScreenPromoVideo();
  ASSERT_TRUE(h->isFullScreenPlaying);
  EXPECT_TRUE(h->FullScreenVideoPromoImage->game_object().active_self());
  // The full-screen video holds the game: the small one (on game time) stands, it plays on.
  EXPECT_TRUE(rt->Held());
  const double small_time = h->CrossPromoVideoPlayer->time();
  run(12);
  EXPECT_DOUBLE_EQ(h->CrossPromoVideoPlayer->time(), small_time);
  EXPECT_FALSE(h->FullScreenPromoSkipButton->active_self()) << "not before TimeToShowSkip";
  run(20);
  EXPECT_TRUE(h->isSkipEnable);
  EXPECT_EQ(skip_shown, 1);
  // Skip: the closing picture and the close button.
  h->StopFullScreenVideoPromo();
  EXPECT_FALSE(h->isFullScreenPlaying);
  EXPECT_FALSE(h->FullScreenPromoSkipButton->active_self());
  EXPECT_TRUE(h->FullScreenAdCloseButton->active_self());
  const auto closing = Sprites::Find(h->FullScreenVideoPromoImage->texture);
  ASSERT_TRUE(closing);
  // The served videos are 160 wide, so a width of 640 shows that the image has switched from the
  // video's texture to the closing picture.
  EXPECT_EQ(closing->width(), 640);
  EXPECT_TRUE(rt->Held()) << "the closing picture still covers the game";
  h->CloseFullScreenAd();
  EXPECT_FALSE(h->FullScreenVideoPromoImage->game_object().active_self());
  EXPECT_FALSE(h->FullScreenAdCloseButton->active_self());
  EXPECT_FALSE(rt->Held());

  // A second playback runs to its end by itself; the skip button comes once more.
  h->PlayFullScreenPromoVideo();
  // 90 frames are 1.5 s, longer than the one-second video, so it ends without a skip.
  run(90);
  EXPECT_FALSE(h->isFullScreenPlaying);
  EXPECT_EQ(skip_shown, 2);
  EXPECT_TRUE(h->FullScreenAdCloseButton->active_self());
  ButtonOf(h->FullScreenVideoPromoImage).Press();
  // One tap on the small video and one here make two pages. A handler attached again at each
  // playback would open an extra page.
  EXPECT_EQ(device.opened_urls().size(), 2u) << "one page per tap, after two playbacks";
  EXPECT_EQ(device.opened_urls()[1], "https://store.example/store/apps/details?id=" + promo_tool::AppAt(0).id);
}

TEST_F(VideoPromo, NothingQualifiesNothingPlays) {
  DescriptorOptions all_yes;
  all_yes.video = true;
  all_yes.count = 2;
  // Every app is kept for the full-screen video, so the small one has no candidate. The second
  // half turns this round with "No", and then the full-screen video has none.
  all_yes.full_screen = {"Yes"};
  server.SetDescriptor("video", all_yes);
  auto* h = Start();
  Settle(30);
  EXPECT_FALSE(h->PromoVideoImage->game_object().active_self());

  NewRun();
  // The data folder survives NewRun and both descriptors carry the same version, so the stored one
  // is removed to let the second run start without it.
  std::filesystem::remove(dir.path() / "VideoCrossPromotion.json");
  DescriptorOptions all_no = all_yes;
  all_no.full_screen = {"No"};
  server.SetDescriptor("video", all_no);
  h = Start();
  Settle(30);
  h->PlayFullScreenPromoVideo();
  EXPECT_FALSE(h->isFullScreenPlaying);
  EXPECT_FALSE(h->FullScreenVideoPromoImage->game_object().active_self());
}

TEST_F(VideoPromo, AnEmptyAddressSwitchesTheWholePromotionOff) {
  config.Override("promo.descriptors.video", "");
  auto* h = Start("");
  // Start assigns Url(path) even for an empty path, so the field is cleared here, before the first
  // frame runs.
  h->configFileUrl.clear();
  Frames(2);
  EXPECT_FALSE(h->game_object().active_self());
  EXPECT_EQ(LogCount("VideoCrossPromotion Disabled."), 1);
  EXPECT_EQ(server.Requests().size(), 0u);
}

}  // namespace
}  // namespace md::testing
