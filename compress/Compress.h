/* Compress: the object face of the compression library.
 *
 * Converts between plain data and one compressed form over descriptor
 * pairs, file pairs, a single file in place and memory buffers.
 * compressFlag non-zero compresses, 0 decompresses. Every member returns 0
 * for success or 1 after reporting the failure once through the error
 * functions of error.h; a library failure is reported as "could not
 * compress data: " or "could not decompress data: " followed by the texts
 * the library collected during that call only: each conversion empties
 * pr_msg when it starts.
 *
 * COMPRESS_NONE is handled here: the descriptor form copies, the file and
 * memory forms do nothing and return 0. COMPRESS_ULDA decompresses only.
 * Options set by set_options stay for later calls. Not thread safe: the
 * library underneath is process-wide.
 */
#ifndef QUIRAN_COMPRESS_H
#define QUIRAN_COMPRESS_H

class Compress {
public:
    enum CompressType {
        COMPRESS_NONE = 0,
        COMPRESS_UNIX = 1, // Unix compress, .Z
        COMPRESS_HCOMP = 2, // hcompress of FITS images
        COMPRESS_ULDA = 3, // ULDA spectra, decompression only
        COMPRESS_GZIP = 4
    };

    /* From one open descriptor to another; neither is opened or closed. */
    int compress(int fdIn, int fdOut, CompressType type, int compressFlag);

    /* One file into another (created with mode 0666 before the umask),
     * reading the input through a whole-file map when mmapFlag is set. Two
     * names of one file (the same name, a symbolic or a hard link) are
     * refused before anything is written. */
    int compress(
        const char* inFile, const char* outFile, CompressType type, int compressFlag, int mmapFlag);

    /* A file in place: the result is written to a new temporary file in the
     * same folder and put in place of the file only when the conversion
     * succeeded; on failure the file is unchanged. */
    int compress(const char* file, CompressType type, int compressFlag, int mmapFlag);

    /* A buffer into a new buffer from malloc (release with free). outSize
     * is a capacity hint on entry and the length produced on return; on
     * failure outBuf and outSize are unchanged. */
    int compress(const char* inBuf, int inSize, char*& outBuf, int& outSize, CompressType type,
        int compressFlag);

    /* COMPRESS_HCOMP: scale value1, smoothing value2, FITS input.
     * COMPRESS_GZIP: value1 is stored but not used. Others: nothing.
     * Always 0. */
    static int set_options(CompressType type, int value1, int value2);
};

#endif
