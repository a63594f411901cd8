#pragma once
// The bridge's link to the Android host, where a JDK's jni.h is present.
#if __has_include(<jni.h>)
#include <jni.h>

// Points the bridge's outgoing messages at the host's static
// AndroidNDKHelper.RecieveCppMessage(String). Call once from the start glue,
// on a thread that runs Java (the class is looked up there).
void installAndroidHostSender(JNIEnv* env);
#endif
