/*
 * Builds the inputs and the harness that the cross tests share. It writes minimal 8-bit two-axis
 * FITS files whose header may carry a TAN world coordinate system and whose data are zeros. It
 * works out sky positions from that same layout with its own inverse gnomonic projection, and it
 * provides small file helpers. runProgram starts a program in a child process with standard input,
 * output and error bound to files in a TempDir, waits for it, and returns its exit status with the
 * captured text. The TempDir, and with it the captures, is removed when runProgram returns.
 */
#include "cross_fixture.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::size_t fitsBlock = 2880;
const double pi = 3.14159265358979323846;

// The key is padded or cut to 8 columns and "= " fills columns 9 and 10, then the value follows;
// the card is padded or cut to 80 columns. The value helpers give 20 characters, so card("NAXIS",
// integer(2)) ends with the 2 in column 30.
std::string card(const std::string &key, const std::string &value)
{
    std::string c = key;
    c.resize(8, ' ');
    c += "= ";
    c += value;
    c.resize(80, ' ');
    return c;
}

std::string logical(bool v)
{
    return format("%20s", v ? "T" : "F");
}

std::string integer(long v)
{
    return format("%20ld", v);
}

// %20.13E prints 2000.0 as 2.0000000000000E+03, which is 19 characters, so one leading space fills
// the 20.
std::string real(double v)
{
    return format("%20.13E", v);
}

// Pads inside the quotes to at least 8 characters: FK5 becomes 'FK5     ', 10 characters in all.
std::string text(const std::string &v)
{
    std::string s = "'" + v;
    while (s.size() < 9)
        s += ' ';
    return s + "'";
}

} // namespace

// The length is measured on a copy of the argument list, since a va_list is used up by one pass.
// The text is then printed into a buffer one byte longer for the terminator, and that byte is
// dropped.
std::string format(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    va_copy(copy, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(&s[0], s.size(), fmt, ap);
    va_end(ap);
    s.resize(static_cast<std::size_t>(n));
    return s;
}

void writeFits(const std::string &path, const FitsLayout &layout)
{
    std::string header;
    header += card("SIMPLE", logical(true));
    header += card("BITPIX", integer(8));
    header += card("NAXIS", integer(2));
    header += card("NAXIS1", integer(layout.naxis1));
    header += card("NAXIS2", integer(layout.naxis2));
    if (layout.withWcs) {
        header += card("CTYPE1", text("RA---TAN"));
        header += card("CTYPE2", text("DEC--TAN"));
        header += card("CRVAL1", real(layout.crval1));
        header += card("CRVAL2", real(layout.crval2));
        header += card("CRPIX1", real(layout.crpix1));
        header += card("CRPIX2", real(layout.crpix2));
        header += card("CD1_1", real(layout.cd[0]));
        header += card("CD1_2", real(layout.cd[1]));
        header += card("CD2_1", real(layout.cd[2]));
        header += card("CD2_2", real(layout.cd[3]));
        header += card("EQUINOX", real(2000.0));
        header += card("RADESYS", text("FK5"));
    }
    std::string end = "END";
    end.resize(80, ' ');
    header += end;
    // Rounds up to whole 2880-byte FITS blocks: with the world coordinate cards there are 18 cards
    // including END, which is 1440 bytes and becomes 2880.
    header.resize((header.size() + fitsBlock - 1) / fitsBlock * fitsBlock, ' ');

    std::string data;
    if (layout.withData) {
        // The product is taken in size_t, not int; a 200 by 200 image is 40000 bytes, padded to 14
        // blocks of 40320 bytes.
        const std::size_t bytes = static_cast<std::size_t>(layout.naxis1) * layout.naxis2;
        data.assign((bytes + fitsBlock - 1) / fitsBlock * fitsBlock, '\0');
    }
    writeText(path, header + data);
}

// Pixel offsets from CRPIX go through the CD matrix to intermediate coordinates in degrees, then
// through the inverse TAN projection about (CRVAL1, CRVAL2). At the reference pixel xi and eta are
// 0, so RA is CRVAL1 and Dec is CRVAL2.
void tanSky(const FitsLayout &layout, double x, double y, double &ra, double &dec)
{
    const double rad = pi / 180.0;
    const double dx = x - layout.crpix1;
    const double dy = y - layout.crpix2;
    const double xi = (layout.cd[0] * dx + layout.cd[1] * dy) * rad;
    const double eta = (layout.cd[2] * dx + layout.cd[3] * dy) * rad;
    const double d0 = layout.crval2 * rad;
    const double denom = std::cos(d0) - eta * std::sin(d0);
    ra = layout.crval1 + std::atan2(xi, denom) / rad;
    dec = std::atan2(std::sin(d0) + eta * std::cos(d0), std::sqrt(xi * xi + denom * denom)) / rad;
    // fmod keeps the sign of its argument, so a result of -0.001 is moved up to 359.999 by the
    // next step.
    ra = std::fmod(ra, 360.0);
    if (ra < 0.0)
        ra += 360.0;
}

TempDir::TempDir()
{
    char name[] = "/tmp/quiran_cross_XXXXXX";
    if (!mkdtemp(name))
        throw std::runtime_error("mkdtemp failed");
    dir_ = name;
}

TempDir::~TempDir()
{
    // Removes each entry with unlink and then the folder; no failure is checked, so the destructor
    // never throws.
    for (const std::string &f : listDir(dir_))
        unlink((dir_ + "/" + f).c_str());
    rmdir(dir_.c_str());
}

void writeText(const std::string &path, const std::string &content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string rather than throwing.
std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool fileExists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A folder that cannot be opened gives an empty list; names come in readdir order, unsorted.
std::vector<std::string> listDir(const std::string &dir)
{
    std::vector<std::string> names;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return names;
    while (const dirent *e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..")
            names.push_back(n);
    }
    closedir(d);
    return names;
}

RunResult runProgram(const std::string &program, const std::vector<std::string> &args,
                     const std::string &stdinPath)
{
    TempDir capture;
    const std::string outPath = capture.path("out");
    const std::string errPath = capture.path("err");
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // An empty stdinPath gives the child /dev/null as input.
        const std::string in = stdinPath.empty() ? "/dev/null" : stdinPath;
        const int fin = open(in.c_str(), O_RDONLY);
        const int fout = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int ferr = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit rather than exit or return, so the child runs none of the parent's destructors,
        // such as the capture TempDir's, which would delete the folder the parent reads from; 126
        // marks a file that could not be opened.
        if (fin < 0 || fout < 0 || ferr < 0)
            _exit(126);
        dup2(fin, 0);
        dup2(fout, 1);
        dup2(ferr, 2);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(program.c_str()));
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        // execv does not search PATH, so program must be a path; argv[0] is that path, and 127
        // reports an execv that returned.
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    RunResult r;
    // A child ended by a signal reports -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readText(outPath);
    r.err = readText(errPath);
    return r;
}
