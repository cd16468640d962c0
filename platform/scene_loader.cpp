#include "platform/scene_loader.h"

// Contents:
//   helpers       error list, file reading, object counting
//   templates     LayoutTemplate, the per-file template sets
//   Builder       turns layout JSON into objects (the FieldContext the codecs talk to)
//   scene build   LayoutSceneBuild: parse, build in slices, resolve references
//   source        LayoutSceneSource: the build list, template lookup, validation

#include "platform/log.h"
#include "platform/registry.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <set>

namespace md {
namespace fs = std::filesystem;

namespace {

// Deeper trees are a broken file, not a layout: the tree code recurses.
constexpr uint32_t kMaxDepth = 256;

// --- helpers --------------------------------------------------------------------------------------

// The errors of one load, capped so a badly broken file stays readable.
class Errors {
 public:
  explicit Errors(size_t cap) : cap_(cap) {}
  void Add(std::string message) {
    if (list_.size() < cap_) list_.push_back(std::move(message));
    else ++dropped_;
  }
  void AddAll(const std::vector<std::string>& messages) {
    for (const auto& m : messages) Add(m);
  }
  bool Empty() const { return list_.empty() && dropped_ == 0; }
  size_t Count() const { return list_.size() + dropped_; }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out = list_;
    if (dropped_) out.push_back("... and " + std::to_string(dropped_) + " more errors");
    return out;
  }
  std::string Joined() const {
    std::string out;
    for (const auto& line : Lines()) out += (out.empty() ? "" : "\n") + line;
    return out;
  }

 private:
  size_t cap_;
  std::vector<std::string> list_;
  size_t dropped_ = 0;
};

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  text.resize(static_cast<size_t>(size));
  in.seekg(0, std::ios::beg);
  in.read(text.data(), size);
  if (!in) return std::nullopt;
  return text;
}

// Reads and parses a file; on failure adds "<label>: ..." (with line and column) and returns false.
bool ReadJson(const fs::path& path, const std::string& label, Json& out, Errors& errors) {
  std::optional<std::string> text = ReadFile(path);
  if (!text) {
    errors.Add(label + ": cannot read " + path.string());
    return false;
  }
  try {
    out = Json::parse(*text);
  } catch (const Json::exception& e) {
    // Drop nlohmann's "[json.exception.parse_error.101] " prefix; the rest has line and column.
    std::string_view what = e.what();
    if (const size_t close = what.find("] "); what.starts_with("[json.") && close != what.npos) {
      what.remove_prefix(close + 2);
    }
    errors.Add(label + ": malformed JSON: " + std::string(what));
    return false;
  }
  return true;
}

// Objects in a list of layout objects, children included (for progress and slice budgets).
size_t CountObjects(const Json& list) {
  size_t count = 0;
  std::vector<const Json*> lists{&list};
  while (!lists.empty()) {
    const Json* l = lists.back();
    lists.pop_back();
    if (!l->is_array()) continue;
    for (const Json& o : *l) {
      ++count;
      if (!o.is_object()) continue;
      if (auto it = o.find("children"); it != o.end()) lists.push_back(&*it);
    }
  }
  return count;
}

std::optional<Vec3> ReadVec3(const Json& j) {
  if (!j.is_array() || j.size() != 3) return std::nullopt;
  Vec3 v;
  for (int i = 0; i < 3; ++i) {
    if (!j[i].is_number()) return std::nullopt;
    v[i] = j[i].get<float>();
  }
  return v;
}

bool SafeRelativeFile(const std::string& file) {
  const fs::path p(file);
  if (file.empty() || !p.is_relative()) return false;
  for (const auto& part : p) {
    if (part == "..") return false;
  }
  return true;
}

}  // namespace

// --- templates ------------------------------------------------------------------------------------

namespace {
class Builder;
}  // namespace

namespace layout_detail {
class LayoutTemplate;

// The templates a scene file carries. Kept for the source's lifetime: components of a live
// scene point at them.
struct TemplateSet {
  std::map<std::string, std::unique_ptr<LayoutTemplate>, std::less<>> templates;
};
}  // namespace layout_detail
using layout_detail::LayoutTemplate;
using layout_detail::TemplateSet;

struct LayoutSceneSource::Impl {
  struct SceneEntry {
    std::string name;
    std::string file;  // under scenes/
  };

  fs::path content_dir;
  LayoutOptions options;
  std::vector<SceneEntry> scenes;
  std::vector<std::string> build_errors;
  std::string build_error;
  std::map<std::string, fs::path, std::less<>> shared_files;  // template name -> file
  std::map<std::string, std::unique_ptr<LayoutTemplate>, std::less<>> shared;
  std::map<std::string, std::unique_ptr<TemplateSet>, std::less<>> locals;  // by scene file
  // Templates replaced by a changed file: a live component may still point at one.
  std::vector<std::unique_ptr<LayoutTemplate>> retired;
  // Validation builds deferred instances at once, so their references to the scene are checked.
  bool build_deferred = false;
  // Templates being built right now, innermost last: a template inside itself never ends.
  std::vector<const LayoutTemplate*> building;

  void ReadBuildList();
  void ListSharedTemplates();
  // A value looked up in a table of tables/ (see the header); null with `error` set when the
  // table, row or column is not there.
  std::optional<Json> TableValue(const Json& ref, std::string& error);
  std::map<std::string, std::optional<Json>, std::less<>> tables;  // by name; empty: unreadable
  std::map<std::string, std::string, std::less<>> table_errors;
  // A template as a layout sees it: the file's own first, then shared. Checked on first use.
  // `check` false: only whether it exists (a deferred instance checks when it is woken).
  LayoutTemplate* Lookup(const TemplateSet* locals, std::string_view name, bool check = true);
  LayoutTemplate* Shared(std::string_view name);
  void Check(const LayoutTemplate& t);
  TemplateSet* RegisterLocals(const std::string& file, const std::string& label, Json* templates,
                              Errors& errors);
};

namespace layout_detail {
class LayoutTemplate final : public Template {
 public:
  enum class State { kUnchecked, kChecking, kSound, kBroken };

