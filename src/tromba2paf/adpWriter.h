// The aperture definition file of one mask, in PAF form: the header block,
// the instrument and observation block, the shutter bands, the CCD block,
// then the reference boxes, rectangular slits and curved slits.
#ifndef QUIRAN_ADP_WRITER_H
#define QUIRAN_ADP_WRITER_H

#include "curvedSlits.h"
#include "headerKeywords.h"
#include "maskSlits.h"
#include "shutterBands.h"

#include <cstdio>
#include <string>
#include <vector>

// The keyword of the grism name, which comes from the command line.
const char* const kGrismKey = "INS.ADF.GRISM.NAME";

// Everything one file is made of. The texts must not hold double quotes or
// line ends, and those from the command line no semicolons (the caller
// rejects them).
struct AdpContent {
    const HeaderKeywords* header = nullptr;
    std::string version; // the program's revision
    std::string creaTime; // creation time with the mask number as milliseconds
    std::string paffname; // the file's own name, without directories
    std::string grism;
    float spectlen = 0; // spectrum length, pixels
    float skyregion = 0; // sky region, pixels
    const MaskSlits* mask = nullptr;
    const std::vector<output_arc>* curved = nullptr; // joined curved slits
    const ShutterBands* bands = nullptr;
};

// Writes the whole file; returns the keyword of the first line too long to
// read back whole (see pafLineFits), or the empty text when every line is.
std::string writeAdp(FILE* out, const AdpContent& content);

#endif
