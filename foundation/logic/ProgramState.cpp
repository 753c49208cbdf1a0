/*
 * Both methods reset the single static ProgramState by assigning a default one; createArrays then
 * fills each fixed-size list with that many empty strings, 29 for displayFieldNames.
 */
#include "foundation/logic/ProgramState.h"

namespace {
QStringList emptyItems(int n)
{
    QStringList list;
    list.reserve(n);
    for (int i = 0; i < n; ++i)
        list << QString();
    return list;
}
} // namespace

void ProgramState::createArrays()
{
    *this = ProgramState();
    displayFieldNames = emptyItems(29);
    treeCategoryNames = emptyItems(8);
    lunarYearTable = emptyItems(180);
    sexagenaryCycle = emptyItems(60);
    heavenlyStems = emptyItems(10);
    earthlyBranches = emptyItems(12);
}

void ProgramState::release()
{
    *this = ProgramState();
}

ProgramState& programState()
{
    static ProgramState state;
    return state;
}
