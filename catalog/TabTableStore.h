/* The text of a TabTable and where each field of its rows lies in it.
 *
 * A store is shared: the tables that a search makes of some of its rows
 * point at the same fields instead of copying them, and the text goes with
 * the last table that holds it. Fields are kept as offsets into the text,
 * 32 bits wide while the text is shorter than 4 GiB.
 */
#ifndef QUIRAN_TABTABLESTORE_H
#define QUIRAN_TABTABLESTORE_H

#include <cstddef>
#include <cstdint>

#include "TabTable.h"
#include "hugeBlock.h"

class TabTable::Store {
public:
    /* Takes over text (from malloc) of length bytes before its terminator. */
    Store(char* text, size_t length);
    /* Takes over the text in block, length bytes before its terminator. */
    Store(HugeBlock block, size_t length);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    char* text() const { return text_; }
    /* Hands text from malloc over to the caller; the store then has none.
     * Null, the store unchanged, when the text lies in a block. */
    char* release();

    /* Room for count fields; throws std::bad_alloc when memory is short. */
    void reserve(size_t count);
    /* Appends a field, a pointer into the text; room must have been made. */
    void add(const char* field)
    {
        const size_t offset = static_cast<size_t>(field - text_);
        if (wide_)
            reinterpret_cast<size_t*>(offsets_.data())[count_++] = offset;
        else
            reinterpret_cast<uint32_t*>(offsets_.data())[count_++] = static_cast<uint32_t>(offset);
    }
    /* Field i in the order added. */
    char* field(size_t i) const
    {
        return text_
            + (wide_ ? reinterpret_cast<const size_t*>(offsets_.data())[i]
                     : reinterpret_cast<const uint32_t*>(offsets_.data())[i]);
    }

private:
    char* text_;
    /* Holds text_ when the text came in a block; else text_ is malloc's. */
    HugeBlock textBlock_;
    bool wide_;
    /* The offsets of the fields in the text, 32 or 64 bits each. */
    HugeBlock offsets_;
    size_t count_;
};

inline char* TabTable::storedField(size_t storageRow, int col) const
{
    size_t row = storeRows_.empty() ? storageRow : static_cast<size_t>(storeRows_[storageRow]);
    return store_->field(row * static_cast<size_t>(numCols_) + static_cast<size_t>(col));
}

#endif
