/*
 * Shows one member from the main window's list in an editable card dialog and lets the operator
 * walk that list, save changes, change the photo and open the member's document folder. The
 * constructor builds the toolbar, the form and the photo buttons, then loads the list's current
 * member at once, so hasMember() is known before the dialog is shown. The first show fills the
 * category lists and applies the permission code. Every record button goes through moveTo(), which
 * asks about an unsaved portrait, closes the photo window, moves the list's row and reloads. A
 * save hands saveMember() the values as loaded (m_loaded), so only fields that differ are written
 * and fields changed elsewhere are put to the operator; the card then reloads and the list's row
 * is restored.
 */
#include "members/windows/MemberCardWindow.h"

#include "common/MemberRecord.h"
#include "common/ui/Application.h"
#include "common/ui/Desktop.h"
#include "common/ui/MessageBox.h"
#include "common/ui/WindowLoader.h"
#include "common/ui/WindowToolbar.h"
#include "foundation/logic/Operators.h"
#include "foundation/logic/ProgramState.h"
#include "members/logic/MemberRecords.h"
#include "members/windows/CardPrinting.h"
#include "members/windows/MainWindow.h"
#include "members/windows/MemberFormFields.h"
#include "members/windows/MemberPhotoWindow.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Each caption is both the text of its toolbar entry and the key toolbarClicked() matches on, so
// renaming one here renames both.
const QString firstCaption = QStringLiteral("首记录");
const QString previousCaption = QStringLiteral("上一记录");
const QString nextCaption = QStringLiteral("下一记录");
const QString lastCaption = QStringLiteral("尾记录");
const QString previewCaption = QStringLiteral("预览卡片");
const QString printCaption = QStringLiteral("打印卡片");
const QString reportCaption = QStringLiteral("打印报表");
const QString saveCaption = QStringLiteral("保存修改");
const QString exitCaption = QStringLiteral("退出");

// Toolbar indices, separators counted.
constexpr int previewIndex = 6;
constexpr int printIndex = 7;
constexpr int saveIndex = 10;

// The codes applyPermissionCode() compares the operator's permission code with; any other code
// leaves every entry as the constructor built it.
const QString& noRightsCode = operators::browseOnly;
const QString& halfRightsCode = operators::allButMemberChanges;

} // namespace

MemberCardWindow::MemberCardWindow(
    MemberListCursor* list, MainWindowHost* host, ReportChoiceOpener openReportChoice, QWidget* parent)
    : QDialog(parent)
    , m_list(list)
    , m_openReportChoice(std::move(openReportChoice))
{
    setObjectName(QStringLiteral("MemberCardWindow"));
    setWindowTitle(QStringLiteral("档案卡片"));

    // The entries come back in m_entries in list order, separators included, which is what
    // previewIndex, printIndex and saveIndex rely on.
    m_toolbar = ui::makeWindowToolbar(this,
        {
            {},
            { firstCaption, QStyle::SP_MediaSkipBackward },
            { previousCaption, QStyle::SP_MediaSeekBackward },
            { nextCaption, QStyle::SP_MediaSeekForward },
            { lastCaption, QStyle::SP_MediaSkipForward },
            {},
            { previewCaption, QStyle::SP_FileDialogContentsView },
            { printCaption, QStyle::SP_FileIcon },
            { reportCaption, QStyle::SP_FileDialogDetailedView },
            {},
            { saveCaption, QStyle::SP_DialogSaveButton },
            {},
            { exitCaption, QStyle::SP_DialogCloseButton },
            {},
        },
        m_entries);
    // 打印报表 needs the reports of the program.
    for (QAction* entry : std::as_const(m_entries)) {
        // toolbarClicked() checks the opener again, so a disabled 打印报表 does nothing even if
        // triggered.
        if (entry->text() == reportCaption)
            entry->setEnabled(bool(m_openReportChoice));
    }
    // One handler serves the whole toolbar and tells the entries apart by their text.
    connect(m_toolbar, &QToolBar::actionTriggered, this, &MemberCardWindow::toolbarClicked);

    m_form = new MemberFormFields(host, this);
    m_form->setPhotoEnlargeable(true);
    m_addPhoto = new QPushButton(QStringLiteral("加入照片"), this);
    m_addPhoto->setObjectName(QStringLiteral("按钮100"));
    m_clearPhoto = new QPushButton(QStringLiteral("清除照片"), this);
    m_clearPhoto->setObjectName(QStringLiteral("按钮200"));
    m_takePhoto = new QPushButton(QStringLiteral("照相"), this);
    m_takePhoto->setObjectName(QStringLiteral("按钮300"));
    m_memberFolder = new QPushButton(QStringLiteral("会员照片"), this);
    m_memberFolder->setObjectName(QStringLiteral("按钮400"));
    for (QPushButton* button : { m_addPhoto, m_clearPhoto, m_takePhoto, m_memberFolder }) {
        // Pushbuttons in a dialog can otherwise become the default button and take a Return typed
        // in a box.
        button->setAutoDefault(false);
        m_form->photoButtonArea()->addWidget(button);
    }
    connect(m_addPhoto, &QPushButton::clicked, this, [this] { m_form->choosePhoto(QString()); });
    connect(m_clearPhoto, &QPushButton::clicked, this, [this] { m_form->setPhoto({}); });
    connect(m_memberFolder, &QPushButton::clicked, this, &MemberCardWindow::openDocumentFolder);
    connect(m_takePhoto, &QPushButton::clicked, this, &MemberCardWindow::takePhoto);

    // Its target is set when 会员照片 opens a folder.
    m_folderLink = new QLabel(QStringLiteral("打开文件夹"), this);
    m_folderLink->setObjectName(QStringLiteral("超级链接框1"));
    m_folderLink->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 6);
    layout->setMenuBar(m_toolbar);
    layout->addWidget(m_form);
    // Every toolbar entry stays in sight, 退出 included.
    setMinimumWidth(
        m_toolbar->sizeHint().width() + layout->contentsMargins().left() + layout->contentsMargins().right());

    // Loading here rather than on show lets openMemberCardWindow() skip showing a card that found
    // no member.
    loadSelectedMember();
}

void MemberCardWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // m_activated makes this setup run on the first show only, not each time the dialog is shown
    // again.
    if (m_activated)
        return;
    m_activated = true;
    m_form->fillCategoryLists();
    applyPermissionCode();
}

void MemberCardWindow::applyPermissionCode()
{
    operators::Failure failure;
    std::optional<QString> code = operators::permissionCodeInForce(programState().currentOperatorName, &failure);
    // A permission code that cannot be read is a damaged data file: the operator is told and the
    // program is ended with code 1.
    if (!code) {
        ui::messageBox(QStringLiteral("数据文件已损坏，程序将结束。\n%1").arg(failure.text), ui::messageflags::Error,
            QStringLiteral("错误"));
        ui::endProgram(1);
    }
    // An operator whose rights cannot be read, or who is no longer listed, may only browse.
    if (!code || code->isEmpty())
        code = noRightsCode;
    // Browse-only loses preview, print, save and the folder button; the half-rights code loses
    // only save and the folder button. 打印报表 is left as the constructor set it.
    if (*code == noRightsCode) {
        m_entries[previewIndex]->setEnabled(false);
        m_entries[printIndex]->setEnabled(false);
        m_entries[saveIndex]->setEnabled(false);
        m_memberFolder->hide();
    } else if (*code == halfRightsCode) {
        m_entries[saveIndex]->setEnabled(false);
        m_memberFolder->hide();
    }
}

void MemberCardWindow::toolbarClicked(QAction* action)
{
    const QString caption = action->text();
    if (caption == firstCaption)
        firstMember();
    else if (caption == previousCaption)
        previousMember();
    else if (caption == nextCaption)
        nextMember();
    else if (caption == lastCaption)
        lastMember();
    else if (caption == previewCaption)
        printMemberCard(programState().currentCardNumber, true, this);
    else if (caption == printCaption)
        printMemberCard(programState().currentCardNumber, false, this);
    else if (caption == reportCaption && m_openReportChoice)
        m_openReportChoice(this);
    else if (caption == saveCaption)
        saveChanges();
    else if (caption == exitCaption)
        close();
}

void MemberCardWindow::loadSelectedMember()
{
    // With no list the row is -1, and the test stops at row < 0 before m_list is used.
    const int row = m_list ? m_list->currentRow() : -1;
    if (row < 0 || row >= m_list->rowCount()) {
        showNoMember(QStringLiteral("请先在会员列表中选择一个会员！"));
        return;
    }
    const QString cardNumber = m_list->cardNumberAt(row);
    // Recorded before the load, so a card number that is not found is still the current one.
    programState().currentCardNumber = cardNumber;
    const memberrecords::LoadResult result = memberrecords::loadMember(cardNumber);
    if (result.outcome == memberrecords::LoadOutcome::NotFound) {
        showNoMember(QStringLiteral("没有找到卡号为<%1>的会员档案！").arg(cardNumber));
        return;
    }
    // A failed read also empties the form and clears m_memberLoaded, so nothing can be saved over
    // the member.
    if (result.outcome == memberrecords::LoadOutcome::Failed) {
        m_form->clear();
        m_memberLoaded = false;
        ui::messageBox(result.error, ui::messageflags::Error, QStringLiteral("错误"));
        return;
    }
    m_form->setValues(result.values);
    // The snapshot that saveChanges() compares the typed values with.
    m_loaded = result.values;
    m_form->photoBox()->setToolTip(QStringLiteral("双击可以放大和还原图片"));
    m_memberLoaded = true;
}

