// configuration_form.h — "QV Configuration": the alert e-mail settings of
// QV.INI [FTP] and the live-data limits of [Livedata]. A page is written only
// when the user saves it; while it holds unsaved changes the dialog neither
// changes pages nor closes.
#pragma once
#include "core/ui/number_field.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

class TConfigurationForm : public QDialog {
    Q_OBJECT
public:
    enum TPage { kEmailPage = 0, kLiveDataPage = 1 };

    explicit TConfigurationForm(QWidget* parent = nullptr);

    bool Modified() const { return modified_; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Fills both pages from the global options and QV.INI; not modified.
    void LoadPages();
    void SetModified(bool value);
    void UpdateButtons();
    void SaveClick();
    void PageChanged(int index);

    QTabWidget* pages_;
    QLineEdit* server_;
    QLineEdit* sender_;
    QLineEdit* user_;
    QLineEdit* password_;
    QCheckBox* save_password_;
    QLineEdit* recipient_;
    QCheckBox* limit_bars_;
    TNumberField* max_bars_;
    TNumberField* max_days_;
    QPushButton* save_;
    QPushButton* cancel_;
    QPushButton* close_;
    bool modified_ = false;
    bool loading_ = false;
    int page_ = kEmailPage;
};

// The dialog, modal, owned by `owner`; freed when it closes.
void ShowConfigurationDialog(QWidget* owner);
// Fills the main window's "Configure..." slot with the dialog.
void InstallConfigurationForm();
