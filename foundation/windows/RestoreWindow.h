#pragma once

#include "foundation/windows/DrivePickWindow.h"

class MainWindowHost;

// 数据恢复: replaces the data directory's tables, lists, settings, diaries and address books by the backup
// on the chosen drive. The window stays open after a restore. Opening it first puts back the data of a restore
// that was killed during its swap. A restore rebuilds the category tree of `host`.
class RestoreWindow : public DrivePickWindow
{
    Q_OBJECT
public:
    explicit RestoreWindow(MainWindowHost* host, QWidget* parent = nullptr);

    // 开始恢复
    void startRestore();

private:
    void recoverInterruptedRestore();

    MainWindowHost* m_host;
};

// Puts back the data directory after a restore that was killed during its swap, and says so; the start-up
// and the restore window run it.
void recoverAndReportInterruptedRestore();
