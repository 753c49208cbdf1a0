/*
 * Fills the member-card grid sheet and previews or prints it. fillCardSheet reads the unit name,
 * loads the stored member and reloads the card template into the sheet. It then writes the title,
 * the fields at their fieldCells and the photo, and drops or sizes the two memo rows by the stored
 * print choices. outputMemberCard turns each failure into a message and ends the program on
 * damaged data. printMemberCard either goes straight to output or, when each print is to ask,
 * records the output mode and leaves the rest to the options dialog.
 */
#include "members/windows/CardPrinting.h"

#include "common/MemberRecord.h"
#include "common/grid/GridPrinter.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridTemplateFile.h"
#include "common/ui/Application.h"
#include "common/ui/MessageBox.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/BasicSettings.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramState.h"
#include "members/logic/MemberRecords.h"
#include "members/windows/CardPrintOptionsWindow.h"

namespace cardprinting {

namespace {

const QString yes = QStringLiteral("是");

struct Cell
{
    int row;
    int column;
};

// Where fields 1 to 31 of the member go on the card.
constexpr Cell fieldCells[member::fieldCount - 1] = { { 2, 2 }, { 2, 6 }, { 3, 2 }, { 3, 4 }, { 4, 2 }, { 3, 6 },
    { 4, 4 }, { 4, 6 }, { 5, 2 }, { 5, 4 }, { 5, 6 }, { 6, 2 }, { 6, 4 }, { 7, 2 }, { 8, 2 }, { 8, 6 }, { 9, 2 },
    { 9, 5 }, { 10, 2 }, { 10, 7 }, { 11, 6 }, { 12, 6 }, { 11, 2 }, { 11, 4 }, { 12, 2 }, { 12, 4 }, { 13, 2 },
    { 14, 2 }, { 14, 6 }, { 15, 2 }, { 16, 2 } };
constexpr Cell photoCell { 3, 7 };
constexpr int familyMembersRow = 15;
constexpr int partnerWishesRow = 16;
// Shared among the memo rows that print: when both print, each gets 550; one alone gets all 1100.
constexpr int memoRowsHeight = 1100;

CardFillResult result(CardFillOutcome outcome, const QString& error = {})
{
    return CardFillResult { outcome, error };
}

} // namespace

// Row 16 goes first: deleting row 15 first would move row 16 up to 15, and the second step would
// then touch the wrong row.
void applyMemoRows(GridSheet& sheet, bool familyMembers, bool partnerWishes)
{
    const int printed = int(familyMembers) + int(partnerWishes);
    // When no row prints, the height is 0, which no branch uses, since both rows are then deleted.
    const int height = printed > 0 ? memoRowsHeight / printed : 0;
    if (partnerWishes)
        sheet.setRowHeight(partnerWishesRow, 1, height);
    else
        sheet.deleteSheetRows(partnerWishesRow);
    if (familyMembers)
        sheet.setRowHeight(familyMembersRow, 1, height);
    else
        sheet.deleteSheetRows(familyMembersRow);
}

CardFillResult fillCardSheet(GridSheet& sheet, const QString& cardNumber)
{
    QString error;
    const std::optional<QString> unitName = basicsettings::readUnitName(&error);
    if (!unitName)
        return result(CardFillOutcome::UnitNameDamaged, error);
    const QString title = basicsettings::unitTitle(*unitName) + QStringLiteral("会员登记表");

    // The card prints the member as stored, not the boxes of the card window.
    const memberrecords::LoadResult loaded = memberrecords::loadMember(cardNumber);
    if (loaded.outcome == memberrecords::LoadOutcome::Failed)
        return result(CardFillOutcome::Failed, loaded.error);
    if (loaded.outcome == memberrecords::LoadOutcome::NotFound)
        return result(CardFillOutcome::MemberNotFound);

    // A sheet left from an earlier card has rows deleted and heights changed: filling it without the
    // template would put texts under the wrong labels, so a missing template stops the fill.
    if (!loadGridTemplate(sheet, datastore::dataPath(templateFileName), &error))
        return result(CardFillOutcome::TemplateMissing, error);

    sheet.setCellText(1, 1, title);
    // Positions 1 to fieldCount - 1, the fields that fieldCells has cells for.
    for (int position = 1; position < member::fieldCount; ++position) {
        const Cell& cell = fieldCells[position - 1];
        sheet.setCellText(cell.row, cell.column, loaded.values.text(position));
    }
    sheet.setCellPicture(photoCell.row, photoCell.column, loaded.values.photo);

    // The choices act on the freshly loaded template rows, after every cell has been written at
    // its template position.
    applyMemoRows(sheet, datastore::settingIsYes(printChoiceSection, familyMembersKey, yes),
        datastore::settingIsYes(printChoiceSection, partnerWishesKey, yes));
    return result(CardFillOutcome::Filled);
}

void outputMemberCard(GridSheet& sheet, const QString& cardNumber, bool preview, QWidget* parent)
{
    const CardFillResult filled = fillCardSheet(sheet, cardNumber);
    switch (filled.outcome) {
    case CardFillOutcome::Filled:
        break;
    case CardFillOutcome::TemplateMissing:
        ui::messageBox(QStringLiteral("没有找到会员档案卡模板！"), ui::messageflags::Ok, QStringLiteral("错误"));
        return;
    case CardFillOutcome::MemberNotFound:
        ui::messageBox(QStringLiteral("没有找到卡号为<%1>的会员！").arg(cardNumber), ui::messageflags::Warning);
        return;
    // Both cases treat the data as damaged: the message is shown and the program is ended through
    // endProgram.
    case CardFillOutcome::UnitNameDamaged:
    case CardFillOutcome::Failed:
        ui::messageBox(QStringLiteral("数据文件已损坏，程序将结束。\n%1").arg(filled.error), ui::messageflags::Error,
            QStringLiteral("错误"));
        ui::endProgram(1);
        return;
    }
    if (preview) {
        GridPrinter::previewGrid(sheet, parent);
        return;
    }
    QString error;
    // A failure with no error text shows no message.
    if (!GridPrinter::printGrid(sheet, parent, &error) && !error.isEmpty())
        ui::messageBox(QStringLiteral("打印失败：%1").arg(error), ui::messageflags::Error, QStringLiteral("错误"));
}

} // namespace cardprinting

void printMemberCard(const QString& cardNumber, bool preview, QWidget* parent)
{
    using namespace cardprinting;
    GridSheet sheet;
    // The sheet and the dialog are locals of this call, and the dialog holds a reference to the
    // sheet, so the output must happen before loadDialog returns.
    if (datastore::settingIsYes(printChoiceSection, askEachTimeKey, QStringLiteral("是"))) {
        programState().cardOutputMode = preview ? QStringLiteral("预览") : QStringLiteral("打印");
        CardPrintOptionsWindow window(sheet, cardNumber, parent);
        ui::loadDialog(window);
        return;
    }
    outputMemberCard(sheet, cardNumber, preview, parent);
}
