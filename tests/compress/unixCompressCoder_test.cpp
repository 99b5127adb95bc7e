// The Unix compress coder against a plain model of the .Z coder: the same
// dictionary table, probed slot by slot, the same ratio test and the same
// group packing. The library may keep its dictionary however it likes, but
// its bytes must be the model's, including where the table's quirks show.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "compressTestKit.h"

namespace {

class UnixCompressCoder : public CompressTest { };

class ModelCoder {
public:
    std::string compress(const std::string& in)
    {
        out_ = "\x1F\x9D\x90";
        if (in.empty())
            return out_;
        htab_.assign(kHashSize, -1);
        codetab_.assign(kHashSize, 0);
        int32_t ent = static_cast<unsigned char>(in[0]);
        for (size_t k = 1; k < in.size(); k++) {
            int32_t c = static_cast<unsigned char>(in[k]);
            inCount_++;
            int32_t key = (c << 16) + ent;
            int32_t i = (c << 8) ^ ent;
            if (find(key, i)) {
                ent = codetab_[i];
                continue;
            }
            output(ent);
            ent = c;
            if (freeEnt_ < 65536) {
                codetab_[i] = freeEnt_++;
                htab_[i] = key;
            } else if (inCount_ >= checkpoint_) {
                ratioTest();
            }
        }
        output(ent);
        if (offset_ > 0)
            out_.append(group_, static_cast<size_t>((offset_ + 7) / 8));
        return out_;
    }

private:
    static const int32_t kHashSize = 69001;

    // Leaves i at the key's slot (true) or where it would be entered.
    bool find(int32_t key, int32_t& i) const
    {
        if (htab_[i] == key)
            return true;
        if (htab_[i] < 0)
            return false;
        int32_t disp = i == 0 ? 1 : kHashSize - i;
        do {
            i -= disp;
            if (i < 0)
                i += kHashSize;
            if (htab_[i] == key)
                return true;
        } while (htab_[i] > 0); // a slot holding key 0 ends the search
        return false;
    }

    void ratioTest()
    {
        checkpoint_ = inCount_ + 50000;
        int64_t r;
        if (inCount_ > 0x7FFFFF)
            r = bytesOut_ / 256 == 0 ? 0x7FFFFFFF : inCount_ / (bytesOut_ / 256);
        else
            r = inCount_ * 256 / bytesOut_;
        if (r > ratio_) {
            ratio_ = r;
            return;
        }
        ratio_ = 0;
        htab_.assign(kHashSize, -1);
        freeEnt_ = 257;
        clear_ = true;
        output(256);
    }

    void output(int32_t code)
    {
        for (int32_t b = 0; b < nBits_; b++) {
            int32_t bit = offset_ + b;
            char mask = static_cast<char>(1 << (bit % 8));
            group_[bit / 8] = static_cast<char>(
                (code >> b) & 1 ? group_[bit / 8] | mask : group_[bit / 8] & ~mask);
        }
        offset_ += nBits_;
        if (offset_ % 8 != 0) // the bits above the code in its last byte
            group_[offset_ / 8] = static_cast<char>(group_[offset_ / 8] & ((1 << offset_ % 8) - 1));
        if (offset_ == nBits_ * 8) {
            out_.append(group_, static_cast<size_t>(nBits_));
            bytesOut_ += nBits_;
            offset_ = 0;
        }
        if (freeEnt_ > maxcode_ || clear_) {
            // The whole group, whatever earlier groups left in its tail.
            if (offset_ > 0)
                out_.append(group_, static_cast<size_t>(nBits_));
            offset_ = 0;
            nBits_ = clear_ ? 9 : nBits_ + 1;
            maxcode_ = clear_ ? 511 : nBits_ == 16 ? 65536 : (1 << nBits_) - 1;
            clear_ = false;
        }
    }

    std::string out_;
    std::vector<int32_t> htab_;
    std::vector<int32_t> codetab_;
    char group_[16] = {};
    int32_t offset_ = 0;
    int32_t nBits_ = 9;
    int32_t maxcode_ = 511;
    int32_t freeEnt_ = 257;
    bool clear_ = false;
    int64_t inCount_ = 1;
    int64_t bytesOut_ = 3;
    int64_t checkpoint_ = 50000;
    int64_t ratio_ = 0;
};

// Lines of a server log: long repeats that fill the dictionary and keep the
// ratio rising, so that it stays full for megabytes.
std::string logLines(size_t n)
{
    static const char* const hosts[] = {"alpha", "bravo", "cygnus", "deneb"};
    static const char* const says[]
        = {"session opened for user obs", "GET /data/cat/field.fits 200", "connection closed",
            "wrote rows to /var/spool/adf/run.tab"};
    std::mt19937 pick(17);
    std::string text;
    char line[160];
    for (long second = 0; text.size() < n; second += static_cast<long>(pick() % 3)) {
        const char* host = hosts[pick() % 4];
        unsigned pid = 1000 + static_cast<unsigned>(pick() % 300);
        const char* what = says[pick() % 4];
        unsigned count = static_cast<unsigned>(pick() % 100000);
        snprintf(line, sizeof line, "2024-05-17 %02ld:%02ld:%02ld %s sshd[%u]: %s (%u)\n",
            second / 3600 % 24, second / 60 % 60, second % 60, host, pid, what, count);
        text += line;
    }
    text.resize(n);
    return text;
}

TEST_F(UnixCompressCoder, BytesEqualThoseOfThePlainCoder)
{
    const Sample cases[] = {
        {"short text", "to be or not to be, that is the question"},
        {"log lines, past the 8 MB where the ratio test changes form", logLines(9000000)},
        {"words", textData(1000000)},
        {"zeros", std::string(1000000, '\0')},
        {"random bytes, cleared every few hundred kilobytes", randomData(1500000, 4)},
        // Here key 0 (two zero bytes) finds slot 0 taken by another key of
        // the same home, lands elsewhere, and later searches stop at it.
        {"random bytes where key 0 leaves its home", randomData(200000, 2)},
    };
    for (const Sample& s : cases) {
        SCOPED_TRACE(s.name);
        Converted ours = pressMemory("UCMP", s.data);
        ASSERT_EQ(ours.code, 0);
        ASSERT_TRUE(ours.data == ModelCoder().compress(s.data)) << ours.data.size();
        Converted back = unpressMemory("UCMP", ours.data);
        EXPECT_TRUE(back.code == 0 && back.data == s.data);
    }
}

} // namespace
