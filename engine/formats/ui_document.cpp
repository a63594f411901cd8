/*
 * Turns a JSON document into a node tree and a timeline that animates it. load() reads the file
 * and loadFromString() parses it: the Parser checks values while it builds the nodes, then reads
 * the timeline, and sets the sprites' main pictures last. A failed check throws BadDocument, which
 * loadFromString() turns into an empty root, an empty timeline and the reason. UiTimeline looks up
 * its nodes when it starts on a target; play() and gotoFrameAndPause() choose a frame, step()
 * advances it, and apply() writes the pose to the nodes.
 */
#include "engine/formats/ui_document.h"

#include <jansson.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <iterator>
#include <set>
#include <sstream>
#include <utility>

#include "engine/actions/actions.h"
#include "engine/services/files.h"
#include "engine/core/log.h"
#include "engine/nodes/node.h"
#include "engine/services/services.h"

namespace mz {
namespace {

// Bounds of what a hand-built panel can sensibly hold; anything past them is
// a broken or hostile file, refused before it can cost memory or time.
// A panel the game ships is a few kilobytes with a few dozen nodes; each
// node, track and key costs work on every frame the document is shown.
constexpr size_t kMaxFileBytes = 256u << 10;
// The root is level 1. Parser::node() calls itself once per level, so this bounds the stack as
// well.
constexpr int kMaxDepth = 64;
constexpr int kMaxNodes = 1000;
constexpr size_t kMaxTracks = 1000;
// Counted over all tracks of a document together, not for each track.
constexpr size_t kMaxKeys = 10000;
constexpr size_t kMaxAnimations = 1000;
constexpr size_t kMaxNameBytes = 256;
constexpr size_t kMaxPictureBytes = 1024;
constexpr double kMaxCoord = 1e6;
// Ten screens across and a hundredfold: beyond that no picture is meant, and
// a few thousand of them would only cost the renderer memory.
constexpr double kMaxSize = 1e4;
constexpr double kMaxScale = 100;
constexpr int kMaxFrames = 1000000;

using Json = std::unique_ptr<json_t, decltype(&json_decref)>;

// Thrown inside the parser only; loadFromString turns it into the error text.
struct BadDocument {
    std::string reason;
};

// Being noreturn, it lets the code after a failed check assume that the check held. An empty
// place, used for the document's top level, leaves just the reason.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    // Deep trees make long places; the end of the path is the useful part.
    constexpr size_t kMaxPlace = 120;
    std::string place = where.size() > kMaxPlace ? "..." + where.substr(where.size() - kMaxPlace) : where;
    throw BadDocument{place.empty() ? what : place + ": " + what};
}

// Makes a misspelt key an error instead of a setting that silently does nothing. A new key must be
// added to the list at the call site as well as to the code that reads it, or documents that use
// it are refused.
void onlyKeys(const json_t* obj, const std::string& where, std::initializer_list<const char*> allowed) {
    const char* key;
    json_t* value;
    // The macro takes a non-const object; it only reads.
    json_object_foreach(const_cast<json_t*>(obj), key, value) {
        (void)value;
        // The string_view makes this compare text; two plain char pointers would compare
        // addresses.
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return std::string_view(a) == key; }))
            fail(where, std::string("unknown key \"") + key + "\"");
    }
}

// Both bounds are inclusive: with 0 to 255, 255 passes and 256 fails. Callers narrow the result to
// float, int or uint8_t and count on the bounds to make it fit.
double number(const json_t* v, const std::string& where, const char* what, double lo, double hi) {
    if (!json_is_number(v)) fail(where, std::string(what) + " must be a number");
    double d = json_number_value(v);
    if (!std::isfinite(d) || d < lo || d > hi) {
        std::ostringstream s;
        s << what << " out of range (" << lo << " to " << hi << ")";
        fail(where, s.str());
    }
    return d;
}

int integer(const json_t* v, const std::string& where, const char* what, int lo, int hi) {
    double d = number(v, where, what, lo, hi);
    // 3.0 is accepted as 3, while 3.5 is refused. The cast below cannot overflow, because the
    // value lies between two ints.
    if (d != std::floor(d)) fail(where, std::string(what) + " must be a whole number");
    return static_cast<int>(d);
}

