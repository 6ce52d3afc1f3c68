// live_option_forms.cpp — see live_option_forms.h.
#include "live/ui/live_option_forms.h"

#include "chart/ui/chart_window_services.h"
#include "core/folders.h"
#include "core/global_options.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/ui/control_helpers.h"
#include "live/esignal/winros_ini.h"
#include "live/live_data_services.h"
#include "live/ui/build_quotecom_workspaces_form.h"
#include "live/ui/build_workspaces_form.h"
#include "shell/base/command_entries.h"
#include "shell/base/pending_forms.h"
#include "core/ui/number_field.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace live_option_forms {

// `caption`: the name a refused text is reported by.
QSpinBox* NamedSpin(const char* name, int low, int high, const char* caption) {
    // The range is set here, before a caller sets a value: a spin box holds setValue to its
    // current range, and Qt's default of 0 to 99 would cut a stored 100 to 99.
    auto* spin = new TIntSpinBox;
    spin->setObjectName(name);
    SetNumberFieldCaption(spin, caption);
    spin->setRange(low, high);
    return spin;
}

// "OK" and "Cancel" at the bottom right; OK runs `save` and closes. OK is
// the dialog's default button: Enter in a field presses it, as in every
// other dialog of the program.
void AddOkCancel(QDialog* dialog, QBoxLayout* layout, std::function<void()> save) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* ok = MakeDialogButton(dialog, "OK", "OKButton");
    QPushButton* cancel = MakeDialogButton(dialog, "Cancel", "CancelButton");
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    // `save` is moved into the handler because the click comes long after this function has
    // returned; the handler goes with the dialog, which is its context object.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, save = std::move(save)] {
        // A refused number field stops here: nothing is written and the dialog stays open for the
        // user to correct it.
        if (!CheckNumberFields(dialog)) return;
        // Saving comes before accept(), so a caller that sees exec() return Accepted can rely on
        // Save() having run.
        save();
        dialog->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

const char* const kQuoteCom = "Quote.com Connection";

}  // namespace live_option_forms

namespace lof = live_option_forms;

// Goes through the folder with the error-code forms of the filesystem calls, so a missing or
// unreadable folder gives an empty list instead of an exception.
std::vector<std::string> TemplateFileNames() {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    // Each increment sets `ec` anew before the condition tests it, so an entry whose file type
    // cannot be read is only left out and does not end the loop.
    for (fs::directory_iterator it(GetTemplatesFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        std::string ext = p.extension().string();
        // The extension is compared in lower case, so "Day.TPL" is listed too, under its own
        // spelling. The cast to unsigned char is needed because tolower is undefined for negative
        // char values.
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".tpl" && it->is_regular_file(ec)) names.push_back(p.filename().string());
    }
    // A directory is read in no defined order, hence the sort. It compares bytes, so "Zebra.tpl"
    // comes before "apple.tpl".
    std::sort(names.begin(), names.end());
    return names;
}

// ---- eSignal ----

