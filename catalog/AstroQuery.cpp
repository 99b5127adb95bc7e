// Query parameters and the checks of their setters.
#include "AstroQuery.h"

#include <strings.h>

#include <cmath>
#include <utility>

#include "error.h"
#include "scanNumber.h"
#include "util.h"

namespace {

// The code passed to error for rejected arguments.
const int EINVAL_CODE = 22;

// A copyArray block of the first n texts, or null for no array.
char** copyOrNull(int n, char** texts)
{
    return texts != nullptr ? copyArray(n, texts) : nullptr;
}

// Stores an array, copied or taken over, in place of the previous one.
void store(char**& slot, int n, char** texts, int freeFlag)
{
    // The copy is made before the old block is freed. Passing the stored array back in with
    // freeFlag 0 therefore copies it first, and the pointer test keeps a block handed back with
    // freeFlag set from being freed while it is being stored.
    char** block = freeFlag ? texts : copyOrNull(n, texts);
    if (block != slot)
        delete[] slot;
    slot = block;
}

// The name array check shared by colNames and sort.
int checkNames(int n, char** names)
{
    // n 0 with a null array clears the names. Otherwise n must be positive and every one of the n
    // entries non-null.
    if (n == 0 && names == nullptr)
        return 0;
    if (n <= 0 || names == nullptr)
        return error("invalid column name arguments", "", EINVAL_CODE);
    for (int i = 0; i < n; ++i) {
        if (names[i] == nullptr)
            return error("incomplete column name array", "", EINVAL_CODE);
    }
    return 0;
}

int checkConditions(int n, char** cols, char** mins, char** maxs)
{
    // n 0 is allowed only when all three arrays are null. A positive n needs cols and at least one
    // bound array, and every entry of each given array must be non-null.
    bool noArray = cols == nullptr && mins == nullptr && maxs == nullptr;
    if (n < 0 || (n == 0 && !noArray) || (n > 0 && cols == nullptr)
        || (n > 0 && mins == nullptr && maxs == nullptr))
        return error("invalid search condition arguments", "", EINVAL_CODE);
    for (int i = 0; i < n; ++i) {
        if (cols[i] == nullptr || (mins != nullptr && mins[i] == nullptr)
            || (maxs != nullptr && maxs[i] == nullptr))
            return error("incomplete search condition arguments", "", EINVAL_CODE);
    }
    return 0;
}

// The centre of the area between two corners, with its radius, width and
// height in arcminutes. The area runs the shorter way round in RA: corners
// at 359 and 1 degrees span RA 0, not RA 180.
WorldCoords areaCentre(
    const WorldCoords& p1, const WorldCoords& p2, double& radius, double& width, double& height)
{
    // WorldCoords::center takes RA in hours, so it is multiplied by 15 to get degrees. The
    // correction only applies when the corners lie more than 180 degrees apart.
    WorldCoords centre = WorldCoords::center(p1, p2, radius, width, height);
    const double ra1 = p1.ra().val() * 15.0; // degrees
    const double ra2 = p2.ra().val() * 15.0;
    if (centre.status() != 0 || centre.isNull() || std::fabs(ra1 - ra2) <= 180.0)
        return centre;
    // Example: corners at 350 and 20 degrees give (350 + 20 + 360) / 2 = 365, which wraps to 5,
    // halfway across RA 0. Dec comes from the library's centre.
    double ra = (ra1 + ra2 + 360.0) / 2.0;
    if (ra >= 360.0)
        ra -= 360.0;
    return WorldCoords(ra, centre.dec().val(), 2000.0);
}

} // namespace

AstroQuery::AstroQuery()
    : mag1_(0.0)
    , mag2_(0.0)
    , radius1_(0.0)
    , radius2_(0.0)
    , width_(0.0)
    , height_(0.0)
    , numCols_(0)
    , colNames_(nullptr)
    , maxRows_(0)
    , numSortCols_(0)
    , sortCols_(nullptr)
    , sortOrder_(0)
    , numSearchCols_(0)
    , searchCols_(nullptr)
    , minValues_(nullptr)
    , maxValues_(nullptr)
{
}

