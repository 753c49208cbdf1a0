#pragma once

#include <QDialog>

class GridDataSource;
class MainWindowHost;
class GridWidget;
class QGroupBox;
class QListWidget;
class QPushButton;

// "选择报表": the operator picks a custom report; its template is filled with the member on the current row
// of `host`'s list and shown in the print preview, from which it is printed.
class ReportChoiceWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ReportChoiceWindow(const MainWindowHost* host, QWidget* parent = nullptr);

    QListWidget* reportList() const { return m_list; }
    // The hidden grid that receives the filled template.
    GridWidget* grid() const { return m_grid; }

    // The report run for the selected report: template, member, preview. A run that cannot fill the
    // template says why and shows nothing.
    void printSelectedReport();

private:
    const MainWindowHost* m_host;
    QListWidget* m_list = nullptr;
    QPushButton* m_printButton = nullptr;
    QPushButton* m_exitButton = nullptr;
    QGroupBox* m_hiddenGroup = nullptr;
    GridWidget* m_grid = nullptr;
    GridDataSource* m_source = nullptr;
};
