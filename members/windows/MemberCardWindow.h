#pragma once

#include "members/logic/MemberRecords.h"
#include "members/windows/MemberPhotoWindow.h"

#include <QDialog>
#include <QPointer>
#include <QVector>

#include <functional>

class MainWindow;
class MainWindowHost;
class MemberFormFields;
class MemberListCursor;
class QAction;
class QLabel;
class QPushButton;
class QToolBar;

// 档案卡片: the member selected in the main window's list, in the boxes of the entry window. The operator
// browses the list from here, saves changes to the member, changes the photo and opens the member's
// document folder. What the operator may do follows his permission code.
class MemberCardWindow : public QDialog
{
    Q_OBJECT
public:
    // What 打印报表 opens over the card (the report choice of the reports); without it the entry stays disabled.
    using ReportChoiceOpener = std::function<void(QWidget* card)>;

    // Loads the member of the current row of `list`, which the record buttons walk (none: no member); the
    // "|" buttons open the category list editor of `host`.
    MemberCardWindow(
        MemberListCursor* list, MainWindowHost* host, ReportChoiceOpener openReportChoice, QWidget* parent = nullptr);

    MemberFormFields* form() const { return m_form; }
    // Whether the card shows a stored member (the last load found one).
    bool hasMember() const { return m_memberLoaded; }
    // The toolbar entry of `index` (separators count), as the permission code addresses them.
    QAction* toolbarEntry(int index) const { return m_entries.value(index); }

    // Reads the main list's current row and shows its member.
    void loadSelectedMember();
    // 首记录, 上一记录, 下一记录, 尾记录: move the main list's current row and show its member.
    void firstMember();
    void previousMember();
    void nextMember();
    void lastMember();
    // 保存修改: asks, then saves the boxes over the member shown.
    void saveChanges();
    // 会员照片: opens the member's document folder, creating it first.
    void openDocumentFolder();
    // 照相: the photo window, owned by this card; its portrait goes into the photo box.
    void takePhoto();
    MemberPhotoWindow* photoWindow() const { return m_photoWindow; }
    // Whether a portrait from the camera waits in the photo box for 保存修改.
    bool hasUnsavedPortrait() const { return m_unsavedPortrait; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void toolbarClicked(QAction* action);
    void moveTo(int row, const QString& refusal);
    void showNoMember(const QString& message);
    void applyPermissionCode();
    // Asks before a portrait not yet saved is dropped; true when the card may go on.
    bool mayDropPortrait(const QString& question);
    // Asks before fields changed elsewhere since the card loaded them are overwritten.
    bool confirmOverwrite(const QList<memberrecords::FieldConflict>& conflicts);

    MemberListCursor* m_list;
    ReportChoiceOpener m_openReportChoice;
    MemberFormFields* m_form;
    QToolBar* m_toolbar; // 工具条1
    QList<QAction*> m_entries;
    QPushButton* m_addPhoto; // 按钮100
    QPushButton* m_clearPhoto; // 按钮200
    QPushButton* m_takePhoto; // 按钮300
    QPushButton* m_memberFolder; // 按钮400
    QLabel* m_folderLink; // 超级链接框1
    QPointer<MemberPhotoWindow> m_photoWindow;
    bool m_memberLoaded = false;
    // The member as the card loaded it: a save writes only the fields that differ from it.
    memberrecords::MemberValues m_loaded;
    bool m_activated = false;
    bool m_unsavedPortrait = false;
};

// 修改记录, 档案卡, 修改, the double click and the right button on the member list: the card of the selected
// member as a dialog over the main window, walking its list. Without a listed, stored member only the
// message shows. 打印报表 opens `openReportChoice` over the card.
void openMemberCardWindow(MainWindow* mainWindow, MemberCardWindow::ReportChoiceOpener openReportChoice = {});
