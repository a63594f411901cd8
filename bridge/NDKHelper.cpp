#include "bridge/NDKHelper.h"

#include <jansson.h>

#include <algorithm>
#include <cstdio>
#include <locale>
#include <optional>
#include <sstream>
#include <utility>

#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/core/log.h"
#include "engine/services/settings_store.h"
#include "engine/services/services.h"
#include "engine/render/view.h"

std::vector<NDKCallbackNode> NDKHelper::selectorList;

void NDKJsonRelease::operator()(json_t* json) const { json_decref(json); }

namespace {

// Function statics, so a sender installed during another file's start-up
// cannot be wiped by this file's.
NDKHelper::HostSender& hostSender() {
    static NDKHelper::HostSender sender;
    return sender;
}

NDKHelper::TraceObserver& traceObserver() {
    static NDKHelper::TraceObserver observer;
    return observer;
}

// Copies first: a host answering at once may replace the observer or sender
// while it runs.
void trace(bool outgoing, const std::string& text) {
    if (NDKHelper::TraceObserver observer = traceObserver()) observer(outgoing, text);
}

void deliverToHost(const std::string& envelope) {
    trace(true, envelope);
    if (NDKHelper::HostSender sender = hostSender()) sender(envelope);
}

// No real banner is this tall; anything larger is a garbled report.
constexpr int kMaxBannerHeight = 100000;

// The banner height the host reports: decimal digits only, in range.
std::optional<int> bannerHeight(const json_t* bundleid) {
    if (!json_is_string(bundleid)) return std::nullopt;
    const char* text = json_string_value(bundleid);
    const size_t length = json_string_length(bundleid);
    if (length == 0) return std::nullopt;
    int value = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > kMaxBannerHeight) return std::nullopt;
    }
    return value;
}

// A short, printable rendering of a JSON value for a log line.
std::string describe(const json_t* json) {
    constexpr size_t kFlags = JSON_ENCODE_ANY | JSON_COMPACT | JSON_ENSURE_ASCII;
    constexpr size_t kLongest = 40;
    const size_t length = json_dumpb(json, nullptr, 0, kFlags);
    if (length == 0) return "?";
    std::string text(length, '\0');
    json_dumpb(json, text.data(), length, kFlags);
    if (text.size() > kLongest) text = text.substr(0, kLongest) + "...";
    return text;
}

// The screen's height in pixels: the view's vertical scale times the design height.
int screenHeight() {
    const mz::GLView* view = mz::Director::instance().getOpenGLView();
    if (!view) return 0;
    return static_cast<int>(view->getScaleY() * view->getDesignResolutionSize().height);
}

// The host's answer to the banner request. The height is stored for the
// scene scaling, which squeezes scenes from now on; the banner stays hidden
// until a scene has been squeezed for it.
void handleBannerReport(const json_t* bundleid) {
    const std::optional<int> height = bannerHeight(bundleid);
    if (!height) {
        // Keep the last good height rather than invent one; hide the banner
        // so it does not cover an unsqueezed scene.
        mz::log("bundleid %s ignored: not a banner height in pixels", describe(bundleid).c_str());
        SendMessageWithParams("hideAd");
        return;
    }
    mz::settings().setInt("adData", *height);
    mz::settings().setBool("scaleY", true);
    const int screen = screenHeight();
    // A banner as tall as the screen gives a scale of 0 or less; the scene
    // scaling refuses that, the log shows it as it is.
    const float scale = screen > 0 ? 1.0f - static_cast<float>(*height) / static_cast<float>(screen) : 0.0f;
    mz::log("ad size form java %f", static_cast<double>(*height));
    mz::log("device scene height %d", screen);
    mz::log("scale of scene %f", static_cast<double>(scale));
    SendMessageWithParams("hideAd");
    mz::log("breaked here");
}

// Host messages are a name and a few short fields; nothing the host sends
// comes near these. The depth bound keeps the parser, the conversion and the
// release (all recursive) far from the end of a 1 MB thread stack.
constexpr size_t kMaxMessageBytes = 64 * 1024;
constexpr int kMaxMessageDepth = 32;

// The deepest nesting of arrays and objects in the text, without parsing it;
// stops counting once past the bound.
int nestingDepth(const std::string& text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > kMaxMessageDepth) break;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

std::string realText(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

} // namespace

void NDKHelper::AddSelector(const std::string& group, const std::string& name, NDKSelector selector,
                            mz::Node* target) {
    selectorList.emplace_back(std::move(selector), name, group, target);
}

void NDKHelper::RemoveSelectorsInGroup(const std::string& group) {
    std::erase_if(selectorList, [&](const NDKCallbackNode& entry) { return entry.getGroup() == group; });
}

void NDKHelper::RemoveAtIndex(size_t index) {
    if (index >= selectorList.size()) return;
    if (index != selectorList.size() - 1) selectorList[index] = std::move(selectorList.back());
    selectorList.pop_back();
}

