#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;

// "自定义报表设置": the custom reports, each a name and the path of its grid template, with the commands
// to add and delete one and to start the report editor, where the template's cells are bound to member
// fields.
class CustomReportsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit CustomReportsWindow(QWidget* parent = nullptr);

    QTreeWidget* reportList() const { return m_list; }

    // Reads the reports again into the list.
    void reloadReports();
    void chooseTemplateFile();
    void addReport();
    void deleteReport();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_nameBox = nullptr;
    QLineEdit* m_fileBox = nullptr;
    QPushButton* m_chooseButton = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_editorButton = nullptr;
    QPushButton* m_exitButton = nullptr;
    bool m_activated = false;
};
