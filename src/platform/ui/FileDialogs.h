#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace vek {

// The program's file dialogs. Each is Qt's own dialog (never the desktop's, which runs in this
// process and reads files to show their type), listing files by name and status only: its icons
// and types come from the name, so listing a folder opens no file in it. The files of the embedded
// database are left out of every list, a dialog never starts in the database's folder, and a
// file chosen there is refused with kDatabaseFolderRefused (see platform/sys/DatabaseFiles.h).
struct SaveFileRequest
{
    QString title;
    QStringList nameFilters; // the first is chosen at first
    // The ending a name typed without one gets; once the user chooses another filter, the ending
    // of that filter's files.
    QString defaultSuffix;
    QString folder;   // where the dialog starts; empty or the database's folder: the documents
    QString fileName; // the name offered
};

// Asks for a file to write, through execDialog. Returns the chosen path; empty when the dialog
// was cancelled or the path was refused (the user has been told).
QString chooseFileToSave(QWidget* parent, const SaveFileRequest& request);

// The user's documents folder, where the file dialogs start at first; the home folder when the
// documents lie in the embedded database's folder.
QString documentsFolder();

// Gives a dialog the listing described above; chooseFileToSave does it for its own.
void listWithoutReadingFiles(QFileDialog* dialog);

namespace filetext {
inline const QString kDatabaseFolderRefused =
    QStringLiteral("The folder %1 holds the program's database, and nothing else may be saved there. "
                   "Please choose another folder.");
} // namespace filetext

} // namespace vek