Vec2 pair(const json_t* v, const std::string& where, const char* what, double lo, double hi) {
    if (!json_is_array(v) || json_array_size(v) != 2) fail(where, std::string(what) + " must be [x, y]");
    return {static_cast<float>(number(json_array_get(v, 0), where, what, lo, hi)),
            static_cast<float>(number(json_array_get(v, 1), where, what, lo, hi))};
}

std::string text(const json_t* v, const std::string& where, const char* what, size_t maxBytes) {
    if (!json_is_string(v)) fail(where, std::string(what) + " must be a string");
    // The limit counts UTF-8 bytes, not characters: 256 bytes hold 128 two-byte letters.
    size_t n = json_string_length(v);
    if (n > maxBytes) fail(where, std::string(what) + " too long");
    return std::string(json_string_value(v), n);
}

bool flag(const json_t* v, const std::string& where, const char* what) {
    if (!json_is_boolean(v)) fail(where, std::string(what) + " must be true or false");
    return json_is_true(v);
}

// Serves one document: the node count and the pending pictures add up across calls. The pending
// pictures point into the tree that node() returned, so that tree must still be alive when
// applyPictures() runs.
class Parser {
public:
    // `where` names the node in error messages: its path of names, "#i" for
    // an unnamed child, "root" for an unnamed root.
    std::unique_ptr<Node> node(const json_t* obj, int depth, const std::string& parentWhere, size_t index) {
        // Below "root/menu", the unnamed child with index 2 is "root/menu/#2"; once its name "ok"
        // is known it becomes "root/menu/ok".
        auto placeOf = [&](const std::string& name) {
            std::string own = !name.empty() ? name : parentWhere.empty() ? "root" : "#" + std::to_string(index);
            return parentWhere.empty() ? own : parentWhere + "/" + own;
        };
        std::string where = placeOf("");
        if (!json_is_object(obj)) fail(where, "node must be an object");
        // Depth and count are checked before the children are visited, so a tree that is too large
        // stops at the first node past the limit.
        if (depth > kMaxDepth) fail(where, "tree deeper than " + std::to_string(kMaxDepth));
        if (++nodes_ > kMaxNodes) fail(where, "more than " + std::to_string(kMaxNodes) + " nodes");

        std::string name;
        if (const json_t* v = json_object_get(obj, "name")) {
            name = text(v, where, "name", kMaxNameBytes);
            // findChild() splits paths at '/', so a node with a slash in its name could not be
            // reached by path.
            if (name.find('/') != std::string::npos) fail(where, "name must not contain '/'");
            where = placeOf(name);
        }
        const json_t* typeValue = json_object_get(obj, "type");
        if (!typeValue) fail(where, "missing type");
        std::string type = text(typeValue, where, "type", kMaxNameBytes);

        std::unique_ptr<Node> n;
        // Borrowed pointers to the object that n owns, kept because n only knows it as a Node. A
        // button sets both, since it takes a sprite's picture too.
        Sprite* sprite = nullptr;
        UiButton* button = nullptr;
        if (type == "node") {
            onlyKeys(obj, where, {"name", "type", "position", "anchor", "size", "scale", "rotation", "opacity",
                                  "visible", "z", "children"});
            n = Node::create();
        } else if (type == "sprite") {
            onlyKeys(obj, where, {"name", "type", "position", "anchor", "size", "scale", "rotation", "opacity",
                                  "visible", "z", "children", "picture"});
            auto s = Sprite::create();
            sprite = s.get();
            n = std::move(s);
        } else if (type == "button") {
            onlyKeys(obj, where, {"name", "type", "position", "anchor", "size", "scale", "rotation", "opacity",
                                  "visible", "z", "children", "picture", "pressedPicture", "disabledPicture"});
            auto b = UiButton::create();
            sprite = button = b.get();
            n = std::move(b);
        } else {
            fail(where, "unknown type \"" + type + "\"");
        }
        n->setName(name);

        std::string picture;
        if (sprite) {
            if (const json_t* v = json_object_get(obj, "picture")) {
                picture = text(v, where, "picture", kMaxPictureBytes);
                // Further down an empty string means that no picture was given, so the document
                // may not supply one itself.
                if (picture.empty()) fail(where, "picture must not be empty");
            }
        }
        if (button) {
            if (const json_t* v = json_object_get(obj, "pressedPicture"))
                button->setPressedPicture(text(v, where, "pressedPicture", kMaxPictureBytes));
            if (const json_t* v = json_object_get(obj, "disabledPicture"))
                button->setDisabledPicture(text(v, where, "disabledPicture", kMaxPictureBytes));
        }
        std::optional<Size> size;
        if (const json_t* v = json_object_get(obj, "size")) {
            Vec2 s = pair(v, where, "size", 0, kMaxSize);
            size = Size(s.x, s.y);
        }
        // With a picture the size is put off along with it, because applyPictures() has to set the
        // texture first. Without one nothing would change the size later, so it is set at once.
        if (!picture.empty()) pictures_.push_back({sprite, std::move(picture), size});
        else if (size) n->setContentSize(*size);
        if (const json_t* v = json_object_get(obj, "position")) n->setPosition(pair(v, where, "position", -kMaxCoord, kMaxCoord));
        if (const json_t* v = json_object_get(obj, "anchor")) n->setAnchorPoint(pair(v, where, "anchor", -kMaxCoord, kMaxCoord));
        if (const json_t* v = json_object_get(obj, "scale")) {
            Vec2 s = pair(v, where, "scale", -kMaxScale, kMaxScale);
            n->setScale(s.x, s.y);
        }
        if (const json_t* v = json_object_get(obj, "rotation"))
            n->setRotation(static_cast<float>(number(v, where, "rotation", -kMaxCoord, kMaxCoord)));
        if (const json_t* v = json_object_get(obj, "opacity"))
            n->setOpacity(static_cast<uint8_t>(std::lround(number(v, where, "opacity", 0, 255))));
        if (const json_t* v = json_object_get(obj, "visible")) n->setVisible(flag(v, where, "visible"));
        if (const json_t* v = json_object_get(obj, "z")) n->setLocalZOrder(integer(v, where, "z", -1000000, 1000000));

        if (const json_t* kids = json_object_get(obj, "children")) {
            if (!json_is_array(kids)) fail(where, "children must be a list");
            for (size_t i = 0; i < json_array_size(kids); ++i) {
                auto child = node(json_array_get(kids, i), depth + 1, where, i);
                // Read before the call, because the order in which arguments are evaluated is not
                // fixed and the move could empty child first.
                int z = child->getLocalZOrder();
                n->addChild(std::move(child), z);
            }
        }
        return n;
    }

