#pragma once

#include <QString>

class GridSheet;
class QWidget;

// The member registration card: the template 会员登记表.grd filled from a stored member, then previewed
// or printed. The two memo rows 家庭成员 (15) and 择偶条件 (16) are printed or left out as the section
// 打印选择 of kqzt.ini says.
namespace cardprinting {

inline const QString templateFileName = QStringLiteral("会员登记表.grd");
inline const QString printChoiceSection = QStringLiteral("打印选择");
inline const QString askEachTimeKey = QStringLiteral("备注字段选择");
inline const QString familyMembersKey = QStringLiteral("家庭成员");
inline const QString partnerWishesKey = QStringLiteral("择偶条件");

enum class CardFillOutcome {
    Filled,
    TemplateMissing, // 会员登记表.grd cannot be read: the sheet is left as it was
    MemberNotFound, // no stored member holds the card number
    UnitNameDamaged, // 单位名称 of 基本设置 does not decipher to a text
    Failed, // 数据库 cannot be read
};
struct CardFillResult
{
    CardFillOutcome outcome = CardFillOutcome::Failed;
    QString error;
};

// Loads the template from the data directory into `sheet` and writes the member stored under
// `cardNumber` into its cells: the title unitTitle + "会员登记表" at (1,1), fields 1 to 31 as texts, the
// photo as the picture data of (3,7); then keeps or deletes the memo rows by the settings.
CardFillResult fillCardSheet(GridSheet& sheet, const QString& cardNumber);

// Keeps the memo rows chosen, sharing 1100 tenths of a millimetre between them, and deletes the others.
// Row 16 is handled first, so that a deleted row 15 cannot move the row still to be handled.
void applyMemoRows(GridSheet& sheet, bool familyMembers, bool partnerWishes);

// Fills `sheet` and shows its print preview (`preview`) or prints it, showing the messages of a fill
// that fails; nothing is printed then.
void outputMemberCard(GridSheet& sheet, const QString& cardNumber, bool preview, QWidget* parent = nullptr);

} // namespace cardprinting

// 预览卡片 (`preview`) and 打印卡片 of the member card: when 打印选择 / 备注字段选择 is "是" (the default),
// cardOutputMode is set and CardPrintOptionsWindow asks which memo rows to print before it fills and
// outputs the card; otherwise the card is filled with the stored choice and output at once.
void printMemberCard(const QString& cardNumber, bool preview, QWidget* parent = nullptr);
