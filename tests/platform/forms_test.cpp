// The choice of a form from a table: the first that can run and starts, the fallback only when
// none starts, an unstarted form serving when even the fallback is missing; and this system's
// own table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/form.h"

namespace {

struct Fake {
    int canrun;
    int starts; // start's result
};
Fake fakes[3];
std::string trail; // which forms were started, in order, and what the log said

void logged(const char* text) {
    trail += std::string("[") + text + "]";
}

template <int I> int fakecanrun() {
    return fakes[I].canrun;
}
template <int I> int fakestart() {
    trail += char('A' + I);
    return fakes[I].starts;
}

template <int I> PlatformForm fakeform() {
    PlatformForm f{};
    f.name = "fake";
    f.canrun = fakecanrun<I>;
    f.start = fakestart<I>;
    return f;
}
const PlatformForm fake_forms[3] = {fakeform<0>(), fakeform<1>(), fakeform<2>()};
const PlatformForm* const fake_table[3] = {&fake_forms[0], &fake_forms[1], &fake_forms[2]};

constexpr int OK = 0, FAILS = -1;
const char* const FALLING_BACK = "[No display could be opened: using the in-memory platform.\n]";
const char* const UNSTARTED = "[No display could be opened. Video modes will be unavailable.\n]";

} // namespace

TEST(PlatformForms, TheTableIsWalkedInOrderWithTheFallbackLast) {
    struct Case {
        Fake forms[3];
        int chosen; // index in the table, -1 for none
        std::string trail;
    };
    const std::vector<Case> cases = {
        // The first that can run and starts; the others are never started.
        {{{FORM_CAN, OK}, {FORM_CAN, OK}, {FORM_CAN, OK}}, 0, "A"},
        {{{FORM_CANNOT, OK}, {FORM_CAN, FAILS}, {FORM_CAN, OK}}, 2, "BC"},
        // A fallback earlier in the table waits until every form that can run has failed.
        {{{FORM_FALLBACK, OK}, {FORM_CAN, FAILS}, {FORM_CANNOT, OK}},
         0,
         std::string("B") + FALLING_BACK + "A"},
        {{{FORM_FALLBACK, FAILS}, {FORM_FALLBACK, OK}, {FORM_CAN, OK}}, 2, "C"},
        // Without a fallback the first form that could run serves unstarted.
        {{{FORM_CANNOT, OK}, {FORM_CAN, FAILS}, {FORM_CAN, FAILS}}, 1, std::string("BC") + UNSTARTED},
        {{{FORM_CANNOT, OK}, {FORM_FALLBACK, FAILS}, {FORM_CAN, FAILS}},
         2,
         std::string("C") + FALLING_BACK + "B" + UNSTARTED},
        // Nothing can run at all.
        {{{FORM_CANNOT, OK}, {FORM_CANNOT, OK}, {FORM_FALLBACK, FAILS}}, -1, std::string(FALLING_BACK) + "C"},
    };
    log_hook = logged;
    for (size_t k = 0; k < cases.size(); k++) {
        const Case& c = cases[k];
        for (int i = 0; i < 3; i++) fakes[i] = c.forms[i];
        trail.clear();
        const PlatformForm* got = platformpickform(fake_table, 3);
        EXPECT_EQ(got, c.chosen < 0 ? nullptr : fake_table[c.chosen]) << "case " << k;
        EXPECT_EQ(trail, c.trail) << "case " << k;
    }
    log_hook = nullptr;
}

TEST(PlatformForms, ThisSystemAsksForTheInMemoryFormFirstOnlyWhenItIsWanted) {
    setenv("KOLTA_HEADLESS", "1", 1);
    EXPECT_EQ(platformfirstform(platform_forms, platform_form_count), &headless_form);
    unsetenv("KOLTA_HEADLESS");
    platform_headless_fallback = 1;
    EXPECT_EQ(platformfirstform(platform_forms, platform_form_count), &sdl_form);
    EXPECT_EQ(headless_form.canrun(), FORM_FALLBACK);
    platform_headless_fallback = 0;
    EXPECT_EQ(headless_form.canrun(), FORM_CANNOT);
}
