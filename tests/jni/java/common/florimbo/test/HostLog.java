package florimbo.test;

import java.util.ArrayList;
import java.util.List;

// Every stand-in host method records itself here as "Class.method(arg,arg)"; the native test
// reads and clears the list through drain().
public final class HostLog {
    private static final List<String> calls = new ArrayList<>();

    private HostLog() {}

    public static synchronized void record(String cls, String method, Object... args) {
        StringBuilder sb = new StringBuilder(cls).append('.').append(method).append('(');
        for (int i = 0; i < args.length; i++) {
            if (i > 0) sb.append(',');
            sb.append(args[i]);
        }
        calls.add(sb.append(')').toString());
    }

    public static synchronized String drain() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    // Lets a test make one named method throw, to check the bridge clears the exception.
    public static String throwIn = null;

    public static void maybeThrow(String method) {
        if (method.equals(throwIn)) throw new IllegalStateException("stand-in asked to fail in " + method);
    }
}