// Each array is copied deeply, so the original and the copy each free only their own blocks.
AstroQuery::AstroQuery(const AstroQuery& other)
    : id_(other.id_)
    , pos_(other.pos_)
    , mag1_(other.mag1_)
    , mag2_(other.mag2_)
    , radius1_(other.radius1_)
    , radius2_(other.radius2_)
    , width_(other.width_)
    , height_(other.height_)
    , numCols_(other.numCols_)
    , colNames_(copyOrNull(other.numCols_, other.colNames_))
    , maxRows_(other.maxRows_)
    , numSortCols_(other.numSortCols_)
    , sortCols_(copyOrNull(other.numSortCols_, other.sortCols_))
    , sortOrder_(0)
    , numSearchCols_(other.numSearchCols_)
    , searchCols_(copyOrNull(other.numSearchCols_, other.searchCols_))
    , minValues_(copyOrNull(other.numSearchCols_, other.minValues_))
    , maxValues_(copyOrNull(other.numSearchCols_, other.maxValues_))
{
}

AstroQuery& AstroQuery::operator=(const AstroQuery& other)
{
    // Copy, then swap: self-assignment works, and the old arrays are freed by the destructor of
    // the temporary.
    AstroQuery copy(other);
    swap(copy);
    return *this;
}

AstroQuery::~AstroQuery()
{
    delete[] colNames_;
    delete[] sortCols_;
    delete[] searchCols_;
    delete[] minValues_;
    delete[] maxValues_;
}

