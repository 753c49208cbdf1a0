/*
 * Builds the text export dialog and runs the export of the member export table. Three radio
 * buttons choose the output: blank-separated (checked at start, leaving textexport::Options at its
 * defaults), fixed width, or separated. exportText turns the choice into Options and builds the
 * path from the folder callback, using .csv only for the separated choice. It asks before
 * replacing a file, then passes textexport::exportTableToText an ExportProgress whose callbacks
 * drive both the dialog's bar and a progress window that can be cancelled. Typing a width while
 * blank-separated is checked switches to fixed width.
 */
#include "reporting/windows/TextExportWindow.h"

#include "common/ui/Application.h"
#include "common/ui/ButtonIcons.h"
#include "common/ui/MessageBox.h"
#include "common/ui/ProgressWindow.h"
#include "foundation/logic/DataStore.h"
#include "reporting/logic/MemberSnapshot.h"
#include "reporting/logic/TextExportWriter.h"
#include "reporting/windows/ExportReplaceQuestion.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

// The folder callback is called at each export, so the target folder is read when exporting, not
// when the dialog opens.
TextExportWindow::TextExportWindow(std::function<QString()> folder, QWidget* parent)
    : QDialog(parent)
    , m_folder(std::move(folder))
{
    setObjectName(QStringLiteral("TextExportWindow"));
    setWindowTitle(QStringLiteral("数据导出"));

    auto* options = new QGroupBox(QStringLiteral("TXT文件选项"), this);
    options->setObjectName(QStringLiteral("分组框1"));
    m_blankSeparated = new QRadioButton(
        QStringLiteral("TXT文件中，每个字段用4字节空白隔开，不限字段长度,表示字段与字段之间有4字节空白。"), options);
    m_blankSeparated->setObjectName(QStringLiteral("单选框1"));
    m_blankSeparated->setChecked(true);
    m_fixedWidth = new QRadioButton(QStringLiteral("TXT文件中，每个字段长度为："), options);
    m_fixedWidth->setObjectName(QStringLiteral("单选框2"));
    // Starts at 10; parseWidth checks it only when fixed width is chosen.
    m_width = new QLineEdit(QStringLiteral("10"), options);
    m_width->setObjectName(QStringLiteral("编辑框4"));
    m_width->setMaximumWidth(60);
    m_separated = new QRadioButton(QStringLiteral("CSV文件中，分隔符为："), options);
    m_separated->setObjectName(QStringLiteral("单选框3"));
    m_separator = new QLineEdit(QStringLiteral(","), options);
    m_separator->setObjectName(QStringLiteral("编辑框5"));
    m_separator->setMaximumWidth(60);
    auto* widthHint = new QLabel(
        QStringLiteral(
            "若选择每个字段字符数为统一的若干字节，可以使记录按这个长度整齐地显示在TXT文件中，以方便读取相同字节数"
            "的数据库操作。若长度太小，将会丢失大于长度的数据。"),
        options);
    widthHint->setObjectName(QStringLiteral("标签3"));
    widthHint->setWordWrap(true);
    auto* optionsLayout = new QGridLayout(options);
    optionsLayout->addWidget(m_blankSeparated, 0, 0, 1, 4);
    optionsLayout->addWidget(m_fixedWidth, 1, 0);
    optionsLayout->addWidget(m_width, 1, 1);
    optionsLayout->addWidget(new QLabel(QStringLiteral("字节"), options), 1, 2);
    optionsLayout->addWidget(widthHint, 2, 0, 1, 4);
    optionsLayout->addWidget(m_separated, 3, 0);
    optionsLayout->addWidget(m_separator, 3, 1);
    optionsLayout->setColumnStretch(3, 1);

    auto* csvHint
        = new QLabel(QStringLiteral("  将数据导出为CSV逗号分隔文件，再提供给Excel、晴川通录等调用，非常方便呀！  "
                                    "CSV文件是逗号分隔文件,在EXCEL中"
                                    "也可以调用,作为数据库来处理,非常方便.也有用特殊符号来分隔的,如分号,|等."),
            this);
    csvHint->setObjectName(QStringLiteral("标签5"));
    csvHint->setWordWrap(true);

    m_progressFrame = new QFrame(this);
    m_progressFrame->setObjectName(QStringLiteral("外形框1"));
    m_progressFrame->setFrameShape(QFrame::StyledPanel);
    m_progress = new QProgressBar(m_progressFrame);
    m_progress->setObjectName(QStringLiteral("进度条1"));
    auto* frameLayout = new QVBoxLayout(m_progressFrame);
    frameLayout->addWidget(new QLabel(QStringLiteral("正在导出数据，请稍候..."), m_progressFrame));
    frameLayout->addWidget(m_progress);
    m_progressFrame->hide();
    ui::shrinkBackWhenHidden(m_progressFrame);

    m_startButton = new QPushButton(QStringLiteral("开始导出"), this);
    m_startButton->setObjectName(QStringLiteral("超级按钮1"));
    m_exitButton = new QPushButton(ui::buttonIcon(ui::ButtonIcon::Exit), QStringLiteral("退 出"), this);
    m_exitButton->setObjectName(QStringLiteral("超级按钮2"));
    for (QPushButton* button : { m_startButton, m_exitButton })
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_startButton);
    buttons->addWidget(m_exitButton);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(options);
    layout->addWidget(csvHint);
    layout->addWidget(m_progressFrame);
    layout->addLayout(buttons);
    setMinimumWidth(560);

    connect(m_width, &QLineEdit::textEdited, this, &TextExportWindow::widthEdited);
    connect(m_startButton, &QPushButton::clicked, this, &TextExportWindow::exportText);
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TextExportWindow::widthEdited()
{
    // textEdited fires only when the operator types. Typing while blank-separated is checked
    // brings the message, then checks fixed width so the typed width applies.
    if (!m_blankSeparated->isChecked())
        return;
    ui::messageBox(QStringLiteral("未选中本选项，不能输入"));
    m_fixedWidth->setChecked(true);
}

