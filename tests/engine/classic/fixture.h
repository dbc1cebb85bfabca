// The renderers' test fixture lives in tests/common/frame.h; this name is kept for tests written
// against it.
#pragma once

#include "tests/common/frame.h"
