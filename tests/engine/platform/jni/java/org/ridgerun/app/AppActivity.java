package org.ridgerun.app;

import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

// Test stand-in for the app's activity: records every host call with its arguments so the native side
// can read them back, and answers isAppInstalled from a set the test fills.
public class AppActivity {
    private static final List<String> calls = new ArrayList<>();
    private static final List<String> lastStrings = new ArrayList<>();
    private static final Set<String> installed = new HashSet<>();

    public static boolean isAppInstalled(String packageName) {
        record("isAppInstalled|" + packageName, packageName);
        return installed.contains(packageName);
    }

    public static void umengEvent(int type, String id, String value) {
        record("umengEvent|" + type + "|" + id + "|" + value, value);
    }

    public static void goAppStore(int code, String packageName) {
        record("goAppStore|" + code + "|" + packageName, packageName);
    }

    public static void androidPlatfrom(int code) {
        record("androidPlatfrom|" + code, null);
    }

    public static void failingRequest(int code) {
        record("failingRequest|" + code, null);
        throw new IllegalStateException("request " + code + " refused");
    }

    public static synchronized void reset() {
        calls.clear();
        lastStrings.clear();
        installed.clear();
    }

    public static synchronized void addInstalled(String packageName) {
        installed.add(packageName);
    }

    public static synchronized int callCount() {
        return calls.size();
    }

    public static synchronized String call(int index) {
        return calls.get(index);
    }

    // The last string argument of call `index`, exactly as it arrived.
    public static synchronized String stringArgument(int index) {
        return lastStrings.get(index);
    }

    // Checked on the Java side, with the text written as Java escapes, so that the comparison does not
    // go through the native conversion under test.
    public static boolean isSampleText(String text) {
        return "\uD83D\uDE97 \u8F66 e\u0301".equals(text) && text.codePointCount(0, text.length()) == 6;
    }

    private static synchronized void record(String call, String stringArgument) {
        calls.add(call);
        lastStrings.add(stringArgument);
    }
}
