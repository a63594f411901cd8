// Text assets: the blur shader and the UI-editor documents.
#include "generators.h"

#include <fstream>
#include <map>
#include <string>

namespace assetgen {

namespace {

// Fragment shader of makeNodeBlur. The vertex stage hands over the texture coordinate and the
// node colour; the node's texture is bound to u_texture.
constexpr const char* kBlurShader = R"(// Blur for a picture node: averages sampleNum x sampleNum taps spread over
// blurRadius pixels around each fragment, weighted towards the centre.
#ifdef GL_ES
precision mediump float;
#endif

varying vec4 v_color;
varying vec2 v_texCoord;

uniform sampler2D u_texture;
uniform vec2 resolution;    // size of the node's texture, in pixels
uniform float blurRadius;   // reach of the blur, in pixels (0 leaves the picture sharp)
uniform float sampleNum;    // taps per axis, 1 to 15 (7 by default)

const int MAX_TAPS = 15;

vec4 blur(vec2 p) {
    float n = clamp(floor(sampleNum), 1.0, float(MAX_TAPS));
    if (blurRadius <= 0.0 || n < 2.0) {
        return texture2D(u_texture, p);
    }
    vec2 unit = 1.0 / max(resolution, vec2(1.0));
    float spacing = 2.0 * blurRadius / (n - 1.0);
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = 0; i < MAX_TAPS; ++i) {
        if (float(i) >= n) break;
        for (int j = 0; j < MAX_TAPS; ++j) {
            if (float(j) >= n) break;
            vec2 offset = (vec2(float(i), float(j)) - vec2((n - 1.0) * 0.5)) * spacing;
            float weight = 1.0 / (1.0 + dot(offset, offset) / (blurRadius * blurRadius));
            sum += texture2D(u_texture, p + offset * unit) * weight;
            total += weight;
        }
    }
    return sum / total;
}

void main() {
    gl_FragColor = blur(v_texCoord) * v_color;
}
)";

// Shared last step of writeShader and writeUiDocument. It replaces an existing file and does not
// create missing folders, so the folder of outPath has to be there beforehand.
bool writeText(const std::string& outPath, const std::string& text, std::string& err) {
    // Binary mode keeps the line ends exactly as they stand in the literals; text mode would turn
    // them into CR LF on Windows.
    std::ofstream out(outPath, std::ios::binary);
    out << text;
    // One test covers two failures: if the file could not be opened the stream is already in a
    // failed state and the insertion above does nothing.
    if (!out) {
        // Replaces whatever err held, unlike runProgram in the sound generator, which appends.
        err = "cannot write " + outPath;
        return false;
    }
    return true;
}

// UI documents (docs/ui-document-format.md). Roots are 960 x 640 so children use screen
// coordinates once the game centres the root. Frame 0 of every timeline is the hidden pose:
// panels wait above the screen, so their buttons cannot be touched while hidden.
constexpr const char* kExitMenu = R"({
  "version": 1,
  "fps": 60,
  "root": {
    "name": "exitMenuRoot", "type": "node", "size": [960, 640],
    "children": [
      { "name": "shade", "type": "sprite", "picture": "black.png",
        "position": [480, 320], "size": [960, 640], "opacity": 0 },
      { "name": "text", "type": "sprite", "picture": "ExitMenu/panel.png",
        "position": [480, 900], "z": 1,
        "children": [
          { "name": "yes", "type": "button", "picture": "ExitMenu/yes.png",
            "pressedPicture": "ExitMenu/yes.png", "position": [140, 80] },
          { "name": "no", "type": "button", "picture": "ExitMenu/no.png",
            "pressedPicture": "ExitMenu/no.png", "position": [380, 80] }
        ] }
    ]
  },
  "timeline": {
    "duration": 30,
    "animations": [
      { "name": "exitIn", "start": 0, "end": 15 },
      { "name": "exitOut", "start": 15, "end": 30 }
    ],
    "tracks": [
      { "node": "text", "property": "position",
        "keys": [ { "frame": 0, "value": [480, 900], "ease": "out" },
                  { "frame": 15, "value": [480, 320], "ease": "in" },
                  { "frame": 30, "value": [480, 900] } ] },
      { "node": "shade", "property": "opacity",
        "keys": [ { "frame": 0, "value": 0 },
                  { "frame": 15, "value": 150 },
                  { "frame": 30, "value": 0 } ] }
    ]
  }
}
)";

