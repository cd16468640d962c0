// Scene layouts: the build list, building scenes and templates from JSON, load errors, background
// loads, and the shipped content.

#include "platform/scene_loader.h"

#include "platform/registry.h"
#include "platform/runtime.h"
#include "tests/platform/runtime_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string_view>

namespace md {
namespace testing {

// Declared ahead of the unnamed namespace because the EnumNames specialization in md has to name
// this type, and has to come before LoaderProbe describes a field of it.
enum class ProbeMode { kIdle, kChase, kFlee };

}  // namespace testing

// Gives the loader the texts a layout may use for ProbeMode. A name stands for the enumerator at
// the same position, so "Chase" at index 1 is kChase; a new enumerator needs its name added at the
// same place.
template <>
struct EnumNames<testing::ProbeMode> {
  // The WrongEnumName row expects these three names, in this order, in the error for a value such
  // as "Sleep".
  static constexpr std::string_view kNames[] = {"Idle", "Chase", "Flee"};
};

namespace testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Serves as the far end of references and bindings: each operation leaves a trace in a public
// member, so a test can tell which calls arrived and with what arguments.
class LoaderTarget : public Component {
 public:
  int total = 0;
  std::string said;
  bool pinged = false;

  void Ping() { pinged = true; }
  // Adds instead of assigning, so a binding that fired twice would show up as a doubled total.
  void Add(int n) { total += n; }
  void Say(std::string text) { said = std::move(text); }
  // Takes three arguments on purpose: direct calls through call_args can fill them, while a
  // binding or CallOperation, which pass one at most, must refuse it.
  void SayTimes(const std::string& text, int times, bool shout) {
    // Appends to what was said before. With "ab", 2 and true the loop adds "ab!" twice and leaves
    // "ab!ab!".
    for (int i = 0; i < times; ++i) said += shout ? text + "!" : text;
  }

  // The strings here are the names that JSON layouts and error messages use. Of the members only
  // total is described as a field; said and pinged are changed through the operations or by C++
  // code.
  static void Describe(ClassBuilder<LoaderTarget>& c) {
    c.Field("total", &LoaderTarget::total);
    c.Op("Ping", &LoaderTarget::Ping);
    c.Op("Add", &LoaderTarget::Add);
    c.Op("Say", &LoaderTarget::Say);
    c.Op("SayTimes", &LoaderTarget::SayTimes);
  }
};

// One field of every kind a layout can set.
class LoaderProbe : public Component {
 public:
  // Counts OnCreate calls over all probes in the process, so it outlives a single test. Fixtures
  // that check absolute numbers set it to 0 before loading; other checks compare with a value
  // saved beforehand.
  static inline int created = 0;

  int count = 0;
  float speed = 0.0f;
  bool flag = false;
  std::string label;
  Vec3 offset{0.0f};
  Color tint{1.0f};
  ProbeMode mode = ProbeMode::kIdle;
  std::vector<int> steps;
  // The object, component and template pointers in this class are plain references filled in by
  // the loader. The probe deletes none of them.
  std::vector<GameObject*> waypoints;
  GameObject* target = nullptr;
  LoaderTarget* partner = nullptr;
  const Template* spawn = nullptr;
  OpBinding onTap;
  std::vector<OpBinding> onDone;

  // Runs when a probe comes alive, not when it is built: probes under hidden or dormant objects
  // leave the counter alone until they are woken.
  void OnCreate() override { ++created; }