  LayoutTemplate(LayoutSceneSource::Impl& owner, std::string name, std::string label, Json json,
                 const TemplateSet* locals)
      : owner_(owner),
        name_(std::move(name)),
        label_(std::move(label)),
        json_(std::move(json)),
        locals_(locals),
        object_count_(CountObjects(Json::array({json_}))) {}

  const std::string& name() const override { return name_; }
  const std::string& label() const { return label_; }
  const Json& json() const { return json_; }
  const TemplateSet* locals() const { return locals_; }
  size_t object_count() const { return object_count_; }

  std::unique_ptr<GameObject> Build() const override;
  // Builds a fresh tree, adding any problem to `errors` (and returning null then). `scene`: the
  // scene build that instances it (see Builder); `checking`: a check of the template alone.
  std::unique_ptr<GameObject> BuildTree(Errors& errors, Builder* scene = nullptr,
                                        bool checking = false) const;
  // Builds the tree with `into` standing for its root: the root's components go on it and its
  // children under it; `into` keeps its own name, tag, active flag and transform. False when
  // something failed (what was added stays, for the caller to remove).
  bool BuildInto(Errors& errors, Builder* scene, GameObject& into) const;

  // Filled by the first check; a broken template never builds.
  mutable State state = State::kUnchecked;
  mutable std::vector<std::string> problems;

 private:
  LayoutSceneSource::Impl& owner_;
  std::string name_;
  std::string label_;  // "templates/Coin.json" or "scenes/start.json, template \"Coin\""
  Json json_;
  const TemplateSet* locals_;
  size_t object_count_;

  std::unique_ptr<GameObject> Build(Errors& errors, Builder* scene, bool checking,
                                    GameObject* into) const;
};
}  // namespace layout_detail

namespace {

// --- Builder --------------------------------------------------------------------------------------

// Builds objects from layout JSON, collecting errors and references to resolve at the end. One
// builder per scene load or template build; its references resolve against its own tree.
class Builder final : public FieldContext {
 public:
  // `template_name` set: a template's tree (one root, named after it unless the layout says).
  // `scene` set: the template is being instanced by that scene file's build, so its references
  // to the scene's objects ("/Canvas/Fade") resolve with the scene's own references. `checking`:
  // a check of the template alone, where such references are taken on trust.
  Builder(LayoutSceneSource::Impl& owner, const TemplateSet* locals, std::string label,
          Errors& errors, const std::string* template_name, Builder* scene = nullptr,
          bool checking = false)
      : owner_(owner),
        locals_(locals),
        label_(std::move(label)),
        errors_(errors),
        template_name_(template_name),
        scene_(scene),
        checking_(checking) {}

  void QueueRoot(const Json& node) { work_.push_back({&node, nullptr, -1, 0}); }
  // The root builds into `into`, an object already in `live`'s scene (see BuildInto). For a
  // scene builder, `live` also answers paths from the scene's roots, once they are built.
  void Into(GameObject* into, const Runtime* live) {
    into_ = into;
    live_ = live;
  }
  void QueueList(const Json& list, GameObject* parent, uint32_t depth) {
    for (size_t i = list.size(); i-- > 0;) {
      work_.push_back({&list[i], parent, static_cast<int>(i), depth});
    }
  }
  bool Building() const { return !work_.empty(); }
  // Lets the builder free each object's JSON once built (the caller owns a mutable document).
  void ConsumeDocument() { consume_ = true; }
  // Builds objects until about `budget` are made; returns how many were.
  size_t BuildSome(size_t budget) {
    size_t made = 0;
    while (!work_.empty() && made < budget) {
      const Work w = work_.back();
      work_.pop_back();
      made += BuildObject(w);
    }
    return made;
  }
  // Runs up to `budget` deferred reference steps; true once all are done.
  bool ResolveSome(size_t budget) {
    const size_t stop = resolved_ + budget;
    while (resolved_ < deferred_.size() && resolved_ < stop) {
      // Moved out first: a step may defer more and grow the list.
      Deferred d = std::move(deferred_[resolved_++]);
      site_ = d.site;
      // A template instance's step that names a scene object waits for the scene's own steps:
      // the object may not be built yet. What it reported on this try is dropped.
      const bool may_hand_on = scene_ && !late_;
      wants_scene_ = false;
      if (may_hand_on) held_.emplace();
      try {
        d.step();
      } catch (const std::exception& e) {
        Fail(e.what());
      }
      if (!may_hand_on) continue;
      std::vector<std::string> held = std::move(*held_);
      held_.reset();
      if (wants_scene_) {
        HandOn(std::move(d.step), d.site);
      } else {
        errors_.AddAll(held);
      }
    }
    if (resolved_ < deferred_.size()) return false;
    deferred_.clear();
    deferred_.shrink_to_fit();
    resolved_ = 0;
    return true;
  }
  std::vector<std::unique_ptr<GameObject>>& roots() { return roots_; }
  // True when some of this template's steps wait in the scene's build (which must then keep
  // this builder until they have run).
  bool HandedOn() const { return handed_on_; }
  void Keep(std::unique_ptr<Builder> b) { kept_.push_back(std::move(b)); }

  // --- FieldContext ---
  void Fail(std::string message) override {
    std::string line = Describe(site_) + ": " + message;
    if (held_) held_->push_back(std::move(line));
    else errors_.Add(std::move(line));
  }
  void Defer(std::function<void()> step) override {
    if (late_) HandOn(std::move(step), site_);
    else deferred_.push_back({std::move(step), site_});
  }
  GameObject* ResolvePath(std::string_view path) override;
  const Template* ResolveTemplate(std::string_view name) override { return UseTemplate(name); }

 private:
  struct Work {
    const Json* node;
    GameObject* parent;
    int index;  // in the parent's list (-1: a template's root)
    uint32_t depth;
  };
  // Where the current read is: for error messages.
  struct Site {
    GameObject* object = nullptr;
    std::string_view component;  // registered class name
    std::string_view key;        // field or object key
    int index = -1;              // element of a list key ("components[2]")
  };
  struct Deferred {
    std::function<void()> step;
    Site site;
  };

