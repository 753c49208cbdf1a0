/*
 * Shows the program's message box from message-box flags: the low four bits choose the buttons,
 * the next four the icon, and the result comes back as one of the answers codes. messageBox takes
 * a queued test answer first. In test mode with nothing queued, it answers what closing the box
 * without a choice would give and reports the box as unexpected. Otherwise it builds the box with
 * createMessageBox and maps the clicked button through messageAnswerOf.
 */
#include "common/ui/MessageBox.h"

#include "common/ui/Application.h"
#include "common/ui/UiTesting.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

int buttonsOf(int flags)
{
    // For example, flags 36 (Question plus YesNo) give 4.
    return flags & 0x0F;
}

QMessageBox::Icon iconOf(int flags)
{
    // Only the four known kinds give an icon: 36 masks to 32, a question, while 80 masks to 0x50
    // and gets no icon.
    switch (flags & 0xF0) {
    case messageflags::Error:
        return QMessageBox::Critical;
    case messageflags::Question:
        return QMessageBox::Question;
    case messageflags::Warning:
        return QMessageBox::Warning;
    case messageflags::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QString describe(const QString& text, int flags, const QString& title)
{
    return QStringLiteral("message box \"%1\" (flags %2, title \"%3\")").arg(text).arg(flags).arg(title);
}

} // namespace

std::unique_ptr<QMessageBox> createMessageBox(const QString& text, int flags, const QString& title, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(iconOf(flags));
    // A box without a title of its own shows the program's name, never an empty or a technical one.
    box->setWindowTitle(title.isEmpty() ? programName() : title);
    box->setText(text);
    // The box sizes itself to its text; a short text would leave its title cut in the title bar.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        // The spacer spans every column of a new last row, so the box is at least as wide as
        // titleBarWidth says the title needs; a box whose layout is not a grid keeps its own
        // width.
        grid->addItem(new QSpacerItem(titleBarWidth(box->windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
    // The button texts are set here rather than left to the translation, so that they read the same
    // whether or not the Qt translations are installed.
    auto add = [&box](QMessageBox::StandardButton button, const QString& caption) {
        box->addButton(button)->setText(caption);
    };
    // Button values 2 and 5 or above fall to the default, a box with OK alone.
    switch (buttonsOf(flags)) {
    case messageflags::OkCancel:
        add(QMessageBox::Ok, QStringLiteral("确定"));
        add(QMessageBox::Cancel, QStringLiteral("取消"));
        // The escape button decides the result when the box is closed with Escape or from the
        // title bar; it must agree with messageCancelAnswer, which answers test mode the same way.
        box->setEscapeButton(QMessageBox::Cancel);
        break;
    case messageflags::YesNoCancel:
        add(QMessageBox::Yes, QStringLiteral("是"));
        add(QMessageBox::No, QStringLiteral("否"));
        add(QMessageBox::Cancel, QStringLiteral("取消"));
        box->setEscapeButton(QMessageBox::Cancel);
        break;
    case messageflags::YesNo:
        add(QMessageBox::Yes, QStringLiteral("是"));
        add(QMessageBox::No, QStringLiteral("否"));
        box->setEscapeButton(QMessageBox::No);
        break;
    default:
        add(QMessageBox::Ok, QStringLiteral("确定"));
        box->setEscapeButton(QMessageBox::Ok);
        break;
    }
    return box;
}

int messageAnswerOf(int standardButton)
{
    switch (standardButton) {
    case QMessageBox::Cancel:
        return answers::Cancel;
    case QMessageBox::Yes:
        return answers::Yes;
    case QMessageBox::No:
        return answers::No;
    default:
        // OK and any other button read as OK.
        return answers::Ok;
    }
}

int messageCancelAnswer(int flags)
{
    switch (buttonsOf(flags)) {
    case messageflags::OkCancel:
    case messageflags::YesNoCancel:
        return answers::Cancel;
    case messageflags::YesNo:
        return answers::No;
    default:
        return answers::Ok;
    }
}

int messageBox(const QString& text, int flags, const QString& title)
{
    int answer = 0;
    if (const std::optional<int> queued = testing::detail::takeMessageAnswer()) {
        answer = *queued;
    } else if (testing::isTestMode()) {
        answer = messageCancelAnswer(flags);
        testing::detail::reportUnexpected(describe(text, flags, title));
    } else {
        const std::unique_ptr<QMessageBox> box = createMessageBox(text, flags, title, QApplication::activeWindow());
        answer = messageAnswerOf(box->exec());
    }
    // Recorded after the answer is known, so the record holds the answer, whether it came from the
    // queue, from test mode or from the user.
    testing::detail::recordMessage({ text, flags, title, answer });
    return answer;
}

} // namespace ui