TESignalSettingsForm::TESignalSettingsForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ESignalSettingsForm");
    setWindowTitle("eSignal");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    user_ = new QLineEdit;
    user_->setObjectName("UserNameEdit");
    password_ = new QLineEdit;
    password_->setObjectName("PasswordEdit");
    // The login belongs to the data manager: shown, never written back, the password hidden.
    password_->setEchoMode(QLineEdit::Password);
    for (QLineEdit* e : {user_, password_}) e->setReadOnly(true);
    // An empty path means the data manager's file was not found; both login fields then stay blank
    // and the rest of the dialog works as usual.
    const std::filesystem::path ini = FindWinRosIni();
    if (!ini.empty()) {
        user_->setText(QString::fromStdString(ReadWinRosValue(ini, "Winros", "InternetUserName")));
        password_->setText(QString::fromStdString(ReadWinRosValue(ini, "Winros", "InternetPassword")));
    }
    grid->addWidget(new QLabel("User Name"), 0, 0);
    grid->addWidget(user_, 0, 1);
    grid->addWidget(new QLabel("Password"), 1, 0);
    grid->addWidget(password_, 1, 1);
    grid->addWidget(new QLabel("Use eSignal to set password"), 2, 1);
    // One range constant serves both the field and the reading of the stored value, so the two
    // limits cannot drift apart.
    timeout_ = lof::NamedSpin("TimeoutSpin", kESignalWaitSeconds.lo, kESignalWaitSeconds.hi, "Time-out (seconds)");
    timeout_->setValue(ReadMainIniInteger("eSignal", "WaitSeconds", 40, kESignalWaitSeconds));
    grid->addWidget(new QLabel("Time-out (seconds)"), 3, 0);
    grid->addWidget(timeout_, 3, 1);
    grid->addWidget(new QLabel("New timeout will take effect the next time you start QV."), 4, 0, 1, 2);
    cpu_ = lof::NamedSpin("CPUSpin", kCPUSharingSteps.lo, kCPUSharingSteps.hi, "CPU");
    cpu_->setValue(ReadMainIniInteger("eSignal", "CPUSharing", 5, kCPUSharingSteps));
    slice_ = lof::NamedSpin("TimeSliceSpin", kCPUSleepMs.lo, kCPUSleepMs.hi, "Time Slice");
    slice_->setValue(ReadMainIniInteger("eSignal", "CPUSleep", 1, kCPUSleepMs));
    grid->addWidget(new QLabel("CPU"), 5, 0);
    grid->addWidget(cpu_, 5, 1);
    grid->addWidget(new QLabel("Time Slice"), 6, 0);
    grid->addWidget(slice_, 6, 1);
    grid->addWidget(new QLabel("(Only adjust if directed by QV Support)"), 7, 0, 1, 2);
    layout->addLayout(grid);
    lof::AddOkCancel(this, layout, [this] { Save(); });
}

// Runs on OK only. The time-out goes to the INI file alone, which is why the dialog says it takes
// effect at the next start; the two pace values also go into the running options.
void TESignalSettingsForm::Save() {
    WriteMainIniInteger("eSignal", "WaitSeconds", timeout_->value());
    WriteMainIniInteger("eSignal", "CPUSharing", cpu_->value());
    WriteMainIniInteger("eSignal", "CPUSleep", slice_->value());
    // The polling pace is read from the options at every poll: it changes at once.
    GlobalOptions().CPUSharing = cpu_->value();
    GlobalOptions().CPUSleep = slice_->value();
}

// ---- Quote.Com ----