void AstroQuery::swap(AstroQuery& other)
{
    std::swap(id_, other.id_);
    std::swap(pos_, other.pos_);
    std::swap(mag1_, other.mag1_);
    std::swap(mag2_, other.mag2_);
    std::swap(radius1_, other.radius1_);
    std::swap(radius2_, other.radius2_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(numCols_, other.numCols_);
    std::swap(colNames_, other.colNames_);
    std::swap(maxRows_, other.maxRows_);
    std::swap(numSortCols_, other.numSortCols_);
    std::swap(sortCols_, other.sortCols_);
    std::swap(sortOrder_, other.sortOrder_);
    std::swap(numSearchCols_, other.numSearchCols_);
    std::swap(searchCols_, other.searchCols_);
    std::swap(minValues_, other.minValues_);
    std::swap(maxValues_, other.maxValues_);
}

// Also null when no names are stored, whatever numCols_ holds.
const char* AstroQuery::colName(int i) const
{
    if (i < 0 || i >= numCols_ || colNames_ == nullptr)
        return nullptr;
    return colNames_[i];
}

// A null id resets the optional, so id() returns null afterwards.
int AstroQuery::id(const char* id)
{
    if (id != nullptr)
        id_ = id;
    else
        id_.reset();
    return 0;
}

int AstroQuery::pos(const WorldOrImageCoords& p)
{
    pos_ = p;
    return 0;
}

// Corners that mix world and image positions take the image path, so both must carry set image
// positions.
int AstroQuery::pos(const WorldOrImageCoords& p1, const WorldOrImageCoords& p2)
{
    if (p1.status() != 0 || p2.status() != 0)
        return error("invalid position argument", last_error(), EINVAL_CODE);
    bool world = p1.isWcs() && p2.isWcs();
    // Corners without a value would give a box of NaN and an endless
    // radius, which drops every row without a word.
    if (world && (p1.wc().isNull() || p2.wc().isNull()))
        return error("invalid position argument: ", "unset world position", EINVAL_CODE);
    if (!world && (p1.ic().isNull() || p2.ic().isNull()))
        return error("invalid position argument: ",
            "world and image positions mixed, and an image position is unset", EINVAL_CODE);
    // The inner radius is cleared so an area query covers the whole disc out to radius2_.
    radius1_ = 0.0;
    if (world)
        pos_ = areaCentre(p1.wc(), p2.wc(), radius2_, width_, height_);
    else
        pos_ = ImageCoords::center(p1.ic(), p2.ic(), radius2_, width_, height_);
    return pos_.status();
}

// Zero is allowed. Example: radius(5, 2) stores 2..5.
int AstroQuery::radius(double r1, double r2)
{
    if (std::isnan(r1) || std::isnan(r2))
        return error("radius argument is not a number", "", EINVAL_CODE);
    if (r1 < 0.0 || r2 < 0.0)
        return error("negative radius argument", "", EINVAL_CODE);
    radius1_ = r1 < r2 ? r1 : r2;
    radius2_ = r1 < r2 ? r2 : r1;
    return 0;
}

// Needs a centre already set. That failure is reported with code 0, not 22.
int AstroQuery::radius(double r)
{
    if (std::isnan(r))
        return error("radius argument is not a number", "", EINVAL_CODE);
    if (r < 0.0)
        return error("negative radius", "", EINVAL_CODE);
    if (pos_.isNull())
        return error("radius for catalog query set with no center position", "", 0);
    radius1_ = 0.0;
    radius2_ = r;
    return 0;
}

// No sign or range check beyond NaN. Example: mag(18, 12) stores 12..18.
int AstroQuery::mag(double m1, double m2)
{
    if (std::isnan(m1) || std::isnan(m2))
        return error("magnitude argument is not a number", "", EINVAL_CODE);
    mag1_ = m1 < m2 ? m1 : m2;
    mag2_ = m1 < m2 ? m2 : m1;
    return 0;
}

int AstroQuery::mag(double m)
{
    if (std::isnan(m))
        return error("magnitude argument is not a number", "", EINVAL_CODE);
    mag1_ = 0.0;
    mag2_ = m;
    return 0;
}

int AstroQuery::dim(double w, double h)
{
    if (std::isnan(w) || std::isnan(h))
        return error("width or height for query is not a number", "", EINVAL_CODE);
    if (w < 0.0 || h < 0.0)
        return error("negative width or height for query", "", EINVAL_CODE);
    width_ = w;
    height_ = h;
    return 0;
}

// numCols_ and the array change only after the check passes, so a rejected call leaves the query
// as it was.
int AstroQuery::colNames(int n, char** names, int freeFlag)
{
    if (checkNames(n, names) != 0)
        return 1;
    numCols_ = n;
    store(colNames_, n, names, freeFlag);
    return 0;
}

int AstroQuery::sort(int n, char** names, int freeFlag)
{
    // n 0 skips the check, so any array passed with it is stored without a look.
    if (n != 0 && checkNames(n, names) != 0)
        return 1;
    numSortCols_ = n;
    store(sortCols_, n, names, freeFlag);
    return 0;
}

int AstroQuery::condition(int n, char** cols, char** mins, char** maxs, int freeFlag)
{
    if (checkConditions(n, cols, mins, maxs) != 0)
        return 1;
    // Example: a column "MAG" with bounds "10" and "14" also sets the magnitude range to 10..14.
    // Both bounds must parse as numbers that are not NaN, so the mag call cannot fail here. The
    // condition itself is stored as well.
    for (int i = 0; i < n; ++i) {
        double lo, hi;
        if (strcasecmp(cols[i], "mag") == 0 && mins != nullptr && maxs != nullptr
            && scanDouble(mins[i], lo) && scanDouble(maxs[i], hi) && !std::isnan(lo)
            && !std::isnan(hi))
            mag(lo, hi);
    }
    numSearchCols_ = n;
    store(searchCols_, n, cols, freeFlag);
    // A mins block that is also cols is copied, not taken over a second time, so each stored block
    // has a single owner.
    store(minValues_, n, mins, freeFlag && mins != cols);
    // One block given as both bounds is taken over once and copied once.
    store(maxValues_, n, maxs, freeFlag && maxs != cols && maxs != mins);
    return 0;
}

// 0 means no limit. A negative value is reported with code 0.
int AstroQuery::maxRows(int n)
{
    if (n < 0)
        return error("negative value set for max number of rows", "", 0);
    maxRows_ = n;
    return 0;
}