  // Queues a step of this template's in the scene's build, to run with this builder's paths.
  void HandOn(std::function<void()> step, const Site& site) {
    handed_on_ = true;
    scene_->deferred_.push_back({[this, step = std::move(step), site] {
                                   late_ = true;
                                   site_ = site;
                                   step();
                                 },
                                 site});
  }
  size_t BuildObject(const Work& w);
  bool ReadObjectKey(GameObject& obj, std::string_view key, const Json& value);
  void ReadComponents(GameObject& obj, const Json& list);
  void ReadFields(Component& c, const ClassInfo& info, const Json& entry);
  void ApplyOverrides(GameObject& root, const Json& list);
  LayoutTemplate* UseTemplate(std::string_view name, bool check = true);
  std::string Describe(const Site& s) const;
  // The root object of `t` without building it: the name, tag, active flag and transform its
  // layout gives the root, through any templates the root is itself an instance of.
  void ApplyRootKeys(const LayoutTemplate& t, GameObject& obj, uint32_t depth);
  void ApplyPlainKeys(GameObject& obj, const Json& node);

  LayoutSceneSource::Impl& owner_;
  const TemplateSet* locals_;
  std::string label_;
  Errors& errors_;
  const std::string* template_name_;
  Builder* scene_;  // the scene build instancing this template (a template builder only)
  bool checking_;
  bool consume_ = false;
  GameObject* into_ = nullptr;        // the object the root builds into (see Into)
  const Runtime* live_ = nullptr;     // the live scene whose roots paths start at
  GameObject* root_ = nullptr;  // a template's root, still known once the tree is handed over
  bool late_ = false;           // running a step from the scene's build
  bool wants_scene_ = false;    // the running step named a scene object too early
  bool handed_on_ = false;
  std::optional<std::vector<std::string>> held_;  // errors of a step that may be handed on
  std::vector<std::unique_ptr<Builder>> kept_;     // template builders with steps handed on here

  Site site_;
  std::vector<Work> work_;
  std::vector<Deferred> deferred_;
  size_t resolved_ = 0;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::map<std::string, GameObject*, std::less<>> root_index_;  // first root of each name
  size_t indexed_roots_ = 0;
  std::set<const LayoutTemplate*> reported_;  // broken templates whose errors are already listed
};

// A deferred template instance: the object stands in the scene with only its own keys, and its
// template's contents are built into it when it is first woken (a dormant level).
class DeferredInstance final : public DeferredContents {
 public:
  DeferredInstance(LayoutSceneSource::Impl& owner, const TemplateSet* locals, std::string label,
                   std::string template_name)
      : owner_(owner),
        locals_(locals),
        label_(std::move(label)),
        node_(Json{{"template", std::move(template_name)}}) {}

  bool Build(GameObject& into) override {
    Errors errors(owner_.options.max_errors);
    const size_t children = into.ChildCount(), components = into.components().size();
    {
      Builder builder(owner_, locals_, label_, errors, nullptr);
      builder.Into(&into, into.owner());
      builder.QueueRoot(node_);
      builder.BuildSome(SIZE_MAX);
      while (!builder.ResolveSome(SIZE_MAX)) {
      }
    }
    if (errors.Empty()) return true;
    Log::Error("{}: \"{}\" could not build its contents:", label_, into.Path());
    for (const auto& line : errors.Lines()) Log::Error("{}", line);
    // Nothing half-made stays: what the build added goes (it never came alive).
    Runtime* rt = into.owner();
    if (!rt) return false;
    for (size_t i = into.ChildCount(); i-- > children;) rt->Destroy(into.Child(i));
    for (size_t i = into.components().size(); i-- > components;) {
      rt->Destroy(into.components()[i].get());
    }
    return false;
  }

