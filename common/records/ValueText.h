#pragma once

#include "common/records/Value.h"

#include <QString>

namespace records {

// The text form of a field value, as the grid shows it and the exports write it: texts as they are,
// numbers without needless digits, logicals as 真/假, date-times in the date text form (with the time
// when there is one); bytes and null values give an empty text.
QString valueText(const Value& value);

} // namespace records
