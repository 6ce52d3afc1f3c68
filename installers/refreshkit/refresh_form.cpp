// refresh_form.cpp — see refresh_form.h.
#include "installers/refreshkit/refresh_form.h"

#include "installers/refreshkit/copy_user_files.h"

#include <QApplication>
#include <QFileDialog>
#include <QLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the window that offers the copy, runs it and shows its outcome. The Copy button leads to
// CopyButtonClick, which settles the source folder and then calls the member CopyUserFolders; that
// one runs the free function of the same name and fills the status label and the error list.
// Questions, messages and the folder dialog go through std::function members that the constructor
// sets, so a caller can replace them afterwards. Closing passes through done, which shows the note
// of TRunInstructionsForm first.
TForm1::TForm1(std::filesystem::path base_folder, QWidget* parent) : QDialog(parent), base_(std::move(base_folder)) {
    setWindowTitle("Copy Previous QV Files");
    // No system buttons: "Do Not Copy" or "Close" ends the program.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    auto text = [&](const QString& t) {
        auto* label = new QLabel(t, this);
        label->setWordWrap(true);
        layout->addWidget(label);
    };
    text("Do you want to copy your QV4 data  (Workspaces, Swings, Sets, etc) \nto your new QV installation?");
    text("Your data files, if any, will not be copied. \n   (Data files are usually supplied by third party vendors)");
    text("If you do not have QV4, or if you want to start with a clean environment, select \"Do Not Copy\" below.");
    text("Caution - If you are Reinstalling QV6.:\n\nIf you are reinstalling QV6, copying your old QV4 files will "
         "replace any work you have done with QV6 since you installed it previously.");
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName("StatusLabel");
    StatusLabel->hide();
    layout->addWidget(StatusLabel);
    ErrorList = new QListWidget(this);
    ErrorList->setObjectName("ErrorList");
    ErrorList->hide();
    layout->addWidget(ErrorList);
    auto* buttons = new QHBoxLayout;
    CopyButton = new QPushButton("Copy", this);
    CopyButton->setDefault(true);
    DoNotCopyButton = new QPushButton("Do Not Copy", this);
    buttons->addStretch();
    buttons->addWidget(CopyButton);
    buttons->addWidget(DoNotCopyButton);
    layout->addLayout(buttons);
    connect(CopyButton, &QPushButton::clicked, this, &TForm1::CopyButtonClick);
    // This connection stays for the life of the window, so the button still closes it after its
    // text has become "Close".
    connect(DoNotCopyButton, &QPushButton::clicked, this, &QDialog::accept);

    confirm = [this](const QString& q) {
        return QMessageBox::question(this, windowTitle(), q, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    show_message = [this](const QString& m) { QMessageBox::warning(this, windowTitle(), m); };
    choose_folder = [this] { return QFileDialog::getExistingDirectory(this, "Select QV4 Folder"); };
    // exec() blocks until the note is dismissed, so the note can live on the stack.
    show_closing_note = [this] {
        TRunInstructionsForm note(this);
        note.exec();
    };
    // This works out the expected path; whether the folder exists is tested when Copy is pressed.
    FindPreviousFolder();
}

void TForm1::FindPreviousFolder() { previous_ = PreviousFolderOf(base_); }

void TForm1::CopyButtonClick() {
    ErrorList->clear();
    std::error_code ec;
    // With the error_code overload a path that cannot be examined gives false instead of an
    // exception, and so leads to the question as a missing one does.
    if (!std::filesystem::is_directory(previous_, ec)) {
        // The three-argument arg() fills all places in one pass, so a "%1" inside the path is not
        // replaced in its turn.
        const QString question = QString("Cannot find original QV4 folder. Do you want locate it?%1  ( Expected path is \"%2\" )%3")
                                     .arg("\n\n", QString::fromStdString(previous_.string()), "\n");
        if (!confirm(question)) return;
        const QString chosen = choose_folder();
        // Refusing the question or cancelling the dialog leaves `previous_` as it was and the
        // window open, so Copy can be pressed again.
        if (chosen.isEmpty()) return;
        previous_ = chosen.toStdString();
    }
    CopyUserFolders();
}

void TForm1::CopyUserFolders() {
    StatusLabel->show();
    TCopySession session;
    // The copy runs in the window's own thread, so without processEvents the label would not be
    // repainted until the end.
    session.status = [this](const std::string& s) {
        StatusLabel->setText(QString::fromStdString(s));
        QApplication::processEvents();
    };
    std::vector<std::string> restructure;
    // The leading :: picks the free function, as the plain name would find this member. Its result
    // is not needed here because the status text already tells it. Errors gathered before an
    // exception are still listed below.
    try {
        ::CopyUserFolders(previous_, base_, session, restructure);
    } catch (const ECopyError& e) {
        show_message(e.what());
    }
    for (const std::string& e : session.errors) ErrorList->addItem(QString::fromStdString(e));
    ErrorList->setVisible(ErrorList->count() > 0);
    // The window grows by the list rather than squeezing the texts above it.
    if (layout()->hasHeightForWidth()) {
        // activate() takes the list's new visibility into the layout before the height is asked
        // for. Wrapped labels make that height depend on the width, so the current width is
        // passed. With 520 needed and 400 present the window grows to 520; with 380 needed it
        // keeps its size.
        layout()->activate();
        const int need = layout()->totalHeightForWidth(width());
        if (need > height()) resize(width(), need);
    } else {
        adjustSize();
    }
    // The tables that could not be brought to today's sizes, in one message.
    if (!restructure.empty()) {
        QStringList lines;
        for (const std::string& m : restructure) lines << QString::fromStdString(m);
        show_message(lines.join('\n'));
    }
    DoNotCopyButton->setText("Close");
}

// accept() and reject() both arrive here, so the note appears after a copy and after a refusal
// alike, before QDialog::done hides the window.
void TForm1::done(int result) {
    show_closing_note();
    QDialog::done(result);
}

TRunInstructionsForm::TRunInstructionsForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("QV Installation Complete");
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(
        "QV is installed.\n\n"
        "To start QV, use the QV icon on your desktop, or choose QV from the programs of your application menu.\n\n"
        "The help files open in your desktop's help or document viewer; if none is installed, install one "
        "from your system's packages to read them.",
        this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* ok = new QPushButton("Ok", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}