// The wider exit menu, with two picture slots and a third button. It keeps the node names "text"
// and "shade" and the animation names of kExitMenu; tracks find their node by name, so rename both
// places together. Frame 15 ends exitIn and starts exitOut, so its pose, panel at y 320 and shade
// at 150, is shared by both. At 60 frames a second each animation takes 0.25 s. The slots are 200
// wide scaled by 0.8, so 160, and stand 220 apart, which leaves 60 between them. The raw string
// ends at the first closing parenthesis followed by a quote, so the JSON must not contain that
// pair.
constexpr const char* kExitMenuLand = R"({
  "version": 1,
  "fps": 60,
  "root": {
    "name": "exitMenuLandRoot", "type": "node", "size": [960, 640],
    "children": [
      { "name": "shade", "type": "sprite", "picture": "black.png",
        "position": [480, 320], "size": [960, 640], "opacity": 0 },
      { "name": "text", "type": "sprite", "picture": "ExitMenu/panel_land.png",
        "position": [480, 1000], "z": 1,
        "children": [
          { "name": "exitAd_0", "type": "sprite", "picture": "ExitMenu/app_slot.png",
            "position": [250, 195], "size": [200, 200], "scale": [0.8, 0.8] },
          { "name": "exitAd_1", "type": "sprite", "picture": "ExitMenu/app_slot.png",
            "position": [470, 195], "size": [200, 200], "scale": [0.8, 0.8] },
          { "name": "yes", "type": "button", "picture": "ExitMenu/yes.png",
            "pressedPicture": "ExitMenu/yes.png", "position": [130, 58] },
          { "name": "rateus", "type": "button", "picture": "ExitMenu/rateus.png",
            "pressedPicture": "ExitMenu/rateus.png", "position": [360, 58] },
          { "name": "no", "type": "button", "picture": "ExitMenu/no.png",
            "pressedPicture": "ExitMenu/no.png", "position": [590, 58] }
        ] }
    ]
  },
  "timeline": {
    "duration": 30,
    "animations": [
      { "name": "exitIn", "start": 0, "end": 15 },
      { "name": "exitOut", "start": 15, "end": 30 }
    ],
    "tracks": [
      { "node": "text", "property": "position",
        "keys": [ { "frame": 0, "value": [480, 1000], "ease": "out" },
                  { "frame": 15, "value": [480, 320], "ease": "in" },
                  { "frame": 30, "value": [480, 1000] } ] },
      { "node": "shade", "property": "opacity",
        "keys": [ { "frame": 0, "value": 0 },
                  { "frame": 15, "value": 150 },
                  { "frame": 30, "value": 0 } ] }
    ]
  }
}
)";

