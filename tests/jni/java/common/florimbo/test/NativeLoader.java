package florimbo.test;

// Loads the game library the way an Android host does, so its JNI_OnLoad runs and the JVM binds
// the reward callbacks to it.
public final class NativeLoader {
    private NativeLoader() {}

    public static void load(String path) {
        System.load(path);
    }
}
