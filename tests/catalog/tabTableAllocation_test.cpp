// The tab table when memory runs out: every allocation of a call fails in
// turn (AllocationFailure.h). A failed call reports and leaves a table that
// is safe to use: a failed init leaves it empty, a sort never fails, and an
// operation that cannot report through its result throws std::bad_alloc
// with the table as it was. Leaks show in the sanitizer build's leak check.
#include "TabTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AllocationFailure.h"
#include "ScratchDir.h"
#include "programRun.h"
#include "tabTableTestKit.h"

namespace {

const char* const kText = "stars\nid\tname\tmag\n--\t----\t---\n1\tVega\t0.03\n2\tDeneb\t1.25\n"
                          "3\tRigel\t0.13\n4\tSpica\t0.97\n";
const Names kNames = {"id", "name", "mag"};
const Rows kRows = {
    {"1", "Vega", "0.03"}, {"2", "Deneb", "1.25"}, {"3", "Rigel", "0.13"}, {"4", "Spica", "0.97"}};
const char* const kNoMemory = "could not allocate enough memory for TabTable";

// Everything a caller may do with a table after a failure, without a crash
// and with the answers of an empty table.
void expectEmptyAndSafe(TabTable& table)
{
    EXPECT_EQ(table.numRows(), 0);
    EXPECT_EQ(table.numCols(), 0);
    char* field = nullptr;
    EXPECT_EQ(table.get(0, 0, field), 1);
    EXPECT_EQ(table.get(0, "id", field), 1);
    std::ostringstream out;
    EXPECT_EQ(table.printRows(out), 0);
    TextArray names{"mag"};
    EXPECT_EQ(table.sort(1, names, 1), 0);
    EXPECT_EQ(table.save(out), 1);
    EXPECT_EQ(out.str(), "");
}

// Checks one run of a table-filling call: success gives the full table,
// failure an empty one after the memory report.
void expectFullOrEmpty(int result, bool failed, TabTable& table, const ErrorRecorder& errors)
{
    if (result == 0) {
        EXPECT_EQ(namesOf(table), kNames);
        EXPECT_EQ(rowsOf(table), kRows);
        EXPECT_TRUE(errors.messages().empty());
        return;
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(errors.last(), kNoMemory);
    expectEmptyAndSafe(table);
    errors.messages().clear(); // the reports of the empty table's answers
}

TEST(AllocationFailure, ConstructorGivesAFullOrAnEmptyTable)
{
    ErrorRecorder errors;
    std::unique_ptr<TabTable> table;
    long total = sweepAllocationFailures([&] { table.reset(new (std::nothrow) TabTable(kText)); },
        [&](long n, bool failed) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            if (table == nullptr) {
                EXPECT_TRUE(failed); // the object itself
                return;
            }
            expectFullOrEmpty(table->status(), failed, *table, errors);
            table.reset();
        });
    EXPECT_GT(total, 0);
}

TEST(AllocationFailure, RefillThatFailsEmptiesTheTable)
{
    ErrorRecorder errors;
    TabTable table;
    int result = 0;
    long total = sweepAllocationFailures([&] { result = table.init(kText); },
        [&](long n, bool failed) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            expectFullOrEmpty(result, failed, table, errors);
            ASSERT_EQ(table.init(kText), 0); // full again before the next run
        });
    EXPECT_GT(total, 0);
}

TEST(AllocationFailure, ColumnListInitGivesAFullOrAnEmptyTable)
{
    ErrorRecorder errors;
    TabTable table(kText);
    TextArray names{"id", "name", "mag"};
    const char* rows = "1\tVega\t0.03\n2\tDeneb\t1.25\n3\tRigel\t0.13\n4\tSpica\t0.97\n";
    int result = 0;
    long total = sweepAllocationFailures([&] { result = table.init(3, names, rows); },
        [&](long n, bool failed) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            expectFullOrEmpty(result, failed, table, errors);
        });
    EXPECT_GT(total, 0);
}

char* heapCopy(const char* text)
{
    size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    std::memcpy(copy, text, size);
    return copy;
}

// The table owns a text given without copying even when init fails: the
// leak check at exit would show one that nobody released.
TEST(AllocationFailure, NoCopyTextIsTheTablesEvenWhenInitFails)
{
    ErrorRecorder errors;
    TabTable table;
    char* text = heapCopy(kText);
    int result = 0;
    sweepAllocationFailures([&] { result = table.init(text, 0, 1); },
        [&](long n, bool failed) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            expectFullOrEmpty(result, failed, table, errors);
            text = heapCopy(kText);
        });
    std::free(text); // made after the last run
}

