// matrix_cycles_forms.cpp — see matrix_cycles_forms.h.
#include "tools/ui/matrix_cycles_forms.h"

#include "core/folders.h"
#include "core/message_dialogs.h"
#include "core/ui/control_helpers.h"
#include "core/ui/field_cell_delegate.h"
#include "core/ui/help.h"
#include "core/ui/number_field.h"
#include "tools/matrix_cycle_editor.h"
#include "tools/matrix_cycles.h"
#include "core/ui/color_combo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdint>
#include <filesystem>

namespace {

// Both windows in this file pass this one number to ShowHelp, so a change here moves the Help
// button of the chart's form and of the editor together.
constexpr int kMatrixCyclesHelp = 10006;

// Keeps the order of the names. fromStdString reads the bytes as UTF-8, and the forms hand a
// picked name back with toStdString, so a name goes to the list and back unchanged.
QStringList MatrixNames(const std::vector<std::string>& names) {
    QStringList list;
    for (const std::string& n : names) list << QString::fromStdString(n);
    return list;
}

// The parent owns the combo, so the forms keep plain pointers to it and delete nothing.
TColorCombo* MatrixColorCombo(QWidget* parent, const QString& name) {
    auto* combo = new TColorCombo(parent);
    combo->setObjectName(name);
    return combo;
}

// The cells of the cycle grid: a day offset is typed through the one number
// field, named by its row and column as the grid shows them; a text that is
// no whole number is told and stays in the cell's editor, the cell keeping
// what it held. A blank cell is kept blank: it ends the points of its column.
class TMatrixCellDelegate final : public TFieldCellDelegate {
public:
    using TFieldCellDelegate::TFieldCellDelegate;
    // The field takes the whole range of a 32-bit integer, negative offsets included. Model rows
    // and columns count from 0 and the headers from 1, so the cell at row 0, column 1 is captioned
    // "Point 1 of MC-2", the same words the grid shows.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        auto* field = new TNumberField(parent, {double(INT32_MIN), double(INT32_MAX), 0, std::nullopt, std::nullopt});
        field->setFrame(false);
        SetNumberFieldCaption(field, QString("Point %1 of MC-%2").arg(index.row() + 1).arg(index.column() + 1));
        return field;
    }

protected:
    // An empty result means the text may be stored. Blank text, spaces included, is let through
    // before the base class is asked, since a blank cell is a legal value here; other text goes to
    // the base check.
    QString CellProblem(QWidget* editor) const override {
        auto* field = qobject_cast<TNumberField*>(editor);
        if (field && field->text().trimmed().isEmpty()) return {};
        return TFieldCellDelegate::CellProblem(editor);
    }
    // Blank is tested before Number() is read, so that an emptied cell is stored as an empty text
    // and not as some number, which would count as a point. An editor that is no TNumberField
    // writes nothing and the cell keeps its value.
    void WriteCell(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* field = qobject_cast<TNumberField*>(editor);
        if (!field) return;
        if (field->text().trimmed().isEmpty()) model->setData(index, QString());
        else model->setData(index, FieldNumberText(field->Number(), 0));
    }
};

}  // namespace

// ---- "Matrix Cycles" ----

