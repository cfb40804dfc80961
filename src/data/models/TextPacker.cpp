#include "data/models/TextPacker.h"

#include <algorithm>
#include <cstring>

namespace tarvo {

QByteArray TextPacker::pack(const QByteArrayView* parts, int count, quint32* ends) {
    qsizetype total = 0;
    for (int i = 0; i < count; ++i) total += parts[i].size();
    if (!m_base || m_used + total > m_block.size()) {
        // The slices already handed out keep the old block alive for as long as they need it.
        m_block = QByteArray(std::max(m_blockSize, total), Qt::Uninitialized);
        m_base = m_block.data();
        m_used = 0;
    }
    char* const start = m_base + m_used;
    qsizetype at = 0;
    for (int i = 0; i < count; ++i) {
        if (!parts[i].isEmpty()) std::memcpy(start + at, parts[i].data(), size_t(parts[i].size()));
        at += parts[i].size();
        ends[i] = quint32(at);
    }
    m_used += total;
    // Writing into the block after slices exist is safe: every slice only ever reads its own
    // bytes, and a slice that is changed detaches into a copy of its own first.
    QByteArray::DataPointer slice = m_block.data_ptr();
    slice.ptr = start;
    slice.size = total;
    return QByteArray(std::move(slice));
}

} // namespace tarvo
