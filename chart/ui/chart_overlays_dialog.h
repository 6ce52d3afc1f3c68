// chart_overlays_dialog.h — "Overlays": the modal dialog that edits a chart
// pane's overlays, one row per overlay (visible, bar type, price and time
// shifts, reset, remove), and adds overlays through the open-chart dialog.
// A row's removal is posted to the chart window and carried out from the
// event loop, so the row that asked is never freed under its own click.
// A stored overlay whose chart did not open has a row too, which names it
// and offers its removal only: nothing else can be done without its chart.
#pragma once
#include <QDialog>
#include <QFrame>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QLabel;
class TChartOverlay;
class TChartOverlayList;
struct TKeptOverlay;

// The bar types in the order of the row's drop-down list.
inline constexpr int kOverlayBarTypeOrder[5] = {2, 0, 1, 3, 4};

class TChartOverlayEdit : public QFrame {
    Q_OBJECT
public:
    TChartOverlayEdit(TChartOverlay& overlay, std::function<void()> on_change,
                      std::function<void(TChartOverlay*)> on_remove, QWidget* parent = nullptr);
    TChartOverlay& Overlay() const { return overlay_; }

private:
    void Changed();
    void UpdateControls();

    TChartOverlay& overlay_;
    std::function<void()> on_change_;
    QCheckBox* chkVisible = nullptr;
    QComboBox* cbBarType = nullptr;
    QToolButton* btnUp = nullptr;
    QToolButton* btnDown = nullptr;
    QToolButton* btnLeft = nullptr;
    QToolButton* btnRight = nullptr;
    QToolButton* btnReset = nullptr;
    QPushButton* btnRemove = nullptr;
};

// The row of a kept overlay: its chart's name, why it did not open (the
// tip), and "Remove".
class TKeptOverlayEdit : public QFrame {
    Q_OBJECT
public:
    TKeptOverlayEdit(const TKeptOverlay& kept, std::function<void(const TKeptOverlay*)> on_remove,
                     QWidget* parent = nullptr);

private:
    QLabel* lblChart = nullptr;
    QPushButton* btnRemove = nullptr;
};

class TEditChartOverlays : public QDialog {
    Q_OBJECT
public:
    // `remove_target` receives the posted removals (the chart window); the
    // dialog itself when none is given. `on_change` runs after every change.
    TEditChartOverlays(TChartOverlayList& list, std::function<void()> on_change, QObject* remove_target,
                       QWidget* parent = nullptr);
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // The dialog's right edge stays at screen position `x` however wide its
    // rows make it: it grows to the left.
    void KeepRightEdgeAt(int x);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void BuildRows();
    void OpenChartClick();
    // Posts the removal `remove` makes of the list.
    void PostRemove(std::function<void(TChartOverlayList&)> remove);

    TChartOverlayList& list_;
    std::function<void()> on_change_;
    QObject* remove_target_;
    QWidget* EditListPanel = nullptr;
    QVBoxLayout* rows_layout_ = nullptr;
    QWidget* BottomPanel = nullptr;
    QPushButton* xcmdNew = nullptr;
    QPushButton* cmdHelp = nullptr;
    std::vector<QFrame*> rows_;
    std::optional<int> right_edge_;
};
