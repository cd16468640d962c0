// The automation runner against a small scene written for the test: every step's main path and
// the messages a QA author gets when a step cannot be done.

#include "app/runner.h"

#include "app/game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace md {
namespace {

namespace fs = std::filesystem;

// Scene "One", laid out so that failures can be provoked. Go loads "Two" and lies clear of the
// overlay. Twin1 and Twin2 carry the same binding, so a press by binding finds two buttons, and
// their target "Three" is not in the build list. Title exists under both canvases, so the bare
// name is ambiguous while "Canvas/Title" is not. Overlay has the higher sort order, and its
// Blocker, a later sibling of Covered, spans the quarter from the middle to the (1, 1) corner
// where Covered sits. Renaming, moving or reordering objects here changes what the failure cases
// below expect.
constexpr const char* kScene = R"({
  "objects": [
    {"name": "Canvas", "components": [
      {"type": "Canvas"}, {"type": "RectTransform"}, {"type": "SceneSwitch"}
    ], "children": [
      {"name": "Go", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [200, 80],
         "anchoredPosition": [-300, 200]},
        {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "Canvas", "call": "SceneSwitch.Load", "arg": "Two"}]}
      ]},
      {"name": "Twin1", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [100, 80],
         "anchoredPosition": [100, 100]},
        {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "Canvas", "call": "SceneSwitch.Load", "arg": "Three"}]}
      ]},
      {"name": "Twin2", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [100, 80],
         "anchoredPosition": [300, 100]},
        {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "Canvas", "call": "SceneSwitch.Load", "arg": "Three"}]}
      ]},
      {"name": "Hidden", "active": false, "components": [
        {"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}
      ]},
      {"name": "Title", "components": [
        {"type": "RectTransform", "sizeDelta": [400, 60]}, {"type": "Text", "text": "ONE"}
      ]},
      {"name": "Typed", "components": [
        {"type": "RectTransform", "sizeDelta": [400, 60]}, {"type": "Text", "text": ""},
        {"type": "Typing", "typingDelay": 0.01}
      ]}
    ]},
    {"name": "Overlay", "components": [
      {"type": "Canvas", "sortOrder": 5}, {"type": "RectTransform"}
    ], "children": [
      {"name": "Covered", "components": [
        {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "sizeDelta": [100, 80],
         "anchoredPosition": [-100, -100]},
        {"type": "Image"}, {"type": "Button"}
      ]},
      {"name": "Title", "components": [{"type": "RectTransform", "sizeDelta": [10, 10]}]},
      {"name": "Blocker", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [1, 1]}, {"type": "Image"}
      ]}
    ]}
  ]
})";

// The object is again called Title, but its text is "TWO", so a text condition can tell the scenes
// apart where an object path could not.
constexpr const char* kSceneTwo = R"({
  "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
    "children": [{"name": "Title", "components": [
      {"type": "RectTransform", "sizeDelta": [400, 60]}, {"type": "Text", "text": "TWO"}]}]}]
})";

// Gives each test a throwaway content folder with two scenes and plays scripts on it with a
// headless game. The content is written in SetUp, before a game is built, and everything the game
// saves lands under the same root, so TearDown removes it all.
class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps test processes running at the same time out of each other's folders.
    root = fs::temp_directory_path() /
           ("md-runner-" + std::to_string(std::random_device{}()));
    // Write opens files but makes no folders, so these must exist first.
    fs::create_directories(root / "content" / "scenes");
    fs::create_directories(root / "content" / "config");
    // Run names no starting scene, and the tests count on beginning in "One", the first entry.
    // "Three" and "Nowhere" are left out of the list on purpose: scripts use them as scenes that
    // cannot be loaded.
    Write("content/scenes/build.json",
          R"({"scenes": [{"name": "One", "file": "one.json"}, {"name": "Two", "file": "two.json"}]})");
    Write("content/scenes/one.json", kScene);
    Write("content/scenes/two.json", kSceneTwo);
  }
  void TearDown() override { fs::remove_all(root); }

  // Writes text to a path relative to root, replacing an existing file. The temporary stream
  // closes at the end of the statement, so the content is on disk before a game reads it. A file
  // that cannot be opened is not reported here; it would show up later as a game that fails to
  // start or load.
  void Write(const std::string& rel, const std::string& text) {
    std::ofstream(root / rel) << text;
  }

  // Plays one script from start to end in a new game and returns the report by value, so it
  // outlives the game. A second call in the same test gets a new Game but the same data folder, so
  // preferences saved by the first can still be there.
  nlohmann::ordered_json Run(const std::string& script) {
    AppOptions o;
    o.headless = true;
    o.content_dir = (root / "content").string();
    o.data_dir = (root / "data").string();
    Game game(o);
    // ASSERT_TRUE works only in functions returning void, so a failed start is recorded here and
    // the script is still run.
    EXPECT_TRUE(game.Start()) << game.error();
    // Declared after the game it is given, so it is destroyed before it.
    Runner runner(game);
    return runner.Run(script);
  }

  // Steps are counted from 0 in script order. The report is const here, and a const JSON array
  // does not check its index, so i must name a step the report really has.
  static std::string Message(const nlohmann::ordered_json& report, size_t i) {
    return report["steps"][i]["message"].get<std::string>();
  }

  fs::path root;
};

