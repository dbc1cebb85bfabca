// The command-line rules: map names before "-net", network arguments and mode words after it.
#include "game/start/gamemain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandLine, Rules) {
    const std::string long75(75, 'a'), long76(76, 'b');
    const struct {
        std::vector<const char*> words;
        const char* map;
        int mode, networds, refused;
    } cases[] = {
        {{}, "nukeland.map", 0, 0, 0},
        {{"level2"}, "level2.map", 0, 0, 0},
        {{"level2.dat"}, "level2.dat", 0, 0, 0},
        {{"one", "two"}, "two.map", 0, 0, 0},
        {{"-NET", "level3"}, "nukeland.map", 0, 2, 0},
        {{"lvl", "/net", "-n1", "-p", "23513"}, "lvl.map", 1, 4, 0},
        {{"-net", "-N0:4", "10.0.0.1"}, "nukeland.map", 0, 3, 0},
        {{"-n1"}, "-n1.map", 0, 0, 0},        // a mode word before the switch is a map name
        {{"-nets", "x"}, "x.map", 0, 0, 0},   // not the switch itself
        {{long75.c_str()}, nullptr, 0, 0, 0}, // fits with ".map" added
        {{"keep", long76.c_str()}, "keep.map", 0, 0, 1},
    };
    for (auto& c : cases) {
        std::vector<const char*> argv = {"tamkolta"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        std::snprintf(map_name, sizeof(map_name), "nukeland.map");
        net_mode = 0;
        testing::internal::CaptureStdout();
        int refused = gameparseargs((int)argv.size(), argv.data());
        std::string out = testing::internal::GetCapturedStdout();
        std::string label = c.words.empty() ? "(none)" : std::string(c.words[0]);
        EXPECT_EQ(std::string(map_name), c.map ? std::string(c.map) : long75 + ".map") << label;
        EXPECT_EQ(net_mode, c.mode) << label;
        EXPECT_EQ(net_arg_count, c.networds) << label;
        if (c.networds) {
            EXPECT_EQ(std::string(net_args[0]).size(), 4u) << label; // starts at the switch
        }
        EXPECT_EQ(refused, c.refused) << label;
        EXPECT_EQ(out.empty(), c.refused == 0) << label;
    }
}

} // namespace
