#pragma once

#include <QDialog>

#include <functional>

class MainWindowHost;
class QLineEdit;
class QListWidget;
class QPushButton;

// Edits the value list of the category named by presetCategoryName ("民族设置" and its eleven siblings):
// every change is written to the list file at once. 退 出 rebuilds the category tree of `host` and runs
// `refillMemberForms` (the category lists of an open entry or card window, which belong to the member
// windows); the title-bar close only rebuilds the tree.
class CategoryListEditorWindow : public QDialog
{
    Q_OBJECT
public:
    CategoryListEditorWindow(
        MainWindowHost* host, std::function<void()> refillMemberForms, QWidget* parent = nullptr);

    // 保存设置: appends the typed value (if any) and rewrites the list file.
    void saveList();
    // 删除设置: removes the selected value (if any) and rewrites the list file.
    void deleteSelected();
    // 退 出.
    void exit();

    // The title-bar close and Escape.
    void reject() override;

private:
    void writeList();

    MainWindowHost* m_host;
    std::function<void()> m_refillMemberForms;
    QString m_category;
    QListWidget* m_values; // 列表框1
    QLineEdit* m_newValue; // 编辑框1
    QPushButton* m_save; // 超级按钮1
    QPushButton* m_delete; // 超级按钮2
    QPushButton* m_exit; // 超级按钮3
};

// Loads the editor as a dialog for presetCategoryName over the active window: the main window's loader of
// CategoryListEditorWindow, which its editCategoryList runs (the settings menu and the "|" buttons of the
// entry and card windows).
void loadCategoryListEditor(MainWindowHost* host, std::function<void()> refillMemberForms);