TMatrixCyclesForm::TMatrixCyclesForm(QWidget* parent) : QDialog(parent) {
    setObjectName("MatrixCyclesForm");
    setWindowTitle("Matrix Cycles");
    // The window stays open beside the chart while the user works on, so SetManager can be called
    // again on a form that is already showing.
    setModal(false);
    IntradayWarningLabel = new QLabel("Matrix Cycles - Not Available For Intraday charts", this);
    IntradayWarningLabel->setObjectName("IntradayWarningLabel");
    IntradayWarningLabel->hide();
    // The template, the cycles and the file row sit in this one widget, so SetManager can swap
    // them for the warning label with a single call. Apply is outside it and has to be hidden
    // separately; Close and Help stay usable in both states.
    controls_ = new QWidget(this);
    controls_->setObjectName("MatrixCycleControls");

    auto* group1 = new QGroupBox("Template", controls_);
    group1->setObjectName("GroupBox1");
    template_selected_ = new QCheckBox("Show", group1);
    template_selected_->setObjectName("TemplateSelectedCheckBox");
    auto* g1 = new QGridLayout(group1);
    g1->addWidget(template_selected_, 0, 0);
    for (int i = 0; i < 4; ++i) {
        template_colors_[i] = MatrixColorCombo(group1, QString("TemplateColor%1ComboBox").arg(i + 1));
        g1->addWidget(template_colors_[i], 1 + i, 0);
    }
    templates_ = new QListWidget(group1);
    templates_->setObjectName("TemplatesListBox");
    // The list spans five grid rows: the Show box in row 0 and the four colour combos in rows 1 to
    // 4.
    g1->addWidget(templates_, 0, 1, 5, 1);

    // These three arrays run in step with selected_ and colors_: index 0 is MC 1, the manager's
    // ShortTerm, and index 3 is MC 4, its Cycle4. LoadControls and Apply rely on the same order,
    // so a reordering must be made in all of them.
    const char* group_captions[] = {"MC 1", "MC 2", "MC 3", "MC 4"};
    const char* check_names[] = {"ShortTermSelectedCheckBox", "MidTermSelectedCheckBox", "LongTermSelectedCheckBox",
                                 "Cycle4SelectedCheckBox"};
    const char* color_names[] = {"ShortTermColorComboBox", "MidTermColorComboBox", "LongTermColorComboBox",
                                 "Cycle4ColorComboBox"};
    auto* cycles = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* group = new QGroupBox(group_captions[i], controls_);
        // The template group already has the name GroupBox1, so the cycle groups run from
        // GroupBox2 (i = 0) to GroupBox5 (i = 3).
        group->setObjectName(QString("GroupBox%1").arg(i + 2));
        selected_[i] = new QCheckBox("Show", group);
        selected_[i]->setObjectName(check_names[i]);
        colors_[i] = MatrixColorCombo(group, color_names[i]);
        auto* v = new QVBoxLayout(group);
        v->addWidget(selected_[i]);
        v->addWidget(colors_[i]);
        cycles->addWidget(group);
    }
    auto* file_label = new QLabel("File", controls_);
    file_label->setObjectName("Label1");
    folders_ = new QComboBox(controls_);
    folders_->setObjectName("FoldersComboBox");
    QPushButton* all = MakeDialogButton(controls_, "&All", "CheckAllButton");
    QPushButton* none = MakeDialogButton(controls_, "&None", "CheckNoneButton");
    QPushButton* clear = MakeDialogButton(controls_, "Clear All Inversions", "ClearAllInversionsButton");
    auto* file_row = new QHBoxLayout;
    file_row->addWidget(file_label);
    file_row->addWidget(folders_, 1);
    file_row->addWidget(all);
    file_row->addWidget(none);
    file_row->addWidget(clear);
    auto* c = new QVBoxLayout(controls_);
    c->setContentsMargins(0, 0, 0, 0);
    c->addWidget(group1);
    c->addLayout(cycles);
    c->addLayout(file_row);

    apply_ = MakeDialogButton(this, "Apply", "cmdOK");
    QPushButton* close = MakeDialogButton(this, "Close", "cmdCancel");
    QPushButton* help = MakeDialogButton(this, "Help", "cmdHelp");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply_);
    buttons->addWidget(close);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(IntradayWarningLabel);
    layout->addWidget(controls_);
    layout->addLayout(buttons);

    // A box that changes fires toggled, so UpdateApply follows without a call here. "All" can
    // therefore dim Apply when no template or market is picked, while "None" leaves it enabled as
    // long as there is a manager. The manager itself learns of the ticks only from Apply.
    auto tick_all = [this](bool on) {
        template_selected_->setChecked(on);
        for (QCheckBox* box : selected_) box->setChecked(on);
    };
    connect(all, &QPushButton::clicked, this, [tick_all] { tick_all(true); });
    connect(none, &QPushButton::clicked, this, [tick_all] { tick_all(false); });
    // Unlike the ticks and colours, this acts on the manager at once, without Apply. The test is
    // needed because the form can stand without a manager, and the repaint callback may be empty
    // too.
    connect(clear, &QPushButton::clicked, this, [this] {
        if (!manager_) return;
        manager_->ResetInversions();
        if (repaint_) repaint_();
    });
    connect(apply_, &QPushButton::clicked, this, &TMatrixCyclesForm::Apply);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(kMatrixCyclesHelp); });
    for (QCheckBox* box : selected_) connect(box, &QCheckBox::toggled, this, &TMatrixCyclesForm::UpdateApply);
    connect(template_selected_, &QCheckBox::toggled, this, &TMatrixCyclesForm::UpdateApply);
    connect(templates_, &QListWidget::currentRowChanged, this, &TMatrixCyclesForm::UpdateApply);
    connect(folders_, &QComboBox::currentTextChanged, this, &TMatrixCyclesForm::UpdateApply);
}

