// file_dialogs.h — the modal dialogs with which tool and chart commands pick
// a file to open or a file to save. Filters come as the programs keep them:
// pairs of description and pattern separated by "|", several patterns of one
// pair separated by ";" ("Workspaces|*.qvw|All files|*.*").
#pragma once
#include <QStringList>
#include <string>

class QWidget;

// The chosen file's full path, or empty when the user cancels. Only a file
// that exists can be chosen; the dialog can be resized.
std::string BrowseOpenFile(QWidget* owner, const std::string& initial_folder, const std::string& filter,
                           const std::string& default_extension, const std::string& file_name);
// The chosen path, or empty when cancelled. A name typed without an
// extension gets the default one. It does not ask before a file is
// replaced: callers that care ask first. A title other than empty replaces
// the dialog's own.
std::string BrowseSaveFile(QWidget* owner, const std::string& initial_folder, const std::string& filter,
                           const std::string& default_extension, const std::string& file_name,
                           const std::string& title = {});

// The filter as the dialogs' name filters, "Description (*.a *.b)" each; "*.*"
// is every file. A description that already ends in its patterns keeps them.
QStringList FileDialogNameFilters(const std::string& filter);
