#include "members/PrintFieldsWindow.h"

#include "common/MemberRecord.h"
#include "common/records/RecordTable.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/MessageBox.h"
#include "foundation/DataStore.h"
#include "foundation/ProgramState.h"
#include "members/ListPrinting.h"
#include "members/MainWindow.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The boxes stand for the member fields 1 to 29: every field but the two memos and the photo.
constexpr int boxCount = 29;
constexpr int boxColumns = 4;

// Names shown as list columns, from 显示字段 in record order.
QStringList shownFieldNames()
{
    QStringList names;
    records::RecordTable table;
    if (!table.open(datastore::dataPath(datastore::displayFieldTable)))
        return names;
    for (bool more = table.firstRecord(); more && !table.isAfterLastRecord(); more = table.skipRecords(1))
        names << table.readField(1).text();
    return names;
}

} // namespace

PrintFieldsWindow::PrintFieldsWindow(QWidget* parent, QTreeWidget* tree)
    : QDialog(parent)
    , m_tree(tree)
{
    setObjectName(QStringLiteral("PrintFieldsWindow"));
    setWindowTitle(QStringLiteral("选择打印字段"));
    if (!m_tree && MainWindow::instance())
        m_tree = MainWindow::instance()->categoryTree();

    auto* fields = new QGroupBox(QStringLiteral("选择打印字段"), this);
    fields->setObjectName(QStringLiteral("分组框5"));
    auto* grid = new QGridLayout(fields);
    for (int position = 1; position <= boxCount; ++position) {
        auto* box = new QCheckBox(member::fieldName(position), fields);
        box->setObjectName(QStringLiteral("d%1").arg(position));
        grid->addWidget(box, (position - 1) / boxColumns, (position - 1) % boxColumns);
        m_fieldBoxes << box;
    }
    // 卡号 and 姓名 always print: they say whose line it is.
    for (int position : { member::cardNumberPosition, member::namePosition }) {
        fieldBox(position)->setChecked(true);
        fieldBox(position)->setEnabled(false);
    }

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("外形框4"));
    frame->setFrameShape(QFrame::StyledPanel);
    m_selectAll = new QCheckBox(QStringLiteral("全选"), frame);
    m_selectAll->setObjectName(QStringLiteral("d32"));
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->addWidget(m_selectAll);
    connect(m_selectAll, &QCheckBox::clicked, this, &PrintFieldsWindow::selectAll);

    m_confirm = new QPushButton(QStringLiteral("确定"), this);
    m_confirm->setObjectName(QStringLiteral("按钮1"));
    m_exit = new QPushButton(QStringLiteral("退出"), this);
    m_exit->setObjectName(QStringLiteral("按钮2"));
    connect(m_confirm, &QPushButton::clicked, this, &PrintFieldsWindow::buildPrintTable);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(frame);
    bottom->addStretch();
    bottom->addWidget(m_confirm);
    bottom->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fields);
    layout->addLayout(bottom);

    tickShownFields();
}

void PrintFieldsWindow::tickShownFields()
{
    for (const QString& name : shownFieldNames()) {
        for (QCheckBox* box : std::as_const(m_fieldBoxes)) {
            if (box->text() == name) {
                box->setChecked(true);
                break;
            }
        }
    }
}

void PrintFieldsWindow::selectAll(bool on)
{
    for (QCheckBox* box : std::as_const(m_fieldBoxes)) {
        if (box->isEnabled())
            box->setChecked(on);
    }
}

void PrintFieldsWindow::buildPrintTable()
{
    ProgramState& state = programState();
    state.chosenPrintFieldNames.clear();
    for (QCheckBox* box : std::as_const(m_fieldBoxes)) {
        if (box->isChecked())
            state.chosenPrintFieldNames << box->text();
    }
    QString error;
    bool built = false;
    {
        const ui::BusyCursor busy;
        built = listprinting::buildPrintTable(
            listprinting::currentPrintSource(m_tree), state.chosenPrintFieldNames, &error);
    }
    if (!built) {
        ui::messageBox(QStringLiteral("不能准备要打印的会员：%1").arg(error), 16, QStringLiteral("错误"));
        reject();
        return;
    }
    accept();
}

void PrintFieldsWindow::done(int result)
{
    programState().printFieldsChosen = result == QDialog::Accepted ? 1 : 0;
    QDialog::done(result);
}
