#pragma once

#include <QString>

class GridSheet;

// The member registration card 会员登记表.grd as installed: the cells the card fill writes (rows 1 to 16,
// the photo at (3,7), the memo rows 15 and 16) with their labels, lines and sizes for an A4 page.
void buildMemberCardSheet(GridSheet& sheet);
bool buildMemberCardTemplate(const QString& grdPath, QString* error);