// The publisher logo: the podium pops up, the quill swoops in, the name and tagline follow.
constexpr const char* kSplash = R"({
  "version": 1,
  "fps": 60,
  "root": {
    "name": "splashRoot", "type": "node", "size": [960, 640],
    "children": [
      { "name": "bg", "type": "sprite", "picture": "Splash/bg.png", "position": [480, 320] },
      { "name": "podium", "type": "sprite", "picture": "Splash/podium.png",
        "position": [480, 225], "scale": [0, 0], "z": 1 },
      { "name": "quill", "type": "sprite", "picture": "Splash/quill.png",
        "position": [250, 420], "scale": [0, 0], "rotation": -40, "z": 2 },
      { "name": "logo", "type": "sprite", "picture": "Splash/logo.png",
        "position": [530, 410], "scale": [0.6, 0.6], "opacity": 0, "z": 2 },
      { "name": "tagline", "type": "sprite", "picture": "Splash/tagline.png",
        "position": [530, 320], "opacity": 0, "z": 2 }
    ]
  },
  "timeline": {
    "duration": 120,
    "animations": [ { "name": "timeLineSN", "start": 0, "end": 120 } ],
    "tracks": [
      { "node": "podium", "property": "scale",
        "keys": [ { "frame": 0, "value": [0, 0], "ease": "backInOut" },
                  { "frame": 20, "value": [1, 1] } ] },
      { "node": "quill", "property": "scale",
        "keys": [ { "frame": 15, "value": [0, 0], "ease": "elasticInOut" },
                  { "frame": 50, "value": [1, 1] } ] },
      { "node": "quill", "property": "rotation",
        "keys": [ { "frame": 15, "value": -40, "ease": "out" },
                  { "frame": 50, "value": 0, "ease": "inOut" },
                  { "frame": 95, "value": 8, "ease": "inOut" },
                  { "frame": 120, "value": 0 } ] },
      { "node": "logo", "property": "opacity",
        "keys": [ { "frame": 40, "value": 0 },
                  { "frame": 60, "value": 255 } ] },
      { "node": "logo", "property": "scale",
        "keys": [ { "frame": 40, "value": [0.6, 0.6], "ease": "backInOut" },
                  { "frame": 70, "value": [1, 1] } ] },
      { "node": "tagline", "property": "opacity",
        "keys": [ { "frame": 70, "value": 0 },
                  { "frame": 90, "value": 255 } ] },
      { "node": "tagline", "property": "position",
        "keys": [ { "frame": 70, "value": [530, 295], "ease": "out" },
                  { "frame": 90, "value": [530, 320] } ] }
    ]
  }
}
)";

// The more-games panel: the promoted app's picture ("ad") and the privacy window ("modal")
// wait above the screen at frame 0; the new-apps button and the privacy button sit in the
// top corners. The "ad" is transparent while hidden, as the game only handles it above
// opacity 250.
constexpr const char* kMainAd = R"({
  "version": 1,
  "fps": 60,
  "root": {
    "name": "mainAdRoot", "type": "node", "size": [960, 640],
    "children": [
      { "name": "newImg", "type": "sprite", "picture": "MainAd/new_apps.png",
        "position": [875, 560], "size": [150, 150], "scale": [0.8, 0.8],
        "children": [
          { "name": "newAppImages", "type": "sprite", "picture": "MainAd/new_badge.png",
            "position": [75.9, 85.76] }
        ] },
      { "name": "privacyBtn", "type": "button", "picture": "MainAd/privacy_btn.png",
        "pressedPicture": "MainAd/privacy_btn.png", "position": [52, 590] },
      { "name": "ad", "type": "sprite", "picture": "MainAd/ad_slot.png",
        "position": [480, 1000], "size": [600, 400], "opacity": 0, "z": 2,
        "children": [
          { "name": "cross", "type": "button", "picture": "MainAd/cross.png",
            "pressedPicture": "MainAd/cross.png", "position": [566, 366] }
        ] },
      { "name": "modal", "type": "sprite", "picture": "MainAd/policy_window.png",
        "position": [480, 1000], "z": 3,
        "children": [
          { "name": "cross", "type": "button", "picture": "MainAd/cross.png",
            "pressedPicture": "MainAd/cross.png", "position": [526, 326] },
          { "name": "link", "type": "button", "picture": "MainAd/policy_link.png",
            "position": [13, 220], "anchor": [0, 0] },
          { "name": "btnOk", "type": "button", "picture": "MainAd/ok_btn.png",
            "pressedPicture": "MainAd/ok_btn.png", "position": [280, 60] }
        ] }
    ]
  },
  "timeline": {
    "duration": 60,
    "animations": [
      { "name": "adIncoming", "start": 0, "end": 15 },
      { "name": "adOutGoing", "start": 15, "end": 30 },
      { "name": "policyInComing", "start": 30, "end": 45 },
      { "name": "policyOutGoing", "start": 45, "end": 60 }
    ],
    "tracks": [
      { "node": "ad", "property": "position",
        "keys": [ { "frame": 0, "value": [480, 1000], "ease": "out" },
                  { "frame": 15, "value": [480, 330], "ease": "in" },
                  { "frame": 30, "value": [480, 1000] } ] },
      { "node": "ad", "property": "opacity",
        "keys": [ { "frame": 0, "value": 0 },
                  { "frame": 10, "value": 255, "ease": "step" },
                  { "frame": 15, "value": 255 },
                  { "frame": 30, "value": 0 } ] },
      { "node": "modal", "property": "position",
        "keys": [ { "frame": 30, "value": [480, 1000], "ease": "out" },
                  { "frame": 45, "value": [480, 320], "ease": "in" },
                  { "frame": 60, "value": [480, 1000] } ] }
    ]
  }
}
)";