bool MemberCardWindow::confirmOverwrite(const QList<memberrecords::FieldConflict>& conflicts)
{
    QString text = QStringLiteral("卡片打开以后，以下资料已被其他程序或窗口修改：\n");
    for (const memberrecords::FieldConflict& c : conflicts)
        text += QStringLiteral("\n%1：现在存的是“%2”，卡片上原来是“%3”，您改为“%4”")
                    .arg(member::fieldName(c.position), c.stored, c.loaded, c.typed);
    text += QStringLiteral("\n\n要用您改的内容覆盖吗？（取消则这次修改都不保存）");
    // Only Ok allows the overwrite; any other answer returns false.
    return ui::messageBox(text, ui::messageflags::Question | ui::messageflags::OkCancel, QStringLiteral("询问"))
        == ui::answers::Ok;
}

void MemberCardWindow::showNoMember(const QString& message)
{
    // Empty boxes, so that nothing of another member can be saved over this one.
    m_form->clear();
    m_memberLoaded = false;
    ui::messageBox(message, ui::messageflags::Information);
}

void MemberCardWindow::moveTo(int row, const QString& refusal)
{
    // Out of range shows the refusal text. For example, 上一记录 on row 0 asks for row -1 and gets
    // "已经是第一条记录！".
    if (!m_list || row < 0 || row >= m_list->rowCount()) {
        ui::messageBox(refusal, ui::messageflags::Information);
        return;
    }
    // Asked before anything changes, so Cancel leaves the card, the list row and the photo window
    // as they were.
    if (!mayDropPortrait(QStringLiteral("照相得到的照片还没有保存，转到其他会员将放弃这张照片。要继续吗？")))
        return;
    // The photo window belongs to the member it was opened for.
    if (m_photoWindow)
        m_photoWindow->close();
    m_unsavedPortrait = false;
    m_list->setCurrentRow(row);
    loadSelectedMember();
}

bool MemberCardWindow::mayDropPortrait(const QString& question)
{
    // Without a portrait from the camera there is nothing to lose, so nothing is asked.
    if (!m_unsavedPortrait)
        return true;
    return ui::messageBox(question, ui::messageflags::OkCancel | ui::messageflags::Question, QStringLiteral("询问"))
        == ui::answers::Ok;
}

void MemberCardWindow::takePhoto()
{
    // While the QPointer still holds the photo window it is brought forward, so only one is open
    // per card.
    if (m_photoWindow) {
        m_photoWindow->raise();
        m_photoWindow->activateWindow();
        return;
    }
    m_photoWindow = new MemberPhotoWindow(this);
    // The portrait goes straight into the photo box but stays unsaved until 保存修改, as
    // m_unsavedPortrait records.
    connect(m_photoWindow, &MemberPhotoWindow::portraitTaken, this, [this](const QByteArray& jpeg) {
        m_form->setPhoto(jpeg);
        m_unsavedPortrait = true;
    });
    ui::loadIndependent(m_photoWindow, this);
}

// QDialog routes 退出, Escape and the window's close button through done(), so returning early keeps
// the card open and a close request is ignored.
void MemberCardWindow::done(int result)
{
    if (!mayDropPortrait(QStringLiteral("照相得到的照片还没有保存，关闭卡片将放弃这张照片。要关闭吗？")))
        return;
    if (m_photoWindow)
        m_photoWindow->close();
    QDialog::done(result);
}

void MemberCardWindow::firstMember()
{
    moveTo(0, QStringLiteral("列表中没有会员！"));
}

void MemberCardWindow::previousMember()
{
    moveTo(m_list ? m_list->currentRow() - 1 : -1, QStringLiteral("已经是第一条记录！"));
}

void MemberCardWindow::nextMember()
{
    moveTo(m_list ? m_list->currentRow() + 1 : -1, QStringLiteral("已经是最后一条记录！"));
}

