#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace tarvo {

// Packs the texts of many catalogue items into a few large UTF-8 blocks. Each item keeps a
// QByteArray that is a slice of a block and shares the block's reference count, so a list of
// 250,000 channels costs a few thousand allocations instead of one per text, and a block is freed
// when the last item that uses it goes. A slice is never NUL-terminated: only read it through
// its size. One packer per thread.
class TextPacker {
public:
    static constexpr qsizetype kBlockSize = 64 * 1024;

    explicit TextPacker(qsizetype blockSize = kBlockSize) : m_blockSize(blockSize) {}

    // Copies `parts` one after another into the current block and returns the slice that holds
    // them; ends[i] is the offset just past part i inside the slice.
    QByteArray pack(const QByteArrayView* parts, int count, quint32* ends);

private:
    qsizetype m_blockSize;
    QByteArray m_block;
    char* m_base = nullptr;
    qsizetype m_used = 0;
};

} // namespace tarvo
