// portfolio_wait.h — the small boxes around long portfolio work: the
// please-wait box (the program's message box without its button, shown
// without blocking) and the list of items that failed.
#pragma once
#include "core/ui/message_forms.h"
#include "portfolio/portfolio_rec.h"

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

// The please-wait box: shown modeless with a text; the caller frees it.
class TQVMessage : public TQVMessageBox {
    Q_OBJECT
public:
    explicit TQVMessage(const QString& text, QWidget* parent = nullptr);
};

// Puts up a TQVMessage with the hour-glass cursor and takes both down again.
class TPleaseWaitBox final : public IPleaseWait {
public:
    explicit TPleaseWaitBox(QWidget* parent = nullptr) : parent_(parent) {}
    ~TPleaseWaitBox() override { Close(); }
    void Show(const std::string& text) override;
    void Close() override;
    TQVMessage* Box() const { return box_.get(); }

private:
    QWidget* parent_;
    std::unique_ptr<TQVMessage> box_;
    bool cursor_ = false;
};

// "Notification": failed items under a description, "Close" and "Help"
// (shown only when a help context other than -1 is set).
class TFailureListForm : public QDialog {
    Q_OBJECT
public:
    explicit TFailureListForm(QWidget* parent = nullptr);
    void SetDescription(const QString& text);
    void SetItems(const std::vector<std::string>& items);
    void SetHelpContext(int context);

    QLabel* lblDescription = nullptr;
    QListWidget* lstFailures = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnHelp = nullptr;

private:
    int help_context_ = -1;
};

// Shows a dialog modally and frees it afterwards, also when showing raises;
// nothing for no dialog.
void ShowModalAndFree(std::unique_ptr<QDialog> dialog);
// Shows the failure list of a save: "There were failures with the following
// files:", the texts, help context 2006. Nothing when there are none.
void ShowPortfolioFailures(const std::vector<std::string>& failures, QWidget* parent);