    // Takes data with source and fps already filled in and adds the rest. The duration is read
    // first, since animations and tracks check their frames against it.
    UiTimelineData timeline(const json_t* obj, UiTimelineData data) {
        const std::string where = "timeline";
        if (!json_is_object(obj)) fail(where, "must be an object");
        onlyKeys(obj, where, {"duration", "animations", "tracks"});
        const json_t* dur = json_object_get(obj, "duration");
        if (!dur) fail(where, "missing duration");
        data.duration = integer(dur, where, "duration", 0, kMaxFrames);

        if (const json_t* anims = json_object_get(obj, "animations")) {
            if (!json_is_array(anims)) fail(where, "animations must be a list");
            if (json_array_size(anims) > kMaxAnimations) fail(where, "too many animations");
            for (size_t i = 0; i < json_array_size(anims); ++i) {
                const json_t* a = json_array_get(anims, i);
                std::string at = where + "/animations/#" + std::to_string(i);
                if (!json_is_object(a)) fail(at, "animation must be an object");
                onlyKeys(a, at, {"name", "start", "end"});
                UiTimelineData::Animation anim;
                const json_t* nameValue = json_object_get(a, "name");
                if (!nameValue) fail(at, "missing name");
                anim.name = text(nameValue, at, "name", kMaxNameBytes);
                // From here on errors name the animation instead of giving its index.
                at = where + "/animations/" + anim.name;
                const json_t* s = json_object_get(a, "start");
                const json_t* e = json_object_get(a, "end");
                if (!s || !e) fail(at, "needs start and end");
                // Both ends must lie within the duration: with 60 frames, 0 to 60 passes and an
                // end of 61 fails. Start may equal end, which makes an animation that holds a
                // single frame.
                anim.start = integer(s, at, "start", 0, data.duration);
                anim.end = integer(e, at, "end", 0, data.duration);
                if (anim.start > anim.end) fail(at, "start after end");
                // findAnimation() returns the first match, so a second animation of the same name
                // could not be played. The limit on animations keeps this pairwise check under
                // 500,000 comparisons.
                for (const auto& other : data.animations)
                    if (other.name == anim.name) fail(at, "animation named twice");
                data.animations.push_back(std::move(anim));
            }
        }

        if (const json_t* tracks = json_object_get(obj, "tracks")) {
            if (!json_is_array(tracks)) fail(where, "tracks must be a list");
            if (json_array_size(tracks) > kMaxTracks) fail(where, "too many tracks");
            // Two tracks for the same node and property would overwrite each other in apply(),
            // with the later one winning, so each pair may occur once.
            std::set<std::pair<std::string, UiTimelineData::Property>> seen;
            // Running total that track() raises through a reference, so that the key limit covers
            // the whole document.
            size_t keyCount = 0;
            for (size_t i = 0; i < json_array_size(tracks); ++i) {
                data.tracks.push_back(track(json_array_get(tracks, i), where + "/tracks/#" + std::to_string(i),
                                            data.duration, keyCount));
                const auto& t = data.tracks.back();
                if (!seen.emplace(t.path, t.property).second)
                    fail(where + "/tracks/#" + std::to_string(i), "second track for the same node and property");
            }
        }
        return data;
    }

