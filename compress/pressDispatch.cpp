// Method table, the two dispatchers and the option setter.
#include "press.h"

#include <cstdarg>
#include <cstring>

namespace {

typedef int (*Method)(char_in, char_out);

// One row per method; a row with a null comp can be used only for decompression.
struct MethodRow {
    const char* name;
    Method comp; // null: not accepted for compression
    Method uncomp;
};

const MethodRow kMethods[] = {
    {"UCMP", ux_comp, ux_uncomp},
    {"HCMP", h_comp, h_uncomp},
    {"GZIP", gzip_comp, gzip_uncomp},
    {"ULDA", nullptr, ulda_uncomp},
    {"NONE", none_comp, none_uncomp},
};

// Exact, case-sensitive lookup of a name such as "GZIP"; a null type finds nothing.
const MethodRow* find_method(const char* type)
{
    if (type == nullptr)
        return nullptr;
    for (const MethodRow& row : kMethods)
        if (strcmp(row.name, type) == 0)
            return &row;
    return nullptr;
}

// Records the PR_E_TYPE text naming the type, empty for null, and returns that code.
int refuse(const char* type)
{
    pr_format_message(PR_E_TYPE, type ? type : "");
    return PR_E_TYPE;
}

// Positive results of a method count as success and become 0.
int run(Method method, char_in in, char_out out)
{
    int result = method(in, out);
    return result < 0 ? result : 0;
}

bool same(const char* type, const char* name)
{
    return type != nullptr && strcmp(type, name) == 0;
}

} // namespace

extern "C" {

// Unknown types and "ULDA", which has no compressor, are refused.
int press(char_in in, char_out out, const char* type)
{
    const MethodRow* row = find_method(type);
    if (row == nullptr || row->comp == nullptr)
        return refuse(type);
    return run(row->comp, in, out);
}

int unpress(char_in in, char_out out, const char* type)
{
    const MethodRow* row = find_method(type);
    if (row == nullptr || row->uncomp == nullptr)
        return refuse(type);
    return run(row->uncomp, in, out);
}

// Reads the variadic arguments in the order its type fixes and stores them in local_press for
// later calls. An unknown type reads none and is refused.
int press_setopt(const char* type, ...)
{
    PressState& s = local_press;
    va_list args;
    va_start(args, type);
    int result = 0;
    if (same(type, "UCMP") || same(type, "NONE")) {
        // verbose keeps only the low 8 bits of the int, so 256 becomes 0.
        s.verbose = static_cast<uint8_t>(va_arg(args, int));
    } else if (same(type, "HCMP")) {
        s.verbose = static_cast<uint8_t>(va_arg(args, int));
        s.smooth = va_arg(args, int);
        s.scale = va_arg(args, int);
        s.format = va_arg(args, const char*);
        s.nx = va_arg(args, int);
        s.ny = va_arg(args, int);
    } else if (same(type, "GZIP")) {
        s.verbose = static_cast<uint8_t>(va_arg(args, int));
        // No method reads it; it shares the hcompress scale.
        s.scale = va_arg(args, int);
    } else {
        result = refuse(type);
    }
    va_end(args);
    return result;
}

} // extern "C"
