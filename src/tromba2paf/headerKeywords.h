// The image header keyword file <root>.cfg: the keywords of the field's image
// header that travel, unchanged, into every aperture definition file of a run.
#ifndef QUIRAN_HEADER_KEYWORDS_H
#define QUIRAN_HEADER_KEYWORDS_H

#include "KeywordFile.h"

#include <string>
#include <vector>

// One coefficient of the mask-to-CCD transformation, under its keyword.
struct CcdCoefficient {
    std::string key;
    double value = 0;
};

struct HeaderKeywords {
    std::string instrume;
    int quadrant = 0; // OCS.CON.QUAD
    std::string progid; // OBS.PROG.ID
    std::string alpha, delta, equinox; // TEL.TARG.*
    double focu_temp = 0; // INS.FOCU<quadrant>.TEMP
    std::string date_obs;
    std::string gui_ra, gui_dec, gui_ppos; // TEL.GS1.*
    double pos_ang = 0; // ADA.POSANG, degrees
    std::string datim; // PRO.CCD.MASK.DAYTIM
    double temp = 0; // PRO.CCD.MASK.TEMP
    std::vector<CcdCoefficient> ccd; // the 38 coefficients, in file order
};

// "INS.FOCU<quadrant>.TEMP"
std::string focusTemperatureKey(int quadrant);

// The 38 coefficient keywords in the order they are read and written:
// X0, XX, XY, X_i_j (i, then j, 0..3), Y0, YY, YX, Y_i_j.
std::vector<std::string> ccdCoefficientKeys();

// Reads every keyword; a missing one gives the empty text or 0 (a read that
// failed is kept in file).
HeaderKeywords readHeaderKeywords(KeywordFile& file);

// The keyword of the first text value that would break a PAF line (holds a
// double quote or a line end), or nullptr when all are safe.
const char* unsafeHeaderKey(const HeaderKeywords& header);

// The keyword of the first number that is not finite (nan or inf would go
// into every aperture definition file as it stands), or the empty text.
std::string nonFiniteHeaderKey(const HeaderKeywords& header);

#endif