  // Every public data member except the static counter is described, one for each value kind.
  // Errors quote these names after the class, as in "LoaderProbe.speed", so renaming one means
  // changing the layouts and the expected error texts too.
  static void Describe(ClassBuilder<LoaderProbe>& c) {
    c.Field("count", &LoaderProbe::count);
    c.Field("speed", &LoaderProbe::speed);
    c.Field("flag", &LoaderProbe::flag);
    c.Field("label", &LoaderProbe::label);
    c.Field("offset", &LoaderProbe::offset);
    c.Field("tint", &LoaderProbe::tint);
    c.Field("mode", &LoaderProbe::mode);
    c.Field("steps", &LoaderProbe::steps);
    c.Field("waypoints", &LoaderProbe::waypoints);
    c.Field("target", &LoaderProbe::target);
    c.Field("partner", &LoaderProbe::partner);
    c.Field("spawn", &LoaderProbe::spawn);
    c.Field("onTap", &LoaderProbe::onTap);
    c.Field("onDone", &LoaderProbe::onDone);
  }
};

// Registration is what lets a layout's "type" and Registry::Global().Find look these classes up by
// name.
MD_COMPONENT(LoaderTarget);
MD_COMPONENT(LoaderProbe);

// Layouts kept as real files in the test source tree, for the tests that need a larger scene than
// is readable inline.
const fs::path kGoodLayouts = fs::path(MD_TEST_SOURCE_DIR) / "platform" / "layouts" / "good";

// A content folder in the temp directory, removed afterwards.
class TempContent {
 public:
  // Two random numbers in the folder name keep test processes that run at the same time from
  // sharing content. Just scenes and templates are created here; a test that needs levels, tables
  // or nested folders has to create them before calling Write.
  TempContent() {
    std::random_device seed;
    dir_ = fs::temp_directory_path() / ("md_layouts_" + std::to_string(seed()) + "_" +
                                        std::to_string(seed()));
    fs::create_directories(dir_ / "scenes");
    fs::create_directories(dir_ / "templates");
  }
  // The error_code overload reports a failed removal through ec instead of throwing, which would
  // end the program if it escaped a destructor. The result is ignored, so at worst a folder stays
  // behind.
  ~TempContent() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Replaces the file if it exists. The folder must already be there, since ofstream creates none
  // and a failed open is not reported here.
  void Write(const std::string& relative, std::string_view text) const {
    // Binary mode keeps each newline as one byte on every platform. The stream is a temporary, so
    // the file is flushed and closed by the end of this statement and a source may read it right
    // away.
    std::ofstream(dir_ / relative, std::ios::binary) << text;
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

// Runs a build to the end, as LoadSceneNow does.
std::unique_ptr<SceneBuild> BuildAll(SceneSource& source, std::string_view scene) {
  // Begin hands back a build even for a scene that cannot be loaded, such as one missing from the
  // list; the reason is then read from Error().
  std::unique_ptr<SceneBuild> build = source.Begin(scene);
  // Step does one slice of the work and returns true when there is no more to do. A failed build
  // must also end with true, or this loop would not stop, so callers have to check Failed()
  // afterwards.
  while (!build->Step()) {
  }
  // The caller owns the build and, on success, moves the finished objects out with TakeRoots().
  return build;
}

// Returns null both when the path finds no object and when the object lacks the component. Callers
// that dereference the result directly rely on an earlier check or on the layout.
template <typename T>
T* Get(Runtime& rt, std::string_view path) {
  GameObject* o = rt.Find(path);
  return o ? o->GetComponent<T>() : nullptr;
}

// --- errors ---------------------------------------------------------------------------------------

struct BadLayout {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters and digits, as GoogleTest requires.
  const char* name;
  const char* scene;  // nullptr: the file is missing
  // Keys are template names, which the test turns into templates/<name>.json; values are the JSON
  // text of those files.
  std::map<std::string, std::string> shared_templates;
  // Each entry has to appear somewhere in the error; their order is not checked.
  std::vector<std::string> expected;  // substrings of the error
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name for a
// failing parameter, instead of a dump of the struct's bytes.
void PrintTo(const BadLayout& b, std::ostream* os) { *os << b.name; }

class BadLayouts : public ::testing::TestWithParam<BadLayout> {};

// Writes one row's files to a fresh folder, builds the scene to the end and checks that the error
// leads a layout author to the place: file, object path, then component and field.
TEST_P(BadLayouts, FailWithFileObjectAndField) {
  const BadLayout& row = GetParam();
  TempContent content;
  // The list names bad.json in every row, including MissingFile, so that the failure there comes
  // from reading the scene and not from the list.
  content.Write("scenes/build.json", R"({"scenes": [{"name": "Bad", "file": "bad.json"}]})");
  if (row.scene) content.Write("scenes/bad.json", row.scene);
  // Shared templates have to be on disk before the source below is created or asked for them.
  for (const auto& [name, text] : row.shared_templates) {
    content.Write("templates/" + name + ".json", text);
  }
  LayoutSceneSource source(content.dir());
  auto build = BuildAll(source, "Bad");
  ASSERT_TRUE(build->Failed());
  // A failed build hands out no objects at all, even when some of the scene's objects were valid.
  EXPECT_TRUE(build->TakeRoots().empty());
  for (const auto& part : row.expected) EXPECT_THAT(build->Error(), HasSubstr(part));
}

// Each row is a small layout whose fault is named by its first string. Rows with several faults
// check more: EveryErrorOfTheFile needs the unknown component on A and the dangling reference on B
// in one message, so the loader must go on after the first error. In TemplateInsideItself, Ping
// holds Pong and Pong holds Ping, and the error spells the cycle as "Ping -> Pong -> Ping". The
// lambda at the end turns the row's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Loader, BadLayouts,
    ::testing::Values(
        BadLayout{"UnknownComponent",
                  R"({"objects": [{"name": "A", "children": [
                       {"name": "B", "components": [{"type": "Nope"}]}]}]})",
                  {},
                  {"scenes/bad.json", "object \"A/B\"", "components[0]",
                   "unknown component \"Nope\""}},
        BadLayout{"UnknownField",
                  R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "sped": 1}]}]})",
                  {},
                  {"object \"A\"", "LoaderProbe.sped", "unknown field", "speed"}},
        BadLayout{"WrongValueType",
                  R"({"objects": [{"name": "A", "components": [
                       {"type": "LoaderProbe", "speed": "fast"}]}]})",
                  {},
                  {"object \"A\"", "LoaderProbe.speed", "expected a number"}},
        BadLayout{"WrongEnumName",
                  R"({"objects": [{"name": "A", "components": [
                       {"type": "LoaderProbe", "mode": "Sleep"}]}]})",
                  {},
                  {"LoaderProbe.mode", "Idle, Chase, Flee"}},
        BadLayout{"WrongTransform",
                  R"({"objects": [{"name": "A", "position": [1, 2]}]})",
                  {},
                  {"object \"A\"", "position", "3 numbers"}},
        BadLayout{"DanglingReference",
                  R"({"objects": [{"name": "A", "components": [
                       {"type": "LoaderProbe", "target": "A/Nope"}]}]})",
                  {},
                  {"object \"A\"", "LoaderProbe.target", "\"A/Nope\" not found",
                   "no child \"Nope\""}},
        BadLayout{"ReferenceToMissingComponent",
                  R"({"objects": [{"name": "A", "components": [
                       {"type": "LoaderProbe", "partner": "A"}]}]})",
                  {},
                  {"LoaderProbe.partner", "has no LoaderTarget component"}},
        BadLayout{"BindingToUnknownOperation",
                  R"({"objects": [{"name": "A", "components": [{"type": "LoaderTarget"},
                       {"type": "LoaderProbe", "onTap": {"target": "A", "call": "LoaderTarget.Jump"}}]}]})",
                  {},
                  {"object \"A\"", "LoaderProbe.onTap", "no operation \"Jump\""}},
        BadLayout{"BindingWithWrongArgument",
                  R"({"objects": [{"name": "A", "components": [{"type": "LoaderTarget"},
                       {"type": "LoaderProbe", "onTap": {"target": "A", "call": "LoaderTarget.Add",
                        "arg": "five"}}]}]})",
                  {},
                  {"LoaderProbe.onTap", "takes an integer"}},
        BadLayout{"BindingToOperationOfSeveralArguments",
                  R"({"objects": [{"name": "A", "components": [{"type": "LoaderTarget"},
                       {"type": "LoaderProbe", "onTap": {"target": "A", "call": "LoaderTarget.SayTimes",
                        "arg": "hi"}}]}]})",
                  {},
                  {"LoaderProbe.onTap", "takes 3 arguments; a binding passes one at most"}},
        BadLayout{"BindingToObjectWithoutTheClass",
                  R"({"objects": [{"name": "A", "components": [
                       {"type": "LoaderProbe", "onTap": {"target": "A", "call": "LoaderTarget.Ping"}}]}]})",
                  {},
                  {"LoaderProbe.onTap", "has no LoaderTarget component"}},
        BadLayout{"UnknownTemplateInstance",
                  R"({"objects": [{"name": "A", "children": [{"template": "Ghost"}]}]})",
                  {},
                  {"object \"A\", children[0]: unknown template \"Ghost\""}},
        BadLayout{"UnknownTemplateField",
                  R"({"objects": [{"name": "A", "components": [
                       {"type": "LoaderProbe", "spawn": "Ghost"}]}]})",
                  {},
                  {"LoaderProbe.spawn", "unknown template \"Ghost\""}},
        BadLayout{"MalformedJson", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", {},
                  {"scenes/bad.json", "malformed JSON", "line 2, column"}},
        BadLayout{"MissingFile", nullptr, {}, {"scenes/bad.json", "cannot read"}},
        BadLayout{"ErrorInsideLocalTemplate",
                  R"({"templates": {"Coin": {"children": [{"name": "Mesh", "components": [
                       {"type": "LoaderProbe", "speed": "x"}]}]}},
                     "objects": [{"template": "Coin", "name": "Coin 1"}]})",
                  {},
                  {"scenes/bad.json, template \"Coin\"", "object \"Coin/Mesh\"",
                   "LoaderProbe.speed", "objects[0]: template \"Coin\" has errors"}},
        BadLayout{"BrokenSharedTemplateFile",
                  R"({"objects": [{"name": "A", "children": [{"template": "Broken"}]}]})",
                  {{"Broken", "{\"name\": }"}},
                  {"templates/Broken.json", "malformed JSON", "line 1"}},
        BadLayout{"TemplateInsideItself",
                  R"({"objects": [{"template": "Ping"}]})",
                  {{"Ping", R"({"children": [{"template": "Pong"}]})"},
                   {"Pong", R"({"children": [{"template": "Ping"}]})"}},
                  {"contains itself", "Ping -> Pong -> Ping"}},
        BadLayout{"OverrideOfMissingObject",
                  R"({"templates": {"Box": {}},
                     "objects": [{"template": "Box", "overrides": [{"path": "Lid", "active": false}]}]})",
                  {},
                  {"object \"Box\"", "overrides[0]", "no object \"Lid\""}},
        BadLayout{"TemplateNamesAMissingSceneObject",
                  R"({"objects": [{"name": "A"}, {"template": "Panel"}]})",
                  {{"Panel", R"({"components": [{"type": "LoaderProbe", "partner": "/A"}]})"}},
                  {"object \"Panel\"", "LoaderProbe.partner", "object \"/A\" has no LoaderTarget"}},
        BadLayout{"BrokenTemplateNamingASceneObject",
                  R"({"objects": [{"template": "Panel"}, {"name": "A"}]})",
                  {{"Panel", R"({"components": [{"type": "LoaderProbe", "target": "/A", "sped": 1}]})"}},
                  {"templates/Panel.json", "LoaderProbe.sped", "template \"Panel\" has errors"}},
        BadLayout{"ObjectWithoutName", R"({"objects": [{"name": "A"}, {"tag": "Player"}]})", {},
                  {"scenes/bad.json: objects[1]: an object needs a \"name\""}},
        BadLayout{"UnknownObjectKey", R"({"objects": [{"name": "A", "nmae": "B"}]})", {},
                  {"object \"A\"", "nmae: unknown key"}},
        BadLayout{"EveryErrorOfTheFile",
                  R"({"objects": [
                       {"name": "A", "components": [{"type": "Nope"}]},
                       {"name": "B", "components": [{"type": "LoaderProbe", "target": "Gone"}]}]})",
                  {},
                  {"object \"A\"", "unknown component", "object \"B\"", "LoaderProbe.target",
                   "no root object \"Gone\""}},
        BadLayout{"TooDeep",
                  // 300 levels of {"name":"n","children":[...]}.
                  [] {
                    // Static because BadLayout keeps just a char pointer: the text must outlive
                    // this lambda and last until the test writes it to a file.
                    static std::string deep;
                    // Opens 300 objects inside one another. With the leaf the tree is 301 objects
                    // deep, well past the 256 levels named in the expected error.
                    for (int i = 0; i < 300; ++i) deep += R"({"name": "n", "children": [)";
                    deep += "{\"name\": \"leaf\"}";
                    // Closes one child list and one object per round, so the count has to match
                    // the opening loop, or the text would stop being valid JSON and the row would
                    // test something else.
                    for (int i = 0; i < 300; ++i) deep += "]}";
                    // Wrapped last, since the loops above build just the single root object that
                    // goes into the "objects" list.
                    deep = "{\"objects\": [" + deep + "]}";
                    return deep.c_str();
                  }(),
                  {},
                  {"nested more than 256 levels"}},
        // A deferred instance's contents come from its template only, checked when it is woken.
        BadLayout{"DeferredInstanceWithContents",
                  R"({"objects": [{"template": "Panel", "deferred": true, "children": [{"name": "B"}]}]})",
                  {{"Panel", R"({"children": [{"name": "A"}]})"}},
                  {"object \"Panel\", children", "put components, children and overrides in the template"}},
        BadLayout{"DeferredPlainObject", R"({"objects": [{"name": "A", "deferred": true}]})", {},
                  {"only a template instance can be deferred"}},
        BadLayout{"DeferredUnknownTemplate",
                  R"({"objects": [{"template": "Nope", "deferred": true}]})", {},
                  {"unknown template \"Nope\""}}),
    [](const auto& info) { return std::string(info.param.name); });

