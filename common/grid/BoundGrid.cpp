/*
 * Builds the three objects of a table-bound grid and guards the grid's multi-row changes.
 * askBoundTableChange() words its question from how many records are rewritten versus appended;
 * runBoundTableChange() runs a change inside one provider transaction after that question;
 * askBeforeBoundTableChanges() installs it as the grid's rows-change handler.
 */
#include "common/grid/BoundGrid.h"

#include "common/grid/GridDataSource.h"
#include "common/grid/GridTableProvider.h"
#include "common/grid/GridWidget.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/MessageBox.h"

#include <QFileInfo>

namespace {

void showTableError(const QString& text)
{
    ui::messageBox(text, ui::messageflags::Error, QStringLiteral("错误"));
}

} // namespace

// The chain runs grid → data source → provider, and parent owns all three.
BoundGrid makeBoundGrid(QWidget* parent)
{
    BoundGrid parts;
    parts.provider = new GridTableProvider(parent);
    parts.provider->setObjectName(QStringLiteral("数据库提供者1"));
    parts.source = new GridDataSource(parent);
    parts.source->setObjectName(QStringLiteral("数据源1"));
    parts.source->setProvider(parts.provider);
    parts.grid = new GridWidget(parent);
    parts.grid->setObjectName(QStringLiteral("表格1"));
    parts.grid->setDataSource(parts.source);
    // An edit the table cannot keep is told once, with the reason; the cells show what the table holds.
    QObject::connect(parts.provider, &GridTableProvider::writeFailed, parts.grid, [](const QString& reason) {
        ui::messageBox(QStringLiteral("数据未能保存：%1").arg(reason), ui::messageflags::Error, QStringLiteral("错误"));
    });
    return parts;
}

bool askBoundTableChange(const GridTableProvider& provider, const QString& description, int recordCount, int appended)
{
    const QString table = QFileInfo(provider.providerTable()).fileName();
    // The wording is chosen by the split: 10 rows with 3 appended give 7 rewritten and 3 added,
    // the third form.
    const int rewritten = recordCount - appended;
    QString question;
    if (appended == 0)
        question
            = QStringLiteral("%1将直接改写数据表 %2 中的 %3 条记录，是否继续？").arg(description, table).arg(rewritten);
    else if (rewritten == 0)
        question = QStringLiteral("%1将在数据表 %2 的表尾添加 %3 条新记录，是否继续？")
                       .arg(description, table)
                       .arg(appended);
    else
        question = QStringLiteral("%1将直接改写数据表 %2 中的 %3 条记录，并在表尾添加 %4 条新记录，是否继续？")
                       .arg(description, table)
                       .arg(rewritten)
                       .arg(appended);
    const int answer
        = ui::messageBox(question, ui::messageflags::Question | ui::messageflags::OkCancel, QStringLiteral("询问"));
    return answer == ui::answers::Ok;
}

bool runBoundTableChange(GridTableProvider& provider, const QString& description, int recordCount, int appended,
    const std::function<void()>& change)
{
    // Without a bound table the change runs at once: no question, no transaction.
    if (!provider.isBound()) {
        change();
        return true;
    }
    if (!askBoundTableChange(provider, description, recordCount, appended))
        return false;
    ui::BusyCursor busy;
    if (!provider.beginTransaction()) {
        // The busy cursor is restored before the message box appears.
        busy.restore();
        showTableError(QStringLiteral("数据表不能修改：%1").arg(provider.errorString()));
        return false;
    }
    change();
    if (!provider.commitTransaction()) {
        // After a failed commit, the rollback leaves the table as it was before the change.
        provider.rollbackTransaction();
        busy.restore();
        showTableError(QStringLiteral("数据表不能修改，其中的记录保持原样：%1").arg(provider.errorString()));
        return false;
    }
    return true;
}

void askBeforeBoundTableChanges(const BoundGrid& parts)
{
    GridTableProvider* provider = parts.provider;
    parts.grid->setRowsChangeHandler(
        [provider](const QString& description, int rows, int appended, const std::function<void()>& change) {
            // A single-row edit that appends nothing skips the question and the transaction.
            if (rows <= 1 && appended == 0) {
                change();
                return true;
            }
            return runBoundTableChange(*provider, description, rows, appended, change);
        });
}