    // Pictures are fetched only once the whole document is known good, so a
    // broken file touches no texture and logs nothing but its own line. An
    // explicit size comes after the picture, so it stretches it.
    void applyPictures() {
        for (auto& p : pictures_) {
            p.sprite->setTexture(p.file);
            if (p.size) p.sprite->setContentSize(*p.size);
        }
        pictures_.clear();
    }

private:
    struct PendingPicture {
        Sprite* sprite;
        std::string file;
        std::optional<Size> size;
    };

    UiTimelineData::Track track(const json_t* obj, const std::string& where, int duration, size_t& keyCount) {
        using P = UiTimelineData::Property;
        if (!json_is_object(obj)) fail(where, "track must be an object");
        onlyKeys(obj, where, {"node", "property", "keys"});
        UiTimelineData::Track t;
        const json_t* nodeValue = json_object_get(obj, "node");
        if (!nodeValue) fail(where, "missing node");
        // Up to 2048 bytes, as a path can string several names together. An empty path is allowed
        // and means the timeline's target itself.
        t.path = text(nodeValue, where, "node", kMaxNameBytes * 8);
        // Keeps one spelling for each path. findChild() would take "a/" to the same node as "a",
        // and the check for a second track, which compares the text, would miss it.
        if (!t.path.empty() && (t.path.front() == '/' || t.path.back() == '/' || t.path.find("//") != std::string::npos))
            fail(where, "bad node path \"" + t.path + "\"");

        const json_t* propValue = json_object_get(obj, "property");
        if (!propValue) fail(where, "missing property");
        std::string prop = text(propValue, where, "property", kMaxNameBytes);
        static const std::pair<const char*, P> kProps[] = {
            {"position", P::Position}, {"scale", P::Scale}, {"rotation", P::Rotation},
            {"opacity", P::Opacity},   {"visible", P::Visible}};
        auto it = std::find_if(std::begin(kProps), std::end(kProps), [&](const auto& p) { return prop == p.first; });
        if (it == std::end(kProps)) fail(where, "unknown property \"" + prop + "\"");
        t.property = it->second;

        const json_t* keys = json_object_get(obj, "keys");
        // apply() reads the first and last key without checking, so a track must have at least
        // one. A missing list fails here too, as json_is_array() is false for null.
        if (!json_is_array(keys) || json_array_size(keys) == 0) fail(where, "keys must be a list of at least one key");
        keyCount += json_array_size(keys);
        if (keyCount > kMaxKeys) fail(where, "more than " + std::to_string(kMaxKeys) + " keys");
        for (size_t i = 0; i < json_array_size(keys); ++i) {
            const json_t* k = json_array_get(keys, i);
            const std::string at = where + "/keys/#" + std::to_string(i);
            if (!json_is_object(k)) fail(at, "key must be an object");
            onlyKeys(k, at, {"frame", "value", "ease"});
            UiTimelineData::Key key;
            const json_t* frame = json_object_get(k, "frame");
            const json_t* value = json_object_get(k, "value");
            if (!frame || !value) fail(at, "needs frame and value");
            key.frame = integer(frame, at, "frame", 0, duration);
            // Frames must rise strictly, because apply() does a binary search over them and
            // divides by the gap between neighbours. Frames 0, 10, 10 fail at the third key.
            if (!t.keys.empty() && key.frame <= t.keys.back().frame) fail(at, "frames must increase");
            switch (t.property) {
            case P::Position: key.value = pair(value, at, "value", -kMaxCoord, kMaxCoord); break;
            case P::Scale: key.value = pair(value, at, "value", -kMaxScale, kMaxScale); break;
            // Properties with a single value use x and leave y alone.
            case P::Rotation: key.value.x = static_cast<float>(number(value, at, "value", -kMaxCoord, kMaxCoord)); break;
            case P::Opacity: key.value.x = static_cast<float>(number(value, at, "value", 0, 255)); break;
            // Stored as 1 or 0, which apply() turns back into a yes or no by comparing with zero.
            case P::Visible: key.value.x = flag(value, at, "value") ? 1.0f : 0.0f; break;
            }
            // The ease shapes the stretch from this key to the next one, so on the last key it has
            // no effect. A key without one keeps the default that Key gives it.
            if (const json_t* e = json_object_get(k, "ease")) key.ease = ease(text(e, at, "ease", kMaxNameBytes), at);
            t.keys.push_back(key);
        }
        return t;
    }

