#include "RunDeflate.h"

#include <algorithm>
#include <array>
#include <queue>
#include <utility>

namespace trelvo::app {

namespace {

constexpr std::uint32_t kAdlerBase = 65521;
// Codes in a block: enough that a block's code tables cost little beside
// its data, few enough that the codes follow the data's mix as it changes.
constexpr std::size_t kBlockCodes = 16384;
constexpr int kEndOfBlock = 256;
constexpr int kLiteralCodes = 286, kCodeLengthCodes = 19;

// The length codes 257..285: the first length of each and its extra bits.
constexpr std::array<std::uint16_t, 29> kLengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The order the code-length code's own lengths are written in.
constexpr std::array<std::uint8_t, kCodeLengthCodes> kCodeLengthOrder{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

struct LengthTable {
    std::array<std::uint8_t, 259> code{}; // length 3..258 -> its code less 257
    constexpr LengthTable()
    {
        for (int c = 0; c < 29; ++c)
            for (int l = kLengthBase[c]; l < (c + 1 < 29 ? kLengthBase[c + 1] : 259); ++l)
                code[l] = static_cast<std::uint8_t>(c);
        code[258] = 28;
    }
};
constexpr LengthTable kLengths;

/// Code lengths of a Huffman code for `freq`, none longer than `limit`: a
/// Huffman code, and while that is too deep one for frequencies halved
/// (rounded up, so no used symbol drops out), which soon is shallow enough.
void codeLengths(const std::uint32_t* freq, int n, int limit, std::uint8_t* lengths)
{
    std::vector<std::uint64_t> weight(freq, freq + n);
    std::vector<int> left(2 * n), right(2 * n), depth(2 * n);
    for (;;) {
        std::fill(lengths, lengths + n, 0);
        using Node = std::pair<std::uint64_t, int>;
        std::priority_queue<Node, std::vector<Node>, std::greater<>> queue;
        for (int s = 0; s < n; ++s)
            if (weight[s] > 0)
                queue.emplace(weight[s], s);
        if (queue.size() == 1) {
            lengths[queue.top().second] = 1;
            return;
        }
        int next = n;
        while (queue.size() > 1) {
            const Node a = queue.top();
            queue.pop();
            const Node b = queue.top();
            queue.pop();
            left[next] = a.second;
            right[next] = b.second;
            queue.emplace(a.first + b.first, next++);
        }
        if (queue.empty())
            return;
        // Parents come after their children: walk down from the root.
        int deepest = 0;
        depth[next - 1] = 0;
        for (int node = next - 1; node >= n; --node)
            for (const int child : {left[node], right[node]}) {
                depth[child] = depth[node] + 1;
                if (child < n) {
                    lengths[child] = static_cast<std::uint8_t>(depth[child]);
                    deepest = std::max(deepest, depth[child]);
                }
            }
        if (deepest <= limit)
            return;
        for (std::uint64_t& w : weight)
            w = (w + 1) / 2;
    }
}

/// The canonical codes of `lengths`, bit-reversed for a stream that is
/// written from the lowest bit up.
void canonicalCodes(const std::uint8_t* lengths, int n, std::uint16_t* codes)
{
    int count[16] = {};
    for (int s = 0; s < n; ++s)
        ++count[lengths[s]];
    count[0] = 0;
    int next[16] = {};
    for (int bits = 1, code = 0; bits < 16; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    for (int s = 0; s < n; ++s) {
        const int len = lengths[s];
        if (len == 0)
            continue;
        unsigned code = static_cast<unsigned>(next[len]++), reversed = 0;
        for (int i = 0; i < len; ++i, code >>= 1)
            reversed = (reversed << 1) | (code & 1);
        codes[s] = static_cast<std::uint16_t>(reversed);
    }
}

} // namespace

void RunDeflater::run(std::uint8_t value, std::size_t count)
{
    if (count == 0)
        return;
    // Adler-32 of `count` bytes `value` at once: sum1 grows by count * value,
    // sum2 by count * sum1 and value * (1 + 2 + ... + count).
    const std::uint64_t n = count % kAdlerBase, triangle = (static_cast<std::uint64_t>(count) * (count + 1) / 2) % kAdlerBase;
    m_sum2 = static_cast<std::uint32_t>((m_sum2 + n * m_sum1 + triangle * value) % kAdlerBase);
    m_sum1 = static_cast<std::uint32_t>((m_sum1 + n * value) % kAdlerBase);
    if (m_count > 0 && value == m_value) {
        m_count += count;
        return;
    }
    pending();
    m_value = value;
    m_count = count;
}

void RunDeflater::pending()
{
    if (m_count == 0)
        return;
    if (m_codes.size() >= kBlockCodes)
        writeBlock(false);
    // The first byte, then copies of the byte before, 258 at most a code; a
    // rest of one or two bytes as literals.
    m_codes.push_back({m_value, 0});
    std::size_t rest = m_count - 1;
    for (; rest >= 258; rest -= 258)
        m_codes.push_back({285, 0});
    if (rest >= 3) {
        const int c = kLengths.code[rest];
        m_codes.push_back({static_cast<std::uint16_t>(257 + c), static_cast<std::uint16_t>(rest - kLengthBase[c])});
    } else {
        for (; rest > 0; --rest)
            m_codes.push_back({m_value, 0});
    }
    m_count = 0;
}

void RunDeflater::put(std::uint64_t bits, int count)
{
    m_bits |= bits << m_bitCount;
    m_bitCount += count;
    if (m_bitCount >= 32) {
        char four[4] = {static_cast<char>(m_bits), static_cast<char>(m_bits >> 8), static_cast<char>(m_bits >> 16),
                        static_cast<char>(m_bits >> 24)};
        m_out.append(four, 4);
        m_bits >>= 32;
        m_bitCount -= 32;
    }
}

void RunDeflater::writeBlock(bool last)
{
    if (!m_started) {
        // zlib header: deflate with a 32 KB window, the fastest level.
        m_out.push_back('\x78');
        m_out.push_back('\x01');
        m_started = true;
    }
    std::uint32_t freq[kLiteralCodes] = {};
    for (const Code& c : m_codes)
        ++freq[c.symbol];
    freq[kEndOfBlock] = 1;
    std::uint8_t lengths[kLiteralCodes + 1];
    codeLengths(freq, kLiteralCodes, 15, lengths);
    int literals = kLiteralCodes;
    while (literals > 257 && lengths[literals - 1] == 0)
        --literals;
    // One distance code, 1 byte back, in one bit.
    lengths[literals] = 1;
    const int all = literals + 1;

    // The lengths as the code-length code's symbols: runs of zeros (17, 18)
    // and repeats of the length before (16) shortened.
    struct LengthSymbol {
        std::uint8_t symbol, extra;
    };
    std::vector<LengthSymbol> symbols;
    for (int i = 0; i < all;) {
        const std::uint8_t v = lengths[i];
        int same = 1;
        while (i + same < all && lengths[i + same] == v)
            ++same;
        i += same;
        if (v == 0) {
            for (; same >= 11; ) {
                const int r = std::min(same, 138);
                symbols.push_back({18, static_cast<std::uint8_t>(r - 11)});
                same -= r;
            }
            if (same >= 3) {
                symbols.push_back({17, static_cast<std::uint8_t>(same - 3)});
                same = 0;
            }
        } else {
            symbols.push_back({v, 0});
            --same;
            for (; same >= 3;) {
                const int r = std::min(same, 6);
                symbols.push_back({16, static_cast<std::uint8_t>(r - 3)});
                same -= r;
            }
        }
        for (; same > 0; --same)
            symbols.push_back({v, 0});
    }
    std::uint32_t lengthFreq[kCodeLengthCodes] = {};
    for (const LengthSymbol& s : symbols)
        ++lengthFreq[s.symbol];
    // The code-length code must be complete: give it two symbols at least.
    if (std::count_if(lengthFreq, lengthFreq + kCodeLengthCodes, [](std::uint32_t f) { return f > 0; }) < 2)
        ++lengthFreq[lengthFreq[0] ? 1 : 0];
    std::uint8_t lengthLengths[kCodeLengthCodes];
    codeLengths(lengthFreq, kCodeLengthCodes, 7, lengthLengths);
    std::uint16_t lengthCodes[kCodeLengthCodes] = {};
    canonicalCodes(lengthLengths, kCodeLengthCodes, lengthCodes);
    int written = kCodeLengthCodes;
    while (written > 4 && lengthLengths[kCodeLengthOrder[written - 1]] == 0)
        --written;

    put(last ? 1 : 0, 1);
    put(2, 2); // dynamic Huffman codes
    put(static_cast<std::uint64_t>(literals - 257), 5);
    put(0, 5); // one distance code
    put(static_cast<std::uint64_t>(written - 4), 4);
    for (int i = 0; i < written; ++i)
        put(lengthLengths[kCodeLengthOrder[i]], 3);
    for (const LengthSymbol& s : symbols) {
        put(lengthCodes[s.symbol], lengthLengths[s.symbol]);
        if (s.symbol == 16)
            put(s.extra, 2);
        else if (s.symbol == 17)
            put(s.extra, 3);
        else if (s.symbol == 18)
            put(s.extra, 7);
    }

    std::uint16_t codes[kLiteralCodes] = {};
    canonicalCodes(lengths, literals, codes);
    for (const Code& c : m_codes) {
        put(codes[c.symbol], lengths[c.symbol]);
        if (c.symbol > kEndOfBlock) {
            // The length's extra bits, then distance code 0 (one bit, 0).
            const int extra = kLengthExtra[c.symbol - 257];
            put(c.extra, extra);
            put(0, 1);
        }
    }
    put(codes[kEndOfBlock], lengths[kEndOfBlock]);
    m_codes.clear();
}

std::string RunDeflater::finish()
{
    pending();
    writeBlock(true);
    // The last bits, to a whole byte.
    while (m_bitCount > 0) {
        m_out.push_back(static_cast<char>(m_bits));
        m_bits >>= 8;
        m_bitCount = std::max(0, m_bitCount - 8);
    }
    const std::uint32_t adler = (m_sum2 << 16) | m_sum1;
    for (int shift = 24; shift >= 0; shift -= 8)
        m_out.push_back(static_cast<char>(adler >> shift));
    std::string out;
    std::swap(out, m_out);
    *this = RunDeflater();
    return out;
}

} // namespace trelvo::app
