// Images from an image server on 127.0.0.1: replies classified by content
// type, encoding or first bytes, decompressed in place, and temporary files
// made only by the catalogue and removed by it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "CatalogAccess.h"
#include "Compress.h"
#include "astroCatalog.h"
#include "catalogFixture.h"

namespace {

// One FITS block: a header and blank padding.
std::string fitsImage()
{
    // FITS cards are 80 characters and a block is 2880 bytes: the SIMPLE card is padded to 80, the
    // END card takes the next 80, and resize fills the other 2720 with blanks.
    std::string card = "SIMPLE  =                    T";
    std::string block = card + std::string(80 - card.size(), ' ');
    block += "END" + std::string(77, ' ');
    block.resize(2880, ' ');
    return block;
}

// The output of an external tool run on data (gzip -c, compress -c).
std::string filtered(const std::string& tool, const std::string& data, const ScratchDir& dir)
{
    std::string in = dir / "plain.bin";
    std::string out = dir / "packed.bin";
    writeText(in, data);
    // The tool reads and writes through shell redirection, and the paths are single-quoted so a
    // scratch folder with blanks in its name stays one word.
    std::string cmd = tool + " < '" + in + "' > '" + out + "'";
    // Any nonzero exit status, a missing tool among them, gives the empty text, and the two
    // scratch files then stay in dir.
    if (std::system(cmd.c_str()) != 0)
        return "";
    std::string packed = readText(out);
    unlink(in.c_str());
    unlink(out.c_str());
    return packed;
}

class Images : public CatalogFixture {
protected:
    // The base fixture runs first, since the catalogue name "single" is looked up in what it sets
    // up; the ASSERT here ends the test before it runs.
    void SetUp() override
    {
        CatalogFixture::SetUp();
        h_ = acOpen("single");
        ASSERT_NE(h_, nullptr);
    }
    // Tests that close the handle themselves set h_ to nullptr first, so it is not closed a second
    // time here.
    void TearDown() override { acClose(h_); }

    // A fixed field: 187.5 degrees divided by 15 is 12.5 hours, which the server sees as
    // ra=12:30:00.000, with w=2.5 and h=3 as the targets below show.
    const char* image() { return acGetImage(h_, 187.5, -30.0, 2.5, 3.0); }

