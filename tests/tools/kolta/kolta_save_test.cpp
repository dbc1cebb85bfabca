// `kolta save info` on a saved game the headless game wrote: every stream listed with its record
// size, count and packed size (adding up to the file), and a damaged copy's fault located.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tests/common/run.h"

namespace {

TEST(KoltaSave, InfoListsEveryStreamOrWhereTheFileIsDamaged) {
    // The game and the tool both need the generated data, so without stuff.dat the test is skipped
    // instead of failing.
    if (!std::filesystem::exists(std::string(KOLTA_DATA_DIR) + "/stuff.dat"))
        GTEST_SKIP() << "no generated data";
    // The process id keeps parallel runs apart and gives a fresh directory, which copy_file needs
    // because it refuses to overwrite.
    const std::string dir = testing::TempDir() + "kolta_save_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    // The game runs inside the directory because the save is looked for there. The save is asked
    // for at tick 30 of a 40-tick run, so it comes before the end.
    const Ran game = runcommand(
        "cd '" + dir + "' && KOLTA_HEADLESS=1 KOLTA_TICKS=40 KOLTA_SAVE_AT=30 '" TAMKOLTA_BIN "' nukeland");
    ASSERT_EQ(game.code, 0) << game.out;
    const std::string save = dir + "/save0000.gam";
    const auto size = (long long)std::filesystem::file_size(save);

    const Ran r = runcommand(std::string(KOLTA_BIN) + " save info " + save);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("a sound saved game of nukeland.map: 1 player, game clock 90 (tick 30)"),
              std::string::npos)
        << r.out;
    // Taken from the summary line and compared later with the record count of row 30, so the two
    // parts of the report must agree.
    int sectors = -1;
    const size_t summary = r.out.find("(tick 30), ");
    ASSERT_NE(summary, std::string::npos);
    ASSERT_EQ(std::sscanf(r.out.c_str() + summary, "(tick 30), %d sectors", &sectors), 1);
    // Rows: item, contents, record size, count, packed size.
    std::istringstream rows(r.out);
    std::string row;
    long long packed = 0;
    int items = 0;
    while (std::getline(rows, row)) {
        int item = 0;
        long long size_rec = 0, count = 0, bytes = 0;
        // The contents column is free text, so the numbers are found from the right, after the
        // last character that is neither digit nor space. "7 wall2 names 40 512 9000" gives 40,
        // 512 and 9000; the digit inside the text does no harm.
        const size_t name_end = row.find_last_not_of("0123456789 ");
        // Lines that don't start with an item number and end in three numbers, such as the
        // summary, are passed over.
        if (std::sscanf(row.c_str(), "%d", &item) != 1 || name_end == std::string::npos ||
            std::sscanf(row.c_str() + name_end + 1, "%lld %lld %lld", &size_rec, &count, &bytes) != 3)
            continue;
        // Items count from 1 without gaps, so a missing or repeated row shows at once.
        EXPECT_EQ(item, items + 1) << row;
        if (item == 33 || item == 30) {
            EXPECT_EQ(size_rec, item == 33 ? 44 : 40) << row;
            EXPECT_EQ(count, item == 33 ? 16384 : sectors) << row;
        }
        packed += bytes;
        items++;
    }
    EXPECT_EQ(items, 135);
    // packed adds up the last column, so a stream left out or counted twice shifts the total from
    // the file's size.
    EXPECT_EQ(packed, size) << "the streams follow each other to the file's end";

    const std::string cut = dir + "/cut.gam", longer = dir + "/longer.gam";
    std::filesystem::copy_file(save, cut);
    // Half the file is certain to break off before the last item.
    std::filesystem::resize_file(cut, (uintmax_t)size / 2);
    Ran bad = runcommand(std::string(KOLTA_BIN) + " save info " + cut);
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("is damaged: the "), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("ends early"), std::string::npos) << bad.out;
    std::filesystem::copy_file(save, longer);
    // The temporary stream closes at the end of the statement, so the three bytes are on disk
    // before the tool reads the file.
    std::ofstream(longer, std::ios::app | std::ios::binary) << "abc";
    bad = runcommand(std::string(KOLTA_BIN) + " save info " + longer);
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("the file goes on for 3 bytes after its last item"), std::string::npos) << bad.out;
    EXPECT_EQ(runcommand(std::string(KOLTA_BIN) + " save info " + dir + "/none.gam").code, 1);
    // Exit code 2 means a wrong command line; a damaged or absent save gives 1.
    EXPECT_EQ(runcommand(std::string(KOLTA_BIN) + " save").code, 2);
    std::filesystem::remove_all(dir);
}

} // namespace
