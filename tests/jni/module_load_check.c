/* Loads the module as a host does (every symbol bound at once) and looks its entry points up by
   name; the engine's and the game's own C++ symbols must not be found. */
#include <dlfcn.h>
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: module_load_check LIBRARY\n");
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        fprintf(stderr, "cannot load: %s\n", dlerror());
        return 1;
    }
    static const char* const entries[] = {
        "JNI_OnLoad",
        "Java_com_sdk_kestro_KestroRewardedAdmob_KestroOnRewardADLoaded",
        "Java_com_sdk_kestro_KestroRewardedAdmob_KestroOnRewardAdFailedToLoad",
        "Java_com_sdk_kestro_KestroRewardedAdmob_KestroOnUserEarnedReward",
        "_ZN8florimbo10nativeMainERKNS_12StartOptionsE",
    };
    /* The director, the scene class and the game's screen factory: inside the module only. */
    static const char* const inside[] = {
        "_ZN3eng8Director3getEv",
        "_ZN8florimbo12createScreenERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE",
        "_ZN8florimbo18destroyApplicationEv",
    };
    int bad = 0;
    for (size_t i = 0; i < sizeof entries / sizeof entries[0]; ++i) {
        if (!dlsym(module, entries[i])) {
            fprintf(stderr, "entry point not found: %s\n", entries[i]);
            bad = 1;
        }
    }
    for (size_t i = 0; i < sizeof inside / sizeof inside[0]; ++i) {
        if (dlsym(module, inside[i])) {
            fprintf(stderr, "exported, should stay inside: %s\n", inside[i]);
            bad = 1;
        }
    }
    return bad;
}