// An operation of several arguments is described with each argument's kind and takes them in
// order; the one-argument call path (bindings, delayed calls) refuses it instead of guessing.
TEST(RegistryOps, SeveralArgumentsArriveInOrder) {
  // Works without a runtime or a layout, because MD_COMPONENT has already registered the class
  // under this name.
  const ClassInfo* info = Registry::Global().Find("LoaderTarget");
  ASSERT_NE(info, nullptr);
  const OpInfo* op = info->FindOp("SayTimes");
  ASSERT_NE(op, nullptr);
  // The kinds follow the C++ parameter list. The text parameter is a const reference in SayTimes
  // and still counts as kString, like the by-value one in Say.
  EXPECT_EQ(op->args, (std::vector<ArgKind>{ArgKind::kString, ArgKind::kInt, ArgKind::kBool}));
  EXPECT_TRUE(op->TakesSeveral());
  EXPECT_FALSE(info->FindOp("Add")->TakesSeveral());

  LoaderTarget target;
  // The arguments are spelled with the exact types behind the three kinds: std::string rather than
  // a char pointer, int32_t, and bool.
  op->call_args(target, {std::string("ab"), int32_t{2}, true});
  EXPECT_EQ(target.said, "ab!ab!");
  // A list of one is valid too, so call_args covers operations of any size described here, not
  // just the large ones.
  info->FindOp("Add")->call_args(target, {int32_t{4}});
  EXPECT_EQ(target.total, 4);
  // One argument for an operation of three: the call must return false, and the unchanged text
  // checked next shows that SayTimes was refused before it ran, not run with made-up values.
  EXPECT_FALSE(CallOperation(target, "SayTimes", std::string("x")));
  EXPECT_EQ(target.said, "ab!ab!");
}

// Checks that all faults of build.json are collected, each with its zero-based position, and that
// they block every scene in it, even one whose own entry looks fine.
TEST(LoaderBuildList, ListProblemsFailEveryLoad) {
  TempContent content;
  // The second "Start" is the duplicate, hence scenes[1]. The third entry's path climbs out of the
  // content folder, and the fourth has no file. No scene file is written at all.
  content.Write("scenes/build.json", R"({"scenes": [
      {"name": "Start", "file": "start.json"},
      {"name": "Start", "file": "other.json"},
      {"name": "Sneaky", "file": "../../etc/passwd"},
      {"name": "Menu"}]})");
  LayoutSceneSource source(content.dir());
  EXPECT_THAT(source.BuildListError(), HasSubstr("scenes[1]: scene \"Start\" is listed twice"));
  EXPECT_THAT(source.BuildListError(), HasSubstr("scenes[2]: file \"../../etc/passwd\""));
  EXPECT_THAT(source.BuildListError(), HasSubstr("scenes[3]: expected {\"name\""));
  // start.json does not exist, yet the error has to speak of the duplicate entry: the list's fault
  // is reported in place of "cannot read".
  auto build = BuildAll(source, "Start");
  EXPECT_TRUE(build->Failed());
  EXPECT_THAT(build->Error(), HasSubstr("listed twice"));
}

