// TabTable's store: the text and the offsets of the fields in it.
#include "TabTableStore.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

TabTable::Store::Store(char* text, size_t length)
    : text_(text)
    , wide_(length > UINT32_MAX)
    , count_(0)
{
}

TabTable::Store::Store(HugeBlock block, size_t length)
    : text_(block.data())
    , textBlock_(std::move(block))
    , wide_(length > UINT32_MAX)
    , count_(0)
{
}

TabTable::Store::~Store()
{
    if (textBlock_.data() == nullptr)
        std::free(text_);
}

char* TabTable::Store::release()
{
    if (textBlock_.data() != nullptr)
        return nullptr;
    char* text = text_;
    text_ = nullptr;
    return text;
}

void TabTable::Store::reserve(size_t count)
{
    const size_t width = wide_ ? sizeof(size_t) : sizeof(uint32_t);
    if (count > SIZE_MAX / width)
        throw std::bad_alloc();
    // Written once each, in order: huge pages spare a fault per 4 KiB.
    offsets_ = HugeBlock(count * width);
    count_ = 0;
}