    AcHandle h_ = nullptr;
};

bool exists(const std::string& path)
{
    // lstat looks at a link itself, so a symbolic link counts as existing even when its target is
    // gone.
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

TEST_F(Images, FitsImageGoesIntoAPrivateTemporaryFile)
{
    replies_.ok("/img", "Content-type: image/x-fits\r\n", fitsImage());
    const char* file = image();
    ASSERT_NE(file, nullptr) << errors_.last();
    std::string name = file;
    EXPECT_TRUE(
        std::regex_match(name, std::regex("/tmp/cat" + std::to_string(getpid()) + "[0-9]+\\.fits")))
        << name;
    EXPECT_EQ(readText(name), fitsImage());
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    // Only the owner may read and write the fetched image.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(server_.targets(),
        (std::vector<std::string>{"/img?ra=12:30:00.000&dec=-30:00:00.00&w=2.5&h=3"}));

    // Closing the catalogue is what removes its temporary file.
    acClose(h_);
    h_ = nullptr;
    EXPECT_FALSE(exists(name));
}

// The sizes go to the server as the caller gave them, without a check of
// their own: the server judges them.
TEST_F(Images, SizesAreSentAsGiven)
{
    replies_.ok("/img", "Content-type: image/x-fits\r\n", fitsImage());
    // A negative width goes out as w=-2 and 0.5 as h=0.5, written with no trailing zeros, just as
    // 3.0 became h=3.
    ASSERT_NE(acGetImage(h_, 187.5, -30.0, -2.0, 0.5), nullptr) << errors_.last();
    EXPECT_TRUE(errors_.messages().empty()) << errors_.last();
    EXPECT_EQ(server_.targets(),
        (std::vector<std::string>{"/img?ra=12:30:00.000&dec=-30:00:00.00&w=-2&h=0.5"}));
}

// An error page is known by its media type whatever its parameters.
TEST_F(Images, ErrorPageWithACharsetIsAnError)
{
    // The report text is taken from the h1 heading of the page.
    replies_.ok("/img", "Content-type: text/html; charset=UTF-8\r\n", "<h1>No image</h1>\n");
    EXPECT_EQ(image(), nullptr);
    EXPECT_EQ(errors_.last(), "HTTP error: No image");
}

// An empty error page is no image either, and says so.
TEST_F(Images, AnEmptyErrorPageIsAnError)
{
    replies_.ok("/img", "Content-type: text/html\r\n", "");
    EXPECT_EQ(image(), nullptr);
    EXPECT_EQ(errors_.last(), "HTTP error: an empty error page");
}

struct Reply {
    const char* what;
    std::string header;
    // The body is built from the scratch folder because compressed bodies come from running a tool
    // on files there, and that folder exists only once the fixture is set up.
    std::function<std::string(const ScratchDir&)> body;
    bool ok; // an image comes back
    const char* message; // how the report begins when it does not (empty: no report)
};

class ImageReplies : public Images, public ::testing::WithParamInterface<Reply> { };

TEST_P(ImageReplies, AreClassifiedAndDecompressed)
{
    const Reply& c = GetParam();
    replies_.ok("/img", c.header, c.body(dir_));
    const char* file = image();
    if (c.ok) {
        ASSERT_NE(file, nullptr) << errors_.last();
        EXPECT_EQ(readText(file), fitsImage());
    } else {
        EXPECT_EQ(file, nullptr);
        // An empty message means no report at all is expected; otherwise the report must begin
        // with it.
        if (*c.message == '\0')
            EXPECT_TRUE(errors_.messages().empty()) << errors_.last();
        else
            EXPECT_EQ(errors_.last().rfind(c.message, 0), 0u) << errors_.last();
    }
}

std::string plainFits(const ScratchDir&)
{
    return fitsImage();
}

// A reply with no Content-type is known by its first bytes: a full 2880-byte block beginning
// "SIMPLE" passes, while 2879 bytes or a lower-case "simple" give no image and no report; the
// media type itself is matched regardless of case, as "capital" shows.
INSTANTIATE_TEST_SUITE_P(Kinds, ImageReplies,
    ::testing::Values(
        Reply{"gzip", "Content-type: image/x-fits\r\nContent-Encoding: x-gzip\r\n",
            [](const ScratchDir& d) { return filtered("gzip -c", fitsImage(), d); }, true, ""},
        Reply{"compress", "Content-type: image/x-fits\r\nContent-Encoding: x-compress\r\n",
            [](const ScratchDir& d) { return filtered("compress -c", fitsImage(), d); }, true, ""},
        Reply{"gfits", "Content-type: image/x-gfits\r\n",
            [](const ScratchDir& d) { return filtered("gzip -c", fitsImage(), d); }, true, ""},
        Reply{"bare", "", plainFits, true, ""},
        Reply{"capital", "Content-type: Image/x-fits\r\n", plainFits, true, ""},
        Reply{"bare short", "", [](const ScratchDir&) { return fitsImage().substr(0, 2879); },
            false, ""},
        Reply{"bare lower", "", [](const ScratchDir&) { return "simple" + fitsImage().substr(6); },
            false, ""},
        Reply{"jpeg", "Content-type: image/jpeg\r\n",
            [](const ScratchDir&) { return std::string("\xff\xd8\xff\xe0 JFIF"); }, false,
            "unknown preview data Content-type: image/jpeg"},
        Reply{"sfits", "Content-type: image/x-sfits\r\n", plainFits, false,
            "x-sfits compression (Orlow) not supported"},
        Reply{"bad gzip", "Content-type: image/x-fits\r\nContent-Encoding: x-gzip\r\n", plainFits,
            false, "could not decompress data: "},
        Reply{"text", "Content-type: text/plain\r\n", plainFits, false, ""}),
    [](const ::testing::TestParamInfo<Reply>& info) {
        // Test names allow only letters, digits and underscores, so "bad gzip" becomes bad_gzip.
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// A failed request leaves no file; a reply that is no image stays until the
// next request or the end of the catalogue.
TEST_F(Images, FailedRequestsRemoveTheFile)
{
    replies_.ok("/img", "Content-type: image/jpeg\r\n", "jpeg");
    // The handle is an AstroCatalog, and tmpfile gives the name its next or current image takes.
    AstroCatalog* cat = static_cast<AstroCatalog*>(h_);
    EXPECT_EQ(image(), nullptr);
    EXPECT_FALSE(exists(cat->tmpfile()));

    replies_.ok("/img", "Content-type: image/x-fits\r\nContent-Encoding: x-gzip\r\n", "not gzip");
    EXPECT_EQ(image(), nullptr);
    EXPECT_EQ(errors_.last().rfind("could not decompress data: ", 0), 0u) << errors_.last();
    EXPECT_FALSE(exists(cat->tmpfile()));

    // Plain text is no image, yet its bytes stay in the file until the next request or the close.
    replies_.ok("/img", "Content-type: text/plain\r\n", "a\tb\n-\t-\n");
    EXPECT_EQ(image(), nullptr);
    std::string kept = cat->tmpfile();
    EXPECT_EQ(readText(kept), "a\tb\n-\t-\n");
    acClose(h_);
    h_ = nullptr;
    EXPECT_FALSE(exists(kept));
}

TEST_F(Images, GzipEncodingWithoutXIsTakenAsIs)
{
    std::string packed = filtered("gzip -c", fitsImage(), dir_);
    replies_.ok("/img", "Content-type: image/x-fits\r\nContent-Encoding: gzip\r\n", packed);
    const char* file = image();
    ASSERT_NE(file, nullptr);
    // Only the encodings spelled x-gzip and x-compress are unpacked; with plain "gzip" the file
    // holds the packed bytes unchanged.
    EXPECT_EQ(readText(file), packed);
}

// Each failed decompression is reported by itself: the texts of earlier
// failures on the same handle neither come along nor crowd out its own.
TEST_F(Images, EachFailedDecompressionTellsItsOwnReason)
{
    const std::string magic = "could not decompress data: (pr-16)  The magic number of the "
                              "compressed data is wrong.";
    replies_.ok("/img", "Content-type: image/x-gfits\r\n", "not gzip, plain bytes");
    // Forty failures on one handle: each report must equal the single text, neither growing with
    // earlier texts nor cut short by them.
    for (int k = 0; k < 40; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(image(), nullptr);
        ASSERT_EQ(std::string(acGetError()), magic);
    }

    std::string packed = filtered("gzip -c", fitsImage(), dir_);
    // More than 20 bytes means that half of them still carries a whole gzip header, so the failure
    // is the cut-off body, not the magic number.
    ASSERT_GT(packed.size(), 20u);
    replies_.ok("/img", "Content-type: image/x-gfits\r\n", packed.substr(0, packed.size() / 2));
    EXPECT_EQ(image(), nullptr);
    EXPECT_STREQ(
        acGetError(), "could not decompress data: (pr-7)  Unexpected end of input detected.");
    // Forty failures in the loop and one for the cut-off body make 41 reports.
    EXPECT_EQ(errors_.messages().size(), 41u) << "each failure reported once";
}

TEST_F(Images, PreviewsOfTablesAreDecompressedToStarbase)
{
    std::string table = "a\tb\n-\t-\n1\t2\n";
    replies_.ok("/tab", "Content-type: text/x-gstarbase\r\n", filtered("gzip -c", table, dir_));
    replies_.ok("/tabimg", "Content-type: image/x-gstarbase\r\n", filtered("gzip -c", table, dir_));
    AstroCatalog* cat = static_cast<AstroCatalog*>(h_);
    const char* ctype = nullptr;
    // getPreview hands back the content type through ctype: gzipped starbase is unpacked and
    // reported as text/x-starbase, while image/x-gstarbase comes back as image/x-fits.
    ASSERT_EQ(cat->getPreview(server_.url("/tab").c_str(), ctype), 0) << errors_.last();
    EXPECT_STREQ(ctype, "text/x-starbase");
    EXPECT_EQ(readText(cat->tmpfile()), table);
    ASSERT_EQ(cat->getPreview(server_.url("/tabimg").c_str(), ctype), 0);
    EXPECT_STREQ(ctype, "image/x-fits");
}

TEST_F(Images, HtmlPageSendsTheRequestToTheBackup)
{
    acClose(h_);
    // The "images" entry has a second server at /img2; it gets only ra and dec, as the second
    // target shows.
    h_ = acOpen("images");
    replies_.html("/img", "<h1>busy</h1>\n");
    replies_.ok("/img2", "Content-type: image/x-fits\r\n", fitsImage());
    ASSERT_NE(image(), nullptr) << errors_.last();
    EXPECT_EQ(errors_.last(), "HTTP error: busy");
    EXPECT_EQ(server_.targets(),
        (std::vector<std::string>{"/img?ra=12:30:00.000&dec=-30:00:00.00&w=2.5&h=3",
            "/img2?ra=12:30:00.000&dec=-30:00:00.00"}));
}

TEST_F(Images, AuthorisationRequestTriesNoBackup)
{
    acClose(h_);
    h_ = acOpen("images");
    // A 401 reply ends the request with one target, so the backup is never asked.
    replies_.reply(
        "/img", "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"sky\"\r\n\r\n");
    replies_.ok("/img2", "Content-type: image/x-fits\r\n", fitsImage());
    EXPECT_EQ(image(), nullptr);
    EXPECT_EQ(server_.targets().size(), 1u);
}

TEST_F(Images, EachRequestTakesANewNameAndRemovesThePreviousFile)
{
    replies_.ok("/img", "Content-type: image/x-fits\r\n", fitsImage());
    std::string first = image();
    std::string second = image();
    // Each request takes a new name and removes the file of the one before.
    EXPECT_NE(first, second);
    EXPECT_FALSE(exists(first));
    EXPECT_TRUE(exists(second));
}

// Files and links already at the next names belong to someone else: the
// catalogue moves on to a free name and leaves them as they are.
// Removes the named paths when the test ends, however it ends.
struct Cleanup {
    std::vector<std::string> paths;
    // The destructor runs even when an ASSERT returns early, so the files made in /tmp go in every
    // case.
    ~Cleanup()
    {
        for (const std::string& p : paths)
            unlink(p.c_str());
    }
};

TEST_F(Images, NamesTakenByOthersAreSkippedAndLeftAlone)
{
    replies_.ok("/img", "Content-type: image/x-fits\r\n", fitsImage());
    AstroCatalog* cat = static_cast<AstroCatalog*>(h_);
    std::string current = cat->tmpfile();
    // The counter is the digits after the process id.
    std::string prefix = "/tmp/cat" + std::to_string(getpid());
    // stoi stops at the dot: with a pid of 4321 and /tmp/cat43217.fits, the text after the prefix
    // is "7.fits", n is 7 and the next names end in 8 and 9.
    int n = std::stoi(current.substr(prefix.size()));
    std::string taken = prefix + std::to_string(n + 1) + ".fits";
    std::string link = prefix + std::to_string(n + 2) + ".fits";
    std::string target = dir_ / "target";
    Cleanup cleanup{{taken, link}};
    writeText(taken, "someone else's");
    writeText(target, "precious");
    // The link at the second name points into the scratch folder; writing through it would
    // overwrite "precious".
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    const char* file = image();
    ASSERT_NE(file, nullptr) << errors_.last();
    std::string got = file;
    EXPECT_NE(got, taken);
    EXPECT_NE(got, link);
    EXPECT_EQ(readText(got), fitsImage());
    EXPECT_EQ(readText(taken), "someone else's");
    EXPECT_EQ(readText(target), "precious");

    acClose(h_);
    h_ = nullptr;
    // Closing removes only the file the catalogue made, so both foreign names stay.
    EXPECT_TRUE(exists(taken));
    EXPECT_TRUE(exists(link));
}

// The fetched file of process pid in /tmp, or the empty text while there is
// none.
std::string fetchedFileOf(pid_t pid)
{
    const std::string prefix = "cat" + std::to_string(pid);
    for (const std::string& name : listFolder("/tmp"))
        if (name.compare(0, prefix.size(), prefix) == 0 && name.size() > 5
            && name.compare(name.size() - 5, 5, ".fits") == 0)
            return "/tmp/" + name;
    return std::string();
}

// A fetch ended by a signal leaves no partial file behind: the file is
// registered like the programs' temporaries.
TEST_F(Images, ASignalDuringTheFetchRemovesTheFile)
{
    const std::string image = fitsImage();
    // Content-length promises four times the bytes sent, so the client keeps waiting for the rest
    // of the body.
    LoopbackServer stalling({{"HTTP/1.0 200 OK\r\nContent-type: image/x-fits\r\nContent-length: "
            + std::to_string(4 * image.size()) + "\r\n\r\n" + image,
        true, true}});
    AstroCatalog* cat = static_cast<AstroCatalog*>(h_);
    const std::string url = stalling.url("/img");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // SIGTERM is set to its default in the child, so the signal ends the child, as WTERMSIG
        // checks below.
        signal(SIGTERM, SIG_DFL);
        cat->getImage(url.c_str()); // waits for the rest of the body
        // _exit skips the handlers run at exit and the flushing of buffers inherited from the test
        // process.
        _exit(0);
    }
    std::string partial;
    // The parent polls every 10 ms until the child's file appears, 1000 times at most.
    for (int wait = 0; wait < 1000 && partial.empty(); ++wait) { // at most 10 s
        usleep(10000);
        partial = fetchedFileOf(child);
    }
    // The child is killed and reaped before any ASSERT, so none can end the test while the child
    // still runs.
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_FALSE(partial.empty()) << "the fetch never made its file";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_FALSE(exists(partial)) << partial;
}

TEST_F(Images, CataloguesNumberTheirNamesInOrderOfCreation)
{
    AcHandle second = acOpen("single");
    ASSERT_NE(second, nullptr);
    std::string a = static_cast<AstroCatalog*>(h_)->tmpfile();
    std::string b = static_cast<AstroCatalog*>(second)->tmpfile();
    std::string prefix = "/tmp/cat" + std::to_string(getpid());
    ASSERT_EQ(a.rfind(prefix, 0), 0u);
    ASSERT_EQ(b.rfind(prefix, 0), 0u);
    // Each catalogue takes its counter when opened, so the second one opened has the first one's
    // counter plus one.
    EXPECT_EQ(std::stoi(b.substr(prefix.size())), std::stoi(a.substr(prefix.size())) + 1);
    EXPECT_FALSE(exists(a)); // made by the first request only
    acClose(second);
}

// A 16-bit FITS image, hcompressed by the compression library, comes back
// as the same image.
TEST_F(Images, HcompressedImagesAreDecompressed)
{
    std::string header;
    for (const char* card : {"SIMPLE  =                    T", "BITPIX  =                   16",
             "NAXIS   =                    2", "NAXIS1  =                    4",
             "NAXIS2  =                    4", "END"}) {
        std::string c = card;
        header += c + std::string(80 - c.size(), ' ');
    }
    header.resize(2880, ' ');
    std::string data;
    // Sixteen big-endian 16-bit pixels: high byte 0, low byte i*7, so pixel 3 holds 21; then zeros
    // to a full block.
    for (int i = 0; i < 16; ++i) {
        data += static_cast<char>(0);
        data += static_cast<char>(i * 7);
    }
    data.resize(2880, '\0');
    std::string fits = header + data;

    Compress::set_options(Compress::COMPRESS_HCOMP, 0, 0); // scale 0: lossless
    // compress hands back packed and its size through the two references; the buffer is released
    // with std::free once copied into the reply.
    char* packed = nullptr;
    int packedSize = static_cast<int>(fits.size());
    ASSERT_EQ(Compress().compress(fits.data(), static_cast<int>(fits.size()), packed, packedSize,
                  Compress::COMPRESS_HCOMP, 1),
        0)
        << errors_.last();
    replies_.ok("/img", "Content-type: image/x-hfits\r\n", std::string(packed, packedSize));
    std::free(packed);

    const char* file = image();
    ASSERT_NE(file, nullptr) << errors_.last();
    std::string got = readText(file);
    // Only the block size, the first card and the data block are checked, so the header may come
    // back in any form.
    ASSERT_EQ(got.size() % 2880, 0u);
    EXPECT_EQ(got.substr(0, 6), "SIMPLE");
    EXPECT_EQ(got.substr(got.size() - 2880), data);
}

TEST_F(Images, CallerChosenNameSurvivesRequestsUntilTheEnd)
{
    replies_.ok("/img", "Content-type: image/x-fits\r\n", fitsImage());
    AstroCatalog* cat = static_cast<AstroCatalog*>(h_);
    std::string mine = dir_ / "mine.fits";
    // Once the caller names the file, every request writes that same name and closing still
    // removes it.
    cat->tmpfile(mine.c_str());
    EXPECT_STREQ(image(), mine.c_str());
    EXPECT_STREQ(image(), mine.c_str());
    EXPECT_EQ(readText(mine), fitsImage());
    acClose(h_);
    h_ = nullptr;
    EXPECT_FALSE(exists(mine));
}

// A file cut short on its way to the disk is an error, not an image.
TEST_F(Images, FailedWriteFailsTheRequest)
{
    replies_.ok("/img", "Content-type: image/x-fits\r\n", fitsImage());
    AstroCatalog* cat = static_cast<AstroCatalog*>(h_);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write beyond the limit fails with "File too large" instead of
    // killing the test process.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // 1000 bytes is less than the 2880-byte image, so the write is cut short.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const char* file = image();
    // Both limit and signal are restored before any EXPECT, so later tests write freely.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);

    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(
        errors_.last(), "error writing file: " + std::string(cat->tmpfile()) + ": File too large");
    EXPECT_FALSE(exists(cat->tmpfile()));
}

TEST_F(Images, CatalogueServersGiveNoImages)
{
    AcHandle stars = acOpen("stars");
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(acGetImage(stars, 187.5, -30, 1, 1), nullptr);
    // A local catalogue gives no images and says so.
    EXPECT_EQ(errors_.last(), "This operation is not allowed for catalogs of type local");
    acClose(stars);
}

} // namespace