 private:
  LayoutSceneSource::Impl& owner_;
  const TemplateSet* locals_;
  std::string label_;
  Json node_;
};

std::string Builder::Describe(const Site& s) const {
  std::string out = label_;
  if (s.object) out += ": object \"" + s.object->Path() + "\"";
  if (!s.component.empty() || !s.key.empty()) {
    out += s.object ? ", " : ": ";
    out += s.component;
    if (!s.component.empty() && !s.key.empty()) out += ".";
    out += s.key;
    if (s.index >= 0) out += "[" + std::to_string(s.index) + "]";
  }
  return out;
}

size_t Builder::BuildObject(const Work& w) {
  const Json& node = *w.node;
  const std::string_view list_key = w.parent ? "children" : (template_name_ ? "" : "objects");
  site_ = Site{w.parent, {}, list_key, w.index};
  if (!node.is_object()) {
    Fail(std::string("expected an object, got ") + node.type_name());
    return 1;
  }
  if (w.depth >= kMaxDepth) {
    Fail("objects nested more than " + std::to_string(kMaxDepth) + " levels deep");
    return 1;
  }

  // A template instance starts from a fresh tree of its template.
  std::unique_ptr<GameObject> owned;
  size_t made = 1;
  const auto template_it = node.find("template");
  const bool instance = template_it != node.end();
  // The root of a build into an existing object (a deferred instance being woken).
  const bool into_root = into_ && !w.parent;
  bool deferred = false;
  if (const auto d = node.find("deferred"); d != node.end()) {
    site_ = Site{w.parent, {}, list_key, w.index};
    if (!instance) Fail("deferred: only a template instance can be deferred");
    else if (!d->is_boolean()) Fail("deferred: expected true or false, got " + d->dump());
    else deferred = d->get<bool>() && !into_root && !owner_.build_deferred;
  }
  LayoutTemplate* deferred_template = nullptr;
  bool placeholder = false;
  std::string default_name = "GameObject";
  if (instance) {
    // Reported at the instance's place in its list ("objects[2]", "children[0]").
    site_ = Site{w.parent, {}, list_key, w.index};
    bool built = false;
    if (!template_it->is_string()) {
      Fail("template: expected a template name, got " + template_it->dump());
    } else {
      default_name = template_it->get<std::string>();
      // A deferred instance's template is checked when it is woken, not at every load.
      if (LayoutTemplate* t = UseTemplate(default_name, !deferred && !into_root)) {
        if (deferred) {
          deferred_template = t;
          owned = std::make_unique<GameObject>(default_name);
          ApplyRootKeys(*t, *owned, w.depth);
          built = true;
        } else if (into_root) {
          built = t->BuildInto(errors_, template_name_ ? scene_ : this, *into_);
          made = std::max<size_t>(1, t->object_count());
        } else {
          owned = t->BuildTree(errors_, template_name_ ? scene_ : this, checking_);
          made = std::max<size_t>(1, t->object_count());
          built = owned != nullptr;
        }
      }
    }
    placeholder = !built;  // keep building what the instance adds, to report all errors
  } else if (template_name_ && !w.parent) {
    default_name = *template_name_;
  }

  GameObject* obj = nullptr;
  if (into_root) {
    obj = into_;
  } else {
    if (!owned) owned = std::make_unique<GameObject>(default_name);
    obj = w.parent ? w.parent->AddChild(std::move(owned)) : roots_.emplace_back(std::move(owned)).get();
  }
  if (template_name_ && !w.parent) root_ = obj;

  site_ = Site{obj, {}, "name"};
  if (into_root) {
    // The object keeps its own name.
  } else if (auto name = node.find("name"); name != node.end()) {
    if (!name->is_string()) {
      Fail(std::string("expected a string, got ") + name->type_name());
    } else if (const auto& text = name->get_ref<const std::string&>();
               text.empty() || text.find('/') != std::string::npos) {
      Fail("a name must be non-empty and have no '/', got \"" + text + "\"");
    } else {
      obj->SetName(text);
    }
  } else if (!instance && !(template_name_ && !w.parent)) {
    site_ = Site{w.parent, {}, list_key, w.index};
    Fail("an object needs a \"name\"");
  }

  const Json* overrides = nullptr;
  for (auto it = node.begin(); it != node.end(); ++it) {
    const std::string& key = it.key();
    if (key == "name" || key == "template" || key == "deferred") continue;
    site_ = Site{obj, {}, key};
    if (ReadObjectKey(*obj, key, *it)) continue;
    if (deferred && (key == "components" || key == "children" || key == "overrides")) {
      Fail("a deferred instance gets its contents from its template when it is first woken; "
           "put components, children and overrides in the template");
    } else if (key == "components") {
      ReadComponents(*obj, *it);
    } else if (key == "children") {
      if (it->is_array()) QueueList(*it, obj, w.depth + 1);
      else Fail("expected a list of objects");
    } else if (key == "overrides" && instance) {
      overrides = &*it;
    } else {
      Fail(instance ? "unknown key (an instance takes template, name, tag, active, position, "
                      "rotation, scale, components, children, overrides)"
                    : "unknown key (an object takes name, tag, active, position, rotation, "
                      "scale, components, children)");
    }
  }
  if (overrides && !placeholder) {
    site_ = Site{obj, {}, "overrides"};
    ApplyOverrides(*obj, *overrides);
  }
  if (deferred_template) {
    obj->SetDeferredContents(std::make_unique<DeferredInstance>(owner_, locals_, label_,
                                                                deferred_template->name()));
  }
  if (consume_) {
    // The scene build owns its document: free what this object used now, so the memory goes in
    // slices instead of one long step at the end. "children" stays: queued work points into it.
    Json& owned_node = const_cast<Json&>(node);
    for (auto it = owned_node.begin(); it != owned_node.end();) {
      if (it.key() == "children") ++it;
      else it = owned_node.erase(it);
    }
  }
  return made;
}

bool Builder::ReadObjectKey(GameObject& obj, std::string_view key, const Json& value) {
  if (into_ && &obj == into_) {
    // Built into an object that already has them (from its own layout, when it was placed).
    return key == "tag" || key == "active" || key == "position" || key == "rotation" ||
           key == "scale";
  }
  if (key == "tag") {
    if (value.is_string()) obj.SetTag(value.get<std::string>());
    else Fail(std::string("expected a string, got ") + value.type_name());
    return true;
  }
  if (key == "active") {
    if (value.is_boolean()) obj.SetActive(value.get<bool>());
    else Fail(std::string("expected true or false, got ") + value.dump());
    return true;
  }
  if (key == "position" || key == "rotation" || key == "scale") {
    const std::optional<Vec3> v = ReadVec3(value);
    if (!v) {
      Fail("expected an array of 3 numbers, got " + value.dump());
    } else if (key == "position") {
      obj.transform().local_position = *v;
    } else if (key == "rotation") {
      obj.transform().local_rotation = EulerDegrees(*v);
    } else {
      obj.transform().local_scale = *v;
    }
    return true;
  }
  return false;
}

void Builder::ApplyPlainKeys(GameObject& obj, const Json& node) {
  // Only what is sound: a broken key is the template's own error, reported by its check.
  if (auto name = node.find("name"); name != node.end() && name->is_string()) {
    const auto& text = name->get_ref<const std::string&>();
    if (!text.empty() && text.find('/') == std::string::npos) obj.SetName(text);
  }
  if (auto tag = node.find("tag"); tag != node.end() && tag->is_string()) {
    obj.SetTag(tag->get<std::string>());
  }
  if (auto active = node.find("active"); active != node.end() && active->is_boolean()) {
    obj.SetActive(active->get<bool>());
  }
  if (auto p = node.find("position"); p != node.end()) {
    if (auto v = ReadVec3(*p)) obj.transform().local_position = *v;
  }
  if (auto r = node.find("rotation"); r != node.end()) {
    if (auto v = ReadVec3(*r)) obj.transform().local_rotation = EulerDegrees(*v);
  }
  if (auto sc = node.find("scale"); sc != node.end()) {
    if (auto v = ReadVec3(*sc)) obj.transform().local_scale = *v;
  }
}

void Builder::ApplyRootKeys(const LayoutTemplate& t, GameObject& obj, uint32_t depth) {
  const Json& root = t.json();
  if (!root.is_object() || depth >= kMaxDepth) return;
  // Named as a build names it: after the innermost template, unless a layout on the way says.
  if (auto inner = root.find("template"); inner != root.end()) {
    LayoutTemplate* it = inner->is_string()
                             ? owner_.Lookup(t.locals(), inner->get_ref<const std::string&>(), false)
                             : nullptr;
    if (it && it != &t) ApplyRootKeys(*it, obj, depth + 1);
  } else {
    obj.SetName(t.name());
  }
  ApplyPlainKeys(obj, root);
  // An instance root's overrides of the root itself.
  if (auto list = root.find("overrides"); list != root.end() && list->is_array()) {
    for (const Json& entry : *list) {
      if (!entry.is_object() || entry.contains("type")) continue;
      const auto path = entry.find("path");
      if (path != entry.end() && !(path->is_string() && (*path == "" || *path == "."))) continue;
      Json keys = entry;
      keys.erase("name");  // an override has no name key
      ApplyPlainKeys(obj, keys);
    }
  }
}

void Builder::ReadComponents(GameObject& obj, const Json& list) {
  if (!list.is_array()) {
    Fail("expected a list of components");
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& entry = list[i];
    site_ = Site{&obj, {}, "components", static_cast<int>(i)};
    const auto type = entry.is_object() ? entry.find("type") : entry.end();
    if (!entry.is_object() || type == entry.end() || !type->is_string()) {
      Fail("expected {\"type\": \"ClassName\", ...}, got " + entry.dump());
      continue;
    }
    const ClassInfo* info = Registry::Global().Find(type->get_ref<const std::string&>());
    if (!info) {
      Fail("unknown component \"" + type->get<std::string>() + "\"");
      continue;
    }
    Component* c = obj.AddComponent(info->create());
    ReadFields(*c, *info, entry);
  }
}

void Builder::ReadFields(Component& c, const ClassInfo& info, const Json& entry) {
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    const std::string& key = it.key();
    if (key == "type" || key == "path") continue;  // "path" only reaches here in overrides
    site_ = Site{&c.game_object(), info.name, key};
    if (key == "enabled") {
      if (it->is_boolean()) c.SetEnabled(it->get<bool>());
      else Fail(std::string("expected true or false, got ") + it->dump());
      continue;
    }
    const FieldInfo* field = info.FindField(key);
    if (!field) {
      std::string known;
      for (const auto& f : info.fields) known += (known.empty() ? "" : ", ") + f.name;
      Fail("unknown field (" + info.name + " has " + (known.empty() ? "no fields" : known) + ")");
      continue;
    }
    site_.key = field->name;  // outlives the document, for deferred steps
    const Json* value = &*it;
    std::optional<Json> looked_up;
    if (value->is_object() && value->contains("table")) {
      std::string error;
      looked_up = owner_.TableValue(*value, error);
      if (!looked_up) {
        Fail(error);
        continue;
      }
      value = &*looked_up;
    }
    try {
      field->read(c, *value, *this);
    } catch (const std::exception& e) {
      Fail(e.what());
    }
  }
}

