// Collects what the script readers print, for the tests to compare.
#pragma once

#include <string>
#include <vector>

#include "engine/script/scriptlog.h"

struct Messages {
    static std::vector<std::string>& list() {
        static std::vector<std::string> l;
        return l;
    }
    Messages() {
        list().clear();
        script_message_hook = [](const char* text) { list().push_back(text); };
    }
    ~Messages() { script_message_hook = nullptr; }
    std::string joined() const {
        std::string s;
        for (const std::string& m : list()) s += m;
        return s;
    }
};