// Tries a broken scene and an unlisted one by the immediate path, then the broken one by the
// queued path, and checks that the first scene survives all of them.
TEST(LoaderBuildList, FailedLoadsKeepTheCurrentScene) {
  TempContent content;
  content.Write("scenes/build.json", R"({"scenes": [
      {"name": "Fine", "file": "fine.json"}, {"name": "Broken", "file": "broken.json"}]})");
  content.Write("scenes/fine.json", R"({"objects": [{"name": "Keeper"}]})");
  content.Write("scenes/broken.json", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
  LayoutSceneSource source(content.dir());
  // Names come back in list order, the same order in which the error for an unknown scene quotes
  // them further down.
  EXPECT_EQ(source.SceneNames(), (std::vector<std::string>{"Fine", "Broken"}));
  // Declared after the source on purpose: the runtime keeps a pointer to it, and locals are
  // destroyed in reverse order, so the source outlives its user.
  Runtime rt;
  rt.SetSceneSource(&source);
  ASSERT_TRUE(rt.LoadSceneNow("Fine"));
  EXPECT_FALSE(rt.LoadSceneNow("Broken"));
  EXPECT_FALSE(rt.LoadSceneNow("Nowhere"));
  // LoadSceneNow answers with a plain false, so the text is read from a separate build of the same
  // name.
  EXPECT_THAT(BuildAll(source, "Nowhere")->Error(),
              HasSubstr("scene \"Nowhere\" is not in the build list (Fine, Broken)"));
  // LoadScene gives no result here, so a frame is run to let the request be carried out, and the
  // outcome is judged by which scene and objects are present afterwards.
  rt.LoadScene("Broken");
  rt.Frame(kStep);
  EXPECT_EQ(rt.ActiveSceneName(), "Fine");
  EXPECT_NE(rt.Find("Keeper"), nullptr);
  EXPECT_EQ(rt.Find("X"), nullptr);
}

// --- a good layout --------------------------------------------------------------------------------

class GoodLayout : public ::testing::Test {
 protected:
  // The counter is static and still holds the previous test's value, so it is reset before each
  // load. A fault in build.json stops the test here rather than as a confusing failure later on.
  void SetUp() override {
    LoaderProbe::created = 0;
    rt.SetSceneSource(&source);
    ASSERT_EQ(source.BuildListError(), "");
  }

  // A small slice of 3 objects per step makes a scene of 16 take several frames, which the
  // background load test depends on. The source stands before rt so that it is destroyed after it.
  LayoutSceneSource source{kGoodLayouts, LayoutOptions{.objects_per_step = 3}};
  Runtime rt;
};

TEST_F(GoodLayout, BuildsObjectsComponentsAndFields) {
  ASSERT_TRUE(rt.LoadSceneNow("Good"));
  // Generic because it serves both the roots and an object's children; it keeps their order, so
  // the comparisons below also check that objects appear in the expected sequence.
  auto names = [](const auto& list) {
    std::vector<std::string> out;
    for (const auto& o : list) out.push_back(o->name());
    return out;
  };
  EXPECT_EQ(names(rt.roots()), (std::vector<std::string>{"World", "Canvas"}));
  // "Coin 1" and "LocalCrate" are template instances and stand among the plain objects in their
  // place in the list.
  EXPECT_EQ(names(rt.Find("World")->children()),
            (std::vector<std::string>{"Player", "Path", "Coin 1", "LocalCrate"}));
  GameObject* player = rt.Find("World/Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->tag(), "Player");
  EXPECT_EQ(player->transform().local_position, Vec3(1, 2, 3));
  // Compares by distance with a small tolerance, because turning a rotation into a direction
  // leaves rounding errors that an exact comparison would trip over.
  EXPECT_NEAR(glm::length(player->Forward() - Vec3(1, 0, 0)), 0.0f, 1e-5f);
  EXPECT_EQ(player->transform().local_scale, Vec3(2, 2, 2));

  auto* probe = player->GetComponent<LoaderProbe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->count, 7);
  EXPECT_FLOAT_EQ(probe->speed, 2.5f);
  EXPECT_TRUE(probe->flag);
  EXPECT_EQ(probe->label, "hero");
  EXPECT_EQ(probe->offset, Vec3(1, 0, -1));
  EXPECT_EQ(probe->tint, Color(1, 0.5f, 0, 1));
  EXPECT_EQ(probe->mode, ProbeMode::kChase);
  EXPECT_EQ(probe->steps, (std::vector<int>{1, 2, 3}));
  // A list of references keeps the order of its paths: A first, then B.
  EXPECT_EQ(probe->waypoints,
            (std::vector<GameObject*>{rt.Find("World/Path/A"), rt.Find("World/Path/B")}));

  // References into a hidden part of the tree, declared before it in the file.
  GameObject* accept = rt.Find("Canvas/Panel/Accept");
  ASSERT_NE(accept, nullptr);
  // Find reaches objects under an inactive parent, and so do layout references: the two checks
  // that follow expect the button inside this hidden panel.
  EXPECT_FALSE(rt.Find("Canvas/Panel")->active_self());
  EXPECT_EQ(probe->target, accept);
  auto* accept_target = accept->GetComponent<LoaderTarget>();
  // The player carries a LoaderTarget of its own, checked further down, so this also shows that
  // the path decided which component was taken, not the nearest one.
  EXPECT_EQ(probe->partner, accept_target);
  ASSERT_NE(probe->spawn, nullptr);
  EXPECT_EQ(probe->spawn->name(), "Coin");

  // Fires all three bindings before looking at the results. They act on the same hidden
  // LoaderTarget, and between them they must leave a total of 5, the text "done" and the ping.
  probe->onTap.Invoke();
  ASSERT_EQ(probe->onDone.size(), 2u);
  for (const auto& b : probe->onDone) b.Invoke();
  EXPECT_EQ(accept_target->total, 5);
  EXPECT_EQ(accept_target->said, "done");
  EXPECT_TRUE(accept_target->pinged);

  auto* disabled = player->GetComponent<LoaderTarget>();
  ASSERT_NE(disabled, nullptr);
  // enabled() is the component's own switch, while IsActiveAndEnabled() also takes the object into
  // account; a component that is switched off fails both.
  EXPECT_FALSE(disabled->enabled());
  EXPECT_FALSE(disabled->IsActiveAndEnabled());

  // Created: the player's probe and the coin's; the hidden panel's and overlay's wait.
  EXPECT_EQ(LoaderProbe::created, 2);
}