// The same for a text in a block: the leak check sees a block left behind.
TEST(AllocationFailure, BlockTextIsTheTablesEvenWhenInitFails)
{
    ErrorRecorder errors;
    TabTable table;
    const size_t size = std::strlen(kText) + 1;
    HugeBlock block(size);
    std::memcpy(block.data(), kText, size);
    int result = 0;
    long total = sweepAllocationFailures([&] { result = table.initFromBlock(std::move(block)); },
        [&](long n, bool failed) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            EXPECT_EQ(block.data(), nullptr);
            expectFullOrEmpty(result, failed, table, errors);
            block = HugeBlock(size);
            std::memcpy(block.data(), kText, size);
        });
    EXPECT_GT(total, 0);
}

TEST(AllocationFailure, SortNeverFailsAndKeepsItsOrder)
{
    TabTable table(kText);
    TextArray names{"mag"};
    int result = 1;
    long total = sweepAllocationFailures([&] { result = table.sort(1, names, -1); },
        [&](long n, bool) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            EXPECT_EQ(result, 0);
            EXPECT_EQ(firstColumn(table), (std::vector<std::string>{"2", "4", "3", "1"}));
            ASSERT_EQ(table.init(kText), 0);
        });
    EXPECT_GT(total, 0);
}

// The same for the rows a search found, which share the searched table's.
TEST(AllocationFailure, SortOfFoundRowsNeverFails)
{
    TabTable source(kText);
    TabTable found("id\tname\tmag\n-\n");
    TextArray names{"mag"};
    TextArray lo{"0.1"};
    ASSERT_EQ(found.search(source, 1, names, lo, nullptr, 10), 0);
    int result = 1;
    long total = sweepAllocationFailures([&] { result = found.sort(1, names, -1); },
        [&](long n, bool) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            EXPECT_EQ(result, 0);
            EXPECT_EQ(firstColumn(found), (std::vector<std::string>{"2", "4", "3"}));
            ASSERT_EQ(found.search(source, 1, names, lo, nullptr, 10), 0);
        });
    EXPECT_GT(total, 0);
}

// Searches: each run either succeeds, reports, or throws std::bad_alloc; the
// table is usable afterwards in every case.
TEST(AllocationFailure, SearchesSucceedReportOrThrow)
{
    ErrorRecorder errors;
    ScratchDir dir;
    std::string file = dir.write("stars.tab", kText);
    TabTable source(kText);
    TextArray names{"mag"};
    TextArray lo{"0.1"};
    TextArray hi{"1"};
    struct Search {
        const char* what;
        std::function<int(TabTable&)> run;
        Rows expected; // after a run that succeeded
    };
    const Search searches[] = {
        {"file", [&](TabTable& t) { return t.search(file.c_str(), 1, names, lo, hi, 10); },
            {kRows[2], kRows[3]}},
        {"file by column", [&](TabTable& t) { return t.search(file.c_str(), 0, "3", 10); },
            {kRows[2]}},
        {"table", [&](TabTable& t) { return t.search(source, 1, names, lo, hi, 10); },
            {kRows[2], kRows[3]}},
        {"head", [&](TabTable& t) { return TabTable::head(file.c_str(), t); }, {}},
    };
    for (const auto& search : searches) {
        SCOPED_TRACE(search.what);
        TabTable result(kText);
        int status = 0;
        bool threw = false;
        long total = sweepAllocationFailures(
            [&] {
                threw = false;
                try {
                    status = search.run(result);
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
            },
            [&](long n, bool failed) {
                SCOPED_TRACE("allocation " + std::to_string(n));
                if (threw || status != 0) {
                    EXPECT_TRUE(failed);
                    EXPECT_TRUE(threw || !errors.messages().empty());
                }
                errors.messages().clear();
                rowsOf(result); // readable whatever happened
                std::ostringstream out;
                result.printRows(out);
                if (!threw && status == 0) {
                    EXPECT_EQ(rowsOf(result), search.expected);
                }
                ASSERT_EQ(result.init(kText), 0);
            });
        EXPECT_GT(total, 0);
    }
}

} // namespace
