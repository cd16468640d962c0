// Every screen of the game in the three screen shapes a phone comes in (16:9, 19.5:9, 4:3), with
// each of its dialogs and pages open in turn: the controls a finger can reach do not overlap one
// another, nothing a player reads or taps lies off the screen, every text fits its box, and no
// panel drawn later hides a text that is not under a dialog.

#include "app/game.h"
#include "effects/UiTextAnimatorScript.h"
#include "platform/render/font.h"
#include "platform/runtime.h"
#include "platform/services/game_services.h"
#include "platform/ui/automation.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/navigation.h"
#include "platform/ui/screen.h"
#include "platform/ui/selectable.h"
#include "platform/ui/tree.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace md {
namespace {

struct Shape {
  const char* name;
  int width, height;
};
constexpr Shape kShapes[] = {{"16:9", 1280, 720}, {"19.5:9", 1560, 720}, {"4:3", 960, 720}};

// One state of a screen: these objects shown (with their parents), those hidden.
struct ScreenState {
  std::string name;
  std::vector<std::string> show, hide;
};

// Pages and panels that no back key closes, so they are not found as dialogs.
const std::map<std::string, std::vector<ScreenState>> kPages = {
    {"Menu", {{"welcome", {"Canvas/Welcome"}, {}}}},  // the first start's card beside the badge
    {"Game Play",
     {{"driving", {"Canvas/HUD", "Canvas/Controls", "Canvas/Minimap"}, {"Canvas/Opening"}},
      {"flying the copter", {"Canvas/HUD", "Canvas/Controls/CopterHand", "Canvas/Minimap"},
       {"Canvas/Opening", "Canvas/Controls/RightHand", "Canvas/Controls/LeftHand"}},
      {"pause menu", {"Canvas/PauseMenu"}, {}},
      {"pause settings", {"Canvas/PauseMenu", "Canvas/PauseMenu/Dialog/SettingsPage"}, {"Canvas/PauseMenu/Dialog/General"}},
      {"pause driving help",
       {"Canvas/PauseMenu", "Canvas/PauseMenu/Dialog/SettingsPage", "Canvas/PauseMenu/DrivingHelp"},
       {"Canvas/PauseMenu/Dialog/General"}}}},
    {"Level Selection", [] {
       // Each level's name and description beside its reward (the longest lines).
       std::vector<ScreenState> levels;
       for (int n = 2; n <= 20; ++n) {
         const std::string about = "Canvas/Info/Descriptions/Level " + std::to_string(n);
         levels.push_back({"level " + std::to_string(n), {about}, {"Canvas/Info/Descriptions/Level 1"}});
       }
       return levels;
     }()},
};

std::string Str(const ui::Rect& r) {
  return "[" + std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + " " +
         std::to_string(static_cast<int>(r.width)) + "x" + std::to_string(static_cast<int>(r.height)) + "]";
}

ui::Rect Intersect(const ui::Rect& a, const ui::Rect& b) {
  const float x = std::max(a.x, b.x), y = std::max(a.y, b.y);
  return {x, y, std::max(0.0f, std::min(a.x_max(), b.x_max()) - x), std::max(0.0f, std::min(a.y_max(), b.y_max()) - y)};
}

bool IsAncestor(const GameObject* a, const GameObject* of) {
  for (const GameObject* p = of->parent(); p; p = p->parent())
    if (p == a) return true;
  return false;
}

// The words a text shows once it has settled: a line typed out letter by letter counts whole.
std::string Words(const GameObject& o, const ui::Text& text) {
  const auto* typing = o.GetComponent<UiTextAnimatorScript>();
  return typing && !typing->story.empty() ? typing->story : text.text;
}

bool Fits(const ui::Text& text, const std::string& words, const ui::Rect& box, float px) {
  auto font = Font::Get(text.font);
  if (!font) return false;
  if (!text.wrap) return font->Measure(words, px) <= box.width + 1.0f;
  const TextLayout l = font->Layout(words, px, Vec2(0.0f), Vec2(box.width, box.height), 0, 0, true);
  if (l.size.y > box.height + 2.0f || l.size.x > box.width + 1.0f) return false;
  for (size_t a = 0, b; a < words.size(); a = b + 1) {  // no word broken in the middle
    b = std::min(words.find(' ', a), words.size());
    if (font->Measure(words.substr(a, b - a), px) > box.width + 1.0f) return false;
  }
  return true;
}

// The rectangle a text's letters cover inside its box, as its alignment places them.
ui::Rect InkRect(const ui::Text& text, const std::string& words, const ui::DrawItem& item) {
  auto font = Font::Get(text.font);
  if (!font) return item.rect;
  const float px = static_cast<float>(text.fontSize) * item.scale;
  const TextLayout l = font->Layout(words, px, Vec2(0.0f), Vec2(item.rect.width, item.rect.height), 0, 0, text.wrap);
  const float w = std::min(l.size.x, item.rect.width), h = std::min(l.size.y, item.rect.height);
  const int anchor = static_cast<int>(text.alignment);  // rows upper, middle, lower; columns left, centre, right
  const float across = 0.5f * static_cast<float>(anchor % 3), down = 0.5f * static_cast<float>(anchor / 3);
  return {item.rect.x + (item.rect.width - w) * across, item.rect.y + (item.rect.height - h) * down, w, h};
}

// A text that an opaque picture or panel drawn after it hides in part (a card over the end of a
// long name), where no dialog's full-screen backdrop covers both (a dialog means to cover the
// screen under it).
std::string Covered(const std::vector<ui::DrawItem>& items, const ui::Rect& screen, const std::string& where) {
  std::string out;
  size_t first = 0;  // the first item above the topmost full-screen backdrop
  for (size_t i = 0; i < items.size(); ++i) {
    const ui::Rect& r = items[i].rect;
    if (items[i].graphic->raycastTarget && r.x <= screen.x + 1.0f && r.y <= screen.y + 1.0f &&
        r.x_max() + 1.0f >= screen.x_max() && r.y_max() + 1.0f >= screen.y_max())
      first = i + 1;
  }
  for (size_t i = first; i < items.size(); ++i) {
    const auto* text = dynamic_cast<const ui::Text*>(items[i].graphic);
    if (!text || text->text.empty() || items[i].color.a <= 0.01f) continue;
    const ui::Rect ink = Intersect(InkRect(*text, text->text, items[i]), items[i].clip);
    for (size_t j = i + 1; j < items.size(); ++j) {
      const ui::DrawItem& above = items[j];
      if (dynamic_cast<const ui::Text*>(above.graphic) || above.color.a < 0.99f) continue;
      if (IsAncestor(items[i].object, above.object)) continue;
      const ui::Rect both = Intersect(ink, Intersect(above.rect, above.clip));
      // All of it hidden is a face drawn over another (a switch's "on" face); part of it is not.
      const bool whole = both.width + 1.0f >= ink.width && both.height + 1.0f >= ink.height;
      if (both.width > 1.0f && both.height > 1.0f && !whole) {
        out += "\n  " + where + ": \"" + text->text + "\" " + items[i].object->Path() + " " + Str(ink) +
               " is covered by " + above.object->Path() + " " + Str(above.rect);
        break;
      }
    }
  }
  return out;
}

// What is wrong with the screen as it stands now.
std::string Problems(Runtime& rt, const std::string& where) {
  std::string out;
  const ui::Rect screen{0.0f, 0.0f, static_cast<float>(ui::Screen::Width()), static_cast<float>(ui::Screen::Height())};
  struct Control {
    GameObject* object;
    ui::Rect seen;  // its rectangle inside its clip
  };
  std::vector<Control> controls;
  std::vector<Control> texts;  // with the rectangle their letters cover
  std::vector<size_t> text_at;  // their places in the drawing order
  std::set<const GameObject*> looked_at;
  const std::vector<ui::DrawItem> items = ui::BuildDrawList(rt);
  out += Covered(items, screen, where);
  for (size_t at = 0; at < items.size(); ++at) {
    const ui::DrawItem& item = items[at];
    GameObject* o = const_cast<GameObject*>(item.object);
    const ui::Rect seen = Intersect(item.rect, item.clip);
    const bool scrolled_out = seen.width < 1.0f || seen.height < 1.0f;
    const auto* text = dynamic_cast<const ui::Text*>(item.graphic);
    const std::string words = text ? Words(*o, *text) : std::string();
    if (text && !words.empty() && item.color.a > 0.01f && !scrolled_out) {
      if (!Fits(*text, words, item.rect, static_cast<float>(text->fontSize) * item.scale))
        out += "\n  " + where + ": \"" + words + "\" does not fit " + o->Path() + " " + Str(item.rect);
      if (Intersect(seen, screen).width + 1.0f < seen.width || Intersect(seen, screen).height + 1.0f < seen.height)
        out += "\n  " + where + ": text " + o->Path() + " " + Str(seen) + " runs off the screen";
    }
    if (text && !words.empty() && item.color.a > 0.01f && !scrolled_out) {
      texts.push_back({o, Intersect(InkRect(*text, words, item), item.clip)});
      text_at.push_back(at);
    }
    const auto* selectable = o->GetComponent<ui::Selectable>();
    const bool control = (selectable && selectable->enabled()) || o->GetComponent<ui::InputField>();
    if (!control || scrolled_out || !looked_at.insert(o).second) continue;
    if (Intersect(seen, screen).width + 1.0f < seen.width || Intersect(seen, screen).height + 1.0f < seen.height) {
      out += "\n  " + where + ": " + o->Path() + " " + Str(seen) + " is off the screen";
    }
    // A finger reaches it: the topmost target at its centre is it or part of it.
    bool reached = false;
    for (GameObject* a = ui::HitTest(rt, seen.Center()); a && !reached; a = a->parent()) reached = a == o;
    if (reached) controls.push_back({o, seen});
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    for (size_t j = i + 1; j < texts.size(); ++j) {
      const ui::Rect both = Intersect(texts[i].seen, texts[j].seen);
      if (both.width <= 1.0f || both.height <= 1.0f) continue;
      // An opaque panel drawn between the two hides the lower text there (a dialog over a screen).
      bool hidden = false;
      for (size_t k = text_at[i] + 1; k < text_at[j] && !hidden; ++k) {
        const ui::Rect cover = Intersect(items[k].rect, items[k].clip);
        hidden = !dynamic_cast<const ui::Text*>(items[k].graphic) && items[k].color.a > 0.99f &&
                 Intersect(cover, both).width + 0.5f >= both.width && Intersect(cover, both).height + 0.5f >= both.height;
      }
      if (!hidden) {
        out += "\n  " + where + ": text " + texts[i].object->Path() + " " + Str(texts[i].seen) + " runs into " +
               texts[j].object->Path() + " " + Str(texts[j].seen);
      }
    }
  }
  for (size_t i = 0; i < controls.size(); ++i) {
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const Control &a = controls[i], &b = controls[j];
      if (IsAncestor(a.object, b.object) || IsAncestor(b.object, a.object)) continue;
      const ui::Rect both = Intersect(a.seen, b.seen);
      if (both.width > 1.0f && both.height > 1.0f) {
        out += "\n  " + where + ": " + a.object->Path() + " " + Str(a.seen) + " overlaps " + b.object->Path() + " " +
               Str(b.seen);
      }
    }
  }
  return out;
}

