// The native side of the Android host link: the entry the host calls with
// incoming envelopes, and the sender that calls the host's static method.
// Built only where jni.h is found; elsewhere this file is empty.
#if __has_include(<jni.h>)
#include "platform/android_entry.h"

#include <string>

#include "bridge/NDKHelper.h"

namespace {

constexpr const char* kHostClass = "com/quillomatic/Marzipanville/AndroidNDKHelper";
constexpr const char* kHostMethod = "RecieveCppMessage";
constexpr const char* kHostSignature = "(Ljava/lang/String;)V";

JavaVM* hostVm = nullptr;
jclass hostClass = nullptr; // global reference, or null if the class was missing at install
bool senderInstalled = false;

// Java strings are UTF-16; JNI's own "UTF" is a modified form that jansson
// rejects for characters outside the basic plane, so convert here. A lone
// surrogate becomes U+FFFD.
std::string toUtf8(const jchar* units, jsize count) {
    std::string out;
    out.reserve(static_cast<size_t>(count));
    auto put = [&](char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    for (jsize i = 0; i < count; ++i) {
        const char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            put(0x10000 + ((u - 0xD800) << 10) + (static_cast<char32_t>(units[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            put(0xFFFD);
        } else {
            put(u);
        }
    }
    return out;
}

void sendToHost(const std::string& envelope) {
    JNIEnv* env = nullptr;
    if (!hostVm || hostVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK || !env) return;
    jclass cls = hostClass ? hostClass : env->FindClass(kHostClass);
    if (!cls) {
        env->ExceptionClear(); // host class missing: dropped
        return;
    }
    jmethodID method = env->GetStaticMethodID(cls, kHostMethod, kHostSignature);
    if (method) {
        // Envelopes are pure ASCII, so the modified UTF form is exact.
        jstring text = env->NewStringUTF(envelope.c_str());
        if (text) {
            env->CallStaticVoidMethod(cls, method, text);
            env->DeleteLocalRef(text);
        }
    }
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (cls != hostClass) env->DeleteLocalRef(cls);
}

} // namespace

void installAndroidHostSender(JNIEnv* env) {
    if (!env || env->GetJavaVM(&hostVm) != JNI_OK) return;
    if (!hostClass) {
        if (jclass local = env->FindClass(kHostClass)) {
            hostClass = static_cast<jclass>(env->NewGlobalRef(local));
            env->DeleteLocalRef(local);
        } else {
            env->ExceptionClear();
        }
    }
    NDKHelper::setHostSender(sendToHost);
    senderInstalled = true;
}

extern "C" JNIEXPORT void JNICALL Java_com_quillomatic_Marzipanville_AndroidNDKHelper_CPPNativeCallHandler(
    JNIEnv* env, jobject /*self*/, jstring json) {
    if (!env) return;
    // The host is answering, so it is there to be answered even if the start
    // glue never installed the sender.
    if (!senderInstalled) installAndroidHostSender(env);
    if (!json) return;
    const jsize count = env->GetStringLength(json);
    const jchar* units = env->GetStringChars(json, nullptr);
    if (!units) return;
    std::string text = toUtf8(units, count);
    env->ReleaseStringChars(json, units);
    NDKHelper::receiveFromHost(text);
}
#endif