// Points the form at a chart's cycles, or at none. The manager is kept as a bare pointer and is
// not owned: it must outlive its use here, or be replaced by another call, with null if there is
// no other. The repaint callback is replaced along with it, so that Apply never repaints the chart
// of an earlier manager.
void TMatrixCyclesForm::SetManager(TMatrixCycleManager* manager, char interval, std::function<void()> repaint) {
    manager_ = manager;
    repaint_ = std::move(repaint);
    const bool usable = manager && (interval == 'D' || interval == 'M' || interval == 'W');
    if (usable) {
        LoadControls();
        FillLists();
    } else if (manager) {
        const char* kind = interval == 'I' ? "Intraday" : interval == 'Q' ? "Quarterly" : "Selected";
        IntradayWarningLabel->setText(QString("Matrix Cycles - Not available for %1 charts").arg(kind));
    } else {
        IntradayWarningLabel->setText("Matrix Cycles - Not available");
    }
    controls_->setVisible(usable);
    apply_->setVisible(usable);
    IntradayWarningLabel->setVisible(!usable);
    // Needed on every path: with a null manager nothing was loaded, so no signal has brought Apply
    // up to date.
    UpdateApply();
    // The form comes up even when it has only the warning to show. A show from here also passes
    // through showEvent, which fills the lists once more; a form already visible is not shown
    // again.
    if (!isVisible()) show();
}

// A show made by the program rereads the names, so markets saved or deleted in the editor since
// then appear. Only the lists are refreshed; the ticks and colours stay as the user left them.
// Nothing is filled while the controls are hidden behind the warning.
void TMatrixCyclesForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;  // back from minimized: as it was
    if (manager_ && controls_->isVisibleTo(this)) FillLists();
}

// Copies the manager's state into the ticks and colours only; the lists are FillLists' part, and
// it has to follow for Apply to be judged on the right picks.
void TMatrixCyclesForm::LoadControls() {
    if (!manager_) return;
    template_selected_->setChecked(manager_->Template->Selected != 0);
    // The template's Colors count from 1 and the combos from 0, so combo 0 shows Colors[1] and
    // combo 3 shows Colors[4].
    for (int i = 0; i < 4; ++i) template_colors_[i]->SetSelectedColor(manager_->Template->Colors[i + 1]);
    const TMatrixCycle* cycles[] = {manager_->ShortTerm, manager_->MidTerm, manager_->LongTerm, manager_->Cycle4};
    for (int i = 0; i < 4; ++i) {
        selected_[i]->setChecked(cycles[i]->Selected != 0);
        colors_[i]->SetSelectedColor(cycles[i]->Color);
    }
}

// Rebuilds both lists and goes back to the market and template the manager holds, so a pick not
// yet applied is dropped. Clearing and adding can fire UpdateApply while the lists are half
// filled; the call at the end settles the button on the final state.
void TMatrixCyclesForm::FillLists() {
    if (!manager_) return;
    folders_->clear();
    folders_->addItems(MatrixNames(ListMatrixMarkets()));
    // A combo box picks its first item by itself when items are added to an empty one. findText
    // gives -1 for a market that is not listed, and that index clears the pick, so the user is not
    // shown a market the manager does not use.
    folders_->setCurrentIndex(folders_->findText(QString::fromStdString(manager_->DataPath)));
    templates_->clear();
    templates_->addItems(MatrixNames(ListMatrixTemplates()));
    const auto found = templates_->findItems(QString::fromStdString(manager_->TemplateName), Qt::MatchExactly);
    templates_->setCurrentItem(found.isEmpty() ? nullptr : found.front());
    UpdateApply();
}

