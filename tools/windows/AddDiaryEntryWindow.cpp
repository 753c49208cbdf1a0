#include "tools/windows/AddDiaryEntryWindow.h"

#include "common/DateTime.h"
#include "common/ui/ButtonIcons.h"
#include "common/ui/MessageBox.h"
#include "tools/logic/Diary.h"
#include "tools/windows/DiaryWindow.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

const QString infoTitle = QStringLiteral("提示信息：");

// A date box that takes a date typed in full (2006-05-03), wherever the operator clicked into it: the first
// digit typed into a full part starts that part over, where the plain box would refuse it; and once a part
// is complete the box moves on to the next part by itself, so the separator typed next is already there and
// is passed over instead of moving on once more.
class TypedDateEdit : public QDateEdit
{
public:
    using QDateEdit::QDateEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString typed = event->text();
        const QChar key = typed.size() == 1 ? typed.at(0) : QChar();
        if (key.isDigit()) {
            const Section part = currentSection();
            const int width = part == YearSection ? 4 : 2;
            if (part != NoSection && sectionText(part).size() >= width)
                setSelectedSection(part);
        } else if (key.isPunct()) {
            const QLineEdit* edit = lineEdit();
            const int at = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
            if (at > 0 && edit->text().at(at - 1) == key) {
                event->accept();
                return;
            }
        }
        QDateEdit::keyPressEvent(event);
    }
};

} // namespace

AddDiaryEntryWindow::AddDiaryEntryWindow(DiaryWindow* diary)
    : QDialog(diary)
    , m_diary(diary)
{
    setObjectName(QStringLiteral("AddDiaryEntryWindow"));
    setWindowTitle(QStringLiteral("添加日记"));
    resize(380, 247);

    auto* dateLabel = new QLabel(QStringLiteral("日期："), this);
    dateLabel->setObjectName(QStringLiteral("标签1"));
    m_date = new TypedDateEdit(QDate::currentDate(), this);
    m_date->setObjectName(QStringLiteral("日期框1"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_add = new QPushButton(ui::buttonIcon(ui::ButtonIcon::Confirm), QStringLiteral("确认添加"), this);
    m_add->setObjectName(QStringLiteral("超级按钮1"));
    m_add->setAutoDefault(false);
    m_exit = new QPushButton(ui::buttonIcon(ui::ButtonIcon::Exit), QStringLiteral("退 出"), this);
    m_exit->setObjectName(QStringLiteral("超级按钮2"));
    m_exit->setAutoDefault(false);
    auto* textLabel = new QLabel(QStringLiteral("内容："), this);
    textLabel->setObjectName(QStringLiteral("标签2"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("编辑框1"));
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* top = new QHBoxLayout;
    top->addWidget(dateLabel);
    top->addWidget(m_date);
    top->addStretch(1);
    top->addWidget(m_add);
    top->addWidget(m_exit);
    auto* layout = new QGridLayout(this);
    layout->addLayout(top, 0, 0, 1, 2);
    layout->addWidget(textLabel, 1, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1, 1);

    // A date being typed stays in the date box; once it is committed (Enter, Tab out of its last part, a
    // day chosen on the calendar) the text box takes the focus.
    setTabOrder(m_date, m_text);
    connect(m_date, &QDateEdit::editingFinished, this, [this] {
        if (focusWidget() == m_date)
            m_text->setFocus();
    });
    for (auto chosen : { &QCalendarWidget::clicked, &QCalendarWidget::activated }) {
        connect(m_date->calendarWidget(), chosen, this, [this] {
            // After the calendar has closed and given the focus back to the date box.
            QTimer::singleShot(0, this, [this] { m_text->setFocus(); });
        });
    }
    connect(m_add, &QPushButton::clicked, this, &AddDiaryEntryWindow::addEntry);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::accept);
    m_text->setFocus();
}

void AddDiaryEntryWindow::addEntry()
{
    const QDate date = m_date->date();
    const QString dateText = datetime::dateTimeToText(datetime::fromDate(date.year(), date.month(), date.day()));
    QString error;
    switch (diary::addEntry(m_diary->operatorName(), dateText, m_text->toPlainText(), &error)) {
    case diary::AddResult::DateTaken:
        ui::messageBox(QStringLiteral("对不起，每天只能添加一条记事，今天的记事已经存在，请用<修改>功能把今天的所有记事"
                                      "合并到一起！本次添加失败！"),
            ui::messageflags::Information, infoTitle);
        break;
    case diary::AddResult::EmptyText:
        ui::messageBox(QStringLiteral("请输入记事内容！"), ui::messageflags::Information, infoTitle);
        m_text->setFocus();
        break;
    case diary::AddResult::Added:
        ui::messageBox(QStringLiteral("完成添加！"), ui::messageflags::Information, infoTitle);
        m_text->clear();
        break;
    case diary::AddResult::Failed:
        ui::messageBox(error, ui::messageflags::Error, QStringLiteral("错误"));
        break;
    }
}

void AddDiaryEntryWindow::done(int result)
{
    // However the window is left, the diary window shows the whole diary again with what was added.
    m_diary->showWholeDiary();
    QDialog::done(result);
}