void Builder::ApplyOverrides(GameObject& root, const Json& list) {
  if (!list.is_array()) {
    Fail("expected a list of overrides");
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& entry = list[i];
    site_ = Site{&root, {}, "overrides", static_cast<int>(i)};
    if (!entry.is_object()) {
      Fail(std::string("expected an object, got ") + entry.type_name());
      continue;
    }
    GameObject* target = &root;
    if (auto path = entry.find("path"); path != entry.end()) {
      if (!path->is_string()) {
        Fail("path: expected a path inside the instance");
        continue;
      }
      const std::string& p = path->get_ref<const std::string&>();
      if (!p.empty() && p != ".") target = root.FindChild(p);
      if (!target) {
        Fail("path: the instance has no object \"" + p + "\"");
        continue;
      }
    }
    if (auto type = entry.find("type"); type != entry.end()) {
      const ClassInfo* info =
          type->is_string() ? Registry::Global().Find(type->get_ref<const std::string&>()) : nullptr;
      if (!info) {
        Fail("unknown component " + type->dump());
        continue;
      }
      Component* c = target->GetComponent(info->name);
      if (!c) {
        Fail("\"" + target->Path() + "\" has no " + info->name + " component");
        continue;
      }
      ReadFields(*c, *info, entry);
      continue;
    }
    for (auto it = entry.begin(); it != entry.end(); ++it) {
      if (it.key() == "path") continue;
      site_ = Site{target, {}, it.key()};
      if (!ReadObjectKey(*target, it.key(), *it)) {
        Fail("unknown key (an override sets fields with \"type\", or tag, active, position, "
             "rotation, scale)");
      }
    }
  }
}

GameObject* Builder::ResolvePath(std::string_view path) {
  GameObject* at = nullptr;
  std::string_view rest = path;
  auto not_found = [&](const std::string& why) {
    Fail("object path \"" + std::string(path) + "\" not found: " + why);
    return nullptr;
  };
  if (template_name_ && rest.starts_with('/')) {
    if (late_) return scene_->ResolvePath(rest.substr(1));
    if (scene_) {
      wants_scene_ = true;
      return nullptr;
    }
    if (checking_) return nullptr;
    return not_found("it names an object of a scene, and only a scene file's copy of the "
                     "template has one");
  }
  if (template_name_) {
    if (!root_) return not_found("the template has no root");
    at = root_;
    if (rest == ".") rest = {};
  } else {
    if (rest.starts_with('/')) rest.remove_prefix(1);  // written as a template would
    if (rest.empty()) return not_found("the path is empty");
    const size_t slash = rest.find('/');
    const std::string_view first = rest.substr(0, slash);
    if (live_) {
      for (const auto& r : live_->roots()) {
        if (r->name() == first && !r->IsDestroyed()) {
          at = r.get();
          break;
        }
      }
    } else {
      for (; indexed_roots_ < roots_.size(); ++indexed_roots_) {
        GameObject* r = roots_[indexed_roots_].get();
        root_index_.emplace(r->name(), r);
      }
      if (const auto it = root_index_.find(first); it != root_index_.end()) at = it->second;
    }
    if (!at) return not_found("no root object \"" + std::string(first) + "\"");
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  }
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    GameObject* next = part.empty() ? nullptr : at->FindChild(part);
    if (!next) {
      return not_found("\"" + at->Path() + "\" has no child \"" + std::string(part) + "\"" +
                       (at->HasDeferredContents()
                            ? " (it is deferred: its contents are built when it is first woken)"
                            : ""));
    }
    at = next;
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  }
  return at;
}

LayoutTemplate* Builder::UseTemplate(std::string_view name, bool check) {
  LayoutTemplate* t = owner_.Lookup(locals_, name, check);
  if (!t) {
    Fail("unknown template \"" + std::string(name) + "\"");
    return nullptr;
  }
  if (t->state == LayoutTemplate::State::kBroken) {
    Fail("template \"" + std::string(name) + "\" has errors");
    if (reported_.insert(t).second) errors_.AddAll(t->problems);
    return nullptr;
  }
  return t;
}

}  // namespace