void NDKHelper::HandleMessage(const json_t* methodName, const json_t* methodParams) {
    if (!json_is_string(methodName)) {
        mz::logLine("host: message dropped: its method name is missing or not a string");
        return;
    }
    const std::string name(json_string_value(methodName), json_string_length(methodName));

    auto entry = std::find_if(selectorList.begin(), selectorList.end(),
                              [&](const NDKCallbackNode& e) { return e.getName() == name; });
    if (entry == selectorList.end()) {
        mz::log("host: message dropped: no handler for \"%.100s\"", mz::printable(name).c_str());
        return;
    }

    if (json_is_object(methodParams)) {
        if (const json_t* bundleid = json_object_get(methodParams, "bundleid")) {
            handleBannerReport(bundleid);
            return;
        }
    }

    mz::Node* target = entry->getTarget();
    if (!target) return; // its scene is gone
    // Copies: the entry may be removed before the call runs.
    NDKSelector selector = entry->getSelector();
    std::weak_ptr<const void> alive = entry->getTargetToken();
    mz::Value data = GetObjectFromJson(methodParams);
    target->runAction(mz::CallFunc::create([selector, alive, target, data = std::move(data)] {
        if (alive.expired() || !selector) return;
        selector(target, data.isNone() ? nullptr : &data);
    }));
}

NDKJsonPtr NDKHelper::GetJsonFromObject(const mz::Value& value) {
    if (value.isString()) {
        const std::string& s = value.asString();
        return NDKJsonPtr(json_stringn(s.data(), s.size()));
    }
    if (value.isArray()) {
        NDKJsonPtr array(json_array());
        if (!array) return nullptr;
        for (const mz::Value& element : value.asArray())
            if (NDKJsonPtr item = GetJsonFromObject(element)) json_array_append_new(array.get(), item.release());
        return array;
    }
    if (value.isDictionary()) {
        NDKJsonPtr object(json_object());
        if (!object) return nullptr;
        for (const auto& [key, element] : value.asDictionary())
            if (NDKJsonPtr item = GetJsonFromObject(element))
                json_object_setn_new(object.get(), key.data(), key.size(), item.release());
        return object;
    }
    return nullptr;
}

mz::Value NDKHelper::GetObjectFromJson(const json_t* json) {
    if (!json) return {};
    switch (json_typeof(json)) {
    case JSON_OBJECT: {
        mz::Value dictionary = mz::Value::dictionary();
        // jansson's iterator takes a mutable object; it is only read here.
        json_t* object = const_cast<json_t*>(json);
        for (void* it = json_object_iter(object); it; it = json_object_iter_next(object, it)) {
            mz::Value element = GetObjectFromJson(json_object_iter_value(it));
            if (!element.isNone())
                dictionary.set(std::string(json_object_iter_key(it), json_object_iter_key_len(it)), std::move(element));
        }
        return dictionary;
    }
    case JSON_ARRAY: {
        mz::Value array = mz::Value::array();
        for (size_t i = 0; i < json_array_size(json); ++i) {
            mz::Value element = GetObjectFromJson(json_array_get(json, i));
            if (!element.isNone()) array.append(std::move(element));
        }
        return array;
    }
    case JSON_STRING:
        return mz::Value(std::string(json_string_value(json), json_string_length(json)));
    case JSON_INTEGER:
        return mz::Value(std::to_string(json_integer_value(json)));
    case JSON_REAL:
        return mz::Value(realText(json_real_value(json)));
    case JSON_TRUE:
        return mz::Value("1");
    case JSON_FALSE:
        return mz::Value("0");
    case JSON_NULL:
        return {};
    }
    return {};
}

void NDKHelper::setHostSender(HostSender sender) { hostSender() = std::move(sender); }

void NDKHelper::setTraceObserver(TraceObserver observer) { traceObserver() = std::move(observer); }

void NDKHelper::receiveFromHost(const std::string& text) {
    if (text.size() > kMaxMessageBytes) {
        // Not traced either: the trace would hold the whole text.
        mz::log("host: message dropped: %zu bytes, more than %zu", text.size(), kMaxMessageBytes);
        return;
    }
    trace(false, text);
    if (nestingDepth(text) > kMaxMessageDepth) {
        mz::log("host: message dropped: nested deeper than %d levels", kMaxMessageDepth);
        return;
    }
    json_error_t error;
    NDKJsonPtr root(json_loads(text.c_str(), 0, &error));
    if (!root) {
        // The host reads this line on standard error; the game's log gets its own.
        std::fprintf(stderr, "error: on line %d: %s\n", error.line, error.text);
        mz::log("host: message is not JSON (line %d: %s)", error.line, mz::printable(error.text).c_str());
        return;
    }
    if (!json_is_object(root.get())) {
        mz::logLine("host: message dropped: not a JSON object");
        return;
    }
    HandleMessage(json_object_get(root.get(), "calling_method_name"),
                  json_object_get(root.get(), "calling_method_params"));
}

void SendMessageWithParams(const std::string& methodName, const mz::Value* methodParams) {
    if (methodName.empty()) return;
    NDKJsonPtr envelope(json_object());
    json_t* name = json_stringn(methodName.data(), methodName.size());
    if (!envelope || !name) {
        json_decref(name);
        mz::logLine("host message not sent: its name is not UTF-8");
        return;
    }
    json_object_set_new(envelope.get(), "calling_method_name", name);
    if (methodParams)
        if (NDKJsonPtr params = NDKHelper::GetJsonFromObject(*methodParams))
            json_object_set_new(envelope.get(), "calling_method_params", params.release());

    constexpr size_t kFlags = JSON_COMPACT | JSON_ENSURE_ASCII;
    const size_t length = json_dumpb(envelope.get(), nullptr, 0, kFlags);
    if (length == 0) return;
    std::string text(length, '\0');
    json_dumpb(envelope.get(), text.data(), length, kFlags);
    deliverToHost(text);
}

void SendMessageWithParams(const std::string& methodName, const mz::Value& methodParams) {
    SendMessageWithParams(methodName, &methodParams);
}

void NDKHelper::reset() {
    selectorList.clear();
    setHostSender(nullptr);
    setTraceObserver(nullptr);
}
