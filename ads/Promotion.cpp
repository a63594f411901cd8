#include "ads/Promotion.h"

#include <charconv>
#include <limits>
#include <map>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/director/director.h"
#include "engine/services/files.h"
#include "engine/core/log.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "frame/GameConfig.h"
#include "frame/SettingsKeys.h"

using namespace mz;

namespace {

constexpr const char* kExitPath = "/quillomatic_extra/universal/back_exit.xml";
constexpr const char* kRulesPath = "/quillomatic_extra/universal/start_universal_landscape.txt";
constexpr const char* kRequestTag = "Get Response";
constexpr double kConnectTimeoutSeconds = 4.0;
// A picture gets as long as a text, however slowly its bytes come: the
// headless runner's frame waits for it.
constexpr double kPictureTimeoutSeconds = 30.0;
// A promotion picture is a few hundred cells of icons; anything larger is
// refused before it reaches the decoder.
constexpr std::size_t kMaxPictureBytes = 2u << 20;
// The texts are stored whole in the settings on every scene; the sample
// site's are a few hundred bytes.
constexpr std::size_t kMaxTextBytes = 64u << 10;

struct Picture {
    const char* file;
    const char* pathKey;
    const char* doneKey;
    const char* batchId;
};
constexpr Picture kExitPicture{"exitImage.png", keys::exitImagePath, keys::downloadExitImageComplete, "exitLoader"};
constexpr Picture kPromoPicture{"adImage.png", keys::adImagePath, keys::downloadAdImageComplete, "promotionLoader"};
constexpr Picture kThumbPicture{"newImage.png", keys::newImagePath, keys::downloadThumbImageComplete, "thumbLoader"};

Promotion* current = nullptr;

// A text cut at every `delim`: the pieces cut off in order, of which only the
// first `keep` are held (the texts come from the network and may hold any
// number of delimiters), and what follows the last delimiter.
struct Split {
    std::vector<std::string_view> head;
    std::string_view lastPiece; // empty when nothing was cut off
    std::string_view rest;      // the whole text when it has no delimiter
    std::size_t pieces = 0;
};

Split split(std::string_view s, std::string_view delim, std::size_t keep) {
    Split out;
    for (std::size_t at = s.find(delim); at != std::string_view::npos; at = s.find(delim)) {
        out.lastPiece = s.substr(0, at);
        if (out.head.size() < keep) out.head.push_back(out.lastPiece);
        ++out.pieces;
        s.remove_prefix(at + delim.size());
    }
    out.rest = s;
    return out;
}

// The pieces fill the slots in order and the rest takes the slot after them;
// once the slots are full, the rest of the text is ignored.
template <std::size_t N>
std::array<std::string, N> splitInOrder(std::string_view s, std::string_view delim) {
    const Split parts = split(s, delim, N);
    std::array<std::string, N> out;
    for (std::size_t i = 0; i < parts.head.size(); ++i) out[i] = parts.head[i];
    if (parts.pieces < N) out[parts.pieces] = parts.rest;
    return out;
}

// The first pieces fill all slots but the last, which always holds what
// follows the last delimiter; pieces that do not fit are dropped.
template <std::size_t N>
std::array<std::string, N> splitRestLast(std::string_view s, std::string_view delim) {
    const Split parts = split(s, delim, N - 1);
    std::array<std::string, N> out;
    for (std::size_t i = 0; i < parts.head.size(); ++i) out[i] = parts.head[i];
    out[N - 1] = parts.rest;
    return out;
}

std::string_view valueOf(std::string_view field) { return split(field, "=", 0).rest; }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A decimal int with an optional sign, spaces around allowed; nothing else.
std::optional<int> decimal(std::string_view s) {
    s = trimmed(s);
    if (s.size() > 1 && s.front() == '+' && s[1] >= '0' && s[1] <= '9') s.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 10);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return value;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// The picture addresses come from the network: only http and https ones are
// fetched, anything else counts as no address. The surrounding spaces go, so
// a file's closing line break does not spoil its last address.
std::string downloadable(const std::string& address) {
    const std::string_view a = trimmed(address);
    if (a.empty()) return {};
    const bool web = (startsWithNoCase(a, "http://") && a.size() > 7) || (startsWithNoCase(a, "https://") && a.size() > 8);
    if (!web) {
        log("Promotion: skipping picture address \"%.200s\" (only http and https are fetched)",
            printable(std::string(a)).c_str());
        return {};
    }
    return std::string(a);
}

// A failed request says why in one line: the status, or the transport's reason.
bool answered200(const HttpResponse& response) {
    if (response.error.empty() && response.status == 200) return true;
    if (response.url.empty()) {
        log("Promotion: no promotion server; request not made");
    } else if (!response.error.empty()) {
        log("Promotion: request for \"%.200s\" failed: %.200s", printable(response.url).c_str(),
            printable(response.error).c_str());
    } else {
        log("Promotion: request for \"%.200s\" failed: status %ld", printable(response.url).c_str(), response.status);
    }
    return false;
}

// A rule number replaces the stored one only when it is one and lies in
// [lowest, highest].
std::optional<int> takeNumber(const std::optional<int>& parsed, const char* key, const std::string& field,
                              int lowest, int highest) {
    if (!parsed) {
        log("Promotion: rule \"%.200s\" holds no number; \"%s\" keeps its value", printable(field).c_str(), key);
        return std::nullopt;
    }
    if (*parsed < lowest || *parsed > highest) {
        log("Promotion: rule \"%.200s\" is outside %d to %d; \"%s\" keeps its value", printable(field).c_str(),
            lowest, highest, key);
        return std::nullopt;
    }
    settings().setInt(key, *parsed);
    return parsed;
}

void startPicture(bool& started, const std::string& source, const Picture& picture) {
    if (started) return;
    started = true;
    // The path is there before the file: readers wait for the completion key.
    settings().setBool(picture.doneKey, false);
    settings().setString(picture.pathKey, files().getWritablePath() + picture.file);
    Promotion::instance().downloadImageFromUrl({downloadable(source)}, {picture.file}, picture.batchId);
}

} // namespace

