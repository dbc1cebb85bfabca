// View window, projection and per-view tables.
#include <gtest/gtest.h>
