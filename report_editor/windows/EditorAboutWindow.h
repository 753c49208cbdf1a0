#pragma once

#include <QDialog>

// The about box of 版式台 ("关于版式台").
class EditorAboutWindow : public QDialog
{
    Q_OBJECT
public:
    explicit EditorAboutWindow(QWidget* parent = nullptr);
};