std::optional<int> storeRuleNumber(const std::optional<int>& parsed, const char* key, const std::string& field) {
    // A "useCase" the loading screen does not know would leave it up for
    // good; seconds beyond a minute would keep it (and the disabled
    // navigation) up about as long.
    if (std::string_view(key) == keys::useCase) return takeNumber(parsed, key, field, 1, 3);
    return takeNumber(parsed, key, field, 0, kMaxRuleSeconds);
}

ExitPromotion parseExitPromotion(const std::string& text) {
    ExitPromotion out;
    out.fields = splitInOrder<9>(text, ",");
    out.ids[1] = out.fields[1];
    out.ids[2] = out.fields[2];
    out.ids[0] = split(out.fields[0], "<ids>", 0).rest;
    const Split closing = split(out.fields[3], "</ids>", 1);
    if (!closing.head.empty()) out.ids[3] = closing.head.front();
    const std::string_view afterImg = split(closing.rest, "<img>", 0).rest;
    out.imageUrl = split(afterImg, "</img>", 0).lastPiece;
    return out;
}

PromotionRules parsePromotionRules(const std::string& text) {
    PromotionRules out;
    out.fields = splitInOrder<9>(text, "|");
    out.adOn = valueOf(out.fields[0]) == "on";
    out.policyOn = valueOf(out.fields[1]) == "on";
    out.useCase = decimal(valueOf(out.fields[2]));
    out.load = decimal(valueOf(out.fields[3]));
    out.show = decimal(valueOf(out.fields[4]));
    out.appList = splitRestLast<4>(valueOf(out.fields[5]), ",");
    out.thumbParts = splitRestLast<3>(out.fields[6], "=");
    out.linkParts = splitRestLast<3>(out.fields[7], "=");
    out.promoParts = splitRestLast<3>(out.fields[8], "=");
    return out;
}

Promotion& Promotion::instance() {
    if (!current) current = new Promotion();
    return *current;
}

void Promotion::destroyInstance() {
    delete current;
    current = nullptr;
}

Promotion::Promotion() : downloader(std::make_shared<Downloader>(Director::instance().taskQueue())) {
    downloader->onTaskSuccess = [this](const DownloadTask& task) {
        successCallback(task.url, task.destinationPath, task.customId);
    };
    downloader->onBatchSuccess = [this](const std::string& batchId) { successCallback({}, {}, batchId); };
    downloader->onTaskError = [this](const DownloadTask& task, DownloadError error, const std::string& text) {
        errorCallback(task, error, text);
    };
    downloader->onTaskProgress = [this](const DownloadTask& task, std::int64_t received, std::int64_t total) {
        progressCallback(task, received, total);
    };
    httpClient = std::make_unique<HttpClient>(Director::instance().taskQueue());
}

Promotion::~Promotion() = default;

void Promotion::request(const char* path,
                        void (Promotion::*completion)(HttpClient*, const HttpResponse&)) {
    if (!httpClient) httpClient = std::make_unique<HttpClient>(Director::instance().taskQueue());
    std::string base = gameConfig().promoServer;
    while (!base.empty() && base.back() == '/') base.pop_back();
    HttpRequest r;
    // No server: an empty address, which the client fails at once, yet still
    // through the queue, like a request without network.
    r.url = base.empty() ? std::string() : base + path;
    r.tag = kRequestTag;
    r.connectTimeoutSeconds = kConnectTimeoutSeconds;
    httpClient->setMaxBodyBytes(kMaxTextBytes);
    HttpClient* client = httpClient.get();
    r.onComplete = [this, client, completion](const HttpResponse& response) { (this->*completion)(client, response); };
    httpClient->send(std::move(r));
}