std::unique_ptr<GameObject> LayoutTemplate::BuildTree(Errors& errors, Builder* scene,
                                                      bool checking) const {
  return Build(errors, scene, checking, nullptr);
}

bool LayoutTemplate::BuildInto(Errors& errors, Builder* scene, GameObject& into) const {
  const size_t before = errors.Count();
  Build(errors, scene, false, &into);
  return errors.Count() == before;
}

std::unique_ptr<GameObject> LayoutTemplate::Build(Errors& errors, Builder* scene, bool checking,
                                                  GameObject* into) const {
  auto& stack = owner_.building;
  if (auto self = std::find(stack.begin(), stack.end(), this); self != stack.end()) {
    std::string chain;
    for (auto it = self; it != stack.end(); ++it) chain += (*it)->name() + " -> ";
    errors.Add(label_ + ": template \"" + name_ + "\" contains itself (" + chain + name_ + ")");
    return nullptr;
  }
  stack.push_back(this);
  struct Pop {
    std::vector<const LayoutTemplate*>& stack;
    ~Pop() { stack.pop_back(); }
  } pop{stack};

  const size_t before = errors.Count();
  auto builder = std::make_unique<Builder>(owner_, locals_, label_, errors, &name_, scene, checking);
  builder->Into(into, nullptr);
  builder->QueueRoot(json_);
  builder->BuildSome(SIZE_MAX);
  builder->ResolveSome(SIZE_MAX);
  std::unique_ptr<GameObject> tree;
  if (errors.Count() == before && builder->roots().size() == 1) {
    tree = std::move(builder->roots().front());
  }
  // Steps waiting in the scene's build point into this builder (and, when the copy failed, into
  // the tree it still holds): both live as long as that build.
  if (builder->HandedOn()) scene->Keep(std::move(builder));
  return tree;
}

std::unique_ptr<GameObject> LayoutTemplate::Build() const {
  owner_.Check(*this);
  if (state == State::kBroken) {
    for (const auto& p : problems) Log::Error("{}", p);
    return nullptr;
  }
  Errors errors(owner_.options.max_errors);
  std::unique_ptr<GameObject> tree = BuildTree(errors);
  for (const auto& line : errors.Lines()) Log::Error("{}", line);
  return tree;
}

// --- scene build ----------------------------------------------------------------------------------

namespace {

class LayoutSceneBuild final : public SceneBuild {
 public:
  // A non-empty `error` gives a build that fails at once with it.
  LayoutSceneBuild(LayoutSceneSource::Impl& owner, std::string file, std::string error = {})
      : owner_(owner),
        file_(std::move(file)),
        label_("scenes/" + file_),
        errors_(owner.options.max_errors) {
    if (!error.empty()) {
      errors_.Add(std::move(error));
      Finish();
    }
  }

  bool Step() override {
    switch (phase_) {
      case Phase::kParse:
        if (!Parse()) {
          Finish();
          return true;
        }
        phase_ = Phase::kBuild;
        return false;
      case Phase::kBuild:
        built_ += builder_->BuildSome(std::max<size_t>(1, owner_.options.objects_per_step));
        if (!builder_->Building()) phase_ = Phase::kResolve;
        return false;
      case Phase::kResolve:
        if (!builder_->ResolveSome(std::max<size_t>(1, owner_.options.references_per_step))) {
          return false;
        }
        Finish();
        return true;
      case Phase::kDone:
        return true;
    }
    return true;
  }

  float Progress() const override {
    if (phase_ == Phase::kDone) return 1.0f;
    if (phase_ == Phase::kParse) return 0.0f;
    // Parsing and resolving count as one object each.
    const double done = 1.0 + static_cast<double>(std::min(built_, total_)) +
                        (phase_ == Phase::kResolve ? 1.0 : 0.0);
    return static_cast<float>(std::min(0.99, done / static_cast<double>(total_ + 3)));
  }
  bool Failed() const override { return failed_; }
  std::string Error() const override { return errors_.Joined(); }
  std::vector<std::string> ErrorLines() const { return errors_.Lines(); }
  std::vector<std::unique_ptr<GameObject>> TakeRoots() override {
    if (phase_ != Phase::kDone || failed_ || !builder_) return {};
    return std::move(builder_->roots());
  }

 private:
  enum class Phase { kParse, kBuild, kResolve, kDone };

  // Reads the file and queues its roots; false when there is nothing to build.
  bool Parse() {
    if (!ReadJson(owner_.content_dir / "scenes" / file_, label_, doc_, errors_)) return false;
    if (!doc_.is_object()) {
      errors_.Add(label_ + ": expected {\"objects\": [...]}, got " + doc_.type_name());
      return false;
    }
    Json* templates = nullptr;
    const Json* objects = nullptr;
    for (auto it = doc_.begin(); it != doc_.end(); ++it) {
      if (it.key() == "templates") templates = &*it;
      else if (it.key() == "objects") objects = &*it;
      else errors_.Add(label_ + ": " + it.key() + ": unknown key (a scene has objects, templates)");
    }
    const TemplateSet* locals = owner_.RegisterLocals(file_, label_, templates, errors_);
    builder_ = std::make_unique<Builder>(owner_, locals, label_, errors_, nullptr);
    builder_->ConsumeDocument();
    if (!objects) {
      errors_.Add(label_ + ": a scene needs \"objects\", the list of its root objects");
    } else if (!objects->is_array()) {
      errors_.Add(label_ + ": objects: expected a list of objects");
    } else {
      total_ = CountObjects(*objects);
      builder_->QueueList(*objects, nullptr, 0);
    }
    return true;
  }

  void Finish() {
    phase_ = Phase::kDone;
    failed_ = !errors_.Empty();
    if (failed_) builder_.reset();  // drop the half-built tree now, not with the operation
    doc_ = Json();
  }

  LayoutSceneSource::Impl& owner_;
  std::string file_;
  std::string label_;
  Errors errors_;
  Json doc_;
  std::unique_ptr<Builder> builder_;
  Phase phase_ = Phase::kParse;
  size_t total_ = 0;
  size_t built_ = 0;
  bool failed_ = false;
};

}  // namespace

