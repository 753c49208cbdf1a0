#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QFrame;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

// 数据导出 (text): writes the export table 导出库 into 会员档案.txt (blank-separated or fixed-width
// columns) or 会员档案.csv (separated) in the export window's folder.
class TextExportWindow : public QDialog
{
    Q_OBJECT
public:
    // `folder` answers the folder the file goes to, asked when the file is written.
    explicit TextExportWindow(std::function<QString()> folder, QWidget* parent = nullptr);

private:
    void exportText();
    void widthEdited();

    std::function<QString()> m_folder;
    QRadioButton* m_blankSeparated; // 单选框1
    QRadioButton* m_fixedWidth; // 单选框2
    QRadioButton* m_separated; // 单选框3
    QLineEdit* m_width; // 编辑框4
    QLineEdit* m_separator; // 编辑框5
    QFrame* m_progressFrame; // 外形框1
    QProgressBar* m_progress; // 进度条1
    QPushButton* m_startButton; // 超级按钮1
    QPushButton* m_exitButton; // 超级按钮2
};