// The tap is followed by "until" rather than "expect", which gives the scene change up to a second
// to happen. The later preference checks then also show that the values survive the change of
// scene.
TEST_F(RunnerTest, StepsRunInOrderAndTheReportHoldsPrefsWithTheirTypes) {
  auto report = Run(R"({"steps": [
    {"set_pref": {"int": {"UnLockLevel": 7}, "float": {"Sound": -20}, "string": {"R": "Single"}}},
    {"expect": {"text": "ONE"}},
    {"tap": "Canvas/Go"},
    {"until": {"scene": "Two"}, "timeout": 1},
    {"expect": {"pref": "UnLockLevel", "equals": 7}},
    {"expect": {"pref": "Sound", "equals": -20.0}},
    {"until": {"text": "TWO"}, "timeout": 1},
    {"frames": 2}, {"wait": 0.1}, {"back": true}, {"network": false}
  ]})");
  EXPECT_TRUE(report["passed"].get<bool>()) << report.dump(2);
  EXPECT_EQ(report["scene"], "Two");
  EXPECT_EQ(report["prefs"]["UnLockLevel"]["type"], "int");
  // The script writes -20 without a decimal point, so the type must come from the "float" group it
  // was set under, not from the look of the number.
  EXPECT_EQ(report["prefs"]["Sound"]["type"], "float");
  EXPECT_EQ(report["prefs"]["R"]["value"], "Single");
}

TEST_F(RunnerTest, HostileTextEndsNoReport) {
  // A number beyond double range is a bad script, not an abort.
  auto report = Run(R"({"steps": [{"wait": 1e400}]})");
  EXPECT_FALSE(report["passed"].get<bool>());
  EXPECT_NE(Message(report, 0).find("bad script"), std::string::npos) << Message(report, 0);
  // Bytes that are not UTF-8 (a damaged store's string, a log line) still print.
  report = Run(R"({"steps": [{"frames": 1}]})");
  // The bytes 0xff and 0xfe never occur in valid UTF-8, and the JSON library's dump throws on them
  // by default. They are put straight into the finished report so that only the printing is
  // tested.
  report["prefs"]["playerName"] = {{"type", "string"}, {"value", std::string("Ab\xff\xfe")}};
  const std::string printed = Runner::Print(report);
  // EF BF BD is the UTF-8 form of U+FFFD, the replacement character: the bad bytes are replaced,
  // and the readable "Ab" before them is kept.
  EXPECT_NE(printed.find("Ab\xef\xbf\xbd"), std::string::npos);
}

// One bad step and a part of the message it must give. The name becomes part of the test's name,
// so it has to be unique and made of letters and digits only. The message part is searched for,
// not compared whole, so wording around it may change freely.
struct FailureCase {
  const char* name;
  const char* step;
  const char* message_part;
};

// Takes Run and the scene folder from RunnerTest and the case from GetParam, so each case starts
// in a folder of its own.
class RunnerFailures : public RunnerTest, public ::testing::WithParamInterface<FailureCase> {};

