// swing_update_form.h — "Swing File Update Parameters:": the one form, made
// at start-up, in which the user gives the minimum percent and bars used to
// extend an older swing file that has none. It is shown without being
// modal while the swings manager that asked waits in a local event loop
// (swing_update_wait.h). "Select Swing" lets the user click a bar of the
// chart (mouse mode 8) to take the percent of the primary swing around it.
#pragma once
#include "shell/base/charts_lock.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>

class QDoubleSpinBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TQVMDIBaseForm;
class TQvChartBox;

class TfrmSwingUpdate : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSwingUpdate(QWidget* owner = nullptr);
    ~TfrmSwingUpdate() override;

    void SetValues(int32_t min_bars, double percent);
    float GetPercent() const;
    int32_t GetMinBars() const;
    // The chart pane served (for Select Swing and the charts lock).
    void SetChartBox(TQvChartBox* box);
    // Run once by OK or Cancel, then cleared; closing clears them too.
    void SetCallbacks(std::function<void()> on_ok, std::function<void()> on_cancel);
    // Shows or hides Select Swing; offering it confines the user to the
    // active chart until the form closes.
    void SetSelectSwing(bool offer);
    // The bar clicked in mouse mode 8: the percent of the primary swing
    // around it goes into the percent field, and the chart returns to the
    // normal mouse mode.
    void TakeSwingPercent(int bar);
    // Ends a wait whose caller went: hides without running a callback.
    void Abandon();

    QDoubleSpinBox* txtUpdatePct = nullptr;
    QSpinBox* txtMinBars = nullptr;
    QPushButton* SelectSwingButton = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPlainTextEdit* Memo = nullptr;

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectSwingClick();
    // Mouse mode 0 and the normal cursor on the served pane.
    void EndSelectMode();
    void ReleaseLock();

    QPointer<TQvChartBox> box_;
    // Held while the Select Swing offer stands; let go also with the form.
    TChartsLock lock_;
    std::function<void()> on_ok_, on_cancel_;
    bool offer_select_ = false;
};

// The program's form, made by MakeSwingUpdateForm (none before, or after
// its owner went).
TfrmSwingUpdate* SwingUpdateForm();
// Makes the form under `owner` when it does not exist yet; it lives as long
// as its owner.
TfrmSwingUpdate* MakeSwingUpdateForm(QWidget* owner);
// The window inside the main window that holds `w`, or none.
TQVMDIBaseForm* WindowOf(QWidget* w);
