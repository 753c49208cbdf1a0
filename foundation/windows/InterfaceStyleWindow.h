#pragma once

#include <QDialog>
#include <QList>

class ColourPicker;
class MainWindowHost;
class QButtonGroup;
class QCheckBox;
class QPushButton;

// "界面风格设置": the window theme, the menu colours, the main window's colours and which optional toolbar
// buttons the main window shows. &S.保存 stores them and applies them at once to `host`; &Q.退出 closes
// without saving.
class InterfaceStyleWindow : public QDialog
{
    Q_OBJECT
public:
    explicit InterfaceStyleWindow(MainWindowHost* host, QWidget* parent = nullptr);

    // &S.保存: false when the window stays open (too many toolbar buttons, or the settings file could
    // not be written).
    bool save();

private:
    void load();
    bool write(const QString& section, const QString& key, const QString& value);

    MainWindowHost* m_host;
    QButtonGroup* m_themes; // 无风格, 蓝色风格, 绿色风格, 银色风格 with their codes 0 to 3
    QButtonGroup* m_menuSchemes; // 蓝色 … 古朴 with their codes 1 to 6
    QList<ColourPicker*> m_colours; // 颜色选择器1 to 颜色选择器5
    QList<QCheckBox*> m_toolbarBoxes; // the 19 toolbar check boxes in the order of the toolbar keys
    QPushButton* m_save; // 按钮1
    QPushButton* m_exit; // 按钮2
};
