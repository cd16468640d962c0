// The languages: how a table turns the English into what is shown, every text of every scene
// found in every language's table, and every screen laid out in each language with no text
// running out of its box.

#include "app/game.h"
#include "platform/render/assets.h"
#include "platform/render/font.h"
#include "platform/runtime.h"
#include "platform/ui/graphic.h"
#include "platform/ui/screen.h"
#include "platform/ui/strings.h"
#include "platform/ui/tree.h"
#include "settings/ControlsHint.h"
#include "settings/KeyBindingSettings.h"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>

namespace md {
namespace {

namespace fs = std::filesystem;
const fs::path kContent = MD_CONTENT_DIR;

TEST(Strings, TablesTurnTheEnglishIntoWhatIsShown) {
  Strings::Table es{"es", "Español", {{"PLAY", "JUGAR"}, {"LEVEL {}", "NIVEL {}"}, {"{} OF {}", "{} DE {}"},
                                      {"LEVEL 20", "ÚLTIMO NIVEL"}}};
  const std::pair<const char*, const char*> cases[] = {
      {"PLAY", "JUGAR"},
      {"LEVEL 3", "NIVEL 3"},         // numbers stand for {} and go back in
      {"LEVEL 20", "ÚLTIMO NIVEL"},   // an exact entry beats the pattern
      {"3 OF 12", "3 DE 12"},         // in their order
      {"SETTINGS", "SETTINGS"},       // missing: shown as written
      {"12", "12"},
      {"", ""},
  };
  for (const auto& [from, to] : cases) EXPECT_EQ(Strings::Translate(es, from), to) << from;
  EXPECT_EQ(Strings::Translate(Strings::Table{}, "LEVEL 3"), "LEVEL 3");
}

TEST(Strings, LanguagesAndBadTables) {
  const fs::path dir = fs::temp_directory_path() / ("md-lang-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  std::ofstream(dir / "en.json") << R"({"name": "English"})";
  std::ofstream(dir / "de.json") << R"({"name": "Deutsch", "texts": {"PLAY": "SPIELEN"}})";
  std::ofstream(dir / "xx.json") << R"({"name": "Broken", "texts": {"PLAY": 3}})";
  std::ofstream(dir / "yy.json") << R"({"texts": {}})";
  std::ofstream(dir / "zz.json") << R"({"name": )";
  EXPECT_EQ(Strings::Languages(dir), (std::vector<std::string>{"en", "de", "xx", "yy", "zz"}));

  Runtime rt;
  std::string why;
  ASSERT_TRUE(Strings::Use(rt, dir, "de", &why)) << why;
  EXPECT_EQ(Strings::Show(rt, "PLAY"), "SPIELEN");
  for (const char* bad : {"xx", "yy", "zz", "none"}) {
    EXPECT_FALSE(Strings::Use(rt, dir, bad, &why)) << bad;
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(Strings::Current(rt), "de") << "a bad table changes nothing";
  }
  fs::remove_all(dir);
}

bool HasLetter(const std::string& t) {
  return std::any_of(t.begin(), t.end(), [](unsigned char c) { return std::isalpha(c); });
}

// Every scene of the build laid out at 1280 x 720 in each language: each text, shown or hidden,
// has its entry in every language's table and fits its box (one line within the width; wrapped
// lines within the height, no word broken).
TEST(Strings, EveryScreenInEveryLanguageIsTranslatedAndFits) {
  const fs::path data = fs::temp_directory_path() / ("md-lang-fit-" + std::to_string(std::random_device{}()));
  AppOptions o;
  o.headless = true;
  o.content_dir = kContent.string();
  o.data_dir = data.string();
  Game game(o);
  ASSERT_TRUE(game.Start()) << game.error();
  Runtime& rt = game.runtime();
  ui::Screen::SetSize(rt, 1280, 720);
  std::vector<std::string> scenes;
  for (int i = 0; !rt.SceneNameAt(i).empty(); ++i) scenes.push_back(rt.SceneNameAt(i));
  ASSERT_GE(scenes.size(), 4u);

  // Texts the code writes (labels that follow a choice, toasts) besides what the scenes hold.
  std::set<std::string> texts{"LOW", "MEDIUM", "HIGH", "ON", "OFF", "BARRIERS", "RESPAWN", "READY", "LEVEL {}",
                              "No Internet Connection", "Sorry! No Video Available.", "{} x {}", "Space",
                              KeyBindingSettings::kChooseHint, KeyBindingSettings::kWaitHint,
                              KeyBindingSettings::kRefusedHint, KeyBindingSettings::kClashHint,
                              KeyBindingSettings::kPadWaitHint, KeyBindingSettings::kPadRefusedHint,
                              KeyBindingSettings::kPadClashHint,
                              ControlsHint::kTiltText, ControlsHint::kWheelText, ControlsHint::kButtonsText};
  for (const std::string_view name : kPadControlNames) texts.emplace(name);
  std::string overflows;
  int checked = 0;
  const auto languages = Strings::Languages(kContent / "lang");
  ASSERT_GE(languages.size(), 2u);
  for (const std::string& code : languages) {
    std::string why;
    ASSERT_TRUE(Strings::Use(rt, kContent / "lang", code, &why)) << why;
    for (const std::string& scene : scenes) {
      ASSERT_TRUE(rt.LoadSceneNow(scene)) << scene;
      std::map<const GameObject*, float> scales;
      for (const ui::DrawItem& item : ui::BuildDrawList(rt)) scales[item.object] = item.scale;
      for (const ui::Text* text : rt.FindObjectsOfType<ui::Text>(true)) {
        const auto rect = ui::ScreenRect(text->game_object());
        if (!rect || text->text.empty() || rect->width < 1.0f) continue;
        const auto scale = scales.find(&text->game_object());
        const float px = static_cast<float>(text->fontSize) * (scale == scales.end() ? 1.0f : scale->second);
        if (HasLetter(text->text)) texts.insert(Strings::Pattern(text->text));
        const std::string shown = Strings::Show(rt, text->text);
        auto font = Font::Get(text->font);
        ASSERT_TRUE(font);
        ++checked;
        // The gamepad's control names the keys page writes into its buttons.
        if (text->game_object().Path().ends_with("Pad/Button")) {
          for (const std::string_view name : kPadControlNames) {
            const std::string pad = Strings::Show(rt, std::string(name));
            if (font->Measure(pad, px) > rect->width - 8.0f)
              overflows += "\n  " + code + " " + text->game_object().Path() + ": \"" + pad + "\"";
          }
        }
        bool fits;
        if (!text->wrap) {
          fits = font->Measure(shown, px) <= rect->width + 1.0f;
        } else {
          const TextLayout l = font->Layout(shown, px, Vec2(0.0f), Vec2(rect->width, rect->height), 0, 0, true);
          fits = l.size.y <= rect->height + 2.0f && l.size.x <= rect->width + 1.0f;
          // A word broken in the middle is an overflow too: each word must fit the width.
          for (size_t a = 0, b; fits && a < shown.size(); a = b + 1) {
            b = std::min(shown.find(' ', a), shown.size());
            fits = font->Measure(shown.substr(a, b - a), px) <= rect->width + 1.0f;
          }
        }
        if (!fits) {
          overflows += "\n  " + code + " " + scene + " " + text->game_object().Path() + ": \"" + shown + "\" (" +
                       std::to_string(static_cast<int>(rect->width)) + "x" + std::to_string(static_cast<int>(rect->height)) +
                       ", " + std::to_string(static_cast<int>(px)) + " px)";
        }
      }
    }
  }
  EXPECT_GT(checked, 200);
  EXPECT_TRUE(overflows.empty()) << "texts that do not fit:" << overflows;

  for (const std::string& code : languages) {
    if (code == Strings::kSourceLanguage) continue;
    Strings::Table table;
    std::string why;
    ASSERT_TRUE(Strings::LoadTable(kContent / "lang" / (code + ".json"), table, &why)) << why;
    std::string missing;
    for (const std::string& t : texts)
      if (!table.texts.count(t)) missing += ",\n  \"" + t + "\": \"\"";
    EXPECT_TRUE(missing.empty()) << "content/lang/" << code << ".json has no text for:" << missing;
    auto holes = [](const std::string& t) {
      size_t n = 0;
      for (size_t i = t.find("{}"); i != std::string::npos; i = t.find("{}", i + 2)) ++n;
      return n;
    };
    for (const auto& [from, to] : table.texts)
      EXPECT_EQ(holes(from), holes(to)) << code << ": \"" << from << "\" and \"" << to << "\" differ in their {}";
  }
  fs::remove_all(data);
}

}  // namespace
}  // namespace md