TEST_F(GoodLayout, BuildsTemplateInstancesWithOverrides) {
  ASSERT_TRUE(rt.LoadSceneNow("Good"));

  GameObject* coin = rt.Find("World/Coin 1");
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->tag(), "Pickup");
  EXPECT_EQ(coin->transform().local_position, Vec3(4, 0, 0));
  GameObject* mesh = coin->FindChild("Mesh");
  ASSERT_NE(mesh, nullptr);
  // References inside a template point into the instance that was built, so the coin's probe finds
  // the coin's own mesh and that mesh's component.
  EXPECT_EQ(coin->GetComponent<LoaderProbe>()->target, mesh);
  EXPECT_EQ(coin->GetComponent<LoaderProbe>()->partner, mesh->GetComponent<LoaderTarget>());

  // The scene's own "Crate" wins over the shared one.
  EXPECT_NE(rt.Find("World/LocalCrate"), nullptr);
  // The shared Crate template names its root "SharedCrate", so finding that name here would mean
  // the wrong template had been picked.
  EXPECT_EQ(rt.Find("World/SharedCrate"), nullptr);

  GameObject* overlay = rt.Find("Canvas/Loading");
  ASSERT_NE(overlay, nullptr);
  EXPECT_FALSE(overlay->active_self());
  // ASSERT, since the lines below index both children and would go past the end if one were
  // missing.
  ASSERT_EQ(overlay->ChildCount(), 2u);
  EXPECT_EQ(overlay->Child(0)->name(), "Bar");
  EXPECT_EQ(overlay->Child(1)->name(), "Extra");
  auto* bar = overlay->Child(0)->GetComponent<LoaderProbe>();
  EXPECT_EQ(bar->label, "Loading...");
  EXPECT_EQ(bar->target, rt.Find("World/Player"));  // override paths belong to the scene
  EXPECT_EQ(bar->partner, overlay->GetComponent<LoaderTarget>());  // "." is the template root
  EXPECT_EQ(overlay->Child(0)->transform().local_position, Vec3(0, -100, 0));
}

// Makes two coins at run time from the template the player refers to, and checks that neither one
// points into the other.
TEST_F(GoodLayout, TemplateInstancesAreIndependentTrees) {
  ASSERT_TRUE(rt.LoadSceneNow("Good"));
  const Template* coin = Get<LoaderProbe>(rt, "World/Player")->spawn;
  ASSERT_NE(coin, nullptr);
  // Loading the scene has already created some probes, so the copies are counted from this value
  // on.
  const int created = LoaderProbe::created;
  // Quat takes w first, so (1, 0, 0, 0) is the identity and the copies are not turned.
  GameObject* a = rt.Instantiate(*coin, Vec3(1, 0, 0), Quat(1, 0, 0, 0));
  GameObject* b = rt.Instantiate(*coin, Vec3(2, 0, 0), Quat(1, 0, 0, 0));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(LoaderProbe::created, created + 2);
  GameObject* mesh_a = a->FindChild("Mesh");
  GameObject* mesh_b = b->FindChild("Mesh");
  ASSERT_TRUE(mesh_a && mesh_b);
  EXPECT_NE(mesh_a, mesh_b);
  EXPECT_EQ(a->GetComponent<LoaderProbe>()->target, mesh_a);
  EXPECT_EQ(b->GetComponent<LoaderProbe>()->target, mesh_b);
  EXPECT_EQ(b->GetComponent<LoaderProbe>()->partner, mesh_b->GetComponent<LoaderTarget>());

  // Shared templates by name (the scene's own "Crate" is not shared).
  const Template* crate = source.FindTemplate("Crate");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->Build()->name(), "SharedCrate");
  std::string error;
  // An unknown name gives null and, if a string is passed, the reason in it; the call for "Crate"
  // above leaves that argument out.
  EXPECT_EQ(source.FindTemplate("Ghost", &error), nullptr);
  EXPECT_THAT(error, HasSubstr("unknown template \"Ghost\""));
}

// A template (here a level, nesting a shared template) reaches the objects of the scene that
// instances it with a leading "/", also objects built after it.
TEST(LoaderTemplates, ReachTheSceneThatInstancesThem) {
  // Follows a "/" path through two layers of templates: the scene instances Level1 twice, and each
  // Level1 holds a Panel renamed to "Inner".
  TempContent content;
  fs::create_directories(content.dir() / "levels");
  content.Write("scenes/build.json", R"({"scenes": [{"name": "S", "file": "s.json"}]})");
  // Mixes both kinds of path in one list: "Mesh" is looked up from the template's own root,
  // "/Finish" from the roots of the scene.
  content.Write("templates/Panel.json", R"({"components": [{"type": "LoaderProbe",
      "target": "/Canvas/Fade", "waypoints": ["Mesh", "/Finish"], "partner": "/Finish",
      "onTap": {"target": "/Finish", "call": "LoaderTarget.Ping"}}], "children": [{"name": "Mesh"}]})");
  content.Write("levels/Level1.json", R"({"tag": "Level", "children": [{"template": "Panel", "name": "Inner"}]})");
  // Finish comes after Levels on purpose. Its object does not exist yet when the panels are built,
  // so references have to be resolved once all objects are there.
  content.Write("scenes/s.json", R"({"objects": [{"name": "Canvas", "children": [{"name": "Fade"}]},
      {"name": "Levels", "children": [{"template": "Level1"}, {"template": "Level1", "name": "Again"}]},
      {"name": "Finish", "components": [{"type": "LoaderTarget"}]}]})");
  LayoutSceneSource source(content.dir());
  // Validation must not report Panel for its "/" paths, although the template file alone has
  // nothing they could lead to.
  EXPECT_THAT(source.ValidateAll(), ::testing::IsEmpty());
  auto build = BuildAll(source, "S");
  ASSERT_FALSE(build->Failed()) << build->Error();
  auto roots = build->TakeRoots();
  ASSERT_EQ(roots.size(), 3u);
  GameObject* fade = roots[0]->FindChild("Fade");
  GameObject* finish = roots[2].get();
  // Level1.json gives no name, so the first instance is called after the file, and the second
  // takes the name set in the scene.
  for (const char* level : {"Level1", "Again"}) {
    GameObject* inner = roots[1]->FindChild(std::string(level) + "/Inner");
    ASSERT_NE(inner, nullptr) << level;
    EXPECT_EQ(inner->parent()->tag(), "Level");
    auto* probe = inner->GetComponent<LoaderProbe>();
    EXPECT_EQ(probe->target, fade);
    // The first waypoint differs between the two levels, being each panel's own Mesh; the second
    // is the one Finish they share.
    EXPECT_EQ(probe->waypoints, (std::vector<GameObject*>{inner->FindChild("Mesh"), finish}));
    EXPECT_EQ(probe->partner, finish->GetComponent<LoaderTarget>());
    EXPECT_EQ(probe->onTap.target, finish);
  }
  // A copy made at run time has no scene to reach into.
  const Template* panel = source.FindTemplate("Panel");
  ASSERT_NE(panel, nullptr);
  // The "/" paths cannot be resolved outside a scene, and the result is null rather than a panel
  // with empty references.
  EXPECT_EQ(panel->Build(), nullptr);
}

