// URL template expansion: every token, the checks after expansion, the GSC
// magnitude default, refused expansions, and query values that reach a
// command or a URL only as data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "CatalogAccess.h"
#include "catalogTestKit.h"
#include "programRun.h"

namespace {

// Copies the strings into static storage and returns the address of a static array of pointers to
// them, cast to char*; each call replaces the contents the previous call handed out.
char* names(std::initializer_list<const char*> list)
{
    static std::vector<std::string> store;
    static std::vector<char*> ptrs;
    store.assign(list.begin(), list.end());
    ptrs.clear();
    // The pointers are taken after assign, so they point into the buffers store keeps until the
    // next call.
    for (std::string& s : store)
        ptrs.push_back(&s[0]);
    return reinterpret_cast<char*>(ptrs.data());
}

// The same static array as names(), typed as char**.
char** namesArray(std::initializer_list<const char*> list)
{
    return reinterpret_cast<char**>(names(list));
}

// The status from genHttpQuery and the C string it left in the buffer.
struct Expanded {
    int status;
    std::string text;
};

class Expand : public ::testing::Test {
protected:
    // The long name "Test Catalog" is the one every refusal message below names.
    Expand()
    {
        entry_.servType("catalog");
        entry_.longName("Test Catalog");
        entry_.shortName("test");
    }

    // A new AstroCatalog is made on entry_ for each expansion, writing into a 10000-byte buffer.
    Expanded expand(const std::string& tmpl, const AstroQuery& q)
    {
        AstroCatalog cat(&entry_);
        char buf[10000];
        int status = cat.genHttpQuery(buf, sizeof buf, q, tmpl.c_str());
        return {status, buf};
    }

    Expanded expand(const std::string& tmpl) { return expand(tmpl, AstroQuery()); }

