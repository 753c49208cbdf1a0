#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

// The small query windows: a prompt, one box (编辑框1), 查询 (按钮1), which runs the window's query on the
// box's text and closes the window, and 退出 (按钮2). Enter in the box does not run the query.
class TextQueryWindow : public QDialog
{
    Q_OBJECT
public:
    using Query = std::function<bool(const QString& text)>;

protected:
    TextQueryWindow(
        const QString& objectName, const QString& title, const QString& prompt, Query query, QWidget* parent = nullptr);

private:
    void query();

    Query m_run;
    QLineEdit* m_text; // 编辑框1
    QPushButton* m_query; // 按钮1
    QPushButton* m_exit; // 按钮2
};
