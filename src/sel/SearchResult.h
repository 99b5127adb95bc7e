// The result of one search of the catalogue function interface, deleted
// when the object goes.
#ifndef QUIRAN_SEL_SEARCH_RESULT_H
#define QUIRAN_SEL_SEARCH_RESULT_H

#include "astroCatalog.h"

class SearchResult {
public:
    SearchResult() = default;
    ~SearchResult()
    {
        if (result_ != nullptr)
            acrDelete(result_);
    }
    SearchResult(const SearchResult&) = delete;
    SearchResult& operator=(const SearchResult&) = delete;

    AcResult get() const { return result_; }
    // Where a search puts its result; called once.
    AcResult* place() { return &result_; }

private:
    AcResult result_ = nullptr;
};

#endif