// A failed check ("expect") is recorded and the script goes on; any other failed step ends it.
TEST_P(RunnerFailures, FailsWithAClearMessageAndSkipsTheRest) {
  // The harmless one-frame step after the case is the witness: whether it ran tells if the failure
  // ended the script. For MissingObject the script is {"steps": [{"tap": "Canvas/Nope"},
  // {"frames": 1}]}.
  const std::string script =
      std::string(R"({"steps": [)") + GetParam().step + R"(, {"frames": 1}]})";
  auto report = Run(script);
  EXPECT_FALSE(report["passed"].get<bool>());
  EXPECT_FALSE(report["steps"][0]["ok"].get<bool>());
  EXPECT_NE(Message(report, 0).find(GetParam().message_part), std::string::npos)
      << Message(report, 0);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // closing quote in the prefix matters: a step beginning with "expect_not" does not count as
  // "expect" here.
  const bool check_only = std::string(GetParam().step).rfind(R"({"expect")", 0) == 0;
  if (check_only) EXPECT_TRUE(report["steps"][1]["ok"].get<bool>()) << Message(report, 1);
  else EXPECT_NE(Message(report, 1).find("not run"), std::string::npos);
}

// Some cases turn on a fine difference. ExpectPrefAbsent compares with 0 to show that a missing
// preference is not taken for zero. HugeFrames is 2^64 - 1, the largest unsigned 64-bit integer,
// so it parses as an integer and must be stopped by the range check. HugeWait and HugeTimeout use
// 1e300, which fits a double, so unlike 1e400 it gets past the parser and reaches the limit on
// seconds. Blocked expects the path of the covering object, not of the one tapped.
INSTANTIATE_TEST_SUITE_P(
    Runner, RunnerFailures,
    ::testing::Values(
        FailureCase{"MissingObject", R"({"tap": "Canvas/Nope"})", "no object at path"},
        FailureCase{"AmbiguousName", R"({"tap": "Title"})", "not unique"},
        FailureCase{"HiddenObject", R"({"tap": "Canvas/Hidden"})", "hidden"},
        FailureCase{"Blocked", R"({"tap": "Overlay/Covered"})", "Overlay/Blocker"},
        FailureCase{"PressNone", R"({"press": "SceneSwitch.Load", "arg": "Nowhere"})",
                    "no visible, interactable button"},
        FailureCase{"PressTwo", R"({"press": "SceneSwitch.Load", "arg": "Three"})",
                    "2 buttons are bound"},
        FailureCase{"UntilTimesOut", R"({"until": {"scene": "Two"}, "timeout": 0.2})",
                    "timed out after 0.2 s"},
        FailureCase{"ExpectPrefAbsent", R"({"expect": {"pref": "TotalEarning", "equals": 0}})",
                    "absent"},
        FailureCase{"ExpectText", R"({"expect": {"text": "TWO"}})", "visible texts are"},
        FailureCase{"UnknownClass", R"({"call": "NoSuchThing.Do"})", "no component class"},
        FailureCase{"CallSeveralWithOneArg", R"({"call": "Typing.Typer", "arg": "HI"})",
                    "takes 2 arguments: give them as \"args\""},
        FailureCase{"CallTooFewArgs", R"({"call": "Typing.Typer", "args": ["HI"]})",
                    "takes 2 arguments, \"args\" gives 1"},
        FailureCase{"CallArgOfWrongKind", R"({"call": "Typing.Typer", "args": ["HI", "soon"]})",
                    "argument 2 must be a number, got \"soon\""},
        FailureCase{"BadFieldRead", R"({"expect": {"field": "SceneSwitch.nope", "equals": 1}})",
                    "has no field"},
        FailureCase{"UnknownStep", R"({"levitate": 3})", "unknown step"},
        FailureCase{"BadSeed", R"({"set_pref": {"int": {"A": "x"}}})", "is not of type int"},
        FailureCase{"NegativeWait", R"({"wait": -1})", "non-negative"},
        // Frames counted from these would overflow, or run for ever.
        FailureCase{"HugeWait", R"({"wait": 1e300})", "at most 3600 seconds"},
        FailureCase{"HugeTimeout", R"({"until": {"scene": "Two"}, "timeout": 1e300})", "at most 3600 seconds"},
        FailureCase{"HugeFrames", R"({"frames": 18446744073709551615})", "integer from 0 to"},
        // Real input goes through the window's event queue; a headless run has none.
        FailureCase{"KeyHeadless", R"({"key": "Up", "down": true})", "key needs a window run"},
        FailureCase{"GamepadHeadless", R"({"gamepad": "attach"})", "gamepad needs a window run"},
        FailureCase{"PadHeadless", R"({"pad": {"a": true}})", "pad needs a window run"},
        FailureCase{"WindowEventHeadless", R"({"window": "focus_lost"})", "window needs a window run"},
        FailureCase{"InputAutopilotHeadless", R"({"autopilot": "keyboard"})",
                    "autopilot \"keyboard\" needs a window run"},
        FailureCase{"UnknownAutopilot", R"({"autopilot": "sideways"})", "\"keyboard\" or \"gamepad\""},
        FailureCase{"FocusOnNothing", R"({"focused": "Canvas/Go"})", "it is on nothing"},
        FailureCase{"SetFieldWrongKind", R"({"set_field": "Text.text", "on": "Canvas/Title", "to": 5})",
                    "expected a string"},
        FailureCase{"SetFieldNoSuchObject", R"({"set_field": "Text.text", "on": "Canvas/Nope", "to": "x"})",
                    "no object at path"},
        FailureCase{"ExpectNoComparison", R"({"expect": {"pref": "R"}})", "absent"},
        FailureCase{"ExpectBadBound", R"({"expect": {"field": "Text.fontSize", "on": "Canvas/Title", "at_least": "big"}})",
                    "takes a number"},
        FailureCase{"ExpectNotAButton", R"({"expect": {"interactable": "Canvas/Title"}})", "not a button"},
        FailureCase{"ExpectBadAxis", R"({"expect": {"position": "Canvas/Go", "axis": "w", "at_least": 0}})",
                    "\"x\", \"y\" or \"z\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunnerTest, BadScriptIsAFailedReportNotACrash) {
  // The text stops in the middle of an object, so no step can be read from it. The parse error
  // must still come as entry 0 of "steps", where a reader of reports looks for messages.
  auto report = Run("{\"steps\": [ {\"wait\": ");
  EXPECT_FALSE(report["passed"].get<bool>());
  EXPECT_NE(Message(report, 0).find("bad script"), std::string::npos);
}

TEST_F(RunnerTest, CallRunsAnOperationOnTheLiveComponent) {
  // No button is involved: the class name alone picks the component, and scene "One" has a single
  // SceneSwitch. The check follows without an "until", so the new scene has to be in place when
  // the next step is judged.
  auto report = Run(R"({"steps": [
    {"call": "SceneSwitch.Load", "arg": "Two"}, {"expect": {"scene": "Two"}}]})");
  EXPECT_TRUE(report["passed"].get<bool>()) << report.dump(2);
}