// Apply needs a pick only for what is ticked: a template for the template's Show, a market for any
// of MC 1 to MC 4. With MC 2 ticked and no market it is dimmed; with nothing ticked it is enabled,
// so that everything can be switched off.
void TMatrixCyclesForm::UpdateApply() {
    const bool template_ok = !template_selected_->isChecked() || templates_->currentItem() != nullptr;
    bool market_ticked = false;
    for (QCheckBox* box : selected_) market_ticked = market_ticked || box->isChecked();
    const bool market_ok = !market_ticked || !folders_->currentText().isEmpty();
    apply_->setEnabled(manager_ && template_ok && market_ok);
}

// Hands the manager the ticks and colours, then the two names, and repaints last, so the chart is
// drawn once with everything in place. The test on the button keeps UpdateApply's rule even if
// this is called by another way than a click.
void TMatrixCyclesForm::Apply() {
    if (!manager_ || !apply_->isEnabled()) return;
    manager_->SetTemplateCycle(template_selected_->isChecked(), template_colors_[0]->SelectedColor(),
                               template_colors_[1]->SelectedColor(), template_colors_[2]->SelectedColor(),
                               template_colors_[3]->SelectedColor());
    manager_->SetShortTerm(selected_[0]->isChecked(), colors_[0]->SelectedColor());
    manager_->SetMidTerm(selected_[1]->isChecked(), colors_[1]->SelectedColor());
    manager_->SetLongTerm(selected_[2]->isChecked(), colors_[2]->SelectedColor());
    manager_->SetCycle4(selected_[3]->isChecked(), colors_[3]->SelectedColor());
    // Without a current template an empty name is passed. By UpdateApply's rule that happens only
    // while the template's Show is off, and likewise an empty market only while no cycle is
    // ticked.
    const QListWidgetItem* chosen = templates_->currentItem();
    manager_->LoadFiles(chosen ? chosen->text().toStdString() : std::string(), folders_->currentText().toStdString());
    if (repaint_) repaint_();
}

// ---- "Edit Matrix Cycles" ----

