#pragma once
// The cross-promotion downloader: fetches the exit promotion and the
// promotion rules from the promotion server, keeps both texts and the local
// paths of up to three pictures in the settings store (for exitMenu and
// mainAd), and copies three rule numbers into the interstitial's settings.
// Everything here runs on the engine thread; the transfers themselves run on
// the HTTP client's and the downloader's worker threads.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/downloader.h"
#include "engine/services/http_client.h"

// The exit promotion file, split: any text, "<ids>", four store ids separated
// by ",", "</ids>", any text, "<img>", the exit image address, "</img>".
struct ExitPromotion {
    std::array<std::string, 9> fields; // the text split at ","; a tenth field and later are ignored
    std::array<std::string, 4> ids;    // store ids of the four promoted apps
    std::string imageUrl;              // address of the exit image (four 200 x 200 icon cells)
};

// Also used by the exit layers, which parse the stored copy themselves.
ExitPromotion parseExitPromotion(const std::string& text);

// The promotion rules: nine "name=value" fields separated by "|". Only a
// field's position counts; its value is what follows its last "=".
struct PromotionRules {
    std::array<std::string, 9> fields; // a tenth field and later are ignored
    bool adOn = false;                 // value of field 0 is "on"
    bool policyOn = false;             // value of field 1 is "on"
    // Fields 2 to 4 read as decimal int; none when the value is not one
    // (empty, stray characters, out of int range).
    std::optional<int> useCase, load, show;
    // Field 6 / 7 / 8 split at "=": the first two pieces, then in [2] what
    // follows the last "=" (thumb image address, advertised app, promotion
    // image address). Further pieces are dropped.
    std::array<std::string, 3> thumbParts;
    std::array<std::string, 3> linkParts;
    std::array<std::string, 3> promoParts;
    // Field 5's value split at ",": the first three pieces, then in [3] what
    // follows the last ",". Further pieces are dropped.
    std::array<std::string, 4> appList;
};

PromotionRules parsePromotionRules(const std::string& text);

// Largest "load" and "show" taken from the server, in seconds.
inline constexpr int kMaxRuleSeconds = 60;

// The one rule for a rule number, used by the downloader and the more-games
// panel alike: it replaces the value stored under `key` ("useCase", "load"
// or "show") only when it is a number in that key's range (a "useCase" of 1
// to 3, seconds from 0 to kMaxRuleSeconds); otherwise the stored value
// stays and a log line says why. The number stored, or none.
std::optional<int> storeRuleNumber(const std::optional<int>& parsed, const char* key, const std::string& field);
// Whether the loading screen knows the "useCase": 1 and 2 run the bar, 3
// the quick close. Any other would leave nothing to end the screen.
inline bool isKnownUseCase(int useCase) { return useCase >= 1 && useCase <= 3; }

class Promotion {
public:
    // The one object, made on first use on the director's task queue.
    static Promotion& instance();
    // Destroys the object, its client and its downloader, dropping whatever
    // they still had pending. Must run before the director (and its queue)
    // goes: at shut-down, and between tests.
    static void destroyInstance();
    static void resetForTests() { destroyInstance(); }

    ~Promotion();
    Promotion(const Promotion&) = delete;
    Promotion& operator=(const Promotion&) = delete;

    // Requests the exit promotion unless its picture is complete, and the
    // rules unless the promotion picture is complete and "laodingImages" holds.
    void callForLinks();
    // Completion of the exit promotion request.
    void onHttpRequestCompleted(mz::HttpClient* client, const mz::HttpResponse& response);
    // Completion of the rules request.
    void onHttpRequestCompleted2(mz::HttpClient* client, const mz::HttpResponse& response);

    // One picture each, at most once per process.
    void downLoadImageExit();
    void downLoadImagePro();
    void downLoadImageThumb();
    // Fetches urls[i] to the writable directory's fileNames[i], as one batch.
    void downloadImageFromUrl(const std::vector<std::string>& urls, const std::vector<std::string>& fileNames,
                              const std::string& batchId);

    // The downloader's call-backs. A finished file reports its source address
    // as `customId`; the end of a whole batch reports the batch identifier.
    void successCallback(const std::string& sourceUrl, const std::string& storagePath, const std::string& customId);
    void errorCallback(const mz::DownloadTask& task, mz::DownloadError error, const std::string& text);
    void progressCallback(const mz::DownloadTask& task, std::int64_t bytesReceived, std::int64_t totalBytes);

    // Drops the HTTP client: requests still pending end without a call-back.
    // The next callForLinks makes a new one.
    void dropHttpClient();

    std::shared_ptr<mz::Downloader> downloader;
    // Downloader call-backs so far, successes (file and batch ends) and errors.
    std::int32_t callbackCount = 0;
    bool isPromoDownloadStarted = false;
    bool isThumbDownloadStarted = false;
    bool isExitDownloadStarted = false;
    std::array<std::string, 9> exitFields;
    std::array<std::string, 4> exitIds;
    std::string exitImageUrl;
    std::int32_t useCaseValue = 0;
    std::int32_t loadValue = 0;
    std::int32_t showValue = 0;
    std::array<std::string, 9> ruleFields;
    std::array<std::string, 3> thumbParts;
    std::array<std::string, 4> appList;
    std::array<std::string, 3> promoParts;
    std::array<std::string, 3> linkParts;

private:
    Promotion();
    void request(const char* path, void (Promotion::*completion)(mz::HttpClient*, const mz::HttpResponse&));

    std::unique_ptr<mz::HttpClient> httpClient;
};
