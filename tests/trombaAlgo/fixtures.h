// Small builders shared by the optimiser algorithm tests.
#ifndef QUIRAN_TROMBA_ALGO_FIXTURES_H
#define QUIRAN_TROMBA_ALGO_FIXTURES_H

#include "testRecords.h"
#include "trombaTypes.h"

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>

// The gap from start to end, both included.
Gap gapOf(int start, int end);

// sky 5, ySlit 700, both losses widened to 828, DSLIT 4, REFDIM 10, slit width 8.
RunParams params();

// What write puts into a stream.
std::string captured(const std::function<void(FILE*)>& write);

// The strip tests of the gap algorithms, through the code they run, with
// 1-based tables in and out: select* copies the records of in[1..n] that
// belong to the strip at nx of width dx into out[1..] and gives their
// number (selectStrip for algorithm M, selectStrip2 for N); place stacks
// comp[1..nComp] then obj[1..nObj] in the strip at x1 (placeSlits), copies
// the placed records into slit[1..] and gives the strip value.
int select(const RecordTable& in, int n, int nx, int dx, RecordTable& out, const RunParams& run);
int select2(const RecordTable& in, int n, int nx, int dx, RecordTable& out, const RunParams& run);
int place(const RecordTable& obj, int nObj, RecordTable& slit, int x1, int dx,
    const RecordTable& comp, int nComp, const RunParams& run);

// The slit line the algorithms write for an object.
std::string slitLine(
    const catalog& object, const char* xslit, const char* dxslit, const char* wSlit = "    8.00");

#endif
