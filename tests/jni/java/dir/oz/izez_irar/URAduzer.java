package dir.oz.izez_irar;

import com.qn.Interface.NativeCallback;
import java.lang.reflect.Proxy;

/**
 * Test double of the SDK's static bridge class: records each call with its argument, keeps the
 * last callback it was given, answers the channel and e-mail queries from values the test sets,
 * and can be told to throw from one method. Belongs to the tests only.
 */
public final class URAduzer {
    private static final StringBuilder calls = new StringBuilder();
    private static NativeCallback last;
    private static int channel;
    private static String email;
    private static String failing = "";

    private URAduzer() {}

    private static synchronized void record(String method, boolean takesCallback, NativeCallback cb) {
        if (calls.length() > 0) calls.append(';');
        calls.append(method);
        if (takesCallback) {
            String what = cb == null ? "null" : Proxy.isProxyClass(cb.getClass()) ? "proxy" : "object";
            calls.append('(').append(what).append(')');
            last = cb;
        } else {
            calls.append("()");
        }
        if (method.equals(failing)) throw new IllegalStateException("test double: " + method + " fails");
    }

    public static void showBanner(NativeCallback cb) { record("showBanner", true, cb); }
    public static void hideBanner() { record("hideBanner", false, null); }
    public static void showInter(NativeCallback cb) { record("showInter", true, cb); }
    public static void hideInter() { record("hideInter", false, null); }
    public static void showInterVideo(NativeCallback cb) { record("showInterVideo", true, cb); }
    public static void showVideo(NativeCallback cb) { record("showVideo", true, cb); }
    public static void showPrivacy() { record("showPrivacy", false, null); }
    public static void jumpLeisureSubject() { record("jumpLeisureSubject", false, null); }

    public static int getChannel() {
        record("getChannel", false, null);
        return channel;
    }

    public static String getServiceEmail() {
        record("getServiceEmail", false, null);
        return email;
    }

    // ---- controls for the tests ----

    public static synchronized void setChannel(int value) { channel = value; }
    public static synchronized void setEmail(String value) { email = value; }
    public static synchronized void setNullEmail() { email = null; }
    public static synchronized void failIn(String method) { failing = method; }

    public static synchronized String takeCalls() {
        String out = calls.toString();
        calls.setLength(0);
        return out;
    }

    private static synchronized NativeCallback lastCallback() { return last; }

    /** What Java code sees of the last callback's Object methods. */
    public static String describeLast() {
        NativeCallback cb = lastCallback();
        if (cb == null) return "none";
        return String.join("|",
            cb.toString().startsWith("com.qn.Interface.NativeCallback@") ? "toString ok" : "toString: " + cb,
            cb.hashCode() == System.identityHashCode(cb) ? "hashCode ok" : "hashCode differs",
            cb.equals(cb) ? "equals self" : "not equal to itself",
            cb.equals("other") ? "equals other" : "not equal to other");
    }

    /** Reports a result on a new Java thread, as an SDK would from its own threads. */
    public static void reportOnWorker(int value) throws InterruptedException {
        NativeCallback cb = lastCallback();
        Thread worker = new Thread(() -> cb.onResult(value), "sdk-worker");
        worker.start();
        worker.join();
    }

    /** Reports a result on the calling thread. */
    public static void reportHere(int value) { lastCallback().onResult(value); }

    /** Lets go of the last callback and collects it. */
    public static void forgetAndCollect() {
        synchronized (URAduzer.class) { last = null; }
        for (int i = 0; i < 3; ++i) {
            System.gc();
            System.runFinalization();
        }
    }
}