void Promotion::callForLinks() {
    if (!readBool(keys::downloadExitImageComplete)) request(kExitPath, &Promotion::onHttpRequestCompleted);
    if (!(readBool(keys::downloadAdImageComplete) && readBool(keys::laodingImages)))
        request(kRulesPath, &Promotion::onHttpRequestCompleted2);
}

void Promotion::onHttpRequestCompleted(HttpClient* /*client*/, const HttpResponse& response) {
    if (!answered200(response)) {
        settings().setBool(keys::laodingImages, false);
        return;
    }
    settings().setString(keys::rulesExitMetaResponce, response.body);
    const ExitPromotion exit = parseExitPromotion(readString(keys::rulesExitMetaResponce));
    exitFields = exit.fields;
    exitIds = exit.ids;
    exitImageUrl = exit.imageUrl;
    downLoadImageExit();
}

void Promotion::onHttpRequestCompleted2(HttpClient* /*client*/, const HttpResponse& response) {
    if (!answered200(response)) {
        settings().setBool(keys::laodingImages, false);
        return;
    }
    settings().setString(keys::rulesMetaResponce, response.body);
    const PromotionRules rules = parsePromotionRules(readString(keys::rulesMetaResponce));
    ruleFields = rules.fields;
    // Fields 0 and 1 (adOn, policyOn) are mainAd's: it parses the stored text.
    if (auto v = storeRuleNumber(rules.useCase, keys::useCase, ruleFields[2])) useCaseValue = *v;
    if (auto v = storeRuleNumber(rules.load, keys::load, ruleFields[3])) loadValue = *v;
    if (auto v = storeRuleNumber(rules.show, keys::show, ruleFields[4])) showValue = *v;
    thumbParts = rules.thumbParts;
    if (!downloadable(thumbParts[2]).empty()) downLoadImageThumb();
    appList = rules.appList;
    linkParts = rules.linkParts;
    promoParts = rules.promoParts;
    if (!downloadable(promoParts[2]).empty()) downLoadImagePro();
}

void Promotion::downLoadImageExit() { startPicture(isExitDownloadStarted, exitImageUrl, kExitPicture); }
void Promotion::downLoadImagePro() { startPicture(isPromoDownloadStarted, promoParts[2], kPromoPicture); }
void Promotion::downLoadImageThumb() { startPicture(isThumbDownloadStarted, thumbParts[2], kThumbPicture); }

void Promotion::downloadImageFromUrl(const std::vector<std::string>& urls, const std::vector<std::string>& fileNames,
                                     const std::string& batchId) {
    if (!downloader) return;
    settings().setBool(keys::laodingImages, true);
    const std::string dir = files().getWritablePath();
    std::map<std::string, DownloadUnit> units;
    for (std::size_t i = 0; i < urls.size() && i < fileNames.size(); ++i)
        units.insert_or_assign(urls[i], DownloadUnit{urls[i], dir + fileNames[i], urls[i]});
    std::vector<DownloadUnit> batch;
    batch.reserve(units.size());
    for (auto& entry : units) batch.push_back(std::move(entry.second));
    // Read when the batch is made, so it goes first.
    downloader->setConnectionTimeout(kConnectTimeoutSeconds);
    downloader->setTotalTimeout(kPictureTimeoutSeconds);
    downloader->setMaxFileBytes(kMaxPictureBytes);
    downloader->createDownloadFileTasks(std::move(batch), batchId);
}

void Promotion::successCallback(const std::string& /*sourceUrl*/, const std::string& /*storagePath*/,
                                const std::string& customId) {
    ++callbackCount;
    // A file reports its address; only a whole batch reports its identifier.
    if (customId == kExitPicture.batchId) settings().setBool(keys::downloadExitImageComplete, true);
    if (customId == kPromoPicture.batchId) settings().setBool(keys::downloadAdImageComplete, true);
    if (customId == kThumbPicture.batchId) settings().setBool(keys::downloadThumbImageComplete, true);
}

void Promotion::errorCallback(const DownloadTask& task, DownloadError error, const std::string& text) {
    ++callbackCount;
    log("Promotion: download of \"%.200s\" failed (%s: %.200s)", printable(task.url).c_str(),
        downloadErrorName(error), printable(text).c_str());
    // Counted with the successes before it: the first call-back of all, if an
    // error, drops the exit promotion, the second the promotion rules.
    if (callbackCount == 1) {
        settings().setString(keys::rulesExitMetaResponce, "NULL");
        settings().setBool(keys::downloadExitImageComplete, false);
    } else if (callbackCount == 2) {
        settings().setString(keys::rulesMetaResponce, "NULL");
        settings().setBool(keys::downloadAdImageComplete, false);
    }
}

void Promotion::progressCallback(const DownloadTask& /*task*/, std::int64_t /*bytesReceived*/,
                                 std::int64_t /*totalBytes*/) {}

void Promotion::dropHttpClient() { httpClient.reset(); }
