/*
 * Returns true at once when no file exists at the path; otherwise asks an OK/Cancel question
 * naming the path with native separators and returns true only for OK.
 */
#include "reporting/windows/ExportReplaceQuestion.h"

#include "common/ui/MessageBox.h"

#include <QDir>
#include <QFileInfo>

bool mayReplaceExportFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return true;
    return ui::messageBox(QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(QDir::toNativeSeparators(path)),
               ui::messageflags::Question | ui::messageflags::OkCancel, QStringLiteral("询问"))
        == ui::answers::Ok;
}
