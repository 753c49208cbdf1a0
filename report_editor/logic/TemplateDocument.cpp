/*
 * Tracks whether the template has unsaved changes and under which path it lives. modifiedChanged
 * and pathChanged are emitted only when a value actually changes. load and save hand the work to
 * the grid template file routines, and only on success do they make the document clean under the
 * new path.
 */
#include "report_editor/logic/TemplateDocument.h"

#include "common/grid/GridTemplateFile.h"

#include <QFileInfo>

TemplateDocument::TemplateDocument(QObject* parent)
    : QObject(parent)
{
}

void TemplateDocument::markTemplateModified()
{
    // Marks that arrive while a record table is shown are dropped.
    if (!m_tableView)
        setModified(true);
}

void TemplateDocument::setSaved(const QString& path)
{
    setModified(false);
    // Saving again under the same path clears the modified state but emits no pathChanged.
    if (m_path == path)
        return;
    m_path = path;
    m_fileName = fileNameOf(path);
    emit pathChanged(m_path);
}

void TemplateDocument::reset()
{
    setSaved(QString());
}

bool TemplateDocument::load(GridSheet& sheet, const QString& path, QString* error)
{
    if (!loadGridTemplate(sheet, path, error))
        return false;
    setSaved(path);
    return true;
}

bool TemplateDocument::save(const GridSheet& sheet, const QString& path, QString* error)
{
    if (!saveGridTemplate(sheet, path, error))
        return false;
    setSaved(path);
    return true;
}

QString TemplateDocument::fileNameOf(const QString& path)
{
    // An empty path gives an empty name instead of asking QFileInfo.
    return path.isEmpty() ? QString() : QFileInfo(path).fileName();
}

void TemplateDocument::setModified(bool on)
{
    if (m_modified == on)
        return;
    m_modified = on;
    emit modifiedChanged(on);
}
