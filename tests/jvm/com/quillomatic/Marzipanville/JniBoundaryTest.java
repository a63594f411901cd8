package com.quillomatic.Marzipanville;

// Loads the game's native library into this JVM, starts the game headless,
// lets it ask for a banner, answers with a banner report through the native
// method, and checks that the game's outgoing messages reach the static
// method: "hideAd" after the report. Exit status 0 when they do.
public class JniBoundaryTest {
    static native boolean startGame(String assets);
    static native void runFrames(int count);
    static native void stopGame();

    static void fail(String why) {
        System.err.println("jni boundary: " + why + "; received " + AndroidNDKHelper.received);
        System.exit(1);
    }

    public static void main(String[] args) {
        if (args.length != 2) {
            System.err.println("usage: JniBoundaryTest LIBRARY ASSETS");
            System.exit(2);
        }
        System.load(args[0]);
        if (!startGame(args[1])) fail("the game did not start");
        if (!AndroidNDKHelper.received.contains("{\"calling_method_name\":\"loadAdMobBanner\"}")) {
            // The request carries parameters; look for its name only.
            boolean asked = AndroidNDKHelper.received.stream().anyMatch(e -> e.contains("\"loadAdMobBanner\""));
            if (!asked) fail("the game never asked for a banner");
        }
        int before = AndroidNDKHelper.received.size();
        new AndroidNDKHelper().CPPNativeCallHandler(
            "{\"calling_method_name\":\"returnFromBanner\",\"calling_method_params\":{\"bundleid\":\"100\"}}");
        runFrames(2);
        boolean hidden = AndroidNDKHelper.received.subList(before, AndroidNDKHelper.received.size())
                             .contains("{\"calling_method_name\":\"hideAd\"}");
        stopGame();
        if (!hidden) fail("no hideAd after the banner report");
        System.out.println("jni boundary: hideAd received after the banner report");
    }
}