// The single list of UI documents: hasUiDocument, uiPaths and writeUiDocument all read it, so a
// new document needs only its literal and one line here. The key is the asset's path, matched
// exactly and with case; the value is the JSON text written under that path, also where the path
// ends in .csb. The map is built on the first call, when the literals are copied into strings, and
// it is not changed afterwards.
const std::map<std::string, std::string>& uiDocuments() {
    static const std::map<std::string, std::string> docs = {
        {"exitMenu.csb", kExitMenu},
        {"exitMenuLand.csb", kExitMenuLand},
        {"splashLandQuillomatic.csb", kSplash},
        {"mainAd.csb", kMainAd},
    };
    // Returning a reference to the static map is sound because it lives until the program ends.
    // Each call yields the same object, which the lookup in writeUiDocument relies on when it
    // compares iterators from two calls.
    return docs;
}

}  // namespace

// Writes the shader asset named by path to outPath. True means it was written; otherwise err says
// whether the path was unknown or the file could not be written.
bool writeShader(const std::string& path, const std::string& outPath, std::string& err) {
    // Only this exact path has a shader. A second one needs a branch of its own here, since the
    // text below is fixed and does not depend on path. Nothing is created at outPath for an
    // unknown path.
    if (path != "Shaders/Blur.fsh") {
        err = "unknown shader";
        return false;
    }
    return writeText(outPath, kBlurShader, err);
}

// Tells whether writeUiDocument knows the path, without writing anything. A true answer rules out
// the "no UI document" error, but the write itself can still fail. count gives 0 or 1, as a map
// holds each key once.
bool hasUiDocument(const std::string& path) { return uiDocuments().count(path) != 0; }

// Lists the paths in the map's sorted order, not in the order the table is written: exitMenu.csb,
// exitMenuLand.csb, mainAd.csb, splashLandQuillomatic.csb. The order is therefore the same on
// every run.
std::vector<std::string> uiPaths() {
    std::vector<std::string> out;
    // The binding refers to the map's entries, so the JSON texts are not copied; push_back copies
    // just the path, and the caller may change the returned list without touching the table.
    for (const auto& [path, text] : uiDocuments()) out.push_back(path);
    return out;
}

// Here path selects the document and outPath says where it goes; the two are independent, and
// nothing in the document changes with outPath.
bool writeUiDocument(const std::string& path, const std::string& outPath, std::string& err) {
    // find is used because the table is const and must not gain entries: operator[] would insert
    // an empty document for an unknown path, and it does not compile on a const map.
    const auto it = uiDocuments().find(path);
    if (it == uiDocuments().end()) {
        // Returning before writeText means an unknown path leaves outPath untouched, so an older
        // file there survives.
        err = "no UI document written for it yet";
        return false;
    }
    // The text goes out exactly as in the literal. It is not parsed or checked here, so a JSON
    // mistake in a document shows up only when something reads the file.
    return writeText(outPath, it->second, err);
}

}  // namespace assetgen
