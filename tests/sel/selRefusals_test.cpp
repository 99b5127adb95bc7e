// The selection tools on inputs they must refuse rather than list: refused
// search settings, catalogues without a column heading, replies whose
// length does not hold, and headers that cannot place a row. A refusal is
// status 1, nothing on standard output and the library's message; where
// the rows are kept, they are listed exactly. Replies come from a server of
// the test's own on 127.0.0.1.
#include "LoopbackServer.h"
#include "PathReplies.h"
#include "programRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The column names and their dashed underline; both the reply and the local table cases build on
// it.
const std::string kHeading = "id\tra\tdec\tmag\n--\t--\t---\t---\n";
const std::string kRows = "1\t10:00:00\t-20:30:00\t12\n"
                          "2\t10:00:01\t-20:30:00\t13\n"
                          "3\t10:00:02\t-20:30:00\t14\n"
                          "4\t10:00:03\t-20:30:00\t15\n";
// The title line, the heading and four rows. Its size appears in the expected "cut short" message
// below.
const std::string kTable = "Four rows\n" + kHeading + kRows;

std::string okReply(const std::string& body)
{
    // The reply has no Content-Length, so under HTTP/1.0 the body runs until the connection
    // closes.
    return "HTTP/1.0 200 OK\r\nContent-type: text/plain\r\n\r\n" + body;
}

// One chunk of a chunked body (the last one when data is empty).
std::string chunk(const std::string& data)
{
    char size[32];
    // %zx writes the size in hexadecimal, as chunked coding requires. chunk("") gives "0\r\n\r\n",
    // the closing chunk.
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
}

// Bytes of a fixed pseudo-random sequence, without line feeds.
std::string noise(size_t n)
{
    std::string bytes;
    // A linear congruential step from a fixed start, so every run gets the same bytes.
    unsigned state = 12345;
    while (bytes.size() < n) {
        state = state * 1103515245u + 12345u;
        char c = static_cast<char>((state >> 16) & 0xff);
        // Dropped bytes mean the loop may draw more than n times, but the result is always exactly
        // n bytes long. With no line feeds, the noise is a single line and can never form a
        // heading.
        if (c != '\n' && c != '\0')
            bytes += c;
    }
    return bytes;
}

struct RefusalCase {
    std::string name;
    std::string program; // quiran_sel or quiran_sel2
    std::vector<std::string> args;
    // The reply is sent exactly as given, so status line and headers are part of each case.
    std::string reply; // the server's whole reply to /cat
    std::string table; // field.tab in the run folder
    int status;
    std::string out;
    std::string err;
};

class SelectionRefusals : public ::testing::Test {
protected:
    void run(const std::vector<RefusalCase>& cases)
    {
        // Each case gets its own scratch folder, so files from one case cannot carry into the
        // next. The server is shared, and its reply to /cat is replaced before every run.
        for (const RefusalCase& c : cases) {
            SCOPED_TRACE(c.name + " (" + c.program + ")");
            ScratchDir dir;
            // The %ra, %dec, %r1, %r2 and %n marks are left in the URL for the program to fill in.
            writeText(dir / "catalog.cfg",
                "serv_type: catalog\nlong_name: Remote Field\nshort_name: remote\nurl: "
                    + server_.url("/cat?ra=%ra&dec=%dec&r=%r1,%r2&n=%n") + "\n");
            writeText(dir / "field.tab", c.table);
            setenv("CATLIB_CONFIG", ("file:" + (dir / "catalog.cfg")).c_str(), 1);
            unsetenv("LUMEXA_CONFIG");
            replies_.reply("/cat", c.reply);
            // The run folder is the working directory, so the relative name field.tab refers to
            // this case's table.
            RunResult r = runProgram(programPath(c.program), c.args, nullptr, dir.path());
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.out, c.out);
            EXPECT_EQ(r.err, c.err);
        }
    }

    PathReplies replies_;
    // Members are built in declaration order, so replies_ exists before server_ takes its handler.
    // Swapping these two lines would hand the server a handler from an object not yet built.
    LoopbackServer server_{replies_.handler()};
};

std::vector<std::string> search(
    const std::string& cat, const std::string& r1 = "0", const std::string& r2 = "5")
{
    // Radii default to 0 and 5; the two trailing "0" arguments are the same in every search.
    return {cat, "10:00:00", "-20:30:00", r1, r2, "0", "0"};
}

// The closing line the library adds for the remote and local cases listed below; only some of the
// local cases expect it.
const char kNoInfo[] = "couldn't get catalog info\n";

// The table with a zero byte inside row 2: it ends that row only.
const std::string kZeroInRow2 = "Four rows\n" + kHeading + "1\t10:00:00\t-20:30:00\t12\n"
    + "2\t10:00:01\t-20:3" + std::string(1, '\0') + "0:00\t13\n" + "3\t10:00:02\t-20:30:00\t14\n"
    + "4\t10:00:03\t-20:30:00\t15\n";

