// Small builders shared by the optimiser algorithm tests.
#ifndef QUIRAN_TROMBA_ALGO_FIXTURES_H
#define QUIRAN_TROMBA_ALGO_FIXTURES_H

#include "trombaTypes.h"

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>

catalog rec(int id, float x, float y, float d, char f = 'o');

// A 1-based table holding the records in the given order.
RecordTable table(std::initializer_list<catalog> records);

// The gap from start to end, both included.
Gap gapOf(int start, int end);

// sky 5, ySlit 700, both losses widened to 828, DSLIT 4, REFDIM 10, slit width 8.
RunParams params();

// What write puts into a stream.
std::string captured(const std::function<void(FILE*)>& write);

// The slit line the algorithms write for an object.
std::string slitLine(const catalog& object, const char* xslit, const char* dxslit,
                     const char* wSlit = "    8.00");

#endif
