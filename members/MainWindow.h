#pragma once

#include <QMainWindow>

// The application's working window, opened by a successful login.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};
