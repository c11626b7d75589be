#include "FileDialogs.h"

#include "MsgBox.h"
#include "platform/sys/DatabaseFiles.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStandardPaths>

namespace vek {

namespace {

// Icons and types from a file's name and kind alone. Qt's own provider asks the MIME database
// for the type of each file, which opens and reads the file when its name does not decide.
class NameOnlyIconProvider : public QAbstractFileIconProvider
{
public:
    QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override
    {
        return QAbstractFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QStringLiteral("Folder");
        const QMimeType mime = m_mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return mime.isDefault() ? QStringLiteral("File") : mime.comment();
    }

private:
    QMimeDatabase m_mimes;
};

// Leaves the embedded database's files out of a file dialog's list.
class HideDatabaseFiles : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files)
            return true;
        const QModelIndex index = files->index(row, 0, parent);
        return files->isDir(index) || !isInEmbeddedDatabaseFolder(files->filePath(index)) ||
               !looksLikeDatabaseFile(files->fileName(index));
    }

private:
    static bool looksLikeDatabaseFile(const QString& name)
    {
        for (const char* suffix : {".db", ".db-wal", ".db-shm", ".db-journal", ".db.claim"}) {
            if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
                return true;
        }
        return false;
    }
};

// The ending the files of a name filter take ("pdf" of "PDF files (*.pdf)"); empty when its first
// pattern names none.
QString suffixOf(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch m = pattern.match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && !isInEmbeddedDatabaseFolder(QDir(documents).filePath(QStringLiteral("x"))))
        return documents;
    return QDir::homePath();
}

void listWithoutReadingFiles(QFileDialog* dialog)
{
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::DontUseCustomDirectoryIcons, true);
    static NameOnlyIconProvider provider;
    dialog->setIconProvider(&provider);
    dialog->setProxyModel(new HideDatabaseFiles(dialog));
}

QString chooseFileToSave(QWidget* parent, const SaveFileRequest& request)
{
    // The dialog lists the folder it is made with at once, before another icon provider could be
    // set: it is made with the folder it starts in, never the working folder.
    const bool usable = !request.folder.isEmpty() &&
                        !isInEmbeddedDatabaseFolder(QDir(request.folder).filePath(QStringLiteral("x")));
    QFileDialog dialog(parent, request.title, usable ? request.folder : documentsFolder());
    listWithoutReadingFiles(&dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(request.nameFilters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.defaultSuffix.isEmpty()) {
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
            if (const QString suffix = suffixOf(filter); !suffix.isEmpty())
                dialog.setDefaultSuffix(suffix);
        });
    }
    dialog.selectFile(request.fileName);
    if (execDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString path = dialog.selectedFiles().constFirst();
    if (isInEmbeddedDatabaseFolder(path)) {
        MsgBox(filetext::kDatabaseFolderRefused.arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())),
               vb::Exclamation);
        return QString();
    }
    return path;
}

} // namespace vek
