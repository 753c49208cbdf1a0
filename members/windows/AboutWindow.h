#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// "关于" of the main window's help menu: the program's name, what it keeps and its version, and 确定
// (按钮1), which closes the box.
class AboutWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    QPushButton* closeButton() const { return m_close; }

private:
    QPushButton* m_close; // 按钮1
};
