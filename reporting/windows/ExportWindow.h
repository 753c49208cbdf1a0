#pragma once

#include "foundation/logic/MainWindowHost.h"

#include <QDialog>
#include <QString>

class FieldCheckBoxGroup;
class QComboBox;
class QFileSystemModel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeView;

// 数据导出窗口: exports the members the main window's tree selected when the window opened, with the
// ticked fields, to 会员档案.xls or (through TextExportWindow) to a text file in the chosen folder.
class ExportWindow : public QDialog
{
    Q_OBJECT
public:
    // Takes the snapshot of the members of `selection` at once.
    explicit ExportWindow(const MainWindowHost::TreeSelection& selection, QWidget* parent = nullptr);

    // The folder the folder box shows, where the export files go.
    QString folder() const { return m_folder; }
    void selectDrive(const QString& letter);
    void selectFolder(const QString& path);

protected:
    bool event(QEvent* event) override;

private:
    void tickDisplayFields();
    void driveChanged();
    void exportMembers();
    void exportToSpreadsheet(const QString& path);

    FieldCheckBoxGroup* m_fields;
    QRadioButton* m_spreadsheetFormat; // 单选框3
    QRadioButton* m_textFormat; // 单选框4
    QComboBox* m_drives; // 驱动器框1
    QFileSystemModel* m_folderModel;
    QTreeView* m_folders; // 目录框1
    QProgressBar* m_progress; // 进度条1
    QPushButton* m_exportButton; // 超级按钮1
    QPushButton* m_exitButton; // 超级按钮2
    QString m_folder;
    QString m_snapshotError;
    bool m_activated = false;
};
