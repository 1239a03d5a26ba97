// Scene files and templates in JSON: builds object trees into the engine, binding component fields
// by name through the registry's codecs. Depends on engine/core (Engine, GameObject, Registry,
// LoadContext, Value) and engine/platform/log.h; the JSON itself is read by json_reader.h.
//
// A scene file, assets/scenes/<name>.json:
//   { "scene": "Menu",
//     "objects": [
//       { "name": "Canvas", "tag": "Untagged", "active": true, "layer": 0, "survivesSceneLoads": false,
//         "position": [0, 0, 0], "rotation": [0, 0, 0, 1] or {"euler": [0, 90, 0]}, "scale": [1, 1, 1],
//         "template": "$template/name",
//         "components": [ { "type": "Button", "enabled": true,
//                           "fields": { "interactable": true,
//                                       "onClick": [ {"target": "@Canvas/Menu#Menu", "operation": "OnPlayAtMenu"} ] } } ],
//         "children": [ ... ] } ] }
// Every key of an object entry is optional (the name defaults to "GameObject").
// A template file, assets/templates/<name>.json, has the same form with one root entry under
// "object" (or "objects" holding exactly one entry).
//
// "template": the object is built from that template, then the entry is applied over it: its values
// replace the template root's, each component entry fills the template's next component of that
// type (or adds one when none is left), each child entry whose name matches a template child is
// applied over that child (else it is a new child).
//
// References, resolved once every object of the file exists and before anything wakes:
//   "@A/B/C"        the object at that path of names from the file's roots (first match in file order)
//   "@A/B#Type"     the component of that type (or a derived one) on that object
//   "@A/B" in a component-typed field: the first component of the field's type on that object.
// A template's references resolve inside the template's own tree (its root's name comes first).
// "$template/name" values are kept as names; the engine builds the template when asked.
// Text assets and pictures name files inside the asset folder; absolute paths and ".." are refused.
//
// Problems are logged as errors, one line each, "<file>: <Object/Path>: <Type>.<field>: <what>",
// kept in lastReport(), and the rest of the file still loads (a member written twice: the first
// is used). A text that is not JSON loads nothing and names the line and column.
// Templates nest at most 32 deep and objects (templates included) at most 128 deep: past that the
// entry is reported with the chain of templates and left out, so no file can exhaust the stack.
// docs/scene-format.md describes the format for the people who write scenes.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

class SceneIO {
public:
    // The folder holding scenes/, templates/ and the files that text assets and pictures name.
    // Default "assets" (relative to the working folder); the app sets it at start-up.
    static void setAssetRoot(std::string dir);
    static const std::string& assetRoot();

    // Installs the scene loader (scenes/<name>.json) and the template loader (templates/<name>.json).
    // Every Engine gets them through the scene_io engine module.
    static void install(Engine& e);

    // Builds the file's root objects into `e`. Inside the engine's scene load nothing wakes here (the
    // engine wakes the new roots); called on its own, the new roots are woken before it returns.
    // False when the text is not a scene file at all (nothing built).
    static bool loadSceneText(Engine& e, std::string_view jsonText, const std::string& fileLabel);

    // A new detached copy of the template, not woken; the caller owns it. Null when the template
    // file is missing or unreadable. The file is parsed once and kept.
    static GameObject* buildTemplate(Engine& e, const std::string& name);

    // Forget parsed templates (they are read again when next used).
    static void clearTemplateCache();

    // Maps a scene name to the file (in scenes/, without ".json") that carries it; an empty answer
    // keeps the name. Lets a setting pick between two files for one scene name.
    static void setSceneFileResolver(std::function<std::string(const std::string& sceneName)> resolver);
    static std::string sceneFileFor(const std::string& sceneName);

    // The problems of the last scene load or template build, each "<file>: <path>: <what>".
    static const std::vector<std::string>& lastReport();
};

}  // namespace engine