    static UiTimelineData::Ease ease(const std::string& name, const std::string& where) {
        using E = UiTimelineData::Ease;
        static const std::pair<const char*, E> kEases[] = {
            {"linear", E::Linear},
            {"step", E::Step},
            {"in", E::In},
            {"out", E::Out},
            {"inOut", E::InOut},
            {"cubicIn", E::CubicIn},
            {"exponentialIn", E::ExponentialIn},
            {"exponentialInOut", E::ExponentialInOut},
            {"backInOut", E::BackInOut},
            {"bounceInOut", E::BounceInOut},
            {"elasticInOut", E::ElasticInOut},
        };
        for (const auto& [n, e] : kEases)
            if (name == n) return e;
        // This call does not return, so no value is needed after it.
        fail(where, "unknown ease \"" + name + "\"");
    }

    // Counts the root as well as all its descendants.
    int nodes_ = 0;
    std::vector<PendingPicture> pictures_;
};

// Maps the progress between two keys, 0 to 1, to the share of the change that is applied. At 0.5,
// In gives 0.25 and Out gives 0.75; InOut gives 0.125 at 0.25 and 0.875 at 0.75, its two halves
// meeting at 0.5.
float applyEase(UiTimelineData::Ease e, float t) {
    using E = UiTimelineData::Ease;
    switch (e) {
    case E::Linear: return t;
    // apply() already holds the earlier key's value for this ease; a share of 0 amounts to the
    // same.
    case E::Step: return 0;
    case E::In: return t * t;
    case E::Out: return 1 - (1 - t) * (1 - t);
    case E::InOut: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case E::CubicIn: return ease::cubicIn(t);
    case E::ExponentialIn: return ease::exponentialIn(t);
    case E::ExponentialInOut: return ease::exponentialInOut(t);
    case E::BackInOut: return ease::backInOut(t);
    case E::BounceInOut: return ease::bounceInOut(t);
    case E::ElasticInOut: return ease::elasticInOut(t, 0.3f);
    }
    return t;
}

// Gives the caller an empty node and a timeline without tracks instead of null pointers, so the
// result can be added and run like any other; error tells the difference. The timeline keeps the
// name as its source for later log lines, for example when play() is asked for an animation it
// does not have.
LoadedUi failed(const std::string& name, const std::string& reason) {
    logOnce("ui: cannot load " + name + ": " + reason);
    LoadedUi out;
    out.root = Node::create();
    UiTimelineData empty;
    empty.source = name;
    out.timeline = std::make_unique<UiTimeline>(std::move(empty));
    out.error = reason;
    return out;
}

} // namespace

// --- loading ------------------------------------------------------------------