TEST_F(RunnerTest, CallPassesSeveralArgumentsInOrder) {
  // READY must be missing right after the call and visible within two seconds, which tells typing
  // over time from text set at once. Swapped arguments could not pass either, because argument 2
  // has to be a number, as CallArgOfWrongKind shows.
  auto report = Run(R"({"steps": [
    {"call": "Typing.Typer", "args": ["READY", 0.2]},
    {"expect_not": {"text": "READY"}},
    {"until": {"text": "READY"}, "timeout": 2}]})");
  EXPECT_TRUE(report["passed"].get<bool>()) << report.dump(2);
}

// A failing expect does not stop the script: every check of a long run is reported in one go.
TEST_F(RunnerTest, FailedChecksAreAllReportedAndTheRunGoesOn) {
  auto report = Run(R"({"steps": [
    {"expect": {"text": "NOPE"}},
    {"tap": "Canvas/Go"},
    {"expect": {"scene": "One"}},
    {"expect": {"scene": "Two"}},
    {"tap": "Canvas/Nope"},
    {"expect": {"scene": "Two"}}
  ]})");
  EXPECT_FALSE(report["passed"].get<bool>());
  // Traced step by step: "NOPE" is on no label; the tap works and leads to "Two"; so the check for
  // "One" fails and the check for "Two" holds; the tap on a missing object fails and ends the run.
  // The last check would hold, but it is never run, and such a step is reported as not ok.
  const std::vector<bool> ok = {false, true, false, true, false, false};
  for (size_t i = 0; i < ok.size(); ++i) EXPECT_EQ(report["steps"][i]["ok"].get<bool>(), ok[i]) << i;
  EXPECT_NE(Message(report, 5).find("not run"), std::string::npos) << "a failed tap still ends the run";
}

