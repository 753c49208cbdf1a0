#pragma once

#include <QVector>

#include <algorithm>

namespace records {

// The identities of a table's records in table order, ascending. A table whose identities are 1..n but for a
// few gaps (every table until records are purged, and after a purge of not too many) is kept as its largest
// identity and its gaps: opening it reads no record.
class RecordIds
{
public:
    // The most gaps kept as gaps; a table with more lists its identities.
    static constexpr int maxGaps = 65536;

    void clear()
    {
        m_listed = false;
        m_largest = 0;
        m_gaps.clear();
        m_ids.clear();
    }
    // The identities 1..largest but those in `gaps` (ascending, each within 1..largest).
    void setCompact(qint64 largest, QVector<qint64> gaps)
    {
        clear();
        m_largest = largest;
        m_gaps = std::move(gaps);
    }
    void setListed(QVector<qint64> ids)
    {
        clear();
        const qint64 largest = ids.isEmpty() ? 0 : ids.last();
        if (largest - ids.size() <= maxGaps && (ids.isEmpty() || ids.first() >= 1)) {
            QVector<qint64> gaps;
            gaps.reserve(int(largest - ids.size()));
            qint64 next = 1;
            for (const qint64 id : ids) {
                while (next < id)
                    gaps << next++;
                next = id + 1;
            }
            setCompact(largest, std::move(gaps));
            return;
        }
        m_listed = true;
        m_ids = std::move(ids);
    }
    bool isCompact() const { return !m_listed; }
    const QVector<qint64>& gaps() const { return m_gaps; }
    qint64 largest() const { return m_listed ? (m_ids.isEmpty() ? 0 : m_ids.last()) : m_largest; }

    int size() const { return m_listed ? int(m_ids.size()) : int(m_largest - m_gaps.size()); }
    bool isEmpty() const { return size() == 0; }
    qint64 operator[](int index) const
    {
        if (m_listed)
            return m_ids[index];
        if (m_gaps.isEmpty())
            return qint64(index) + 1;
        // The j-th gap has gaps[j] - 1 - j identities below it: those with gaps[j] - j <= index + 1 lie below.
        int low = 0, high = int(m_gaps.size());
        while (low < high) {
            const int mid = (low + high) / 2;
            if (m_gaps[mid] - mid <= qint64(index) + 1)
                low = mid + 1;
            else
                high = mid;
        }
        return qint64(index) + 1 + low;
    }
    qint64 last() const { return (*this)[size() - 1]; }
    // The index of the first identity not below `id` (size() when there is none).
    int lowerBound(qint64 id) const
    {
        if (m_listed)
            return int(std::lower_bound(m_ids.cbegin(), m_ids.cend(), id) - m_ids.cbegin());
        if (id <= 1)
            return 0;
        if (id > m_largest)
            return size();
        const auto below = std::lower_bound(m_gaps.cbegin(), m_gaps.cend(), id) - m_gaps.cbegin();
        return int(id - 1 - below);
    }
    // The index of `id`, or -1.
    int indexOf(qint64 id) const
    {
        const int i = lowerBound(id);
        return i < size() && (*this)[i] == id ? i : -1;
    }
    // Appends an identity above the last one.
    void append(qint64 id)
    {
        if (!m_listed && id > m_largest && id - m_largest - 1 + m_gaps.size() <= maxGaps) {
            while (++m_largest < id)
                m_gaps << m_largest;
            return;
        }
        if (!m_listed) {
            QVector<qint64> ids;
            ids.reserve(size() + 1);
            for (int i = 0; i < size(); ++i)
                ids << (*this)[i];
            clear();
            m_listed = true;
            m_ids = std::move(ids);
        }
        m_ids << id;
    }
    // Appends `count` identities from `first` on.
    void appendRun(qint64 first, qint64 count)
    {
        if (count > 0 && !m_listed && first == m_largest + 1) {
            m_largest += count;
            return;
        }
        for (qint64 i = 0; i < count; ++i)
            append(first + i);
    }

private:
    bool m_listed = false;
    qint64 m_largest = 0; // when compact
    QVector<qint64> m_gaps; // when compact
    QVector<qint64> m_ids; // when listed
};

} // namespace records