// The levels and templates folders share one set of names, so a file of the same stem in both is a
// conflict.
TEST(LoaderTemplates, ALevelAndATemplateOfOneNameAreReported) {
  TempContent content;
  fs::create_directories(content.dir() / "levels");
  content.Write("scenes/build.json", R"({"scenes": [{"name": "S", "file": "s.json"}]})");
  content.Write("scenes/s.json", R"({"objects": [{"template": "Twice"}]})");
  content.Write("templates/Twice.json", R"({"tag": "Template"})");
  content.Write("levels/Twice.json", R"({"tag": "Level"})");
  LayoutSceneSource source(content.dir());
  // ElementsAre asks for exactly one error: the conflict is reported once, and the scene that uses
  // the name adds nothing to it.
  EXPECT_THAT(source.ValidateAll(),
              ::testing::ElementsAre(HasSubstr("levels/Twice.json: template \"Twice\" is also "
                                               "templates/Twice.json")));
}

// One screen's templates may sit in a folder of their own; the name space stays one.
TEST(LoaderTemplates, TemplatesInFoldersAreFoundByTheirStem) {
  // Puts templates one and two folders deep, refers to them by bare name, and then adds a clash of
  // stems.
  TempContent content;
  fs::create_directories(content.dir() / "templates" / "menu" / "rows");
  content.Write("scenes/build.json", R"({"scenes": [{"name": "S", "file": "s.json"}]})");
  content.Write("scenes/s.json", R"({"objects": [{"template": "Dialog", "active": false}]})");
  content.Write("templates/menu/Dialog.json", R"({"tag": "Menu", "children": [{"template": "Row"}]})");
  content.Write("templates/menu/rows/Row.json", R"({"name": "Row"})");
  {
    // The inner block ends this source and its runtime before the content is changed for the
    // second half.
    LayoutSceneSource source(content.dir());
    EXPECT_THAT(source.ValidateAll(), ::testing::IsEmpty());
    Runtime rt;
    rt.SetSceneSource(&source);
    ASSERT_TRUE(rt.LoadSceneNow("S"));
    // The dialog is inactive in the scene, and Find still returns it.
    GameObject* dialog = rt.Find("Dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->tag(), "Menu");
    EXPECT_NE(dialog->FindChild("Row"), nullptr);
  }
  // An empty object is a valid template, so the error expected below comes from the name alone.
  content.Write("templates/Row.json", R"({})");
  // A new source reads the changed folder from the start, independent of what the first one had
  // already loaded.
  LayoutSceneSource source(content.dir());
  EXPECT_THAT(source.ValidateAll(),
              ::testing::ElementsAre(HasSubstr("templates/menu/rows/Row.json: template \"Row\" is also "
                                               "templates/Row.json")));
}

// Values read from a table: a list file or a folder of one file per row.
TEST(LoaderTables, FillFieldsFromColumnsAndCells) {
  // Covers the three forms of a table value: a whole column as a list, one cell by row and column,
  // and the number of rows.
  TempContent content;
  fs::create_directories(content.dir() / "tables" / "cars");
  content.Write("scenes/build.json", R"({"scenes": [{"name": "S", "file": "s.json"}]})");
  content.Write("tables/levels.json", R"([{"time": 120, "name": "ONE"}, {"time": 130, "name": "TWO"}])");
  // Written in the reverse of name order on purpose: the rows of a folder must follow the file
  // names, so 01_a is row 1 and 02_b is row 2.
  content.Write("tables/cars/02_b.json", R"({"price": 5})");
  content.Write("tables/cars/01_a.json", R"({"price": 0})");
  content.Write("templates/Tile.json", R"({"components": [{"type": "LoaderProbe"}]})");
  // Rows count from 1. Row 2 of levels is therefore "TWO", and row 2 of cars is 02_b with the
  // price 5.
  content.Write("scenes/s.json", R"({"objects": [
      {"name": "A", "components": [{"type": "LoaderProbe", "steps": {"table": "levels", "column": "time"},
                                    "label": {"table": "levels", "row": 2, "column": "name"},
                                    "count": {"table": "cars", "row": 2, "column": "price"}}]},
      {"name": "B", "components": [{"type": "LoaderProbe", "count": {"table": "levels", "count": "rows"}}]},
      {"template": "Tile", "overrides": [{"type": "LoaderProbe", "steps": {"table": "cars", "column": "price"}}]}]})");
  LayoutSceneSource source(content.dir());
  auto build = BuildAll(source, "S");
  ASSERT_FALSE(build->Failed()) << build->Error();
  auto roots = build->TakeRoots();
  auto* a = roots[0]->GetComponent<LoaderProbe>();
  EXPECT_EQ(a->steps, (std::vector<int>{120, 130}));
  EXPECT_EQ(a->label, "TWO");
  EXPECT_EQ(a->count, 5);
  EXPECT_EQ(roots[1]->GetComponent<LoaderProbe>()->count, 2);
  // An override may use a table as well. The zero from 01_a has to stay in the list as a real
  // value, not be taken for a missing one.
  EXPECT_EQ(roots[2]->GetComponent<LoaderProbe>()->steps, (std::vector<int>{0, 5}));
}

