/*
 * Asks the user for a text or a whole number in a Qt input dialog with Chinese button captions.
 * Both public calls go through askText, which records the request and answers a queued test text
 * when one is waiting. With nothing queued, it reports the request as unexpected in test mode, and
 * otherwise runs the dialog built by createInputDialog. Whole numbers are read from the text by
 * wholeNumberOf, so its rules must accept everything the validator lets through.
 */
#include "common/ui/InputBox.h"

#include "common/ui/UiTesting.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <memory>

namespace ui {

namespace {

std::optional<QString> askText(
    const QString& prompt, const QString& title, const QString& initialText, bool wholeNumber)
{
    testing::detail::recordInput({ prompt, title, initialText, wholeNumber });
    if (const auto queued = testing::detail::takeInput())
        return *queued;
    if (testing::isTestMode()) {
        testing::detail::reportUnexpected(QStringLiteral("input box \"%1\" (title \"%2\")").arg(prompt, title));
        return std::nullopt;
    }
    const std::unique_ptr<QInputDialog> dialog(
        createInputDialog(prompt, title, initialText, wholeNumber, QApplication::activeWindow()));
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog->textValue();
}

} // namespace

QInputDialog* createInputDialog(
    const QString& prompt, const QString& title, const QString& initialText, bool wholeNumber, QWidget* parent)
{
    auto* dialog = new QInputDialog(parent);
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setWindowTitle(title);
    dialog->setLabelText(prompt);
    dialog->setTextValue(initialText);
    dialog->setOkButtonText(QStringLiteral("确定"));
    dialog->setCancelButtonText(QStringLiteral("取消"));
    if (wholeNumber) {
        // Nine digits at most, so that every accepted text fits an int.
        if (auto* edit = dialog->findChild<QLineEdit*>()) {
            // The pattern also accepts "" and "-" as whole texts, which wholeNumberOf reads as 0.
            edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,9}")), edit));
        }
    }
    return dialog;
}

std::optional<int> wholeNumberOf(const QString& text)
{
    const QString trimmed = text.trimmed();
    // "  - " trims to "-" and gives 0, just as an empty box does.
    if (trimmed.isEmpty() || trimmed == QLatin1String("-"))
        return 0;
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    // A text that is not a number can only come from a test answer: "12a", or ten or more digits
    // that overflow an int, gives nothing.
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& initialText)
{
    return askText(prompt, title, initialText, false);
}

std::optional<int> inputWholeNumber(const QString& prompt, const QString& title, const QString& initialText)
{
    // A typed text always passes the validator; a test answer that is no number counts as cancelled.
    const std::optional<QString> text = askText(prompt, title, initialText, true);
    if (!text)
        return std::nullopt;
    return wholeNumberOf(*text);
}

} // namespace ui