LoadedUi UiDocument::load(const std::string& file) {
    if (file.empty()) return failed(file, "empty file name");
    // Without a files service the name is used directly as a path.
    std::string path = services().files ? files().fullPathForFilename(file) : file;
    std::error_code ec;
    // The overload with an error code does not throw. A directory or other special file is
    // reported as not found, just like a missing one.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return failed(file, "file not found");
    auto bytes = std::filesystem::file_size(path, ec);
    if (ec) return failed(file, "cannot read: " + ec.message());
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (bytes > kMaxFileBytes) return failed(file, "file larger than 256 KiB");
    std::ifstream in(path, std::ios::binary);
    std::string content(static_cast<size_t>(bytes), '\0');
    // Asks for exactly the size measured above, so a file that has shrunk in the meantime fails
    // here instead of leaving zeros at the end.
    if (!in.read(content.data(), static_cast<std::streamsize>(content.size()))) return failed(file, "cannot read");
    return loadFromString(content, file);
}

LoadedUi UiDocument::loadFromString(std::string_view text, const std::string& nameForErrors) {
    // load() has checked this for files, but text can also come straight from a caller.
    if (text.size() > kMaxFileBytes) return failed(nameForErrors, "file larger than 256 KiB");
    json_error_t jerr;
    // The length is passed along, so text needs no terminating zero. Without the flag the last of
    // two equal keys would silently win. The unique_ptr releases the document on each way out,
    // exceptions included.
    Json doc(json_loadb(text.data(), text.size(), JSON_REJECT_DUPLICATES, &jerr), &json_decref);
    if (!doc) {
        return failed(nameForErrors, "not JSON (line " + std::to_string(jerr.line) + ", column " +
                                         std::to_string(jerr.column) + ": " + jerr.text + ")");
    }
    try {
        const json_t* top = doc.get();
        if (!json_is_object(top)) fail("", "document must be an object");
        onlyKeys(top, "", {"version", "fps", "root", "timeline"});
        const json_t* version = json_object_get(top, "version");
        if (!version) fail("", "missing version");
        if (integer(version, "", "version", 0, 1000000) != 1) fail("", "unsupported version");
        const json_t* fps = json_object_get(top, "fps");
        if (!fps) fail("", "missing fps");
        const json_t* rootValue = json_object_get(top, "root");
        if (!rootValue) fail("", "missing root");

        UiTimelineData data;
        data.source = nameForErrors;
        data.fps = static_cast<float>(number(fps, "", "fps", 1, 1000));
        Parser parser;
        // Declared inside the try block, so a failure further on destroys the half-built tree
        // before failed() makes a fresh result.
        LoadedUi out;
        out.root = parser.node(rootValue, 1, "", 0);
        // Without a timeline entry data keeps its source and fps and has no tracks, so the
        // document still gets a timeline object.
        if (const json_t* tl = json_object_get(top, "timeline")) data = parser.timeline(tl, std::move(data));
        parser.applyPictures();
        out.timeline = std::make_unique<UiTimeline>(std::move(data));
        return out;
    } catch (const BadDocument& bad) {
        return failed(nameForErrors, bad.reason);
    }
}