// Puts each faulty look-up into the same field of an otherwise valid scene and checks both the
// place and the reason in the error.
TEST(LoaderTables, BadLookUpsFailTheLoadAndSayWhy) {
  // Pairs of the value given to "steps" and the text the error must contain. With two rows in
  // levels, rows 0 and 3 lie just outside the range on either side. The last look-up itself
  // succeeds, but yields the single text "ONE" where the field needs a list.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"table": "ghost", "column": "time"})", "tables/ghost.json: cannot read"},
      {R"({"table": "levels", "row": 3, "column": "time"})", "table \"levels\" has rows 1 to 2, not 3"},
      {R"({"table": "levels", "row": 0, "column": "time"})", "has rows 1 to 2, not 0"},
      {R"({"table": "levels", "column": "speed"})", "table \"levels\": row 1 has no \"speed\""},
      {R"({"table": "levels", "row": 2, "col": "time"})", "a table value is"},
      {R"({"table": "levels", "count": "cells"})", "a table value is"},
      {R"({"table": "ghost", "count": "rows"})", "tables/ghost.json: cannot read"},
      {R"({"table": "../scenes/build", "column": "time"})", "not a table name"},
      {R"({"table": "broken", "column": "time"})", "tables/broken.json: expected a list of rows"},
      {R"({"table": "levels", "row": 1, "column": "name"})", "LoaderProbe.steps: expected a list"},
  };
  for (const auto& [value, expected] : cases) {
    // Adds the look-up to failure messages, since all cases run in one test and would otherwise
    // look alike.
    SCOPED_TRACE(value);
    // A new folder and source for every case, so nothing read for one look-up can affect the next.
    TempContent content;
    fs::create_directories(content.dir() / "tables");
    content.Write("scenes/build.json", R"({"scenes": [{"name": "S", "file": "s.json"}]})");
    content.Write("tables/levels.json", R"([{"time": 120, "name": "ONE"}, {"time": 130}])");
    // A single object instead of a list, for the case that expects "a list of rows".
    content.Write("tables/broken.json", R"({"time": 1})");
    // The value is pasted in unquoted, so it becomes a JSON object; the closing brackets after it
    // end the component, its list, the root object and the scene.
    content.Write("scenes/s.json", std::string(R"({"objects": [{"name": "A", "components": [
        {"type": "LoaderProbe", "steps": )") + value + "}]}]}");
    LayoutSceneSource source(content.dir());
    auto build = BuildAll(source, "S");
    // ASSERT leaves the whole test, so the cases after a load that wrongly succeeds are not run.
    ASSERT_TRUE(build->Failed());
    EXPECT_THAT(build->Error(), HasSubstr("object \"A\", LoaderProbe.steps"));
    EXPECT_THAT(build->Error(), HasSubstr(expected));
  }
}

// Loads a second scene while the first stays active, holds it back when it is ready, then lets it
// in.
TEST_F(GoodLayout, BackgroundLoadSpreadsOverFramesAndWaitsForRelease) {
  ASSERT_TRUE(rt.LoadSceneNow("Good"));
  // The first scene's probes are already counted; the checks below look at what is added to this
  // number.
  const int created = LoaderProbe::created;
  auto op = rt.LoadSceneAsync("Second Scene");
  // Has to be cleared before the first frame, so that the load cannot switch scenes as soon as it
  // is finished.
  op->allow_scene_activation = false;
  std::vector<float> progress;
  // Sixteen objects in threes make five full slices and one of a single object. With parsing and
  // resolving that is eight steps, so twelve frames leave some in which the load is just waiting.
  for (int i = 0; i < 12; ++i) {
    rt.Frame(kStep);
    progress.push_back(op->Progress());
  }
  // 16 objects at 3 a step: parse, six slices, resolve.
  EXPECT_GT(progress[3], progress[1]);
  // Progress has to move during the build itself: it is above zero early, larger two frames later,
  // and still short of 0.9 after the sixth frame.
  EXPECT_GT(progress[1], 0.0f);
  EXPECT_LT(progress[5], 0.9f);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // A finished load that may not activate yet stays at 0.9 and does not report itself as done.
  EXPECT_FLOAT_EQ(progress.back(), 0.9f);
  EXPECT_FALSE(op->IsDone());
  EXPECT_EQ(rt.ActiveSceneName(), "Good");
  EXPECT_EQ(LoaderProbe::created, created);  // nothing of the new scene is alive yet

  op->allow_scene_activation = true;
  // One frame is enough after the release, because all that remains is to swap the scenes.
  rt.Frame(kStep);
  EXPECT_TRUE(op->IsDone());
  EXPECT_EQ(rt.ActiveSceneName(), "Second Scene");
  EXPECT_EQ(rt.Find("World"), nullptr);
  ASSERT_NE(rt.Find("Root/C15"), nullptr);
  EXPECT_EQ(rt.Find("Root")->ChildCount(), 15u);
  // The new scene holds one probe, and it comes alive at the swap, not while it was being built.
  EXPECT_EQ(LoaderProbe::created, created + 1);
}

// --- deferred instances ---------------------------------------------------------------------------

// Two dormant levels of the game's shape: one straight from a template, one through a template
// that is itself an instance with overrides. Each has references to its own root, its children,
// its root's component and the scene.
class DeferredLevels : public ::testing::Test {
 protected:
  // Writes the content, then loads the scene with all three levels dormant. The counter is reset
  // first, so a value of 0 in the tests means that nothing has come alive since.
  void SetUp() override {
    LoaderProbe::created = 0;
    fs::create_directories(content.dir() / "levels");
    content.Write("scenes/build.json", R"({"scenes": [{"name": "S", "file": "s.json"}]})");
    content.Write("templates/Panel.json", R"({"components": [{"type": "LoaderProbe",
        "target": "/Canvas/Fade", "partner": "/Finish"}]})");
    // In Base, "." is the level's own root, "Start" its child and "/Finish" an object of the
    // scene. The level is inactive by its own key, which its instances take over.
    content.Write("levels/Base.json", R"({"tag": "Level", "active": false,
        "components": [{"type": "LoaderTarget"},
                       {"type": "LoaderProbe", "target": ".", "partner": ".", "waypoints": ["Start", "/Finish"]}],
        "children": [{"name": "Start"}, {"template": "Panel", "name": "Inner"}]})");
    // Level2 is itself an instance of Base. The override with the empty path goes to the root, so
    // the tag "Hard" replaces "Level" there.
    content.Write("levels/Level2.json", R"({"template": "Base", "name": "Level2", "position": [5, 0, 0],
        "overrides": [{"path": "Start", "position": [1, 2, 3]}, {"path": "", "tag": "Hard"}]})");
    // The bad path sits inside a deferred level, so it does not stop the scene from loading.
    content.Write("levels/Broken.json", R"({"active": false, "children": [{"name": "A"},
        {"name": "B", "components": [{"type": "LoaderProbe", "target": "/Nowhere"}]}]})");
    content.Write("scenes/s.json", R"({"objects": [{"name": "Canvas", "children": [{"name": "Fade"}]},
        {"name": "Levels", "children": [{"template": "Base", "name": "Level1", "deferred": true},
                                        {"template": "Level2", "deferred": true},
                                        {"template": "Broken", "deferred": true}]},
        {"name": "Finish", "components": [{"type": "LoaderTarget"}]}]})");
    // Created here rather than as a plain member, so that all files exist before the source is set
    // up.
    source = std::make_unique<LayoutSceneSource>(content.dir());
    rt.SetSceneSource(source.get());
    ASSERT_TRUE(rt.LoadSceneNow("S"));
  }

  // The order of these members matters at the end of a test: they are destroyed from the last to
  // the first, so the runtime goes before the source it points to, and the source before its
  // folder.
  TempContent content;
  std::unique_ptr<LayoutSceneSource> source;  // reads the content written above
  Runtime rt;
};

