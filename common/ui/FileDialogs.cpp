/*
 * Asks for a file name to open or save in Qt's own file dialog, with Chinese size and date columns
 * and columns fitted to their texts. Both public calls go through askFileName, which records the
 * request and then takes a queued test answer if there is one. With nothing queued it reports the
 * request as unexpected in test mode, and otherwise runs the dialog. Filters arrive in a
 * pipe-separated form and are converted by qtFileFilter. A name chosen for saving gets the default
 * extension when it has none, whether it came from the dialog or from a test.
 */
#include "common/ui/FileDialogs.h"

#include "common/ui/UiTesting.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTreeView>

namespace ui {

namespace {

// The dialog's sizes and dates in Chinese whatever the system's locale: Qt's file model writes them in the
// system's formats ("16 Dec 2026", "15.5 KiB" under LANG=C).
class ChineseFileColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only the display texts of the size column (1) and the date column (3) are rewritten, and
    // only when the source is a QFileSystemModel; everything else passes through unchanged.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != 1 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        if (index.column() == 3)
            return chinese.toString(files->lastModified(source), QStringLiteral("yyyy/M/d HH:mm"));
        // Folders show no size.
        if (files->isDir(source))
            return QString();
        // Sizes use 1024-based units with one decimal.
        return chinese.formattedDataSize(files->size(source), 1, QLocale::DataSizeTraditionalFormat);
    }
};

// Every column as wide as its texts once the folder is read, and each one widened or narrowed by its
// header's edge.
void fitColumnsToTexts(QFileDialog& dialog)
{
    // The dialog's detail view and model are looked up by Qt's internal object name and by type;
    // if either is not found, the columns keep Qt's own layout.
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* files = dialog.findChild<QFileSystemModel*>();
    if (!details || !files)
        return;
    QHeaderView* header = details->header();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(40);
    // Columns are fitted each time a folder finishes loading, since their texts are only known
    // then; column 0, the name, keeps its width.
    QObject::connect(files, &QFileSystemModel::directoryLoaded, details, [details] {
        for (int column = 1; column < details->model()->columnCount(); ++column)
            details->resizeColumnToContents(column);
    });
}

std::optional<QString> askFileName(
    bool save, const QString& title, const QString& filter, const QString& defaultExtension, const QString& directory)
{
    testing::detail::recordFileDialog({ save, title, filter, defaultExtension, directory });
    std::optional<QString> chosen;
    if (const auto queued = testing::detail::takeFileName()) {
        chosen = *queued;
    } else if (testing::isTestMode()) {
        testing::detail::reportUnexpected(
            QStringLiteral("%1 file dialog \"%2\" (filter \"%3\")").arg(save ? "save" : "open", title, filter));
    } else {
        QFileDialog dialog(QApplication::activeWindow(), title, directory, qtFileFilter(filter));
        // The desktop's own dialog would speak the system's language; Qt's dialog speaks the program's.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.setProxyModel(new ChineseFileColumns(&dialog));
        fitColumnsToTexts(dialog);
        // At least 820 by 500, or larger when the dialog's size hint asks for more.
        dialog.resize(dialog.sizeHint().expandedTo(QSize(820, 500)));
        // Only the first selected file is answered; an accepted dialog with no selection counts as
        // cancelled.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    // Queued test answers get the default extension too.
    if (chosen && save)
        chosen = withDefaultExtension(*chosen, defaultExtension);
    return chosen;
}

} // namespace

QString qtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts alternate between description and patterns: "图片|*.jpg;*.gif|全部|*.*" becomes "图片(*.jpg
    // *.gif);;全部(*.*)". A trailing description without patterns, such as "位图文件(*.bmp)", is kept as
    // it stands, and an empty filter gives an empty string.
    for (int i = 0; i < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        if (i + 1 >= parts.size()) {
            if (!description.isEmpty())
                filters.append(description);
            break;
        }
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            pattern = pattern.trimmed();
        // Descriptions usually name their patterns already ("图片(*.jpg;*.gif)"); Qt reads the patterns
        // from the last parentheses, so those are rewritten in its form rather than repeated.
        description.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)$")));
        filters.append(QStringLiteral("%1(%2)").arg(description, patterns.join(QLatin1Char(' '))));
    }
    return filters.join(QStringLiteral(";;"));
}

QString withDefaultExtension(const QString& path, const QString& defaultExtension)
{
    QString extension = defaultExtension;
    // All leading dots are stripped, so ".txt", "..txt" and "txt" each give "txt".
    while (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    // With "txt", "report" becomes "report.txt" while "a.tar" is left as it is; an empty path or
    // an empty extension returns the path unchanged.
    if (extension.isEmpty() || path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + extension;
}

std::optional<QString> openFileName(const QString& title, const QString& filter, const QString& directory)
{
    return askFileName(false, title, filter, {}, directory);
}

std::optional<QString> saveFileName(
    const QString& title, const QString& filter, const QString& defaultExtension, const QString& directory)
{
    return askFileName(true, title, filter, defaultExtension, directory);
}

} // namespace ui
