// matrix_cycles_forms.h — the two dialogs of the matrix cycles: "Matrix
// Cycles" (modeless, bound to one pane's manager: which market folder and
// template, which cycles are shown in which colours) and "Edit Matrix
// Cycles" (modal: a market's four cycle files as a grid of day offsets).
#pragma once
#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QWidget;
class TColorCombo;
class TMatrixCycleManager;

class TMatrixCyclesForm : public QDialog {
    Q_OBJECT
public:
    explicit TMatrixCyclesForm(QWidget* parent = nullptr);
    // Binds the form to a manager (none: not available) for a chart of the
    // interval code; the controls show for 'D', 'W' and 'M' only. `repaint`
    // repaints the pane after Apply. Shows the form when it is hidden.
    void SetManager(TMatrixCycleManager* manager, char interval, std::function<void()> repaint = {});
    TMatrixCycleManager* Manager() const { return manager_; }
    // "Apply": the settings into the manager, its files read, the pane repainted.
    void Apply();

    QLabel* IntradayWarningLabel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadControls();
    void FillLists();
    void UpdateApply();
    TMatrixCycleManager* manager_ = nullptr;
    std::function<void()> repaint_;
    QWidget* controls_ = nullptr;
    QCheckBox* template_selected_ = nullptr;
    std::array<TColorCombo*, 4> template_colors_{};
    QListWidget* templates_ = nullptr;
    // Short, mid, long term and cycle 4.
    std::array<QCheckBox*, 4> selected_{};
    std::array<TColorCombo*, 4> colors_{};
    QComboBox* folders_ = nullptr;
    QPushButton* apply_ = nullptr;
};

class TEditMatrixCyclesForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditMatrixCyclesForm(QWidget* parent = nullptr);
    // Column n's file of the market into the grid; the name into NameEdit.
    void LoadMarket(const QString& name);
    // Column n (1 to 4) written after the user's confirmations.
    void SaveCycle(int n);

    QLineEdit* NameEdit = nullptr;
    QTableWidget* mcGrid = nullptr;
    QFrame* SelectFolderPanel = nullptr;
    QListWidget* MarketFoldersListBox = nullptr;

private:
    void ChooseMarket();
    void FillMarkets();
    void UpdateButtons();
    std::array<QPushButton*, 5> save_{};
    QPushButton* select_ = nullptr;
    QPushButton* delete_ = nullptr;
};
