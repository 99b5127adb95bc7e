/*
 * Builds deterministic inputs, finds and runs external tools, and drives the library's conversions
 * in three forms: memory to memory, callback streams and segmented streams. Each result is
 * returned as a code and bytes. The stream forms share file-scope state: stream() points the
 * library's local_press buffer at the input and the global sink at the result, so only one
 * conversion can run at a time. segmented() sets segment_size before it starts.
 */
#include "compressTestKit.h"

#include <unistd.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "press.h"

std::string textData(size_t n)
{
    static const char* const words[] = {"quadrant", "slit", "mask", "the", "of", "spectrum",
        "object", "reference", "curved", "sky", "pixel", "catalogue", "RA", "Dec", "12.5", "2048",
        "\n", "aperture", "band", "shutter"};
    // The seed is fixed, so every call yields the same text, and a shorter text is a prefix of a
    // longer one.
    std::mt19937 pick(7);
    std::string text;
    while (text.size() < n) {
        text += words[pick() % (sizeof words / sizeof words[0])];
        text += ' ';
    }
    // This may cut the last word or its trailing space, so the size is exactly n.
    text.resize(n);
    return text;
}

std::string randomData(size_t n, uint32_t seed)
{
    std::mt19937 bytes(seed);
    std::string data(n, '\0');
    for (char& c : data)
        c = static_cast<char>(bytes() & 0xFF);
    return data;
}

std::string bytes(std::initializer_list<int> values)
{
    std::string data;
    for (int v : values)
        data += static_cast<char>(v);
    return data;
}

std::vector<Sample> standardSamples(size_t large)
{
    return {{"empty", ""}, {"one byte", "A"}, {"text", textData(large)},
        {"zeros", std::string(large, '\0')}, {"random", randomData(large)}};
}

std::string toolPath(const std::string& name)
{
    const char* path = getenv("PATH");
    // An unset PATH falls back to /usr/bin:/bin. An empty entry stands for the current directory,
    // and the first executable match wins.
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

RunResult runTool(
    const std::string& tool, const std::vector<std::string>& args, const std::string& input)
{
    ScratchDir dir;
    writeText(dir / "input", input);
    // The input reaches the tool through a file in a fresh scratch directory rather than from
    // memory.
    return runProgram(toolPath(tool), args, nullptr, dir.path(), dir / "input");
}

Converted pressMemory(const char* type, const std::string& in, int hint)
{
    char* out = nullptr;
    // hint goes to the library as the starting output size. The returned buffer is copied and
    // released with free only on success, so a failed call leaves data empty.
    int size = hint;
    Converted result;
    result.code = press_m2m(in.data(), static_cast<int>(in.size()), &out, &size, type);
    if (result.code == 0) {
        result.data.assign(out, static_cast<size_t>(size));
        free(out);
    }
    return result;
}

Converted unpressMemory(const char* type, const std::string& in, int hint)
{
    char* out = nullptr;
    int size = hint;
    Converted result;
    result.code = unpress_m2m(in.data(), static_cast<int>(in.size()), &out, &size, type);
    if (result.code == 0) {
        result.data.assign(out, static_cast<size_t>(size));
        free(out);
    }
    return result;
}

namespace {

std::string* sink;

// Output callback for stream(): appends each chunk to whatever sink points at and reports success
// with 0.
int32_t collect(const char* buf, int32_t n)
{
    sink->append(buf, static_cast<size_t>(n));
    return 0;
}

typedef int (*Dispatch)(char_in, char_out, const char*);

Converted stream(Dispatch dispatch, const char* type, const std::string& in, char_in reader)
{
    local_press.in_buf = in.data();
    local_press.in_size = static_cast<int32_t>(in.size());
    local_press.in_pos = 0;
    Converted result;
    // sink must be set before dispatch because collect writes through it. It is cleared afterwards
    // so it never points at a result that has already been returned.
    sink = &result.data;
    result.code = dispatch(reader, collect, type);
    sink = nullptr;
    return result;
}

// The memory reader's input, but never past the end of the current piece.
int32_t segment_size = 1;
int32_t segmented_in(char* buf, int32_t n)
{
    // Caps each read at the end of the current piece. With segment_size 4 and in_pos 6, left is 4
    // - 2 = 2, so only bytes 6 and 7 come back. With segment_size 1, every read gives a single
    // byte.
    const int32_t left = segment_size - local_press.in_pos % segment_size;
    return press_buffer_in(buf, n < left ? n : left);
}

Converted segmented(Dispatch dispatch, const char* type, const std::string& in, size_t segment)
{
    segment_size = static_cast<int32_t>(segment);
    return stream(dispatch, type, in, segmented_in);
}

} // namespace

Converted pressStream(const char* type, const std::string& in)
{
    return stream(press, type, in, press_buffer_in);
}

Converted unpressStream(const char* type, const std::string& in)
{
    return stream(unpress, type, in, press_buffer_in);
}

Converted pressSegmented(const char* type, const std::string& in, size_t segment)
{
    return segmented(press, type, in, segment);
}

Converted unpressSegmented(const char* type, const std::string& in, size_t segment)
{
    return segmented(unpress, type, in, segment);
}

std::string messages()
{
    return pr_msg;
}

void CompressTest::SetUp()
{
    // Empties pr_msg so messages() shows only what the current test produced.
    msg_clear(pr_msg);
}
