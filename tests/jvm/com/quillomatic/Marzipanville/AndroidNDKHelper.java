package com.quillomatic.Marzipanville;

import java.util.ArrayList;
import java.util.List;

// The host's side of the boundary as the game expects it: the static method
// the native side calls with each outgoing envelope, and the native method
// the host calls with incoming text.
public class AndroidNDKHelper {
    static final List<String> received = new ArrayList<>();

    public static void RecieveCppMessage(String envelope) {
        received.add(envelope);
    }

    public native void CPPNativeCallHandler(String json);
}
