#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace trelvo::app {

/// A zlib stream (deflate inside, Adler-32 after) of bytes given as runs of
/// one value, for data that is mostly long runs, such as a chart's palette
/// indices. Each run costs a few codes however long it is: its first byte as
/// a literal, the rest as copies of the byte before it, 258 bytes a code,
/// and the checksum of a run is worked out from its length in one step.
/// Codes are Huffman-coded per block of their own frequencies, which packs a
/// chart a little tighter than zlib's fastest levels do.
class RunDeflater {
public:
    /// `count` bytes of `value` (none when count is 0).
    void run(std::uint8_t value, std::size_t count);
    /// The stream of every byte given so far, its header and checksum
    /// included; the deflater starts again from nothing.
    std::string finish();

private:
    struct Code {
        std::uint16_t symbol; // a literal byte, or a length code 257..285 of a copy
        std::uint16_t extra;  // a length's extra bits
    };
    void pending();
    void writeBlock(bool last);
    void put(std::uint64_t bits, int count);

    std::vector<Code> m_codes;    // of the block under way
    std::uint8_t m_value = 0;     // the run not coded yet
    std::size_t m_count = 0;
    std::uint32_t m_sum1 = 1, m_sum2 = 0; // Adler-32
    std::string m_out;
    std::uint64_t m_bits = 0;
    int m_bitCount = 0;
    bool m_started = false;
};

} // namespace trelvo::app