// Conditions read what QA looks at: registered fields and UI properties on one object, with
// comparisons, transforms, whether an object or a button is there, a part of a text.
TEST_F(RunnerTest, ConditionsReadFieldsTransformsButtonsAndTexts) {
  // Some values are picked with care. 0.25 is exact in binary, so it meets both bounds even if the
  // field is stored in single precision, and it lies below 0.3 as the "expect_not" needs. The
  // scene gives Canvas no rotation, so [0, 360, 0] matches only when a full turn counts as none.
  // Canvas/Hidden exists but is inactive, which makes it "interactable": false, whereas
  // Canvas/Nope does not exist and is "absent".
  auto report = Run(R"({"steps": [
    {"set_field": "Text.text", "on": "Canvas/Title", "to": "EARNED 625 COINS"},
    {"expect": {"field": "Text.text", "on": "Canvas/Title", "equals": "EARNED 625 COINS"}},
    {"expect": {"text_contains": "625"}},
    {"expect": {"field": "RectTransform.sizeDelta", "on": "Canvas/Go", "equals": [200, 80]}},
    {"set_field": "Image.fillAmount", "on": "Canvas/Go", "to": 0.25},
    {"expect": {"field": "Image.fillAmount", "on": "Canvas/Go", "at_least": 0.25, "at_most": 0.25}},
    {"expect_not": {"field": "Image.fillAmount", "on": "Canvas/Go", "at_least": 0.3}},
    {"expect": {"position": "Canvas", "equals": [0, 0, 0]}},
    {"expect": {"scale": "Canvas/Go", "axis": "y", "equals": 1}},
    {"expect": {"rotation": "Canvas", "equals": [0, 360, 0]}},
    {"expect": {"interactable": "Canvas/Go"}},
    {"expect": {"interactable": "Canvas/Hidden", "equals": false}},
    {"expect": {"absent": "Canvas/Nope"}},
    {"expect_not": {"absent": "Canvas/Go"}},
    {"expect": {"device": "vibrations", "equals": 0}},
    {"expect": {"device": "opened", "equals": []}},
    {"expect_not": {"voice": "sounds/none.wav"}}
  ]})");
  EXPECT_TRUE(report["passed"].get<bool>()) << report.dump(2);
}

// Quitting saves what the game holds; starting again on the same folder finds it, without the
// seeded preferences of the first start. The report's log has the lines of every run.
TEST_F(RunnerTest, QuitAndRestartKeepTheDataFolder) {
  // The js delimiter is needed because the expected log line ends in a bracket followed by a
  // quote, which would close a plain raw string early. The call for "Nowhere" counts as a step
  // done although the scene fails to load; the failure shows only in the log, and the log check
  // comes after the restart to prove that lines from before it are kept.
  auto report = Run(R"js({"steps": [
    {"set_pref": {"int": {"UnLockLevel": 4}}},
    {"call": "SceneSwitch.Load", "arg": "Nowhere"},
    {"tap": "Canvas/Go"},
    {"until": {"scene": "Two"}, "timeout": 1},
    {"restart": true},
    {"expect": {"scene": "One"}},
    {"expect": {"pref": "UnLockLevel", "at_least": 4}},
    {"log_contains": "scene \"Nowhere\" failed to load: scenes/build.json: scene \"Nowhere\" is not in the build list (One, Two)", "count": 1},
    {"quit": true},
    {"frames": 1},
    {"restart": {"scene": "Two"}},
    {"expect": {"scene": "Two"}},
    {"quit": true}
  ]})js");
  // The script is meant to fail as a whole: step 9 asks for a frame after the game has quit.
  EXPECT_FALSE(report["passed"].get<bool>());
  for (size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) EXPECT_TRUE(report["steps"][i]["ok"].get<bool>()) << Message(report, i);
  EXPECT_NE(Message(report, 9).find("the game has quit"), std::string::npos) << Message(report, 9);
  // Step 10 is a restart, but the failure of step 9 had already ended the run, so this shows only
  // that it was skipped, not how a restart after quitting behaves.
  EXPECT_NE(Message(report, 10).find("not run"), std::string::npos);
  EXPECT_EQ(report["prefs"]["UnLockLevel"]["value"], 4) << "the report reads what the game saved";
  int told = 0;
  // Only lines that begin with the message count, so a line quoting it further in, such as one
  // about the step that searched for it, would not add to the total.
  for (const auto& line : report["log"]) told += line["text"].get<std::string>().starts_with("scene \"Nowhere\" failed") ? 1 : 0;
  // Exactly one: zero would mean the restart dropped the first run's lines, two that they were
  // taken over twice.
  EXPECT_EQ(told, 1) << report["log"].dump(2);
}

}  // namespace
}  // namespace md