void MemberCardWindow::lastMember()
{
    // On an empty list this asks for row -1, so the refusal "列表中没有会员！" shows.
    moveTo(m_list ? m_list->rowCount() - 1 : -1, QStringLiteral("列表中没有会员！"));
}

void MemberCardWindow::saveChanges()
{
    // m_memberLoaded is false after any failed or empty load, which keeps empty boxes from being
    // saved.
    if (!m_memberLoaded) {
        ui::messageBox(QStringLiteral("卡片上没有会员档案，无法保存！"), ui::messageflags::Information);
        return;
    }
    if (!m_form->confirmDatesToStore())
        return;
    const memberrecords::MemberValues values = m_form->values();
    // This card number is taken from the box and may differ from the one loaded, when the operator
    // changed it.
    const QString cardNumber = values.text(member::cardNumberPosition);
    if (ui::messageBox(QStringLiteral("您确定要修改<") + cardNumber + QStringLiteral(">的资料吗？"),
            ui::messageflags::Question | ui::messageflags::OkCancel)
        != ui::answers::Ok)
        return;

    QString& current = programState().currentCardNumber;
    // current is the card number the card was loaded under and picks the stored member; m_loaded
    // and values let saveMember() write only the changed fields and put conflicts to
    // confirmOverwrite().
    const memberrecords::SaveResult result = memberrecords::saveMember(current, m_loaded, values,
        [this](const QList<memberrecords::FieldConflict>& conflicts) { return confirmOverwrite(conflicts); });
    switch (result.outcome) {
    case memberrecords::SaveOutcome::Cancelled:
        return;
    case memberrecords::SaveOutcome::CardNumberDuplicate:
        ui::messageBox(QStringLiteral("当前记录中的<卡号>有重复，请修改卡号！"), ui::messageflags::Information);
        return;
    case memberrecords::SaveOutcome::MemberNotFound:
        // Uses the old card number, since the member was looked up under that one.
        ui::messageBox(
            QStringLiteral("没有找到卡号为<%1>的会员档案，修改没有保存！").arg(current), ui::messageflags::Warning);
        return;
    case memberrecords::SaveOutcome::Failed:
        ui::messageBox(result.error, ui::messageflags::Error, QStringLiteral("错误"));
        return;
    case memberrecords::SaveOutcome::Saved:
        break;
    }
    // A saved portrait is no longer pending, so moving or closing no longer asks about it.
    m_unsavedPortrait = false;
    // The card shows what the table now holds: the saved fields and what others stored in the rest.
    if (const memberrecords::LoadResult saved = memberrecords::loadMember(cardNumber);
        saved.outcome == memberrecords::LoadOutcome::Loaded) {
        m_form->setValues(saved.values);
        m_loaded = saved.values;
    }
    if (m_list)
        m_list->refresh();
    // From here preview, print and later saves use the possibly new card number.
    current = cardNumber;
    // The refilled list has no current row; the saved member's row becomes current again, so that the
    // browsing goes on from it rather than from the top.
    if (m_list) {
        for (int row = 0; row < m_list->rowCount(); ++row) {
            if (m_list->cardNumberAt(row) == cardNumber) {
                m_list->setCurrentRow(row);
                break;
            }
        }
    }
}

void MemberCardWindow::openDocumentFolder()
{
    // Uses the card number and name as typed in the boxes; with no card number nothing happens.
    const QString cardNumber = m_form->fieldText(member::cardNumberPosition);
    if (cardNumber.isEmpty())
        return;
    const QString folder = memberrecords::memberDocumentFolder(cardNumber, m_form->fieldText(member::namePosition));
    QString error;
    if (!memberrecords::ensureMemberDocumentFolder(folder, &error)) {
        ui::messageBox(error, ui::messageflags::Warning);
        return;
    }
    m_folderLink->setProperty("target", folder);
    if (!ui::openWithDesktop(folder))
        ui::messageBox(
            QStringLiteral("不能打开文件夹 %1。").arg(QDir::toNativeSeparators(folder)), ui::messageflags::Warning);
}

void openMemberCardWindow(MainWindow* mainWindow, MemberCardWindow::ReportChoiceOpener openReportChoice)
{
    // The main window serves as the list cursor, the host and the parent. When the constructor's
    // load found no member, its message has already been shown and the card itself never opens.
    MemberCardWindow window(mainWindow, mainWindow, std::move(openReportChoice), mainWindow);
    if (window.hasMember())
        ui::loadDialog(window);
}