// --- source ---------------------------------------------------------------------------------------

void LayoutSceneSource::Impl::ReadBuildList() {
  const std::string label = "scenes/build.json";
  Errors errors(options.max_errors);
  Json doc;
  if (ReadJson(content_dir / "scenes" / "build.json", label, doc, errors)) {
    const auto list = doc.is_object() ? doc.find("scenes") : doc.end();
    if (!doc.is_object() || list == doc.end() || !list->is_array()) {
      errors.Add(label + ": expected {\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}");
    } else {
      std::set<std::string, std::less<>> names;
      for (size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        const std::string where = label + ": scenes[" + std::to_string(i) + "]: ";
        const bool shaped = entry.is_object() && entry.size() == 2 && entry.contains("name") &&
                            entry["name"].is_string() && entry.contains("file") &&
                            entry["file"].is_string();
        if (!shaped) {
          errors.Add(where + "expected {\"name\": \"Scene Name\", \"file\": \"scene.json\"}, got " +
                     entry.dump());
          continue;
        }
        SceneEntry scene{entry["name"].get<std::string>(), entry["file"].get<std::string>()};
        if (scene.name.empty()) errors.Add(where + "the scene name is empty");
        else if (!names.insert(scene.name).second) {
          errors.Add(where + "scene \"" + scene.name + "\" is listed twice");
        }
        if (!SafeRelativeFile(scene.file)) {
          errors.Add(where + "file \"" + scene.file + "\" must be a path inside scenes/");
        }
        scenes.push_back(std::move(scene));
      }
      if (list->empty()) errors.Add(label + ": the build has no scenes");
    }
  }
  build_errors = errors.Lines();
  build_error = errors.Joined();
  if (!build_error.empty()) {
    scenes.clear();
    Log::Error("{}", build_error);
  }
}

void LayoutSceneSource::Impl::ListSharedTemplates() {
  // Levels are templates too, in a folder of their own. Templates may be grouped in folders
  // under templates/ (one screen's pieces together); a template's name is still its file stem.
  for (const char* folder : {"templates", "levels"}) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(content_dir / folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      if (it->path().extension() == ".json" && it->is_regular_file(ec)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());  // the same winner on every file system
    for (const fs::path& file : files) {
      const auto [at, added] = shared_files.emplace(file.stem().string(), file);
      if (added) continue;
      const std::string error = file.lexically_relative(content_dir).generic_string() +
                                ": template \"" + at->first + "\" is also " +
                                at->second.lexically_relative(content_dir).generic_string();
      build_errors.push_back(error);
      Log::Error("{}", error);
    }
  }
}

std::optional<Json> LayoutSceneSource::Impl::TableValue(const Json& ref, std::string& error) {
  const auto name = ref.find("table");
  const auto column = ref.find("column");
  const auto row = ref.find("row");
  const auto count = ref.find("count");
  const bool counted = count != ref.end() && count->is_string() && *count == "rows" && ref.size() == 2u;
  const bool shaped = counted || (name->is_string() && column != ref.end() && column->is_string() &&
                                  (row == ref.end() || row->is_number_unsigned()) &&
                                  ref.size() == (row == ref.end() ? 2u : 3u));
  if (!shaped || !name->is_string()) {
    error = "a table value is {\"table\": name, \"column\": name} (the whole column), with "
            "\"row\": n (one cell, rows from 1) or {\"table\": name, \"count\": \"rows\"}, got " +
            ref.dump();
    return std::nullopt;
  }
  const std::string& table_name = name->get_ref<const std::string&>();
  auto it = tables.find(table_name);
  if (it == tables.end()) {
    const std::string label = "tables/" + table_name + ".json";
    std::optional<Json> rows;
    Errors errors(1);
    Json doc;
    const fs::path folder = content_dir / "tables" / table_name;
    std::error_code ec;
    if (!SafeRelativeFile(table_name) || table_name.find('/') != std::string::npos) {
      errors.Add(label + ": not a table name");
    } else if (fs::is_directory(folder, ec)) {
      // A folder of files, one row each, in the order of their names.
      std::vector<fs::path> files;
      for (fs::directory_iterator f(folder, ec), end; !ec && f != end; f.increment(ec)) {
        if (f->path().extension() == ".json") files.push_back(f->path());
      }
      std::sort(files.begin(), files.end());
      rows = Json::array();
      for (const fs::path& file : files) {
        const std::string row_label = "tables/" + table_name + "/" + file.filename().string();
        Json row;
        if (!ReadJson(file, row_label, row, errors)) break;
        if (!row.is_object()) {
          errors.Add(row_label + ": expected an object of columns");
          break;
        }
        rows->push_back(std::move(row));
      }
      if (!errors.Empty()) rows.reset();
    } else if (ReadJson(content_dir / "tables" / (table_name + ".json"), label, doc, errors)) {
      const bool all_objects = doc.is_array() && std::all_of(doc.begin(), doc.end(), [](const Json& r) {
                                 return r.is_object();
                               });
      if (all_objects) rows = std::move(doc);
      else errors.Add(label + ": expected a list of rows, each an object of columns");
    }
    table_errors[table_name] = errors.Joined();
    it = tables.emplace(table_name, std::move(rows)).first;
  }
  if (!it->second) {
    error = table_errors[table_name];
    return std::nullopt;
  }
  const Json& rows = *it->second;
  if (counted) return Json(rows.size());
  const std::string& col = column->get_ref<const std::string&>();
  auto cell = [&](size_t index) -> const Json* {
    const auto c = rows[index].find(col);
    if (c != rows[index].end()) return &*c;
    error = "table \"" + table_name + "\": row " + std::to_string(index + 1) + " has no \"" + col +
            "\"";
    return nullptr;
  };
  if (row != ref.end()) {
    const auto n = row->get<uint64_t>();
    if (n < 1 || n > rows.size()) {
      error = "table \"" + table_name + "\" has rows 1 to " + std::to_string(rows.size()) +
              ", not " + std::to_string(n);
      return std::nullopt;
    }
    const Json* c = cell(n - 1);
    if (!c) return std::nullopt;
    return *c;
  }
  Json out = Json::array();
  for (size_t i = 0; i < rows.size(); ++i) {
    const Json* c = cell(i);
    if (!c) return std::nullopt;
    out.push_back(*c);
  }
  return out;
}

