#pragma once
// Scene layouts as data: the build's scene list, scene files and templates, read from JSON.
//
// Content folder:
//   scenes/build.json        the build's scene list; position 0 is the start-up scene
//   scenes/<file>.json       one scene layout per file
//   templates/<Name>.json    shared templates, one per file, the name is the file stem; also in
//                            folders under templates/ (templates/menu/<Name>.json), one name space
//   levels/<Name>.json       the mission's levels: shared templates like the others
//
// build.json:
//   {"scenes": [{"name": "Start", "file": "start.json"},
//               {"name": "Vehicle Selection", "file": "vehicle_selection.json"}]}
//
// A scene file:
//   {"templates": {"Coin": <object>, ...},     optional; wins over a shared template of that name
//    "objects": [<object>, ...]}               the scene's roots, in order
//
// An object:
//   {"name": "Accept",                         required (a template root defaults to its name)
//    "tag": "Player", "active": false,         optional (defaults "Untagged", true)
//    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//    "components": [{"type": "Button", "enabled": false, "<field>": <value>, ...}, ...],
//    "children": [<object>, ...]}
//
// A template instance, anywhere an object may stand (also as a template's own root):
//   {"template": "LoadingOverlay", "name": "Overlay", "active": false, "position": [...], ...,
//    "components": [...], "children": [...],    added to the instance's root
//    "overrides": [{"path": "Panel/Title", "type": "Text", "text": "Loading"},
//                  {"path": "Panel", "active": false}]}
//   An override's path is relative to the instance's root ("" or absent: the root itself). With a
//   "type" it sets fields (and "enabled") of the first component of that class there; without, it
//   sets "tag", "active", "position", "rotation" or "scale" of that object.
//
// A deferred instance (the mission's dormant levels):
//   {"template": "Level7", "deferred": true, "name": ..., "active": ..., "position": [...], ...}
//   The load makes only the object itself: the name, tag, active flag and transform its template
//   gives its root (through any templates that root is an instance of), then the instance's own.
//   The root's components and the children are built into that object the first time it is
//   woken or a path goes into it (GameObject::SetDeferredContents), with its references to the
//   scene resolved against the live scene. Such an instance takes no components, children or
//   overrides of its own. Validation builds it at once, like any other instance.
//
// A field value may come from a table of content/tables/ (a list of rows, each an object of
// columns, in <name>.json; or a folder <name>/ of files, one row each in file-name order):
//   {"table": "levels", "column": "time"}             the whole column, as a list
//   {"table": "levels", "row": 2, "column": "name"}   one cell (rows count from 1)
//   {"table": "levels", "count": "rows"}              how many rows it has
//
// Field values go through the registry's codecs (platform/registry.h): numbers, strings,
// booleans, [x, y(, z, w)] vectors, enums by name, lists, object references and component
// references by path, template names, and button bindings
//   {"target": "Canvas/Menu", "call": "MenuController.Open", "arg": "Garage"}.
// Reference paths start at the scene's roots ("Canvas/Panel/Accept"). Inside a template they are
// relative to the template's root ("Mesh/Wheel"; "" or "." is the root). Paths written in a
// scene's overrides belong to the scene, so they start at the scene's roots too. A template's
// path with a leading "/" names an object of the scene that instances it ("/Canvas/Fade"): it
// resolves with the scene's own references, once the whole scene is built, and fails in a copy
// made at run time (Template::Build), which has no scene. A scene may write "/" too.
//
// Nothing comes alive while a scene or template is built: components get their fields but no hook
// runs until the runtime adopts the tree. A bad layout fails the load with every error found
// (up to a cap), each naming the file, the object path and the field.

#include "platform/runtime.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace md {

struct LayoutOptions {
  // A background load builds this many objects per frame, then resolves this many references.
  // Around a millisecond each on a phone.
  size_t objects_per_step = 256;
  size_t references_per_step = 2048;
  size_t max_errors = 50;  // per file; the rest are counted
};

// Lives as long as the runtime that uses it: builds and templates (which components keep) point
// into it.
class LayoutSceneSource final : public SceneSource {
 public:
  // Reads scenes/build.json under `content_dir` and lists the templates' files. Problems with the
  // list are kept in BuildListError() and fail every load.
  explicit LayoutSceneSource(std::filesystem::path content_dir, LayoutOptions options = {});
  ~LayoutSceneSource() override;
  LayoutSceneSource(const LayoutSceneSource&) = delete;
  LayoutSceneSource& operator=(const LayoutSceneSource&) = delete;

  std::vector<std::string> SceneNames() const override;
  // Never null: a scene missing from the list gives a build that fails with that message.
  std::unique_ptr<SceneBuild> Begin(std::string_view name) override;

  const std::string& BuildListError() const;
  const std::filesystem::path& content_dir() const;

  // A shared template, checked on first use. Null (with `error` set) when unknown or broken.
  // Templates live as long as the source, so components may keep pointers to them.
  const Template* FindTemplate(std::string_view name, std::string* error = nullptr);

  // Builds every scene of the list (deferred instances too), every scene's own templates and
  // every shared template, and returns every error found (empty: the content is sound).
  std::vector<std::string> ValidateAll();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace md
