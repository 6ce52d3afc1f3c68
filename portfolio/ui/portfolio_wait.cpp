// portfolio_wait.cpp — see portfolio_wait.h.
#include "portfolio/ui/portfolio_wait.h"

#include "core/ui/help.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Reuses the shared message box with its button and link label hidden, so the user has no button
// to dismiss it; it goes when its owner destroys it.
TQVMessage::TQVMessage(const QString& text, QWidget* parent) : TQVMessageBox(text, "", parent) {
    setObjectName("QVMessage");
    cmdOK->hide();
    URLLabel->hide();
    // Takes 20 pixels off but keeps at least 40: a height of 110 becomes 90, one of 50 becomes 40.
    setFixedHeight(std::max(40, height() - 20));
    setModal(false);
}

void TPleaseWaitBox::Show(const std::string& text) {
    // Qt stacks override cursors, so a second Show first takes down the old box and cursor;
    // otherwise one restore would be short.
    Close();
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    cursor_ = true;
    box_ = std::make_unique<TQVMessage>(QString::fromStdString(text), parent_);
    box_->show();
    // Delivers pending events once so the box can paint before the caller starts its blocking
    // work. Other queued events run here too.
    QCoreApplication::processEvents();
}

void TPleaseWaitBox::Close() {
    box_.reset();
    // Pops the cursor only if Show pushed one, so a repeated Close, or the one in the destructor,
    // leaves other code's override cursor alone.
    if (cursor_) QGuiApplication::restoreOverrideCursor();
    cursor_ = false;
}

TFailureListForm::TFailureListForm(QWidget* parent) : QDialog(parent) {
    setObjectName("FailureListForm");
    setWindowTitle("Notification");
    auto* layout = new QVBoxLayout(this);
    lblDescription = new QLabel(this);
    lblDescription->setObjectName("lblDescription");
    lblDescription->setWordWrap(true);
    lstFailures = new QListWidget(this);
    lstFailures->setObjectName("lstFailures");
    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    btnHelp = new QPushButton("Help", this);
    btnHelp->setObjectName("btnHelp");
    btnHelp->hide();
    layout->addWidget(lblDescription);
    layout->addWidget(lstFailures);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    layout->addLayout(buttons);
    resize(420, 300);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // The context is read at the click, so a value set after construction is the one used.
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelp(help_context_); });
}

void TFailureListForm::SetDescription(const QString& text) { lblDescription->setText(text); }

void TFailureListForm::SetItems(const std::vector<std::string>& items) {
    lstFailures->clear();
    for (const std::string& item : items) lstFailures->addItem(QString::fromStdString(item));
}

void TFailureListForm::SetHelpContext(int context) {
    help_context_ = context;
    btnHelp->setVisible(context != -1);
}

void ShowModalAndFree(std::unique_ptr<QDialog> dialog) {
    if (!dialog) return;
    dialog->exec();
}

void ShowPortfolioFailures(const std::vector<std::string>& failures, QWidget* parent) {
    if (failures.empty()) return;
    // The form has a parent as well as this owner. It is destroyed first and takes itself off the
    // parent's child list, so it is not deleted twice.
    auto form = std::make_unique<TFailureListForm>(parent);
    form->SetDescription("There were failures with the following files:");
    form->SetItems(failures);
    form->SetHelpContext(2006);
    ShowModalAndFree(std::move(form));
}
