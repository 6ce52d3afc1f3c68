// file_dialogs.h — the modal dialogs with which tool and chart commands pick
// a file to open or a file to save. Filters come as the programs keep them:
// pairs of description and pattern separated by "|", several patterns of one
// pair separated by ";" ("Workspaces|*.qvw|All files|*.*").
#pragma once
#include <QStringList>
#include <string>
#include <vector>

class QWidget;

// The chosen file's full path, or empty when the user cancels. Only a file
// that exists can be chosen; a name typed without the default extension
// finds the file that has it ("v1.5" opens "v1.5.al"); the dialog can be
// resized.
std::string BrowseOpenFile(QWidget* owner, const std::string& initial_folder, const std::string& filter,
                           const std::string& default_extension, const std::string& file_name);
// What a save dialog knows of the files it names, beyond its own extension.
struct TSaveFileOptions {
    std::string title = {};  // replaces the dialog's own when not empty
    // Extensions of the files written beside the chosen one under its stem
    // (a set kept as three files): replacing any of them is asked too.
    std::vector<std::string> companions = {};
    // Extensions of the same kind of file that the own one takes the place
    // of, telling the user (a ".bmp" typed into a dialog of ".gif" pictures).
    std::vector<std::string> replaceable = {};
};
// The chosen path, or empty when cancelled. The typed name gets the default
// extension by the rule of every file name the user gives (file_names.h):
// only that extension is one, so "v1.5" is "v1.5.<ext>". When that file, or
// a companion, exists, the dialog asks ConfirmReplace with its name and
// stays open on No, so no file is replaced unless the user says so.
std::string BrowseSaveFile(QWidget* owner, const std::string& initial_folder, const std::string& filter,
                           const std::string& default_extension, const std::string& file_name,
                           const TSaveFileOptions& options = {});

// The filter as the dialogs' name filters, "Description (*.a *.b)" each; "*.*"
// is every file. A description that already ends in its patterns keeps them.
QStringList FileDialogNameFilters(const std::string& filter);
