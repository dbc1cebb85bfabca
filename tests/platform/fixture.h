// Starts the in-memory platform for one test and stops it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/form.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

class Headless : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("KOLTA_HEADLESS", "1", 1);
        headlesslogecho(0);
        ASSERT_EQ(platformstart(), 0);
        ASSERT_EQ(platform_headless, 1);
        inputinit();
        key_hook = nullptr;
        quit_requested = 0;
        app_active = 1;
        max_refresh_freq = 0;
        headlesslogclear();
    }
    void TearDown() override {
        key_hook = nullptr;
        platformshutdown();
        headlessdefaultdisplay();
        headlessfailswitch(0);
    }
    // True when some log line so far equals the text.
    static bool logged(const std::string& line) {
        for (int32 i = 0; i < headlesslogcount(); i++)
            if (line == headlesslogline(i)) return true;
        return false;
    }
};