// Goes down one direct child for each name: "button/label" finds "button" under root and then
// "label" under that. An empty path returns root, and a name that is not found ends the walk with
// null.
Node* UiDocument::findChild(const Node* root, std::string_view path) {
    const Node* at = root;
    while (at && !path.empty()) {
        size_t slash = path.find('/');
        // For the last name slash is npos, and substr() then takes all that is left.
        at = at->getChildByName(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(at);
}

// --- timeline -----------------------------------------------------------------

UiTimeline::UiTimeline(UiTimelineData data) : data_(std::move(data)) {}

// The result points into data_ and is valid as long as the timeline lives.
const UiTimelineData::Animation* UiTimeline::findAnimation(const std::string& name) const {
    for (const auto& a : data_.animations)
        if (a.name == name) return &a;
    return nullptr;
}

void UiTimeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Built anew on each start, so nodes from an earlier target are not kept.
    nodes_.clear();
    nodes_.reserve(data_.tracks.size());
    for (const auto& t : data_.tracks) {
        Node* n = UiDocument::findChild(target, t.path);
        if (!n) logOnce("ui: " + data_.source + ": timeline skips missing node \"" + t.path + "\"");
        // A missing node is stored as null instead of being left out, because apply() pairs
        // nodes_[i] with tracks[i]. The lookup is not repeated, so the nodes found must stay alive
        // while the timeline poses them.
        nodes_.push_back(n);
    }
    bound_ = true;
    // A frame was chosen before there was a target; its pose is shown now.
    if (posePending_) {
        posePending_ = false;
        apply(frame_);
    }
}

void UiTimeline::gotoFrameAndPause(int frame) {
    playing_ = false;
    fresh_ = false;
    // Frames outside the timeline go to its nearest end: with a duration of 60, 75 becomes 60 and
    // -5 becomes 0.
    frame_ = std::clamp(frame, 0, data_.duration);
    if (bound_) apply(frame_);
    else posePending_ = true;
}

void UiTimeline::play(const std::string& animation, bool loop) {
    const auto* a = findAnimation(animation);
    // An unknown name changes nothing, so whatever was playing goes on.
    if (!a) {
        logOnce("ui: " + data_.source + " has no animation \"" + animation + "\"");
        return;
    }
    start_ = a->start;
    end_ = a->end;
    loop_ = loop;
    playing_ = true;
    // Makes the first step() show the start frame without adding its dt; a long first dt would
    // otherwise skip the opening frames.
    fresh_ = true;
    frame_ = start_;
    if (bound_) apply(frame_);
    else posePending_ = true;
}

// The small addition makes up for rounding in the sum: 11.9999999 counts as frame 12, not 11.
int UiTimeline::getCurrentFrame() const { return static_cast<int>(std::floor(frame_ + 1e-6)); }

void UiTimeline::step(float dt) {
    if (!bound_ || !playing_) return;
    // Frames are summed in double so long loops keep to the frame.
    constexpr double kFrameEpsilon = 1e-4;
    if (fresh_) fresh_ = false;
    else frame_ += static_cast<double>(dt) * data_.fps;
    // Added-up time steps can end a hair short of the last frame, so anything within the epsilon
    // counts as having reached it.
    if (frame_ + kFrameEpsilon >= end_) {
        if (!loop_) {
            frame_ = end_;
            apply(frame_);
            // Cleared before the call-back, so that a play() made inside it stays in force.
            playing_ = false;
            // A copy: the call-back may replace itself or play again.
            auto fn = lastFrame_;
            if (fn) fn();
            return;
        }
        const double length = end_ - start_;
        // An animation of a single frame stays on it; fmod() with a length of 0 would give NaN.
        if (length <= 0) frame_ = start_;
        else if (frame_ > end_ + kFrameEpsilon) frame_ = start_ + std::fmod(frame_ - start_, length);
    }
    apply(frame_);
}

// Writes each track's value at this frame to its node. Before the first key and after the last the
// nearest key's value holds; in between, the two neighbours are blended. Tracks whose node was not
// found are passed over.
void UiTimeline::apply(double frame) {
    using P = UiTimelineData::Property;
    for (size_t i = 0; i < data_.tracks.size() && i < nodes_.size(); ++i) {
        Node* node = nodes_[i];
        if (!node) continue;
        const auto& t = data_.tracks[i];
        const auto& keys = t.keys;
        Vec2 v;
        if (frame <= keys.front().frame) {
            v = keys.front().value;
        } else if (frame >= keys.back().frame) {
            v = keys.back().value;
        } else {
            // Finds the first key after the frame: with keys at 0, 10 and 20, frame 10 gives 20 as
            // next and 10 as k0. The two branches above rule out both ends of the list, so next
            // and the key before it exist.
            auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                         [](double f, const UiTimelineData::Key& k) { return f < k.frame; });
            const auto& k1 = *next;
            const auto& k0 = *(next - 1);
            // Visibility has no value in between, so it switches when the next key is reached,
            // whatever the ease.
            if (t.property == P::Visible || k0.ease == UiTimelineData::Ease::Step) {
                v = k0.value;
            } else {
                // From 100 at frame 10 to 200 at frame 20, frame 15 gives 0.5 and a linear value
                // of 150; with In the share is 0.25 and the value 125.
                float p = static_cast<float>((frame - k0.frame) / (k1.frame - k0.frame));
                v = k0.value + (k1.value - k0.value) * applyEase(k0.ease, p);
            }
        }
        switch (t.property) {
        case P::Position: node->setPosition(v); break;
        case P::Scale: node->setScale(v.x, v.y); break;
        case P::Rotation: node->setRotation(v.x); break;
        // Back and elastic eases overshoot, so the blend can leave 0 to 255; without the clamp the
        // cast would wrap round.
        case P::Opacity: node->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(v.x), 0L, 255L))); break;
        case P::Visible: node->setVisible(v.x != 0); break;
        }
    }
}

} // namespace mz
