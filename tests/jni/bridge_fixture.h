// Shared set-up of the JNI suites: a clean call log, a clean trace and a known screen.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "eng/director.h"
#include "eng/trace.h"
#include "jvm_support.h"

class JniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        jvmtest::drainHostLog();
        eng::Trace::get().clear();
        setScreen({768, 1024}, {768, 1024});
    }

    void TearDown() override {
        EXPECT_FALSE(jvmtest::exceptionPending()) << "a Java exception was left pending";
    }

    static void setScreen(eng::Size surface, eng::Size design) {
        eng::Director::get().setSurfaceSize(surface);
        eng::Director::get().setDesignSize(design);
    }

    // The "host" events traced since the last clear, parsed.
    static std::vector<nlohmann::json> hostEvents() {
        std::vector<nlohmann::json> out;
        for (const std::string& line : eng::Trace::get().lines()) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded() && j.value("ev", "") == "host") out.push_back(std::move(j));
        }
        return out;
    }
};
