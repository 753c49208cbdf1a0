#pragma once

#include <QVector>

#include <algorithm>

namespace records {

// The identities of a table's records in table order, ascending. A table whose identities are 1..n (every
// table until records are purged from its middle) is kept as its count alone: opening it reads no record.
class RecordIds
{
public:
    void clear()
    {
        m_dense = true;
        m_count = 0;
        m_ids.clear();
    }
    void setDense(int count)
    {
        clear();
        m_count = count;
    }
    void setListed(QVector<qint64> ids)
    {
        m_dense = false;
        m_count = 0;
        m_ids = std::move(ids);
        // A list that turns out 1..n is kept as its count.
        if (m_ids.isEmpty() || m_ids.last() == m_ids.size())
            setDense(int(m_ids.size()));
    }
    bool isDense() const { return m_dense; }
    int size() const { return m_dense ? m_count : int(m_ids.size()); }
    bool isEmpty() const { return size() == 0; }
    qint64 operator[](int index) const { return m_dense ? qint64(index) + 1 : m_ids[index]; }
    qint64 last() const { return (*this)[size() - 1]; }
    // The index of the first identity not below `id` (size() when there is none).
    int lowerBound(qint64 id) const
    {
        if (m_dense)
            return int(std::clamp<qint64>(id - 1, 0, m_count));
        return int(std::lower_bound(m_ids.cbegin(), m_ids.cend(), id) - m_ids.cbegin());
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
        if (m_dense && id == qint64(m_count) + 1) {
            ++m_count;
            return;
        }
        if (m_dense) {
            m_ids.reserve(m_count + 1);
            for (int i = 1; i <= m_count; ++i)
                m_ids << i;
            m_dense = false;
            m_count = 0;
        }
        m_ids << id;
    }
    // Appends `count` identities from `first` on.
    void appendRun(qint64 first, qint64 count)
    {
        if (m_dense && first == qint64(m_count) + 1) {
            m_count += int(count);
            return;
        }
        for (qint64 i = 0; i < count; ++i)
            append(first + i);
    }

private:
    bool m_dense = true;
    int m_count = 0; // when dense
    QVector<qint64> m_ids; // when not
};

} // namespace records
