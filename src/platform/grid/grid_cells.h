#pragma once
// Compact storage of a sheet's cells. A cell is four bytes: 0 when empty, a short plain decimal
// kept in the code itself ("12345", "-262.95", "20050101"), or the number of a shared text.
// Texts are shared between cells that hold the same text, so a column of dates, names or
// status letters keeps each distinct text once. The cells of a row lie together in blocks of
// rows that the sheet keeps when rows are emptied, so reading a grid again reuses its memory.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace vb::detail {

// Rows of `stride` values of T, handed out by slot number; freed slots are reused and the
// blocks stay allocated until the store is dropped.
template <typename T> class SlotBlocks {
public:
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr uint32_t kBlockRows = 256;

    size_t Stride() const { return m_stride; }
    T* At(uint32_t slot) { return m_blocks[slot / kBlockRows].get() + size_t(slot % kBlockRows) * m_stride; }
    const T* At(uint32_t slot) const {
        return m_blocks[slot / kBlockRows].get() + size_t(slot % kBlockRows) * m_stride;
    }

    // A slot of zeroed values, at least minStride wide.
    uint32_t Alloc(size_t minStride) {
        if (minStride > m_stride) Restride(minStride);
        uint32_t slot;
        if (!m_free.empty()) {
            slot = m_free.back();
            m_free.pop_back();
        } else {
            slot = m_used++;
            if (slot / kBlockRows >= m_blocks.size())
                m_blocks.push_back(std::make_unique<T[]>(size_t(kBlockRows) * m_stride)); // zeroed
        }
        ++m_live;
        return slot;
    }
    // The caller has released what the values refer to.
    void Free(uint32_t slot) {
        T* v = At(slot);
        std::fill(v, v + m_stride, T());
        if (--m_live == 0) {
            // Every slot is free again: hand them out in order, as the first time.
            m_free.clear();
            m_used = 0;
        } else {
            m_free.push_back(slot);
        }
    }
    // Gives the blocks back once no slot is in use.
    void ReleaseIfUnused() {
        if (m_live != 0) return;
        m_blocks.clear();
        m_blocks.shrink_to_fit();
        m_free.clear();
        m_free.shrink_to_fit();
        m_used = 0;
        m_stride = 0;
    }
    // Widens every slot (slot numbers stay).
    void Restride(size_t stride) {
        if (stride <= m_stride) return;
        std::vector<std::unique_ptr<T[]>> blocks;
        blocks.reserve(m_blocks.size());
        for (size_t b = 0; b < m_blocks.size(); ++b) {
            auto block = std::make_unique<T[]>(size_t(kBlockRows) * stride);
            for (size_t r = 0; r < kBlockRows; ++r)
                std::copy_n(m_blocks[b].get() + r * m_stride, m_stride, block.get() + r * stride);
            blocks.push_back(std::move(block));
        }
        m_blocks = std::move(blocks);
        m_stride = stride;
    }

private:
    size_t m_stride = 0;
    std::vector<std::unique_ptr<T[]>> m_blocks;
    std::vector<uint32_t> m_free;
    uint32_t m_used = 0;
    uint32_t m_live = 0;
};

// The texts of cells and their four-byte codes.
class CellTexts {
public:
    CellTexts() = default;
    CellTexts(const CellTexts&) = delete;
    CellTexts& operator=(const CellTexts&) = delete;

    static bool IsNumber(uint32_t code) { return (code & kNumberBit) != 0; }
    // A new code for the text (the caller releases it when the cell changes).
    uint32_t Encode(const QString& text);
    // The code Encode gives for the text of a number written without leading zeros or zeros
    // that end its decimals ("-12.5": negative, digits 125, one decimal), from those parts:
    // false where Encode keeps that text as a text.
    static bool DecimalCode(bool negative, uint64_t digits, int decimals, uint32_t& code);
    // One more cell holds the code's text.
    void AddRef(uint32_t code) {
        if (code != 0 && !IsNumber(code)) ++EntryAt(code - 1).refs;
    }
    void Release(uint32_t code) {
        if (code == 0 || IsNumber(code)) return;
        Entry& e = EntryAt(code - 1);
        if (--e.refs == 0) Drop(code - 1);
    }
    // Gives the entries back once no cell holds a text.
    void ReleaseIfUnused() {
        if (m_live != 0) return;
        m_chunks.clear();
        m_chunks.shrink_to_fit();
        m_free.clear();
        m_free.shrink_to_fit();
        m_recent.clear();
        m_recent.shrink_to_fit();
        m_count = 0;
    }
    // The text of a code.
    QString Text(uint32_t code) const {
        if (code == 0) return QString();
        if (IsNumber(code)) return NumberText(code);
        return EntryAt(code - 1).text;
    }
    // The number a number code stands for, as units of 10^-decimals (decimals 0 to 3).
    static bool NumberUnits(uint32_t code, qint64& units, int& decimals);
    // A number code's text written backwards from `end` (room for 16 characters); its length.
    static int NumberChars(uint32_t code, char16_t* end);
    // The shared text of a code that is no number (empty for 0).
    const QString& SharedText(uint32_t code) const {
        static const QString empty;
        return code == 0 ? empty : EntryAt(code - 1).text;
    }

private:
    static constexpr uint32_t kNumberBit = 0x80000000u;
    static constexpr uint32_t kChunk = 1024;
    struct Entry {
        QString text;
        uint32_t refs = 0;
        uint32_t hash = 0;
    };
    static QString NumberText(uint32_t code);
    static bool NumberCode(const QString& text, uint32_t& code);
    static uint32_t Hash(const QString& text);
    Entry& EntryAt(uint32_t i) { return m_chunks[i / kChunk][i % kChunk]; }
    const Entry& EntryAt(uint32_t i) const { return m_chunks[i / kChunk][i % kChunk]; }
    void Drop(uint32_t index);
    void GrowRecent();

    std::vector<std::unique_ptr<Entry[]>> m_chunks;
    uint32_t m_count = 0; // entries ever made
    uint32_t m_live = 0;
    std::vector<uint32_t> m_free;
    // Recently made texts by hash, four to a bucket (index + 1, 0 free): the same text written
    // again finds its entry here.
    std::vector<uint32_t> m_recent;
    uint32_t m_nextWay = 0;
};

} // namespace vb::detail