TEditMatrixCyclesForm::TEditMatrixCyclesForm(QWidget* parent) : QDialog(parent) {
    setObjectName("EditMatrixCyclesForm");
    setWindowTitle("Edit Matrix Cycles");
    auto* market_label = new QLabel("Market", this);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName("NameEdit");
    QPushButton* choose = MakeDialogButton(this, "Choose Market...", "OpenFileButton");
    auto* top = new QHBoxLayout;
    top->addWidget(market_label);
    top->addWidget(NameEdit, 1);
    top->addWidget(choose);

    mcGrid = new QTableWidget(kMatrixEditorRows, 4, this);
    mcGrid->setObjectName("mcGrid");
    QStringList columns, rows;
    for (int c = 1; c <= 4; ++c) columns << QString("MC-%1").arg(c);
    for (int r = 1; r <= kMatrixEditorRows; ++r) rows << QString("Point %1").arg(r);
    mcGrid->setHorizontalHeaderLabels(columns);
    mcGrid->setVerticalHeaderLabels(rows);
    // A view does not take ownership of its delegate; the grid as parent is what frees it.
    mcGrid->setItemDelegate(new TMatrixCellDelegate(mcGrid));
    // Each cell gets an item now, because QTableWidget::item gives null for a cell never filled,
    // and Clear, LoadMarket and SaveCycle use the result untested. Cells may be blanked later but
    // their items must not be taken out.
    for (int r = 0; r < kMatrixEditorRows; ++r)
        for (int c = 0; c < 4; ++c) mcGrid->setItem(r, c, new QTableWidgetItem);
    // The four cycles side by side without scrolling sideways.
    int grid_width = 2 * mcGrid->frameWidth() + mcGrid->verticalHeader()->sizeHint().width() +
                     mcGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, mcGrid);
    for (int c = 0; c < 4; ++c) grid_width += mcGrid->columnWidth(c);
    mcGrid->setMinimumWidth(grid_width);

    auto* save_row = new QHBoxLayout;
    auto* clear_row = new QHBoxLayout;
    for (int n = 1; n <= 4; ++n) {
        // The save buttons are indexed by cycle number, 1 to 4, while grid columns count from 0,
        // hence n - 1 wherever a cell is reached. The UTF-8 texts are temporaries and last only
        // until the call returns.
        save_[n] = MakeDialogButton(this, QString("Save %1").arg(n).toUtf8().constData(),
                                    QString("SaveCycle%1Button").arg(n).toUtf8().constData());
        QPushButton* clear =
            MakeDialogButton(this, "Clear", QString("ClearCycle%1Button").arg(n).toUtf8().constData());
        save_row->addWidget(save_[n]);
        clear_row->addWidget(clear);
        connect(save_[n], &QPushButton::clicked, this, [this, n] { SaveCycle(n); });
        connect(clear, &QPushButton::clicked, this, [this, n] {
            for (int r = 0; r < kMatrixEditorRows; ++r) mcGrid->item(r, n - 1)->setText(QString());
        });
    }
    QPushButton* ok = MakeDialogButton(this, "Ok", "OkButton");
    QPushButton* help = MakeDialogButton(this, "Help", "HelpButton");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(mcGrid);
    layout->addLayout(save_row);
    layout->addLayout(clear_row);
    layout->addLayout(bottom);

    // The market chooser over the window's top left.
    SelectFolderPanel = new QFrame(this);
    SelectFolderPanel->setObjectName("SelectFolderPanel");
    SelectFolderPanel->setFrameShape(QFrame::Panel);
    SelectFolderPanel->setAutoFillBackground(true);
    MarketFoldersListBox = new QListWidget(SelectFolderPanel);
    MarketFoldersListBox->setObjectName("MarketFoldersListBox");
    select_ = MakeDialogButton(SelectFolderPanel, "Select", "SelectButton");
    QPushButton* cancel = MakeDialogButton(SelectFolderPanel, "Cancel", "CancelSelectButton");
    delete_ = MakeDialogButton(SelectFolderPanel, "Delete...", "DeleteMarketButton");
    auto* panel = new QVBoxLayout(SelectFolderPanel);
    panel->addWidget(MarketFoldersListBox);
    auto* panel_buttons = new QHBoxLayout;
    panel_buttons->addWidget(select_);
    panel_buttons->addWidget(cancel);
    panel_buttons->addWidget(delete_);
    panel->addLayout(panel_buttons);
    SelectFolderPanel->resize(260, 260);
    SelectFolderPanel->hide();

    connect(choose, &QPushButton::clicked, this, &TEditMatrixCyclesForm::ChooseMarket);
    connect(select_, &QPushButton::clicked, this, [this] {
        const QListWidgetItem* item = MarketFoldersListBox->currentItem();
        if (!item) return;
        SelectFolderPanel->hide();
        if (!item->text().isEmpty()) LoadMarket(item->text());
    });
    connect(cancel, &QPushButton::clicked, SelectFolderPanel, &QWidget::hide);
    connect(delete_, &QPushButton::clicked, this, [this] {
        const QListWidgetItem* item = MarketFoldersListBox->currentItem();
        if (!item) return;
        // Only a folder inside the markets folder: the name is a plain one.
        const std::string folder = MatrixMarketFolder(item->text().toStdString());
        if (!folder.empty()) ShellDeleteFolder(folder);
        // The list is read again whether or not a folder went, so it shows what is really there.
        // The name and the grid are left alone: a deleted market that is still loaded can be saved
        // again.
        FillMarkets();
    });
    connect(MarketFoldersListBox, &QListWidget::currentRowChanged, this, &TEditMatrixCyclesForm::UpdateButtons);
    connect(NameEdit, &QLineEdit::textChanged, this, &TEditMatrixCyclesForm::UpdateButtons);
    connect(mcGrid, &QTableWidget::cellChanged, this, &TEditMatrixCyclesForm::UpdateButtons);
    // Ok closes the dialog and writes nothing; a column reaches the disk only through its own Save
    // button.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(kMatrixCyclesHelp); });
    // The connections come after all the widgets, and this call last, because UpdateButtons reads
    // the list, the name, the grid and the panel's buttons together.
    UpdateButtons();
}

// Rereads the markets at each opening, so one just saved under a new name is listed. raise() puts
// the panel above its sibling widgets, which would otherwise be free to cover it.
void TEditMatrixCyclesForm::ChooseMarket() {
    FillMarkets();
    SelectFolderPanel->move(0, 0);
    SelectFolderPanel->show();
    SelectFolderPanel->raise();
}

