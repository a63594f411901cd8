package com.quillomatic.Marzipanville;

// Loads the game's native library into this JVM, starts the game headless,
// lets it ask for a banner, answers with a banner report through the native
// method, and checks that the game's outgoing messages reach the static
// method: "hideAd" after the report, and nothing, not a crash, after a
// message too deep or too big. Exit status 0 when they do.
public class JniBoundaryTest {
    static native boolean startGame(String assets);
    static native void runFrames(int count);
    static native void stopGame();

    static void fail(String why) {
        System.err.println("jni boundary: " + why + "; received " + AndroidNDKHelper.received);
        System.exit(1);
    }

    // Hands the text to the game, runs two frames and says whether "hideAd" came back.
    static boolean answer(String text) {
        int before = AndroidNDKHelper.received.size();
        new AndroidNDKHelper().CPPNativeCallHandler(text);
        runFrames(2);
        return AndroidNDKHelper.received.subList(before, AndroidNDKHelper.received.size())
            .contains("{\"calling_method_name\":\"hideAd\"}");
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
        // On this thread's stack (the JVM's 1 MB): a message nested 2,000
        // levels deep, then a 50 MB banner report; the game refuses both and
        // still answers the plain report after them.
        String deep = "[".repeat(2000) + "]".repeat(2000);
        if (answer("{\"calling_method_name\":\"returnFromBanner\",\"calling_method_params\":" + deep + "}"))
            fail("the deep message was answered");
        if (answer("{\"calling_method_name\":\"returnFromBanner\",\"calling_method_params\":{\"bundleid\":\"100\","
                   + "\"pad\":\"" + "x".repeat(50 << 20) + "\"}}"))
            fail("the 50 MB banner report was taken");
        boolean hidden = answer(
            "{\"calling_method_name\":\"returnFromBanner\",\"calling_method_params\":{\"bundleid\":\"100\"}}");
        stopGame();
        if (!hidden) fail("no hideAd after the banner report");
        System.out.println("jni boundary: hideAd received after the banner report, none after the deep or huge one");
    }
}