void TextExportWindow::exportText()
{
    textexport::Options options;
    if (m_fixedWidth->isChecked()) {
        // An invalid width stops the export before any file is touched.
        const std::optional<int> width = textexport::parseWidth(m_width->text());
        if (!width) {
            ui::messageBox(QStringLiteral("每个字段的长度必须是不小于%1的整数！").arg(textexport::minimumWidth),
                ui::messageflags::Warning);
            return;
        }
        options.mode = textexport::Mode::FixedWidth;
        options.width = *width;
    } else if (m_separated->isChecked()) {
        // Any text separates, an empty one too: it joins the values.
        options.mode = textexport::Mode::Separated;
        options.separator = m_separator->text();
    }
    // Only the separated choice writes the .csv file; the other two choices write the .txt file,
    // in the folder the callback gives at this moment.
    const QString path
        = m_folder() + (m_separated->isChecked() ? QStringLiteral("/会员档案.csv") : QStringLiteral("/会员档案.txt"));
    // When mayReplaceExportFile answers false, the export stops and nothing is written.
    if (!mayReplaceExportFile(path))
        return;

    // The window is owned here and reset below, so it closes before the result message shows.
    auto window = std::make_unique<ui::ProgressWindow>(QStringLiteral("正在导出会员档案……"), this);
    m_progressFrame->show();
    // repaint rather than update, because the export runs right after this call without returning
    // to the event loop.
    repaint();
    ExportProgress progress;
    progress.start = [this](int maximum) {
        m_progress->setRange(0, maximum);
        m_progress->setValue(0);
    };
    // The callbacks capture window by reference and are only called inside exportTableToText,
    // while window still exists.
    progress.setPosition = [this, &window](int position) {
        m_progress->setValue(position);
        // Each step moves both the dialog's bar and the progress window, against the maximum that
        // start set.
        window->setProgress(position, m_progress->maximum());
    };
    progress.finish = [&window] {
        // A cancelled export gets no "writing the file" message.
        if (!window->wasCancelled())
            window->finishing(QStringLiteral("正在写入文件……"));
    };
    // Cancel in the progress window makes this false, which is how exportTableToText learns to
    // stop.
    progress.keepGoing = [&window] { return !window->wasCancelled(); };
    const textexport::Result result
        = textexport::exportTableToText(datastore::dataPath(membersnapshot::exportTable), path, options, progress);
    m_progressFrame->hide();
    window.reset();
    // Cancellation is checked before ok, so a cancelled run reports that no file was written,
    // whatever ok holds.
    if (result.cancelled)
        ui::messageBox(QStringLiteral("导出已取消，没有写入文件。"));
    else if (result.ok)
        ui::messageBox(QStringLiteral("导出数据成功"));
    else
        ui::messageBox(QStringLiteral("导出数据失败\n") + result.error, ui::messageflags::Warning);
}