TQuoteComlSettingsForm::TQuoteComlSettingsForm(QWidget* parent) : QDialog(parent) {
    setObjectName("QuoteComlSettingsForm");
    setWindowTitle("Quote.Com");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // The fields' ranges, which the stored values are held to as well.
    constexpr TIntRange kPercent{0, 100}, kAttempts{1, 9999}, kDelayMs{0, 99999};
    min_bars_ = lof::NamedSpin("MinBarsPercentSpin", kPercent.lo, kPercent.hi, "% of requested bars");
    attempts_ = lof::NamedSpin("MaxAttemptsSpin", kAttempts.lo, kAttempts.hi, "Try up to (times)");
    delay_ = lof::NamedSpin("DelayBetweenAttemptsSpin", kDelayMs.lo, kDelayMs.hi, "Pause (miliseconds)");
    request_attempts_ = lof::NamedSpin("MaxAttemptsForRequestSpin", kAttempts.lo, kAttempts.hi,
                                       "Try up to (times for server acknowledgement)");
    // The table holds pointers to the spin boxes, so they have to be made before it. Each entry
    // becomes one grid line: text, field, text.
    struct Row { const char* before; QSpinBox* spin; const char* after; };
    const Row rows[] = {{"Wait for at least", min_bars_, "% of requested bars"},
                        {"Try up to", attempts_, "times"},
                        {"Pause", delay_, "miliseconds between attempts"},
                        {"Try up to", request_attempts_, "times for server acknowledgement"}};
    int r = 0;
    for (const Row& row : rows) {
        grid->addWidget(new QLabel(row.before), r, 0);
        grid->addWidget(row.spin, r, 1);
        grid->addWidget(new QLabel(row.after), r, 2);
        ++r;
    }
    layout->addLayout(grid);
    QPushButton* broadband = MakeDialogButton(this, "Set defaults for broadband connection", "BroadbandButton");
    QPushButton* dial_up = MakeDialogButton(this, "Set defaults for dial-up connection", "DialUpButton");
    layout->addWidget(broadband);
    layout->addWidget(dial_up);
    // The presets only fill the fields; the INI file changes when OK runs Save(), so Cancel still
    // drops them. By the labels, broadband means 50 tries 100 ms apart, about 5 seconds of pauses,
    // and dial-up 60 tries 200 ms apart, about 12 seconds.
    connect(broadband, &QPushButton::clicked, this, [this] { SetValues(50, 50, 100, 20); });
    connect(dial_up, &QPushButton::clicked, this, [this] { SetValues(50, 60, 200, 30); });
    // The fallback values 50, 50, 100 and 20 equal the broadband preset, so a user with no stored
    // settings starts from it. Keep the two in step when changing either.
    SetValues(ReadMainIniInteger(lof::kQuoteCom, "MinBarsPercent", 50, kPercent),
              ReadMainIniInteger(lof::kQuoteCom, "MaxAttempts", 50, kAttempts),
              ReadMainIniInteger(lof::kQuoteCom, "DelayBetweenAttempts", 100, kDelayMs),
              ReadMainIniInteger(lof::kQuoteCom, "MaxAttemptsForRequest", 20, kAttempts));
    lof::AddOkCancel(this, layout, [this] { Save(); });
}

// Takes four plain ints, so the compiler does not notice a swapped pair: the order is percent,
// attempts, pause, request attempts, as in the presets and the INI reads.
void TQuoteComlSettingsForm::SetValues(int min_bars_percent, int max_attempts, int delay,
                                       int max_attempts_for_request) {
    min_bars_->setValue(min_bars_percent);
    attempts_->setValue(max_attempts);
    delay_->setValue(delay);
    request_attempts_->setValue(max_attempts_for_request);
}

void TQuoteComlSettingsForm::Save() {
    WriteMainIniInteger(lof::kQuoteCom, "MinBarsPercent", min_bars_->value());
    WriteMainIniInteger(lof::kQuoteCom, "MaxAttempts", attempts_->value());
    WriteMainIniInteger(lof::kQuoteCom, "DelayBetweenAttempts", delay_->value());
    WriteMainIniInteger(lof::kQuoteCom, "MaxAttemptsForRequest", request_attempts_->value());
}

// ---- Default Template ----

TDefaultTemplateForm::TDefaultTemplateForm(QWidget* parent) : QDialog(parent) {
    setObjectName("DefaultTemplateForm");
    setWindowTitle("Default Template");
    auto* layout = new QVBoxLayout(this);
    files_ = new QListWidget;
    files_->setObjectName("TemplateFileList");
    name_ = new QLineEdit;
    name_->setObjectName("TemplateNameEdit");
    name_->setReadOnly(true);
    // The name is put into the edit field directly further down, because the list's signals are
    // not connected yet while the rows are added and the stored one is selected.
    const std::string stored = ReadIniString(GetMainIniName(), "Livedata", "DefaultTemplate", "");
    for (const std::string& file : TemplateFileNames()) {
        files_->addItem(QString::fromStdString(file));
        if (file == stored) files_->setCurrentRow(files_->count() - 1);
    }
    name_->setText(QString::fromStdString(stored));
    layout->addWidget(files_);
    auto* row = new QHBoxLayout;
    row->addWidget(name_);
    QPushButton* clear = MakeDialogButton(this, "Clear", "ClearButton");
    row->addWidget(clear);
    layout->addLayout(row);
    // Needed beside the handler for the current row: after "Clear", a click on the row that is
    // already current changes no row, and only itemClicked brings the name back.
    connect(files_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { name_->setText(item->text()); });
    // Follows moves by keyboard. An empty text means that no row is current, and the name in the
    // field is then kept.
    connect(files_, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        if (!text.isEmpty()) name_->setText(text);
    });
    // Empties the name but leaves the list's row as it is; OK then stores an empty string, which
    // reads back the same as a missing key.
    connect(clear, &QPushButton::clicked, this, [this] { name_->clear(); });
    lof::AddOkCancel(this, layout, [this] { Save(); });
}

