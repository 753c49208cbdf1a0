#pragma once

#include "reporting/logic/SpreadsheetImport.h"

#include <QDialog>

#include <optional>

class MainWindowHost;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;

// 导入Excel数据: the operator picks an .xls workbook, pairs its header texts with member fields and appends
// one member per worksheet row; the member list of `host` is refreshed afterwards.
class SpreadsheetImportWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SpreadsheetImportWindow(MainWindowHost* host, QWidget* parent = nullptr);

    // 选择: picks a workbook and lists its headers and the member fields; earlier pairings are dropped.
    void readWorkbookHeaders();
    // ==>: pairs the last ticked header with the last ticked field.
    void addColumnMapping();
    // Double click on the pairing list: the pairing goes, its field can be paired again.
    void removeColumnMapping(QListWidgetItem* item);
    // 开始导入
    void runSpreadsheetImport();

    QList<spreadsheetimport::ColumnMapping> columnMappings() const;

private:
    void showProgress(int rowsDone);

    MainWindowHost* m_host;
    QLineEdit* m_pathBox; // 编辑框1
    QPushButton* m_chooseButton; // 按钮1
    QPushButton* m_mapButton; // 按钮2
    QPushButton* m_importButton; // 按钮3
    QPushButton* m_exitButton; // 按钮4
    QListWidget* m_headerList; // 选择列表框1
    QListWidget* m_fieldList; // 选择列表框2
    QListWidget* m_mappingList; // 列表框1: each item carries its column and field
    QProgressBar* m_progress; // 进度条1
    // The workbook whose headers are listed: the import reads this file.
    std::optional<spreadsheetimport::WorksheetHeaders> m_workbook;
    int m_progressDivisor = 1;
};
