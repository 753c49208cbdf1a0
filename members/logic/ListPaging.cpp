#include "members/logic/ListPaging.h"

#include <algorithm>
#include <cmath>

int ListPaging::scrollMaximum(int recordCount)
{
    return recordCount > 32000 ? 10000 : recordCount;
}

int ListPaging::pageFirstRecord(int recordCount, int position)
{
    const int maximum = scrollMaximum(recordCount);
    const double step = std::fabs(position - m_lastScrollPosition);
    if (std::fabs(step - 1) < 0.0000001 || std::fabs(step - 10) < 0.0000001)
        m_firstRecord += position - m_lastScrollPosition;
    else
        m_firstRecord = double(recordCount) / maximum * position;
    m_lastScrollPosition = position;
    if (position == 1)
        m_firstRecord = 1;
    // A table that shrank since the previous page could leave the first record outside it.
    return std::clamp(int(std::trunc(m_firstRecord)), 1, std::max(recordCount, 1));
}
