// The network library, opened at the first request: with its TLS, name
// resolution and authentication libraries it is some 30 libraries, which a
// run without network (every replay, most starts) does not need to load.
#include <curl/curl.h>

#include <cstdarg>
#include <string>

#include "engine/core/forwarding.h"
#include "engine/core/log.h"

namespace {

mz::SharedLibrary& network() {
    static mz::SharedLibrary library(MZ_CURL_SONAME);
    return library;
}

void failed(const std::string& why) { mz::logOnce("network: " + why); }

template <class F>
F* real(const char* name) {
    return reinterpret_cast<F*>(network().symbol(name));
}

} // namespace

MZ_FORWARD(network(), failed, CURLE_FAILED_INIT, CURLcode, curl_global_init, (long flags), (flags))
MZ_FORWARD(network(), failed, nullptr, CURL*, curl_easy_init, (void), ())
MZ_FORWARD_VOID(network(), failed, curl_easy_cleanup, (CURL * easy), (easy))
MZ_FORWARD(network(), failed, "the network library is not available", const char*, curl_easy_strerror, (CURLcode code),
           (code))
MZ_FORWARD(network(), failed, nullptr, CURLM*, curl_multi_init, (void), ())
MZ_FORWARD(network(), failed, CURLM_INTERNAL_ERROR, CURLMcode, curl_multi_cleanup, (CURLM * multi), (multi))
MZ_FORWARD(network(), failed, CURLM_INTERNAL_ERROR, CURLMcode, curl_multi_add_handle, (CURLM * multi, CURL* easy),
           (multi, easy))
MZ_FORWARD(network(), failed, CURLM_INTERNAL_ERROR, CURLMcode, curl_multi_remove_handle, (CURLM * multi, CURL* easy),
           (multi, easy))
MZ_FORWARD(network(), failed, CURLM_INTERNAL_ERROR, CURLMcode, curl_multi_perform, (CURLM * multi, int* running),
           (multi, running))
MZ_FORWARD(network(), failed, CURLM_INTERNAL_ERROR, CURLMcode, curl_multi_poll,
           (CURLM * multi, struct curl_waitfd extra[], unsigned int count, int timeoutMs, int* ret),
           (multi, extra, count, timeoutMs, ret))
MZ_FORWARD(network(), failed, CURLM_INTERNAL_ERROR, CURLMcode, curl_multi_wakeup, (CURLM * multi), (multi))
MZ_FORWARD(network(), failed, nullptr, CURLMsg*, curl_multi_info_read, (CURLM * multi, int* queued), (multi, queued))

// The two calls that take one argument of any type: its type follows from
// the option's number range, as the library reads it.
// Their last named parameter is an enum, as the library declares them; clang
// warns on va_start after a parameter whose type promotes, though an enum of
// int's size is passed as an int here.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
extern "C" CURLcode(curl_easy_setopt)(CURL* easy, CURLoption option, ...) {
    static const auto set = real<CURLcode(CURL*, CURLoption, ...)>("curl_easy_setopt");
    if (!set) {
        failed(network().error());
        return CURLE_FAILED_INIT;
    }
    va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = set(easy, option, va_arg(args, long));
    else if (option < CURLOPTTYPE_OFF_T)
        result = set(easy, option, va_arg(args, void*));  // data, strings and callbacks alike
    else if (option < CURLOPTTYPE_BLOB)
        result = set(easy, option, va_arg(args, curl_off_t));
    else
        result = set(easy, option, va_arg(args, void*));
    va_end(args);
    return result;
}

extern "C" CURLcode(curl_easy_getinfo)(CURL* easy, CURLINFO info, ...) {
    static const auto get = real<CURLcode(CURL*, CURLINFO, ...)>("curl_easy_getinfo");
    if (!get) {
        failed(network().error());
        return CURLE_FAILED_INIT;
    }
    va_list args;
    va_start(args, info);
    void* out = va_arg(args, void*);  // always a place to write to
    va_end(args);
    return get(easy, info, out);
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
