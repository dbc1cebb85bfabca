// Shared fixture of the console tests: a fresh console per test whose log goes to a
// temporary file, so each test can read back exactly what was printed, and a small key
// script language for driving the input line.
#pragma once

#include "console/osdstate.h"
#include "platform/form.h"
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

class ConsoleTest : public ::testing::Test {
  protected:
    std::string log_path;

    void SetUp() override {
        osdshutdown();
        keyclearchars();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        log_path = ::testing::TempDir() + "console_" + info->test_suite_name() + "_" + info->name() + ".txt";
        ASSERT_EQ(osdlogopen(log_path.c_str()), 0);
    }
    void TearDown() override {
        osdshutdown();
        std::remove(log_path.c_str());
    }

    // Everything printed since the log was last opened.
    std::string printed() const {
        std::ifstream in(log_path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    void forgetprinted() { ASSERT_EQ(osdlogopen(log_path.c_str()), 0); }

    // Line i of the scroll-back (0 newest), trailing spaces removed.
    static std::string line(int i) {
        std::string s(osd.text + (size_t)i * osd.columns, osd.columns);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    static std::string input() { return std::string(osd.input, osd.input_length); }

    static void press(int code) {
        osdkeyfilter(code, 1);
        osdkeyfilter(code, 0);
    }
    static void open() {
        osdinit();
        if (!osd.visible) press(OSD_DEFAULT_KEY);
        osd.drop_typed = false;
    }

    // Types a script into the open console. Plain characters go through the typed queue,
    // then the press of a key (as the window system delivers them); {NAME} presses a key:
    // LEFT RIGHT HOME END UP DOWN PGUP PGDN INS DEL ESC, CTRL / and /CTRL hold and let go
    // of Ctrl, SHIFT and /SHIFT likewise; BS TAB ENTER ^U ^W are typed control characters.
    static void type(const std::string& script) {
        for (size_t i = 0; i < script.size(); i++) {
            if (script[i] != '{') {
                platformchar((unsigned char)script[i]);
                osdkeyfilter(KEY_A, 1);
                continue;
            }
            size_t end = script.find('}', i);
            std::string name = script.substr(i + 1, end - i - 1);
            i = end;
            struct Named {
                const char* name;
                int code;
                int typed;
            };
            static const Named keys[] = {
                {"LEFT", KEY_LEFT, 0},   {"RIGHT", KEY_RIGHT, 0},   {"HOME", KEY_HOME, 0},
                {"END", KEY_END, 0},     {"UP", KEY_UP, 0},         {"DOWN", KEY_DOWN, 0},
                {"PGUP", KEY_PAGEUP, 0}, {"PGDN", KEY_PAGEDOWN, 0}, {"INS", KEY_INSERT, 0},
                {"DEL", KEY_DELETE, 0},  {"ESC", KEY_ESCAPE, 0},    {"BS", KEY_BACKSPACE, 8},
                {"TAB", KEY_TAB, 9},     {"ENTER", KEY_ENTER, 13},  {"^U", KEY_U, 21},
                {"^W", KEY_W, 23},
            };
            if (name == "CTRL" || name == "/CTRL") {
                osdkeyfilter(KEY_LCTRL, name[0] != '/');
            } else if (name == "SHIFT" || name == "/SHIFT") {
                osdkeyfilter(KEY_LSHIFT, name[0] != '/');
            } else {
                bool found = false;
                for (const Named& k : keys) {
                    if (name != k.name) continue;
                    if (k.typed) platformchar(k.typed);
                    osdkeyfilter(k.code, 1);
                    found = true;
                }
                if (!found) ADD_FAILURE() << "unknown key {" << name << "}";
            }
        }
    }
};
