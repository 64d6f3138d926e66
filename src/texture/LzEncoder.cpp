#include "texture/LzEncoder.h"

#include <zlib.h>

#include "platform/ByteOrder.h"
#include "texture/compr.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <stdexcept>

namespace qmo {
namespace {

// A stored chunk holds at most the chunk buffer less its marker byte. Cutting every
// chunk there means a compressed chunk that is smaller than its stored form always
// fits the buffer too.
constexpr size_t kChunkOutput = kChunkBufferSize - 1;
constexpr size_t kWindowMask = 4095;  // the ring of chain links covers the window
constexpr int kHashBits = 15;
constexpr int kFastDepth = 8;
constexpr size_t kLazyBelow = 10;  // a token this long is taken without looking one further
constexpr int kBestDepth = 512;

std::vector<uint8_t> BlockHeader(uint16_t kind, uint32_t packed, uint32_t unpacked, uint8_t chunked) {
    std::vector<uint8_t> h;
    AppendU16Le(h, kind);
    AppendU32Le(h, packed);
    AppendU32Le(h, unpacked);
    h.push_back(chunked);
    return h;
}

// Hash chains over the whole block: the newest position for each 3-byte hash, and
// for every position in the window the one before it with the same hash.
class MatchFinder {
public:
    explicit MatchFinder(const uint8_t* data, size_t size) : data_(data), size_(size) {
        head_.fill(-1);
        prev_.fill(-1);
    }

    void Insert(size_t p) {
        if (p + 3 > size_) return;
        const uint32_t h = Hash(p);
        prev_[p & kWindowMask] = head_[h];
        head_[h] = static_cast<int32_t>(p);
    }

    // The longest match for data[p ..] of at most maxLen bytes among `depth`
    // candidates; length 0 when none reaches kMinReference.
    size_t Find(size_t p, size_t maxLen, int depth, size_t& distance) const {
        size_t best = 0;
        if (maxLen < kMinReference || p + 3 > size_) return 0;
        const uint8_t* cur = data_ + p;
        for (int32_t cand = head_[Hash(p)]; cand >= 0 && depth-- > 0; cand = prev_[cand & kWindowMask]) {
            const size_t d = p - static_cast<size_t>(cand);
            if (d > kMaxDistance) break;
            const uint8_t* ref = data_ + cand;
            if (ref[best] != cur[best] || ref[0] != cur[0]) continue;
            size_t len = 0;
            while (len < maxLen && ref[len] == cur[len]) ++len;
            if (len > best) {
                best = len;
                distance = d;
                if (len == maxLen) break;
            }
        }
        return best >= kMinReference ? best : 0;
    }

private:
    uint32_t Hash(size_t p) const {
        const uint32_t v = data_[p] | (data_[p + 1] << 8) | (data_[p + 2] << 16);
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    const uint8_t* data_;
    size_t size_;
    std::array<int32_t, 1 << kHashBits> head_;
    std::array<int32_t, kWindowMask + 1> prev_;
};

size_t RunLength(const uint8_t* data, size_t p, size_t end) {
    const size_t limit = std::min(end - p, kMaxRun);
    size_t n = 1;
    while (n < limit && data[p + n] == data[p]) ++n;
    return n;
}

// Writes one compressed chunk: the marker byte, then groups of 16 tokens each after
// the control word that announces them.
class ChunkWriter {
public:
    ChunkWriter() { out_.push_back(0x00); }

    void Literal(uint8_t b) {
        Begin(false);
        out_.push_back(b);
    }
    void Reference(size_t distance, size_t length) {
        Begin(true);
        const uint32_t w = static_cast<uint32_t>(distance << 4 | (length - kMinReference));
        out_.push_back(static_cast<uint8_t>(w >> 8));
        out_.push_back(static_cast<uint8_t>(w));
    }
    void Run(size_t count, uint8_t fill) {
        Begin(true);
        const size_t c = count - kMinRun;
        out_.push_back(0x00);
        out_.push_back(static_cast<uint8_t>(c >> 8));
        out_.push_back(static_cast<uint8_t>(c));
        out_.push_back(fill);
    }
    size_t Size() const { return out_.size(); }
    std::vector<uint8_t> Finish() {
        Flush();
        return std::move(out_);
    }

private:
    void Begin(bool copy) {
        if (used_ == 16) {
            Flush();
            controlAt_ = out_.size();
            out_.push_back(0);
            out_.push_back(0);
            control_ = 0;
            used_ = 0;
        }
        if (copy) control_ = static_cast<uint16_t>(control_ | (0x8000u >> used_));
        ++used_;
    }
    void Flush() {
        if (controlAt_ == 0) return;
        out_[controlAt_] = static_cast<uint8_t>(control_ >> 8);
        out_[controlAt_ + 1] = static_cast<uint8_t>(control_);
    }

