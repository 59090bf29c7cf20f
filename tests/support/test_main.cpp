// Shared test entry: assets resolve from the generated pack unless a test says otherwise.
#include <gtest/gtest.h>

#include "eng/assets.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    eng::Assets::setRoot(FLORIMBO_ASSET_DIR);
    return RUN_ALL_TESTS();
}