void TDefaultTemplateForm::Save() {
    WriteIniString(GetMainIniName(), "Livedata", "DefaultTemplate", name_->text().toStdString());
}

// ---- Auto Update Options ----

TAutoUpdateOptionsForm::TAutoUpdateOptionsForm(QWidget* parent) : QDialog(parent) {
    setObjectName("AutoUpdateOptionsForm");
    setWindowTitle("Auto Update Options");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    frequency_ = lof::NamedSpin("FrequencySpin", 1, 9999, "Update bars every");
    // This read passes no range, so the value is clamped by hand: a stored 0 becomes 1 and 20000
    // becomes 9999.
    frequency_->setValue(std::clamp(ReadMainIniInteger("AutoUpdate", "Frequency", 10), 1, 9999));
    unit_ = new QComboBox;
    unit_->setObjectName("UnitCombo");
    unit_->addItems({"Seconds", "Minutes"});
    // Kept as a member because Save() needs the original when the combo shows no choice.
    stored_interval_ = ReadMainIniInteger("AutoUpdate", "Interval", 1);
    // A stored period unit other than seconds or minutes is shown as no choice and kept.
    unit_->setCurrentIndex(stored_interval_ == 60 ? 1 : stored_interval_ == 1 ? 0 : -1);
    row->addWidget(new QLabel("Update bars every"));
    row->addWidget(frequency_);
    row->addWidget(unit_);
    layout->addLayout(row);
    lof::AddOkCancel(this, layout, [this] { Save(); });
}

void TAutoUpdateOptionsForm::Save() {
    const int index = unit_->currentIndex();
    // The unit is stored as its length in seconds, 1 or 60. With a stored 3600 the combo index is
    // -1, and 3600 is written back unless the user picks a unit.
    WriteMainIniInteger("AutoUpdate", "Interval", index == 0 ? 1 : index == 1 ? 60 : stored_interval_);
    WriteMainIniInteger("AutoUpdate", "Frequency", frequency_->value());
}

// ---- installing ----

void InstallLiveDataForms(std::function<std::string()> choose_group) {
    TLiveDataServices& services = LiveDataServices();
    // True only when the dialog closed with OK, so the caller can tell a cancelled dialog from a
    // saved one.
    services.show_esignal_settings = [] {
        TESignalSettingsForm form(QApplication::activeWindow());
        return form.exec() == QDialog::Accepted;
    };
    services.quote_com_settings = [] {
        TQuoteComlSettingsForm form(QApplication::activeWindow());
        form.exec();
    };
    // Unlike the other entries, this one only makes the dialog and hands over its ownership;
    // running it is left to the caller.
    PendingForms().DefaultTemplate.Fill(
        [](QWidget* owner) -> std::unique_ptr<QDialog> { return std::make_unique<TDefaultTemplateForm>(owner); });
    ChartWindowServices().AutoUpdateOptions.Fill([](QWidget* owner) {
        TAutoUpdateOptionsForm form(owner);
        return form.exec() == QDialog::Accepted;
    });
    InstallCommandEntry("BuildWorkspacesfromPortfolioItem", [choose_group](IShellHost&) {
        TBuildWorkspacesForm form(QApplication::activeWindow(), choose_group);
        form.exec();
    });
    InstallCommandEntry("GroupofWorkspacesfromQuoteComSymbolListItem", [choose_group](IShellHost&) {
        TBuildQuoteComWorkspacesForm form(QApplication::activeWindow(), choose_group);
        form.exec();
    });
}
