package rotorsiege.bridge;

import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;

/**
 * The Java half of the engine's interface proxies. Each proxy made by {@link #create} forwards
 * every call, toString, hashCode and equals included, to native code under its key; the native
 * side answers those three itself. When Java no longer reaches the proxy, the handler is
 * finalized and the native side lets its C++ object go.
 *
 * Ships with the app on Android; the desktop tests compile it into their class path.
 */
public final class NativeProxyHandler implements InvocationHandler {
    private final long key;

    private NativeProxyHandler(long key) {
        this.key = key;
    }

    public static Object create(Class<?> iface, long key) {
        return Proxy.newProxyInstance(iface.getClassLoader(), new Class<?>[] {iface}, new NativeProxyHandler(key));
    }

    @Override
    public native Object invoke(Object proxy, Method method, Object[] args) throws Throwable;

    private static native void release(long key);

    // Finalization instead of java.lang.ref.Cleaner: Cleaner is missing on older Android releases.
    @SuppressWarnings({"deprecation", "removal"})
    @Override
    protected void finalize() {
        release(key);
    }
}
