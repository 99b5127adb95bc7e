/*
 * Reads the image header keywords from a KeywordFile into HeaderKeywords. The 38 CCD coefficient
 * keywords are generated by ccdCoefficientKeys, and the focus temperature's keyword depends on the
 * quadrant. The two check functions name the first text value that would break a PAF line and the
 * first number that is not finite, so the caller can stop before any file is written.
 */
#include "headerKeywords.h"

#include "maskNames.h"

#include <cmath>
#include <utility>

namespace {

// Each axis gives three named keys and sixteen indexed ones, 19 in all; the two axes make the 38
// coefficients.
void addPolynomialKeys(std::vector<std::string>& keys, const std::string& axis)
{
    const std::string base = "PRO.CCD.MASK.";
    if (axis == "X") {
        keys.push_back(base + "X0");
        keys.push_back(base + "XX");
        keys.push_back(base + "XY");
    } else {
        keys.push_back(base + "Y0");
        keys.push_back(base + "YY");
        keys.push_back(base + "YX");
    }
    // i is the outer index, so the order runs X_0_0, X_0_1, ..., X_0_3, X_1_0, ..., X_3_3.
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 3; ++j)
            keys.push_back(base + axis + "_" + std::to_string(i) + "_" + std::to_string(j));
}

} // namespace

std::string focusTemperatureKey(int quadrant)
{
    return "INS.FOCU" + std::to_string(quadrant) + ".TEMP";
}

std::vector<std::string> ccdCoefficientKeys()
{
    std::vector<std::string> keys;
    addPolynomialKeys(keys, "X");
    addPolynomialKeys(keys, "Y");
    return keys;
}

HeaderKeywords readHeaderKeywords(KeywordFile& file)
{
    HeaderKeywords h;
    h.instrume = file.text("INSTRUME");
    // The quadrant is read before the focus temperature because that keyword is built from it.
    // Quadrant 2 reads INS.FOCU2.TEMP.
    h.quadrant = file.integer("OCS.CON.QUAD");
    h.progid = file.text("OBS.PROG.ID");
    h.alpha = file.text("TEL.TARG.ALPHA");
    h.delta = file.text("TEL.TARG.DELTA");
    h.equinox = file.text("TEL.TARG.EQUINOX");
    h.focu_temp = file.number(focusTemperatureKey(h.quadrant).c_str());
    h.date_obs = file.text("DATE-OBS");
    h.gui_ra = file.text("TEL.GS1.ALPHA");
    h.gui_dec = file.text("TEL.GS1.DELTA");
    h.gui_ppos = file.text("TEL.GS1.PPOS");
    h.pos_ang = file.number("ADA.POSANG");
    h.datim = file.text("PRO.CCD.MASK.DAYTIM");
    h.temp = file.number("PRO.CCD.MASK.TEMP");
    // Each value is stored with its key, so the writer repeats this exact order.
    for (const std::string& key : ccdCoefficientKeys())
        h.ccd.push_back(CcdCoefficient{key, file.number(key.c_str())});
    return h;
}

const char* unsafeHeaderKey(const HeaderKeywords& h)
{
    // When several values are bad, this order decides which key is reported.
    const std::pair<const char*, const std::string*> texts[] = {
        {"INSTRUME", &h.instrume},
        {"OBS.PROG.ID", &h.progid},
        {"TEL.TARG.ALPHA", &h.alpha},
        {"TEL.TARG.DELTA", &h.delta},
        {"TEL.TARG.EQUINOX", &h.equinox},
        {"DATE-OBS", &h.date_obs},
        {"TEL.GS1.ALPHA", &h.gui_ra},
        {"TEL.GS1.DELTA", &h.gui_dec},
        {"TEL.GS1.PPOS", &h.gui_ppos},
        {"PRO.CCD.MASK.DAYTIM", &h.datim},
    };
    for (const auto& text : texts)
        if (breaksPafValue(*text.second))
            return text.first;
    return nullptr;
}

std::string nonFiniteHeaderKey(const HeaderKeywords& h)
{
    // The order of these checks decides which key is reported first.
    if (!std::isfinite(h.focu_temp))
        return focusTemperatureKey(h.quadrant);
    if (!std::isfinite(h.pos_ang))
        return "ADA.POSANG";
    if (!std::isfinite(h.temp))
        return "PRO.CCD.MASK.TEMP";
    for (const CcdCoefficient& coefficient : h.ccd)
        if (!std::isfinite(coefficient.value))
            return coefficient.key;
    // The empty text means every number is finite.
    return std::string();
}