TEST_F(DeferredLevels, StandDormantWithTheirOwnKeysOnly) {
  GameObject* one = rt.Find("Levels/Level1");
  GameObject* two = rt.Find("Levels/Level2");
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  // A dormant level is a bare object. Finding it by its own path and asking for its child count
  // must not build anything.
  for (GameObject* level : {one, two}) {
    EXPECT_TRUE(level->HasDeferredContents()) << level->name();
    EXPECT_FALSE(level->active_self());
    EXPECT_EQ(level->ChildCount(), 0u);
    EXPECT_TRUE(level->components().empty());
  }
  EXPECT_EQ(one->tag(), "Level");
  // Root keys are worked out through both layers of templates even though the contents are not
  // built: the tag comes from Level2's override, the position from its own key.
  EXPECT_EQ(two->tag(), "Hard");
  EXPECT_EQ(two->transform().local_position, Vec3(5, 0, 0));
  EXPECT_EQ(LoaderProbe::created, 0);
}

TEST_F(DeferredLevels, WakingBuildsTheContentsAndBringsThemAlive) {
  GameObject* level = rt.Find("Levels/Level1");
  // Builds the contents within the call: the checks that follow run without a frame in between.
  level->SetActive(true);
  EXPECT_FALSE(level->HasDeferredContents());
  ASSERT_EQ(level->ChildCount(), 2u);
  auto* probe = level->GetComponent<LoaderProbe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->target, level);  // the object itself, not a copy of its root
  EXPECT_EQ(probe->partner, level->GetComponent<LoaderTarget>());
  // Child(0) is Start, from the template; Finish is reached through the scene the level stands in,
  // so "/" paths still work when the contents are built late.
  EXPECT_EQ(probe->waypoints, (std::vector<GameObject*>{level->Child(0), rt.Find("Finish")}));
  auto* inner = Get<LoaderProbe>(rt, "Levels/Level1/Inner");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->target, rt.Find("Canvas/Fade"));
  EXPECT_EQ(inner->partner, Get<LoaderTarget>(rt, "Finish"));
  // One probe on the level's root and one on Inner, both alive as soon as the level is shown.
  EXPECT_EQ(LoaderProbe::created, 2);
  EXPECT_TRUE(inner->IsActiveAndEnabled());
  // Built once: hiding and showing it again builds nothing more.
  level->SetActive(false);
  level->SetActive(true);
  EXPECT_EQ(level->ChildCount(), 2u);
  EXPECT_EQ(LoaderProbe::created, 2);
  // Waking one level leaves its neighbour dormant.
  EXPECT_TRUE(rt.Find("Levels/Level2")->HasDeferredContents());
}

TEST_F(DeferredLevels, APathIntoALevelBuildsItDormant) {
  // The path goes on past the level's root, so its contents have to be built to answer it, unlike
  // a path that ends at the level.
  GameObject* start = rt.Find("Levels/Level2/Start");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->transform().local_position, Vec3(1, 2, 3));
  // The level stands at (5, 0, 0) and the override moves Start to (1, 2, 3) inside it, so in the
  // world it is at (6, 2, 3).
  EXPECT_EQ(start->Position(), Vec3(6, 2, 3));
  EXPECT_FALSE(rt.Find("Levels/Level2")->active_self());
  // Building and waking are separate: the contents exist now, but the level is still inactive and
  // no OnCreate has run.
  EXPECT_EQ(LoaderProbe::created, 0);  // nothing woke
  EXPECT_TRUE(rt.Find("Levels/Level1")->HasDeferredContents());
}

TEST_F(DeferredLevels, ABrokenLevelSaysWhyAndStaysEmpty) {
  GameObject* level = rt.Find("Levels/Broken");
  // The object itself does become active; it is just its contents that fail to appear.
  level->SetActive(true);
  EXPECT_TRUE(level->active_self());
  rt.Frame(kStep);
  EXPECT_EQ(level->ChildCount(), 0u);
  // A is valid and comes before the faulty B, yet it is missing as well: contents are added
  // completely or not at all.
  EXPECT_EQ(rt.Find("Levels/Broken/A"), nullptr);
  EXPECT_EQ(LoaderProbe::created, 0);
  // Validation looks into deferred contents, so it finds what the successful load let pass. It is
  // the one error for this content, with the object's path in the scene.
  EXPECT_THAT(source->ValidateAll(), ::testing::ElementsAre(HasSubstr("Levels/Broken/B\", LoaderProbe.target: object path \"Nowhere\" not found")));
}

// --- validation -----------------------------------------------------------------------------------

TEST(LoaderValidation, ShippedContentIsSound) {
  // Runs against the game's real content folder, so a mistake in a shipped layout fails this test.
  LayoutSceneSource source(MD_CONTENT_DIR);
  const auto names = source.SceneNames();
  // ASSERT guards the two index reads below, which also pin the order of the first two scenes in
  // the build list.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "Start");
  EXPECT_EQ(names[1], "Menu");
  // Errors are joined into one text, so a failure prints all of them at once.
  std::string report;
  for (const auto& e : source.ValidateAll()) report += e + "\n";
  EXPECT_EQ(report, "");
}

// Shows that validation goes further than loading the listed scenes: it also checks templates that
// no object uses.
TEST(LoaderValidation, ReportsScenesAndTemplatesNoSceneUses) {
  LayoutSceneSource good(kGoodLayouts);
  EXPECT_THAT(good.ValidateAll(), ::testing::IsEmpty());

  TempContent content;
  content.Write("scenes/build.json", R"({"scenes": [
      {"name": "One", "file": "one.json"}, {"name": "Two", "file": "two.json"}]})");
  // The fault is in a local template that the scene's one object does not use.
  content.Write("scenes/one.json", R"({"templates": {"Unused": {"components": [{"type": "Nope"}]}},
                                       "objects": [{"name": "A"}]})");
  content.Write("scenes/two.json", R"({"objects": [{"name": "B", "position": "here"}]})");
  // No scene refers to this template, and its unknown key must be reported all the same.
  content.Write("templates/Lonely.json", R"({"name": "Lonely", "colour": "red"})");
  LayoutSceneSource source(content.dir());
  const auto errors = source.ValidateAll();
  // Exactly three errors, one per faulty file, first the scenes in list order and then the shared
  // template; the indexed checks below depend on both the number and the order.
  ASSERT_EQ(errors.size(), 3u) << ::testing::PrintToString(errors);
  EXPECT_THAT(errors[0], HasSubstr("scenes/one.json, template \"Unused\": object \"Unused\""));
  EXPECT_THAT(errors[1], HasSubstr("scenes/two.json: object \"B\", position"));
  EXPECT_THAT(errors[2], HasSubstr("templates/Lonely.json: object \"Lonely\", colour"));
}

}  // namespace
}  // namespace testing
}  // namespace md
