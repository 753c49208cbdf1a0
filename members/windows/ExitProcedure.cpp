#include "members/windows/ExitProcedure.h"

#include "common/ui/Application.h"
#include "common/ui/MessageBox.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/SettingsKeys.h"

#include <QFile>

namespace {

using namespace settingskeys;
const QString infoTitle = QStringLiteral("提示信息：");

// The other windows close as their title bars would close them, before the backup, so that a diary text
// or a portrait saved on the way out is in it; a window that stays open (its question answered with
// Cancel) keeps the program running.
bool closeWindowsBeforeTheEnd(const QWidget* mainWindow)
{
    return ui::closeOtherWindows(mainWindow);
}

} // namespace

const QStringList& exitTemporaryFiles()
{
    static const QStringList files { QStringLiteral("备份数据库.edb"), QStringLiteral("备份数据库.edt"),
        QStringLiteral("cxk.edb"), QStringLiteral("lsk.edb"), QStringLiteral("lsk.edt"), QStringLiteral("姓名库.edb"),
        QStringLiteral("生日提醒.edb"), QStringLiteral("导出库.edb"), QStringLiteral("打印库.edb"),
        QStringLiteral("打印库.edt"), QStringLiteral("打印预备库.edb"), QStringLiteral("打印预备库.edt"),
        QStringLiteral("排序库.edb"), QStringLiteral("排序库.edt") };
    return files;
}

bool runExitProcedure(const QWidget* mainWindow, const ExitBackup& backup)
{
    // Missing files are skipped and nothing is reported either way.
    for (const QString& name : exitTemporaryFiles())
        QFile::remove(datastore::dataPath(name));

    if (datastore::settingIsYes(miscSection, exitQuestionKey, QStringLiteral("是"))
        && ui::messageBox(
               QStringLiteral("真的要退出吗？"), ui::messageflags::Warning | ui::messageflags::OkCancel, infoTitle)
            != ui::answers::Ok)
        return false;

    if (!closeWindowsBeforeTheEnd(mainWindow))
        return false;

    // The program ends whatever the backup's outcome; the backup reports it.
    if (datastore::settingIsYes(miscSection, backupQuestionKey, QStringLiteral("是"))
        && ui::messageBox(QStringLiteral("需要备份吗？会员资料将备份到C盘！"),
               ui::messageflags::Warning | ui::messageflags::OkCancel, infoTitle)
            == ui::answers::Ok
        && backup)
        backup(QStringLiteral("c"));

    ui::endProgram(0);
    return true;
}
