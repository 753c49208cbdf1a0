#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QFileSystemModel;
class QPushButton;
class QTreeView;

// 数据导入: the operator picks a drive and a folder holding a member table (as a rule a backup folder) and
// appends its members to the member table.
class MainWindowHost;

class MergeDataWindow : public QDialog
{
    Q_OBJECT
public:
    // The members merged in are shown by refreshing the member list of `host`.
    explicit MergeDataWindow(MainWindowHost* host, QWidget* parent = nullptr);

    // The folder box's path: the folder the merge reads.
    QString selectedFolder() const { return m_folder; }
    void selectDrive(const QString& letter);
    void selectFolder(const QString& path);

    // 导入: asks, merges and reports; closes the window when the members are in.
    void mergeDataFolder();

private:
    void driveChanged();

    MainWindowHost* m_host;
    QComboBox* m_drives; // 驱动器框1
    QTreeView* m_folders; // 目录框1
    QFileSystemModel* m_folderModel;
    QPushButton* m_mergeButton; // 按钮1
    QPushButton* m_exitButton; // 按钮2
    QString m_folder;
};