    CatalogInfoEntry entry_;
    ErrorRecorder errors_;
};

AstroQuery worldQuery()
{
    AstroQuery q;
    q.pos(WorldOrImageCoords(WorldCoords(187.5, 5.0675, 2000.0)));
    return q;
}

// Image values are printed in the manner of %g: y = 1234567 below expands to 1.23457e+06.
AstroQuery imageQuery(double x, double y)
{
    AstroQuery q;
    q.pos(WorldOrImageCoords(ImageCoords(x, y)));
    return q;
}

// query is a function so each case builds its own AstroQuery when run.
struct TokenCase {
    const char* tmpl;
    std::function<AstroQuery()> query;
    const char* expected;
};

class ExpandTokens : public Expand, public ::testing::WithParamInterface<TokenCase> { };

TEST_P(ExpandTokens, WritesTheQueryValues)
{
    const TokenCase& c = GetParam();
    Expanded e = expand(c.tmpl, c.query());
    EXPECT_EQ(e.status, 0) << errors_.last();
    EXPECT_EQ(e.text, c.expected);
}

AstroQuery none()
{
    // With no position %x and %y expand to inf and %ra, %dec to zero, while %r1, %m1, %w and %n,
    // unset, write nothing.
    return AstroQuery();
}

// In the first case "%%" writes one '%', the unknown token "%q" drops the '%' and keeps "q", and a
// '%' at the end is dropped; "%rad" is the %ra token followed by a literal "d".
INSTANTIATE_TEST_SUITE_P(Tokens, ExpandTokens,
    ::testing::Values(TokenCase{"http:a%%b|%q|end%", none, "http:a%b|q|end"},
        TokenCase{"http:?%rad&%dec", worldQuery, "http:?12:30:00.000d&+05:04:03.00"},
        TokenCase{"http:?%dec",
            [] {
                AstroQuery q;
                // -0.5 degrees gives "-00:30:00.00": the sign is kept though the whole degrees are
                // zero.
                q.pos(WorldOrImageCoords(WorldCoords(10.0, -0.5, 2000.0)));
                return q;
            },
            "http:?-00:30:00.00"},
        TokenCase{"http:?%idx",
            [] {
                AstroQuery q;
                // "%idx" is the %id token followed by a literal "x", giving "M31x".
                q.id("M31");
                return q;
            },
            "http:?M31x"},
        TokenCase{"http:?%host", none, "http:?ost"},
        TokenCase{"http:?%w,%host",
            [] {
                AstroQuery q;
                // %w gives 2.5 and %h gives 10; in "%host" the %h token is followed by a literal
                // "ost".
                q.dim(2.5, 10.0);
                return q;
            },
            "http:?2.5,10ost"},
        TokenCase{"http:?%w,%h",
            [] {
                AstroQuery q;
                // A zero width is still written, as "0", once dimensions are set.
                q.dim(0.0, 3.0);
                return q;
            },
            "http:?0,3"},
        TokenCase{
            "http:?%x,%y", [] { return imageQuery(2.5, 1234567.0); }, "http:?2.5,1.23457e+06"},
        TokenCase{"http:?%x,%y,%ra,%dec", none, "http:?inf,inf,00:00:00.000,+00:00:00.00"},
        TokenCase{"http:?%ra&r=%r1,%r2",
            [] {
                AstroQuery q = worldQuery();
                // radius(5.0, 0.0) expands as "0,5", the smaller value first.
                q.radius(5.0, 0.0);
                return q;
            },
            "http:?12:30:00.000&r=0,5"},
        TokenCase{"http:?r=%r1,%r2&m=%m1,%m2&w=%w,%h", none, "http:?r=,&m=,&w=,"},
        TokenCase{"http:?m=%m1,%m2",
            [] {
                AstroQuery q;
                // mag(18.0, 12.5) expands as "12.5,18", the smaller value first.
                q.mag(18.0, 12.5);
                return q;
            },
            "http:?m=12.5,18"},
        TokenCase{"http:?n=%n",
            [] {
                AstroQuery q;
                // maxRows(10) expands as n=11, one more than asked.
                q.maxRows(10);
                return q;
            },
            "http:?n=11"},
        TokenCase{"http:?n=%n", none, "http:?n="},
        TokenCase{"http:?c=%cols&s=%sort&o=%sortorder",
            [] {
                AstroQuery q;
                q.colNames(2, namesArray({"ra", "dec"}), 0);
                // Column and sort names are joined by commas; sort order 0 expands as
                // "increasing".
                q.sort(2, namesArray({"mag", "id"}), 0);
                return q;
            },
            "http:?c=ra,dec&s=mag,id&o=increasing"},
        TokenCase{"http:?%cond",
            [] {
                AstroQuery q;
                char* cols[] = {(char*)"mag", (char*)"class", (char*)"name"};
                char* mins[] = {(char*)"10", (char*)"3", (char*)"abc"};
                char* maxs[] = {(char*)"15", (char*)"3", (char*)""};
                // Each condition gives name=min,max; equal bounds give one value ("class=3") and
                // an empty max gives only the min ("name=abc").
                q.condition(3, cols, mins, maxs, 0);
                return q;
            },
            "http:?mag=10,15&class=3&name=abc"},
        TokenCase{"http:?%cond",
            [] {
                AstroQuery q;
                char* cols[] = {(char*)"class"};
                char* mins[] = {(char*)"A"};
                // With no array of maxima only the minimum is written.
                q.condition(1, cols, mins, nullptr, 0);
                return q;
            },
            "http:?class=A"},
        TokenCase{"http:?t=%mime-type", none, "http:?t=application/x-fits"}));

TEST_F(Expand, GscEntriesGetMagnitudesZeroToFifteenOnTheCallersQuery)
{
    // "gsc@here" counts as a GSC entry here, while "gs" below does not.
    entry_.shortName("gsc@here");
    AstroQuery q;
    // With no magnitudes set the expansion writes 0 and 15 and stores them in q, read back below.
    EXPECT_EQ(expand("http:?m=%m1,%m2", q).text, "http:?m=0,15");
    EXPECT_EQ(q.mag1(), 0.0);
    EXPECT_EQ(q.mag2(), 15.0);

    AstroQuery limited;
    limited.mag(10.0, 12.0);
    // Magnitudes the caller set are kept.
    EXPECT_EQ(expand("http:?m=%m1,%m2", limited).text, "http:?m=10,12");

    entry_.shortName("gs");
    AstroQuery other;
    EXPECT_EQ(expand("http:?m=%m1,%m2", other).text, "http:?m=,");
    // For a name not counted as GSC nothing is written and mag2 stays 0.
    EXPECT_EQ(other.mag2(), 0.0);
}

struct Refusal {
    const char* tmpl;
    std::function<AstroQuery()> query;
    const char* message;
};

class ExpandRefusals : public Expand, public ::testing::WithParamInterface<Refusal> { };

TEST_P(ExpandRefusals, ReportsWhatTheTemplateCannotExpress)
{
    const Refusal& c = GetParam();
    // A refusal returns 1 with exactly one message.
    EXPECT_EQ(expand(c.tmpl, c.query()).status, 1);
    ASSERT_EQ(errors_.messages().size(), 1u);
    EXPECT_EQ(errors_.last(), c.message);
}

INSTANTIATE_TEST_SUITE_P(Checks, ExpandRefusals,
    ::testing::Values(Refusal{"http:?%ra%dec",
                          [] {
                              AstroQuery q;
                              q.id("M31");
                              return q;
                          },
                          "Test Catalog does not suppport search by id"},
        Refusal{
            "http:?%x%y", worldQuery, "Test Catalog does not suppport search by World Coordinates"},
        Refusal{"http:?%dec&%id", [] { return imageQuery(1, 2); },
            "Test Catalog does not suppport search by image coordinates"},
        Refusal{"http:?id=%id",
            [] {
                AstroQuery q;
                // A CR LF in a URL value would start a new header line.
                q.id("a\r\nX-Injected: 1");
                return q;
            },
            "query value with a line end refused for the URL of Test Catalog"},
        Refusal{"file:/data/%id.tab",
            [] {
                AstroQuery q;
                q.id("../../etc/passwd");
                return q;
            },
            "query value with a '/' refused for the file URL of Test Catalog"},
        Refusal{"file:/data/%id/x",
            [] {
                AstroQuery q;
                // ".." filling a whole path part leaves the folder; in the next case "." after the
                // template's own "." makes "..".
                q.id("..");
                return q;
            },
            "query value refused: it leaves the folder of the file URL of Test Catalog"},
        Refusal{"file:/data/.%id/x",
            [] {
                AstroQuery q;
                q.id(".");
                return q;
            },
            "query value refused: it leaves the folder of the file URL of Test Catalog"}));

// One id token is enough for an id, one of %ra and %dec for a world
// position, one of %x and %y for an image position.
TEST_F(Expand, OneTokenOfEachKindIsEnough)
{
    AstroQuery byId;
    byId.id("M31");
    EXPECT_EQ(expand("http:?%id", byId).status, 0);
    EXPECT_EQ(expand("http:?%dec", worldQuery()).status, 0);
    EXPECT_EQ(expand("http:?%y", imageQuery(1, 2)).status, 0);
    EXPECT_TRUE(errors_.messages().empty());
}

TEST_F(Expand, PathsThatStayInTheFolderAreKept)
{
    AstroQuery q;
    q.id("a..b");
    // "a..b" is not a ".." part, and the template's own "../" is not checked.
    EXPECT_EQ(expand("file:../data/%id.tab", q).text, "file:../data/a..b.tab");
    EXPECT_TRUE(errors_.messages().empty());
}

TEST_F(Expand, PositionWithABadStatusFailsWithoutAMessage)
{
    AstroQuery q;
    q.pos(WorldOrImageCoords(ImageCoords("x", "y")));
    // Cleared after the coordinates are made, so only reports from the expansion count.
    errors_.messages().clear();
    EXPECT_EQ(expand("http:?%x%y", q).status, 1);
    EXPECT_TRUE(errors_.messages().empty());
}

TEST_F(Expand, LongExpansionsAreRefusedNotCut)
{
    AstroQuery q;
    q.id("0123456789");
    // 5 + 9984 characters plus the 10 of the id make 9999, one below the 10000-byte buffer; the
    // extra "x" makes 10000, which is refused rather than cut.
    std::string head = "http:" + std::string(9984, 'a');
    Expanded fits = expand(head + "%id", q); // 9999 characters
    EXPECT_EQ(fits.status, 0);
    EXPECT_EQ(fits.text.size(), 9999u);

    Expanded tooLong = expand(head + "x%id", q);
    EXPECT_EQ(tooLong.status, 1);
    EXPECT_EQ(errors_.last(), "query URL for Test Catalog is longer than 9999 characters");
}

// --- Command templates ---

std::string runShell(const std::string& command)
{
    std::string out;
    // popen runs the text through the shell and this reads its standard output; the exit status
    // from pclose is ignored.
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return "<popen failed>";
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

TEST_F(Expand, CommandValuesAreQuotedAsWords)
{
    // A template with no URL scheme is a command: each value is put in single quotes, with each '
    // written as '\''; %n, unset, writes nothing, leaving the trailing space.
    AstroQuery q = worldQuery();
    q.id("it's");
    EXPECT_EQ(expand("lookup %id %ra %dec %n", q).text,
        "lookup 'it'\\''s' '12:30:00.000' '+05:04:03.00' ");
}

// Values full of shell syntax, put in every quoting place of a command,
// reach it as data: the printed word is the value itself, and nothing the
// value names is run.
TEST_F(Expand, CommandValuesStayLiteralInEveryQuotingPlace)
{
    // The values name files in this folder; none of them may exist afterwards.
    ScratchDir dir;
    std::string d = dir.path();
    const std::string values[] = {
        "x;touch " + d + "/pwned;$(touch " + d + "/pwned2)`touch " + d + "/pwned3`",
        "it's \"quoted\" \\ $HOME * ~ ${X} $((1+1))",
        "line1\nline2 > " + d + "/pwned4 | touch " + d + "/pwned5 &",
        "'",
        "\"",
        "a'\"'b\\",
    };
    // before and after are the text the template joins to the value in the one word printf prints.
    struct Place {
        const char* tmpl;
        const char* before;
        const char* after;
    };
    // "%%s" expands to "%s" for printf; the values land bare, inside single or double quotes,
    // between quoted pieces and an escaped space, and between "$X" (expanded to 1) and '$X' (kept
    // literal).
    const Place places[] = {
        {"printf '[%%s]' %id", "", ""},
        {"printf '[%%s]' pre%idpost", "pre", "post"},
        {"printf '[%%s]' 'pre%idpost'", "pre", "post"},
        {"printf '[%%s]' \"pre%idpost\"", "pre", "post"},
        {"printf '[%%s]' 'a'\"b\"%id\\ c", "ab", " c"},
        {"X=1; printf '[%%s]' \"$X\"%id'$X'", "1", "$X"},
    };
    for (const std::string& v : values) {
        for (const Place& p : places) {
            AstroQuery q;
            q.id(v.c_str());
            Expanded e = expand(p.tmpl, q);
            ASSERT_EQ(e.status, 0) << p.tmpl << ": " << errors_.last();
            EXPECT_EQ(runShell(e.text), "[" + std::string(p.before) + v + p.after + "]") << e.text;
        }
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>());
}

// Where the quoting is not followed, a value is refused, never written.
TEST_F(Expand, CommandValuesAreRefusedWhereQuotingIsNotFollowed)
{
    // Values after $( or a backtick, inside ${...}, in $'...', after $ or a backslash, in a
    // here-document or in a comment are refused; the last case refuses a value standing after an
    // earlier $(...) in the line.
    const char* templates[] = {
        "echo $(echo %id)",
        "echo `echo %id`",
        "echo \"$(echo %id)\"",
        "echo \"`echo %id`\"",
        "echo ${X:-%id}",
        "echo $'%id'",
        "echo $%id",
        "echo \"$%id\"",
        "echo \\%id",
        "echo \"\\%id\"",
        "cat <<EOF\n%id\nEOF",
        "echo x # note %id",
        "echo \"$(date)\"; echo %id",
    };
    for (const char* t : templates) {
        AstroQuery q;
        // A value with a line end, which every template here refuses.
        q.id("a\nb");
        errors_.messages().clear();
        EXPECT_EQ(expand(t, q).status, 1) << t;
        EXPECT_EQ(
            errors_.last(), "query value cannot be placed safely in the command of Test Catalog")
            << t;

        // An empty value writes nothing and is never refused.
        AstroQuery empty;
        empty.id("");
        EXPECT_EQ(expand(t, empty).status, 0) << t;
    }
}

TEST_F(Expand, CommentsTakeValuesWithoutLineEnds)
{
    AstroQuery q;
    // After # the shell ignores the rest of the line, so a value without line ends is written
    // unquoted and the command prints only "ok".
    q.id("x; rm -rf /");
    Expanded e = expand("printf ok # for %id", q);
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.text, "printf ok # for x; rm -rf /");
    EXPECT_EQ(runShell(e.text), "ok");
}

// The kind of a template is its own: a value cannot turn a command into a
// URL or the other way round.
TEST_F(Expand, TheTemplateDecidesWhetherItIsACommand)
{
    AstroQuery q;
    q.id("http://127.0.0.1/x");
    // "%id" alone is a command and quotes the value; after "http:" the same value is written as it
    // is.
    EXPECT_EQ(expand("%id", q).text, "'http://127.0.0.1/x'");
    EXPECT_EQ(expand("http:%id", q).text, "http:http://127.0.0.1/x");
}

} // namespace
