#pragma once

#include <QObject>
#include <QString>

class GridSheet;

// The report template being edited: whether the sheet has changes that are not in its file, the file's
// full path (empty for a template never saved) and its file name, the key under which the template's
// data write positions are kept.
class TemplateDocument : public QObject
{
    Q_OBJECT
public:
    explicit TemplateDocument(QObject* parent = nullptr);

    bool templateModified() const { return m_modified; }
    QString templatePath() const { return m_path; }
    QString templateFileName() const { return m_fileName; }

    // While the grid shows a record table, edits go into the table and nothing marks the template.
    void setTableView(bool on) { m_tableView = on; }
    bool isTableView() const { return m_tableView; }

    // Every command that changes the sheet calls this.
    void markTemplateModified();
    // After a successful open or save: clean, under `path`.
    void setSaved(const QString& path);
    // 新建: clean and unnamed.
    void reset();

    // Loads or saves `sheet` from or to `path`; on success the document is clean under `path`, on failure
    // nothing of the document changes and `error` says why.
    bool load(GridSheet& sheet, const QString& path, QString* error = nullptr);
    bool save(const GridSheet& sheet, const QString& path, QString* error = nullptr);

    // The file-name part of a template path by this platform's rules (never an empty name for a path that
    // names a file).
    static QString fileNameOf(const QString& path);

signals:
    void modifiedChanged(bool modified);
    // The path, and so the file name, changed.
    void pathChanged(const QString& path);

private:
    void setModified(bool on);

    bool m_modified = false;
    bool m_tableView = false;
    QString m_path;
    QString m_fileName;
};
