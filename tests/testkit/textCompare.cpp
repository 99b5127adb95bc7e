/*
 * Compares a program's output with expected text line by line. differences splits both texts into
 * lines and reports the first line that differs. Lines holding "@" are turned into an extended
 * regular expression: the text is escaped, then kCreationTime and kStamp become digit patterns.
 * replaceMarks substitutes marks such as "@DIR@" before comparing.
 */
#include "textCompare.h"

#include <algorithm>
#include <regex>
#include <utility>
#include <vector>

const char* const kCreationTime = "@CREATION_TIME@";
const char* const kStamp = "@STAMP@";

namespace {

// A final piece with no newline is tagged "<no line end>", so "a" and "a\n" differ. Empty text
// gives no lines.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// '@' and '_' are not escaped, so placeholders survive unchanged for the replacement below.
std::string escaped(const std::string& text)
{
    static const std::string special = "\\^$.|?*+()[]{}";
    std::string out;
    for (char c : text) {
        if (special.find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}

bool lineMatches(const std::string& actual, const std::string& expected)
{
    // A line with no '@' cannot hold a placeholder and is compared exactly.
    if (expected.find('@') == std::string::npos)
        return actual == expected;
    std::string pattern = escaped(expected);
    const std::pair<std::string, std::string> holders[] = {
        {kCreationTime, "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}"},
        {kStamp, "[0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}"},
    };
    for (const auto& holder : holders)
        for (size_t at = pattern.find(holder.first); at != std::string::npos;
             at = pattern.find(holder.first, at + holder.second.size()))
            pattern.replace(at, holder.first.size(), holder.second);
    // regex_match needs the whole line to match, not just a part of it.
    return std::regex_match(actual, std::regex(pattern, std::regex::extended));
}

} // namespace

std::string differences(const std::string& actual, const std::string& expected)
{
    const std::vector<std::string> a = splitLines(actual);
    const std::vector<std::string> e = splitLines(expected);
    for (size_t i = 0; i < std::max(a.size(), e.size()); ++i) {
        const std::string got = i < a.size() ? a[i] : "<missing>";
        const std::string want = i < e.size() ? e[i] : "<missing>";
        if (i >= a.size() || i >= e.size() || !lineMatches(got, want))
            return "line " + std::to_string(i + 1) + ": got [" + got + "], expected [" + want + "]";
    }
    return std::string();
}

std::string replaceMarks(std::string text, const std::string& mark, const std::string& value)
{
    // Searching resumes after the inserted value, so a value that holds the mark is not replaced
    // again.
    for (size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
    return text;
}