    std::vector<uint8_t> out_;
    size_t controlAt_ = 0;
    uint16_t control_ = 0;
    int used_ = 16;
};

// What one token at a position would gain over literals, in bits.
struct Option {
    enum Kind { None, Reference, Run } kind = None;
    size_t length = 0;
    size_t distance = 0;
    long Gain() const {
        if (kind == Reference) return static_cast<long>(length * kLiteralBits) - kReferenceBits;
        if (kind == Run) return static_cast<long>(length * kLiteralBits) - kRunBits;
        return 0;
    }
};

Option BestAt(const uint8_t* data, size_t p, size_t end, const MatchFinder& finder) {
    Option best;
    const size_t run = RunLength(data, p, end);
    if (run >= kMinRun) best = {Option::Run, run, 0};
    size_t distance = 0;
    const size_t len = finder.Find(p, std::min(end - p, kMaxReference), kFastDepth, distance);
    Option ref {Option::Reference, len, distance};
    if (len && ref.Gain() > best.Gain()) best = ref;
    return best;
}

// The fast parse: the better of a run and the longest match found, taken one
// position later when that gains more (lazy matching). With mayGiveUp, empty when
// the chunk is better stored: a quarter of the way in it has not got smaller.
std::vector<uint8_t> LazyChunk(const uint8_t* data, size_t start, size_t end, MatchFinder& finder,
                               bool mayGiveUp) {
    ChunkWriter w;
    size_t p = start;
    size_t misses = 0;  // positions without a token lately (halved by each token)
    const size_t checkpoint = start + (end - start) / 4;
    bool checked = !mayGiveUp;
    Option cur = BestAt(data, p, end, finder);
    while (p < end) {
        if (!checked && p >= checkpoint) {
            checked = true;
            if (w.Size() > p - start + 1) {
                for (size_t q = p; q < end; ++q) finder.Insert(q);  // later chunks refer back into it
                return {};
            }
        }
        finder.Insert(p);
        if (cur.kind == Option::None) {
            // Where nothing matches for a while (noise), search ever fewer positions:
            // such stretches end up stored anyway, and searching them costs the most.
            const size_t skip = std::min(misses++ >> 5, end - p - 1);
            w.Literal(data[p]);
            for (size_t q = p + 1; q <= p + skip; ++q) {
                finder.Insert(q);
                w.Literal(data[q]);
            }
            p += 1 + skip;
            if (p < end) cur = BestAt(data, p, end, finder);
            continue;
        }
        misses /= 2;  // one short match in noise does not bring the full search back
        if (cur.length < kLazyBelow && p + 1 < end) {
            Option next = BestAt(data, p + 1, end, finder);
            if (next.Gain() > cur.Gain()) {
                w.Literal(data[p]);
                ++p;
                cur = next;
                continue;
            }
        }
        const size_t step = cur.length;
        if (cur.kind == Option::Reference) w.Reference(cur.distance, cur.length);
        else w.Run(cur.length, data[p]);
        // Inside a long run only its tail can matter to later matches.
        const size_t from = std::max(p + 1, p + step > kMaxReference ? p + step - kMaxReference : p + 1);
        for (size_t q = from; q < p + step; ++q) finder.Insert(q);
        p += step;
        if (p < end) cur = BestAt(data, p, end, finder);
    }
    return w.Finish();
}

// The optimal parse of one chunk: for every position the cheapest sequence of
// tokens to the chunk's end, over literals, every length of the longest match and
// every length of the run that starts there.
struct Parse {
    std::vector<uint32_t> cost;  // bits from position start + i to the end
    std::vector<uint16_t> length;  // token taken at start + i (1 = literal)
    std::vector<uint16_t> distance;  // its distance; 0 for a literal or a run
};

Parse OptimalParse(const uint8_t* data, size_t start, size_t end, MatchFinder& finder) {
    const size_t n = end - start;
    std::vector<uint8_t> maxLen(n);
    std::vector<uint16_t> dist(n);
    for (size_t i = 0; i < n; ++i) {
        size_t d = 0;
        maxLen[i] = static_cast<uint8_t>(finder.Find(start + i, std::min(n - i, kMaxReference), kBestDepth, d));
        dist[i] = static_cast<uint16_t>(d);
        finder.Insert(start + i);
    }
    Parse parse {std::vector<uint32_t>(n + 1, 0), std::vector<uint16_t>(n, 1), std::vector<uint16_t>(n, 0)};
    auto& cost = parse.cost;
    // Runs: the window of ends [i + 16, i + run(i)] slides left by at most one per
    // step, so its cheapest end comes from a monotonic queue (indices ascending,
    // costs descending from front to back: the back is the minimum).
    std::deque<size_t> ends;
    size_t run = 0;
    for (size_t i = n; i-- > 0;) {
        const bool sameAsNext = i + 1 < n && data[start + i] == data[start + i + 1];
        const size_t prevRun = run;
        run = sameAsNext ? std::min(prevRun + 1, kMaxRun) : 1;
        if (!sameAsNext) ends.clear();
        uint32_t best = kLiteralBits + cost[i + 1];
        uint16_t bestLen = 1, bestDist = 0;
        for (size_t len = kMinReference; len <= maxLen[i]; ++len) {
            const uint32_t c = kReferenceBits + cost[i + len];
            if (c < best) best = c, bestLen = static_cast<uint16_t>(len), bestDist = dist[i];
        }
        if (run >= kMinRun) {
            const size_t left = i + kMinRun;
            while (!ends.empty() && cost[ends.front()] >= cost[left]) ends.pop_front();
            ends.push_front(left);
            while (ends.back() > i + run) ends.pop_back();
            const size_t e = ends.back();
            const uint32_t c = kRunBits + cost[e];
            if (c < best) best = c, bestLen = static_cast<uint16_t>(e - i), bestDist = 0;
        }
        cost[i] = best;
        parse.length[i] = bestLen;
        parse.distance[i] = bestDist;
    }
    return parse;
}

std::vector<uint8_t> OptimalChunk(const uint8_t* data, size_t start, size_t end, MatchFinder& finder) {
    const Parse parse = OptimalParse(data, start, end, finder);
    ChunkWriter w;
    for (size_t i = 0; i < end - start;) {
        const size_t len = parse.length[i];
        if (len == 1) w.Literal(data[start + i]);
        else if (parse.distance[i]) w.Reference(parse.distance[i], len);
        else w.Run(len, data[start + i]);
        i += len;
    }
    return w.Finish();
}

}  // namespace

std::vector<uint8_t> EncodeLzChunks(const uint8_t* data, size_t size, bool best) {
    std::vector<uint8_t> out;
    auto finder = std::make_unique<MatchFinder>(data, size);
    size_t at = 0;
    do {
        const size_t end = std::min(size, at + kChunkOutput);
        std::vector<uint8_t> chunk =
            best ? OptimalChunk(data, at, end, *finder) : LazyChunk(data, at, end, *finder, true);
        if (chunk.empty() || chunk.size() >= end - at + 1) {
            chunk.assign(1, 0x80);
            chunk.insert(chunk.end(), data + at, data + end);
        }
        AppendU32Le(out, static_cast<uint32_t>(chunk.size()));
        out.insert(out.end(), chunk.begin(), chunk.end());
        at = end;
    } while (at < size);
    return out;
}

std::vector<uint8_t> EncodeLzChunk(const uint8_t* data, size_t start, size_t end, bool best) {
    auto finder = std::make_unique<MatchFinder>(data, end);
    for (size_t p = start > kMaxDistance ? start - kMaxDistance : 0; p < start; ++p) finder->Insert(p);
    return best ? OptimalChunk(data, start, end, *finder) : LazyChunk(data, start, end, *finder, false);
}

std::vector<uint8_t> EncodeBlock(const uint8_t* data, size_t size, BlockMethod method, bool best) {
    if (size > std::numeric_limits<uint32_t>::max()) throw std::length_error("block too large");
    const auto unpacked = static_cast<uint32_t>(size);
    std::vector<uint8_t> block;
    switch (method) {
    case BlockMethod::Lz: {
        const std::vector<uint8_t> payload = EncodeLzChunks(data, size, best);
        block = BlockHeader(kBlockKindLz, static_cast<uint32_t>(payload.size()), unpacked, 1);
        block.insert(block.end(), payload.begin(), payload.end());
        break;
    }
    case BlockMethod::Stored:
        block = BlockHeader(kBlockKindLz, unpacked, unpacked, 0);
        block.insert(block.end(), data, data + size);
        break;
    case BlockMethod::Zlib: {
        uLongf len = compressBound(static_cast<uLong>(size));
        std::vector<uint8_t> z(len);
        if (compress2(z.data(), &len, data, static_cast<uLong>(size), 9) != Z_OK) throw std::bad_alloc();
        block = BlockHeader(kBlockKindZlib, static_cast<uint32_t>(len), unpacked, 0);
        block.insert(block.end(), z.begin(), z.begin() + static_cast<long>(len));
        break;
    }
    }
    return block;
}

uint64_t OptimalChunkBits(const uint8_t* data, size_t start, size_t end) {
    if (end <= start) return 0;
    auto finder = std::make_unique<MatchFinder>(data, end);
    for (size_t p = 0; p < start; ++p) finder->Insert(p);
    return OptimalParse(data, start, end, *finder).cost[0];
}

}  // namespace qmo