void SetShown(Runtime& rt, const std::string& path, bool shown) {
  GameObject* o = rt.Find(path);
  ASSERT_NE(o, nullptr) << path;
  if (shown) {
    std::vector<GameObject*> chain;
    for (GameObject* p = o; p; p = p->parent()) chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->SetActive(true);
  } else {
    o->SetActive(false);
  }
}

TEST(ScreenLayout, EveryScreenInEveryShapeHasNoOverlapsNothingOffScreenAndTextsThatFit) {
  testing::TempDir data;
  AppOptions o;
  o.headless = true;
  o.content_dir = MD_CONTENT_DIR;
  o.data_dir = data.path().string();
  Game game(o);
  ASSERT_TRUE(game.Start()) << game.error();
  Runtime& rt = game.runtime();
  // The widest name the profile dialog lets a player type, shown on the profile card.
  game.prefs().SetString("playerName", "WWWWWWWWWWWWWWWW");
  game.prefs().SetInt("login", 1);
  // The screens a player sees (the ad test panels are QA's own).
  const std::vector<std::string> scenes = {"Start", "Menu", "Vehicle Selection", "Level Selection", "Game Play", "Game Over"};
  std::string problems;
  int states = 0;
  for (const Shape& shape : kShapes) {
    ui::Screen::SetSize(rt, shape.width, shape.height);
    for (const std::string& scene : scenes) {
      // The dialogs: every panel the back key closes, found once on a fresh copy of the screen.
      ASSERT_TRUE(rt.LoadSceneNow(scene)) << scene;
      std::vector<ScreenState> list = {{"as it opens", {}, {}}};
      for (ui::BackKeyTarget* d : rt.FindObjectsOfType<ui::BackKeyTarget>(true)) {
        if (!d->game_object().active_self()) list.push_back({d->game_object().name(), {d->game_object().Path()}, {}});
      }
      if (auto pages = kPages.find(scene); pages != kPages.end())
        list.insert(list.end(), pages->second.begin(), pages->second.end());
      for (const ScreenState& state : list) {
        ASSERT_TRUE(rt.LoadSceneNow(scene)) << scene;
        game.Frame(1.0 / 60);  // starts run: screens fill their texts and pick what to show
        for (const std::string& path : state.hide) SetShown(rt, path, false);
        for (const std::string& path : state.show) SetShown(rt, path, true);
        problems += Problems(rt, scene + " " + shape.name + " (" + state.name + ")");
        ++states;
      }
    }
  }
  // The game services' own leaderboard and achievement screens, drawn over the hub.
  GameServicesClient* services = GameServices::Client();
  ASSERT_NE(services, nullptr);
  for (const Shape& shape : kShapes) {
    ui::Screen::SetSize(rt, shape.width, shape.height);
    for (const bool boards : {true, false}) {
      ASSERT_TRUE(rt.LoadSceneNow("Vehicle Selection"));
      game.Frame(1.0 / 60);
      if (boards) services->ShowLeaderboardsUI();
      else services->ShowAchievementsUI();
      game.Frame(1.0 / 60);
      problems += Problems(rt, std::string(boards ? "leaderboards " : "achievements ") + shape.name);
      ++states;
      if (GameObject* screen = rt.Find(GameServicesClient::kScreenName)) md::Destroy(screen);
      game.Frame(1.0 / 60);
    }
  }
  EXPECT_GE(states, 3 * 20);
  EXPECT_TRUE(problems.empty()) << problems;
}

}  // namespace
}  // namespace md
