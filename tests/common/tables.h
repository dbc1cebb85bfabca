// The lookup tables for tests, fuzz targets and benchmarks that run without the game's data.
#pragma once

// Fills sine, arctangent, the square-root tables and the reciprocals from their formulas, as
// the engine fills them from "tables.dat" and at start-up; the first call does the work.
void worldtables();