void TEditMatrixCyclesForm::FillMarkets() {
    MarketFoldersListBox->clear();
    MarketFoldersListBox->addItems(MatrixNames(ListMatrixMarkets()));
    UpdateButtons();
}

void TEditMatrixCyclesForm::UpdateButtons() {
    const bool chosen = MarketFoldersListBox->currentItem() != nullptr;
    select_->setEnabled(chosen);
    delete_->setEnabled(chosen);
    const bool named = !NameEdit->text().trimmed().isEmpty();
    for (int n = 1; n <= 4; ++n) {
        const QTableWidgetItem* first = mcGrid->item(0, n - 1);
        // A column's points end at its first blank cell, so without a whole number in Point 1
        // there is nothing to save. With a name typed and "12" only in Point 1 of MC-2, Save 2 is
        // enabled and the other three are dimmed.
        save_[n]->setEnabled(named && first && ParseMatrixWholeNumber(first->text().toStdString()).has_value());
    }
}

// Replaces all four columns and the name, with no question about unsaved cells. Column entries
// count from 1 and grid rows from 0: entry 3 of cycle 2 goes to row 2, column 1.
void TEditMatrixCyclesForm::LoadMarket(const QString& name) {
    // Without this each cell set would fire cellChanged and run UpdateButtons. The explicit call
    // at the end makes up for it, and is needed even though NameEdit is set, since textChanged
    // stays silent when the name is the same as before.
    const QSignalBlocker block(mcGrid);
    for (int n = 1; n <= 4; ++n) {
        const TMatrixColumn column = LoadMatrixColumn(name.toStdString(), n);
        for (int r = 1; r <= kMatrixEditorRows; ++r)
            mcGrid->item(r - 1, n - 1)->setText(QString::fromStdString(column[r]));
    }
    NameEdit->setText(name);
    UpdateButtons();
}

// Nothing is written until the name has passed, a replacement has been agreed to and the point
// count confirmed; No at either question leaves the file and the grid as they are. The range test
// guards the tables indexed by n, which are used from 1 to 4.
void TEditMatrixCyclesForm::SaveCycle(int n) {
    const std::string name = NameEdit->text().trimmed().toStdString();
    if (name.empty() || n < 1 || n > 4) return;
    // A typed name must stay inside the markets folder: the user is told why
    // over the editor and goes on in the name's field.
    if (const std::string problem = MatrixMarketNameProblem(name); !problem.empty()) {
        ShowMessageBox(problem);
        NameEdit->setFocus(Qt::OtherFocusReason);
        NameEdit->selectAll();
        return;
    }
    const std::string path = MatrixCycleFilePath(name, n);
    // Remembered from before the write, because the failure message below mentions the earlier
    // file only if there was one.
    const bool existed = std::filesystem::exists(path);
    if (existed) {
        const std::string question = "Cylcle " + std::to_string(n) + " exists in market \"" + name +
                                     "\".\nDo you want to replace it? \n\nIf not, click No to cancel and enter a "
                                     "new Market name.";
        if (ShowMessageDialog(question, TMsgDlgType::mtConfirmation, kBtnYes | kBtnNo) != kMrYes) return;
    }
    TMatrixColumn column;
    for (int r = 1; r <= kMatrixEditorRows; ++r) column[r] = mcGrid->item(r - 1, n - 1)->text().toStdString();
    // The lines are built before the second question because their number is the count the user is
    // asked about, and the same lines are then written, so what was confirmed is what is saved.
    const std::vector<std::string> lines = MatrixColumnLines(column, kMatrixBandWidths[n]);
    // Where the points stop and why, when a cell that is no blank after the
    // last point ends them, before the count the user is asked about.
    const std::string end = MatrixColumnEnd(column, n);
    // Three lines and no end note give "3 valid points found. Do you want to save?"; with a note,
    // it stands on a line of its own above that.
    const std::string count =
        (end.empty() ? "" : end + "\n") + std::to_string(lines.size()) + " valid points found. Do you want to save?";
    if (ShowMessageDialog(count, TMsgDlgType::mtConfirmation, kBtnYes | kBtnNo) != kMrYes) return;
    std::string why;
    if (!SaveMatrixColumn(name, n, lines, &why))
        ShowMessageBox("Cannot write " + path + ": " + why + "." + (existed ? " The file as it was is kept." : ""));
}
