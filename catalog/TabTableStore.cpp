// TabTable's store: the text and the offsets of the fields in it.
#include "TabTableStore.h"

#include <cstdint>
#include <cstdlib>

#include "util.h"

TabTable::Store::Store(char* text, size_t length)
    : text_(text)
    , wide_(length > UINT32_MAX)
{
}

TabTable::Store::~Store()
{
    std::free(text_);
}

char* TabTable::Store::release()
{
    char* text = text_;
    text_ = nullptr;
    return text;
}

void TabTable::Store::reserve(size_t count)
{
    if (wide_) {
        far_.reserve(count);
        preferHugePages(far_.data(), far_.capacity() * sizeof far_[0]);
    } else {
        near_.reserve(count);
        preferHugePages(near_.data(), near_.capacity() * sizeof near_[0]);
    }
}