LayoutTemplate* LayoutSceneSource::Impl::Shared(std::string_view name) {
  if (auto it = shared.find(name); it != shared.end()) return it->second.get();
  const auto file = shared_files.find(name);
  if (file == shared_files.end()) return nullptr;
  const std::string label = file->second.lexically_relative(content_dir).generic_string();
  Errors errors(options.max_errors);
  Json json;
  ReadJson(file->second, label, json, errors);
  auto t = std::make_unique<LayoutTemplate>(*this, std::string(name), label, std::move(json),
                                            nullptr);
  if (!errors.Empty()) {
    t->state = LayoutTemplate::State::kBroken;
    t->problems = errors.Lines();
  }
  return shared.emplace(std::string(name), std::move(t)).first->second.get();
}

LayoutTemplate* LayoutSceneSource::Impl::Lookup(const TemplateSet* set, std::string_view name,
                                                bool check) {
  LayoutTemplate* t = nullptr;
  if (set) {
    if (auto it = set->templates.find(name); it != set->templates.end()) t = it->second.get();
  }
  if (!t) t = Shared(name);
  if (t && check) Check(*t);
  return t;
}

void LayoutSceneSource::Impl::Check(const LayoutTemplate& t) {
  // A template met again while it is being checked (a field naming its own template) counts as
  // sound for now; its check decides.
  if (t.state != LayoutTemplate::State::kUnchecked) return;
  t.state = LayoutTemplate::State::kChecking;
  Errors errors(options.max_errors);
  t.BuildTree(errors, nullptr, true);
  t.problems = errors.Lines();
  t.state = errors.Empty() ? LayoutTemplate::State::kSound : LayoutTemplate::State::kBroken;
}

TemplateSet* LayoutSceneSource::Impl::RegisterLocals(const std::string& file,
                                                     const std::string& label, Json* templates,
                                                     Errors& errors) {
  auto& slot = locals[file];
  if (!slot) slot = std::make_unique<TemplateSet>();
  TemplateSet& set = *slot;
  std::map<std::string, std::unique_ptr<LayoutTemplate>, std::less<>> next;
  if (templates && !templates->is_object()) {
    errors.Add(label + ": templates: expected {\"Name\": {object}, ...}");
  } else if (templates) {
    for (auto& item : templates->items()) {
      const std::string& name = item.key();
      // An unchanged template keeps its identity (and its check) across loads of the scene.
      auto old = set.templates.find(name);
      if (old != set.templates.end() && old->second->json() == item.value()) {
        next.emplace(name, std::move(old->second));
        set.templates.erase(old);
        continue;
      }
      next.emplace(name, std::make_unique<LayoutTemplate>(
                             *this, name, label + ", template \"" + name + "\"",
                             std::move(item.value()), &set));
    }
  }
  for (auto& [name, t] : set.templates) retired.push_back(std::move(t));
  set.templates = std::move(next);
  return &set;
}

LayoutSceneSource::LayoutSceneSource(fs::path content_dir, LayoutOptions options)
    : impl_(std::make_unique<Impl>()) {
  impl_->content_dir = std::move(content_dir);
  impl_->options = options;
  impl_->ReadBuildList();
  impl_->ListSharedTemplates();
}

LayoutSceneSource::~LayoutSceneSource() = default;

std::vector<std::string> LayoutSceneSource::SceneNames() const {
  std::vector<std::string> out;
  out.reserve(impl_->scenes.size());
  for (const auto& s : impl_->scenes) out.push_back(s.name);
  return out;
}

std::unique_ptr<SceneBuild> LayoutSceneSource::Begin(std::string_view name) {
  if (!impl_->build_error.empty()) {
    return std::make_unique<LayoutSceneBuild>(*impl_, "build.json", impl_->build_error);
  }
  for (const auto& s : impl_->scenes) {
    if (s.name == name) return std::make_unique<LayoutSceneBuild>(*impl_, s.file);
  }
  std::string known;
  for (const auto& s : impl_->scenes) known += (known.empty() ? "" : ", ") + s.name;
  return std::make_unique<LayoutSceneBuild>(
      *impl_, "build.json",
      "scenes/build.json: scene \"" + std::string(name) + "\" is not in the build list (" +
          known + ")");
}

const std::string& LayoutSceneSource::BuildListError() const { return impl_->build_error; }

const fs::path& LayoutSceneSource::content_dir() const { return impl_->content_dir; }

const Template* LayoutSceneSource::FindTemplate(std::string_view name, std::string* error) {
  LayoutTemplate* t = impl_->Lookup(nullptr, name);
  if (!t) {
    if (error) *error = "unknown template \"" + std::string(name) + "\"";
    return nullptr;
  }
  if (t->state == LayoutTemplate::State::kBroken) {
    if (error) {
      error->clear();
      for (const auto& p : t->problems) *error += (error->empty() ? "" : "\n") + p;
    }
    return nullptr;
  }
  return t;
}

std::vector<std::string> LayoutSceneSource::ValidateAll() {
  std::vector<std::string> out;
  std::set<std::string> seen;  // a broken template shows up once, not once per scene using it
  auto add = [&](const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
      if (seen.insert(line).second) out.push_back(line);
    }
  };
  add(impl_->build_errors);
  for (const auto& scene : impl_->scenes) {
    impl_->build_deferred = true;
    LayoutSceneBuild build(*impl_, scene.file);
    while (!build.Step()) {
    }
    impl_->build_deferred = false;
    add(build.ErrorLines());
    if (auto set = impl_->locals.find(scene.file); set != impl_->locals.end()) {
      for (const auto& [name, t] : set->second->templates) {
        if (impl_->Lookup(set->second.get(), name)->state == LayoutTemplate::State::kBroken) {
          add(t->problems);
        }
      }
    }
  }
  for (const auto& [name, file] : impl_->shared_files) {
    LayoutTemplate* t = impl_->Lookup(nullptr, name);
    if (t->state == LayoutTemplate::State::kBroken) add(t->problems);
  }
  return out;
}

}  // namespace md
