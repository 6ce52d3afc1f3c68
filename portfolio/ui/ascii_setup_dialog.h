// ascii_setup_dialog.h — "ASCII Data File Setup": the user describes the
// layout of ASCII price files (columns, lines to skip, delimiter, date, time
// and price formats, extension) for one data file or for every file of a
// folder, and saves it as the layout file the market-data library's text
// reader looks for, with a copy as the program-wide default (ascii_layout.h).
// The controls are remembered in QV.INI [Portfolio] whenever the dialog
// closes. Opened from the "Portfolio Manager" window (button "&ASCII
// Setup..." and menu "&Tools" > "&Ascii Setup...") through the slot that
// InstallAsciiDataSetup fills.
#pragma once
#include "portfolio/ascii_layout.h"

#include "core/ui/number_field.h"

#include <QDialog>
#include <QString>

#include <array>
#include <chrono>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDirectoryListBoxEx;
class TFileListBoxEx;
class TQVIniFile;

class TfrmASCII : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 2035;

    // Fills the lists, reads the settings of `ini` and lists `folder`, then
    // reads the first layout file found for it over the settings.
    TfrmASCII(const TQVIniFile& ini, const QString& folder, QWidget* parent = nullptr);

    // How long the please-wait box stays after a save began (about 3 seconds).
    void SetSaveWait(std::chrono::milliseconds wait) { save_wait_ = wait; }

    // The controls as settings, and the file a save writes.
    TAsciiSettings ControlSettings() const;
    QString TargetPath() const;
    QString Folder() const;
    // "txtinfo" for a group, the selected file's name without extension for one file.
    const QString& LayoutName() const { return layout_name_; }

    QRadioButton* rbSingleFile;
    QRadioButton* rbGroupOfFiles;
    QLabel* lblPath;
    TDirectoryListBoxEx* lstFolders;
    QLineEdit* edtExtension;
    TFileListBoxEx* lstFiles;
    QComboBox* cboDateFormat;
    QComboBox* cboTimeFormat;
    QComboBox* cboPriceFormat;
    TNumberField* edtSkip;
    QComboBox* cboDelimiter;
    std::array<TNumberField*, kAsciiColumnCount> edtColumns{};
    QPushButton* cmdSave;
    QPushButton* cmdClose;
    QPushButton* cmdHelp;

public slots:
    void cmdSaveClick();

protected:
    // However the dialog closes, the controls are remembered first.
    void done(int result) override;

private:
    void ShowSettings(const TAsciiSettings& settings);
    void FilesModeChanged();
    void FolderChanged(const QString& folder);
    void ExtensionChanged();
    void FileSelected();
    void ReadLayoutFile();
    QString SelectedFileName() const;

    const TQVIniFile& ini_;
    QString layout_name_;
    std::chrono::milliseconds save_wait_{3000};
};

// The please-wait time of dialogs opened through the slot (tests shorten it).
std::chrono::milliseconds& AsciiSetupSaveWait();

// Fills AsciiDataSetupEntry(): the dialog over [Portfolio] of the "Portfolio
// Manager" window's ini file (QV.INI when the parent is not that window),
// listing the current folder, shown modally over the parent.
void InstallAsciiDataSetup();