TEST_F(SelectionRefusals, EndWithStatusOneAndNoOutput)
{
    const std::string remoteHeadless = "catalog 'Remote Field' has no column heading\n";
    const std::string localHeadless = "catalog 'field.tab' has no column heading\n";
    // The radius refusals run only under quiran_sel; the catalogue cases below run under both
    // programs.
    std::vector<RefusalCase> cases = {
        {"negative inner radius", "quiran_sel", search("field.tab", "-1", "0.01"), "", kTable, 1,
            "", "negative radius argument\n"},
        {"inner radius not a number", "quiran_sel", search("field.tab", "nan", "5"), "", kTable, 1,
            "", "radius argument is not a number\n"},
        {"negative outer radius", "quiran_sel", search("field.tab", "0", "-5"), "", kTable, 1, "",
            "negative radius argument\n"},
        {"negative outer radius, remote", "quiran_sel", search("remote", "0", "-5"),
            okReply(kTable), "", 1, "", "negative radius argument\n"},
    };
    // The length cases must be refused from the headers alone. For example, the 3000000000 length
    // is refused although the body that follows is short. The 1100 zeros make a Content-Length
    // line over 1023 bytes, even though its value is only 9999. The chunked reply also carries a
    // correct Content-Length and is still refused.
    const std::vector<RefusalCase> catalogues = {
        {"empty reply", "quiran_sel", search("remote"), okReply(""), "", 1, "",
            remoteHeadless + kNoInfo},
        {"random reply", "quiran_sel", search("remote"), okReply(noise(600)), "", 1, "",
            remoteHeadless + kNoInfo},
        {"end of data alone", "quiran_sel", search("remote"), okReply("[EOD]\n"), "", 1, "",
            remoteHeadless + kNoInfo},
        {"length beyond an int, body short", "quiran_sel", search("remote"),
            "HTTP/1.0 200 OK\r\nContent-Length: 3000000000\r\n\r\n" + kTable, "", 1, "",
            "reply body over 1073741824 bytes from HTTP server 127.0.0.1\n" + std::string(kNoInfo)},
        {"length longer than the body", "quiran_sel", search("remote"),
            "HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + kTable, "", 1, "",
            "reply body cut short from HTTP server 127.0.0.1: " + std::to_string(kTable.size())
                + " of 1000 bytes\n" + std::string(kNoInfo)},
        {"two lengths that disagree", "quiran_sel", search("remote"),
            "HTTP/1.0 200 OK\r\nContent-Length: 1000\r\nContent-Length: 10\r\n\r\n" + kTable, "", 1,
            "",
            "malformed reply header from HTTP server 127.0.0.1: Content-Length lines disagree: "
            "1000 and 10\n"
                + std::string(kNoInfo)},
        {"a Content-Length line too long to read whole", "quiran_sel", search("remote"),
            "HTTP/1.0 200 OK\r\nContent-Length: " + std::string(1100, '0') + "9999\r\n\r\n"
                + kTable,
            "", 1, "",
            "malformed reply header from HTTP server 127.0.0.1: Content-Length line over 1023 "
            "bytes\n"
                + std::string(kNoInfo)},
        {"chunked", "quiran_sel", search("remote"),
            "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: "
                + std::to_string(kTable.size()) + "\r\n\r\n" + chunk(kTable) + chunk(""),
            "", 1, "",
            "unsupported transfer encoding from HTTP server 127.0.0.1: chunked\n"
                + std::string(kNoInfo)},
        {"a whole table after a length of 0", "quiran_sel", search("remote"),
            "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n" + kTable, "", 1, "",
            "malformed reply from HTTP server 127.0.0.1: body longer than its Content-Length of 0 "
            "bytes\n"
                + std::string(kNoInfo)},
        {"equinox nan in a reply", "quiran_sel", search("remote"),
            okReply("Four rows\nequinox: nan\n" + kHeading + kRows), "", 1, "",
            "bad equinox value: nan\n" + std::string(kNoInfo)},
        {"equinox nan in a local table", "quiran_sel", search("field.tab"), "",
            "Four rows\nequinox: nan\n" + kHeading + kRows, 1, "", "bad equinox value: nan\n"},
        {"equinox beyond the precession in a local table", "quiran_sel", search("field.tab"), "",
            "Four rows\nequinox: 1e308\n" + kHeading + kRows, 1, "", "bad equinox value: 1e308\n"},
        {"local plain text", "quiran_sel", search("field.tab"), "",
            "Some notes\nabout stars\n1 2 3\n", 1, "", localHeadless},
        {"local table with CR line ends", "quiran_sel", search("field.tab"), "",
            "Four rows\rid\tra\tdec\tmag\r--\t--\t---\t---\r1\t10:00:00\t-20:30:00\t12\r", 1, "",
            localHeadless},
    };
    // The listing tool reads the same catalogues.
    for (RefusalCase c : catalogues) {
        // c is a copy, so changing its program leaves catalogues unchanged; each case is added
        // once for each program.
        cases.push_back(c);
        c.program = "quiran_sel2";
        cases.push_back(c);
    }
    run(cases);
}

// Rows that are kept are listed whole: a zero byte does not end the
// catalogue on either road.
TEST_F(SelectionRefusals, RowsKeptAreListedExactly)
{
    // The zero byte cuts row 2 to "2\t10:00:01\t-20:3". quiran_sel reads that as -20:03:00 and
    // prints an empty magnitude, and rows 3 and 4 still follow.
    const std::string sel
        = "{1  10:00:00.00000 -20:30:00.00000 12 } {2  10:00:01.00000 -20:03:00.00000  } "
          "{3  10:00:02.00000 -20:30:00.00000 14 } "
          "{4  10:00:03.00000 -20:30:00.00000 15 } ";
    // quiran_sel2 prints the cut declination as the text "-20:3", not as a number.
    const std::string sel2 = "{1 10:00:00 -20:30:00 12 } {2 10:00:01 -20:3  } "
                             "{3 10:00:02 -20:30:00 14 } {4 10:00:03 -20:30:00 15 } ";
    run({
        {"zero byte in row 2 of a reply", "quiran_sel", search("remote"), okReply(kZeroInRow2), "",
            0, sel, ""},
        {"zero byte in row 2 of a reply", "quiran_sel2", search("remote"), okReply(kZeroInRow2), "",
            0, sel2, ""},
        {"zero byte in row 2 of a local table", "quiran_sel2", search("field.tab"), "", kZeroInRow2,
            0, sel2, ""},
    });
}

} // namespace
