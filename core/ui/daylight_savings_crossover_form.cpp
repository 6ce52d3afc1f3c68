// daylight_savings_crossover_form.cpp — the daylight-saving rules dialog.
#include "core/ui/daylight_savings_crossover_form.h"

#include "core/ui/number_field.h"

#include "core/folders.h"
#include "core/message_dialogs.h"
#include "core/ui/control_helpers.h"
#include "core/ui/date_field.h"
#include "core/ui/field_cell_delegate.h"
#include "core/ui/guarded_action.h"
#include "core/ui/serial_time_text.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Lets the user edit daylight-saving rules and, for each rule, the yearly moments when the clocks
// change. Two tables are held in memory: the list shows the rules, and the grid's model shows the
// crossover rows whose daylightSavings_Number equals the selected rule's Record_Number. A rule's
// name is edited through the Browse, Edit and Insert states and reaches its table on Save, while a
// grid cell is written to its table at once, so Cancel takes back a name but no dates. Both tables
// are saved when the dialog closes.
constexpr const char* kDateFormat = "yyyy-MM-dd hh:mm";

// Editors of the dates grid: a year box and date fields in the grid's format.
class TCrossoverDelegate final : public TFieldCellDelegate {
public:
    using TFieldCellDelegate::TFieldCellDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (index.column() == 0) {
            auto* box = new TIntSpinBox(parent);
            box->setFrame(false);
            box->setRange(1, 9999);
            SetNumberFieldCaption(box, "Year");
            return box;
        }
        if (index.column() == 1 || index.column() == 2) {
            auto* field = new TDateField(kDateFormat, parent);
            field->setFrame(false);
            // The column's header becomes the caption, which TDateField quotes in the message that
            // refuses a text.
            SetNumberFieldCaption(field, index.model()->headerData(index.column(), Qt::Horizontal).toString());
            return field;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // An invalid date would clear the field, so the model's edit value for an empty date is a
        // real one, 1 January.
        if (auto* field = qobject_cast<TDateField*>(editor)) field->SetDateTime(index.data(Qt::EditRole).toDateTime());
        else QStyledItemDelegate::setEditorData(editor, index);
    }

protected:
    void WriteCell(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        // DateTime() falls back to the last value read when the text is no date, so the text has
        // to be checked before this runs.
        if (auto* field = qobject_cast<TDateField*>(editor)) model->setData(index, field->DateTime(), Qt::EditRole);
        else TFieldCellDelegate::WriteCell(editor, model, index);
    }
};

}  // namespace

// The crossover rows of one rule, in table order, and a blank last line on
// which the user adds a year.
class TCrossoverModel final : public QAbstractTableModel {
public:
    // The table is borrowed, not copied: what the grid changes is the form's own crossovers_.
    explicit TCrossoverModel(TTableCopy& table, QObject* parent) : QAbstractTableModel(parent), table_(table) {}

    // Shows the rows of the rule (none for a rule without a number yet).
    void SetRule(int64_t rule) {
        // Collects table row numbers rather than values, so it has to run again after rows are
        // deleted from the table; DeleteRule gets there through FillRules and ShowCurrent.
        beginResetModel();
        rule_ = rule;
        rows_.clear();
        if (rule_ > 0 && table_.Loaded())
            for (int r = 0; r < table_.RowCount(); ++r)
                if (table_.Int(r, "daylightSavings_Number") == rule_) rows_.push_back(r);
        endResetModel();
    }
    void Refresh() { SetRule(rule_); }

    int rowCount(const QModelIndex& parent) const override {
        if (parent.isValid()) return 0;
        // A rule with 3 crossovers shows 4 lines, the last one blank; without a rule there is no
        // line at all, so no date can be added that belongs to nothing.
        return static_cast<int>(rows_.size()) + (rule_ > 0 ? 1 : 0);
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char* names[] = {"Year", "Start of Daylight Saving Time", "Start of Standard Time"};
        return section >= 0 && section < 3 ? QVariant(names[section]) : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        const bool blank = index.row() >= static_cast<int>(rows_.size());
        if (blank) {
            // The blank line looks empty but still has edit values, the current year and its 1
            // January, so that its editors open on something usable.
            if (role == Qt::DisplayRole) return {};
            const int year = QDate::currentDate().year();
            if (index.column() == 0) return year;
            return QDateTime(QDate(year, 1, 1), QTime(0, 0));
        }
        const int r = rows_[static_cast<size_t>(index.row())];
        if (index.column() == 0) {
            if (table_.IsNull(r, "Year")) return role == Qt::DisplayRole ? QVariant() : QVariant(0);
            return static_cast<int>(table_.Int(r, "Year"));
        }
        const char* column = index.column() == 1 ? "Daylight_DateTime" : "Standard_DateTime";
        if (table_.IsNull(r, column)) {
            if (role == Qt::DisplayRole) return {};
            // A date not given yet is edited from the start of the row's year.
            const int year = table_.IsNull(r, "Year") ? QDate::currentDate().year() : static_cast<int>(table_.Int(r, "Year"));
            // The limits match the default range of TDateField, which would refuse a date outside
            // them. Year 2027 opens at 2027-01-01 00:00; year 20 opens at 1 January of the current
            // year.
            return QDateTime(QDate(year >= 1800 && year <= 2200 ? year : QDate::currentDate().year(), 1, 1), QTime(0, 0));
        }
        const QDateTime when = SerialToDateTime(table_.Float(r, column));
        if (role == Qt::DisplayRole) return when.toString(kDateFormat);
        return when;
    }

    // Writes one cell straight into the table. The year and the two dates are independent columns:
    // changing the year leaves dates already given as they are.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole) return false;
        int r;
        if (index.row() >= static_cast<int>(rows_.size())) {
            // A value typed on the blank line adds a row to the rule.
            const int at = static_cast<int>(rows_.size()) + 1;
            // With 3 crossovers the blank line is row 3, yet the insertion is announced at row 4:
            // the line being edited becomes the fourth crossover in place, and the new line is the
            // blank one below it. The index passed in therefore stays right.
            beginInsertRows({}, at, at);
            r = table_.Append();
            rows_.push_back(r);
            endInsertRows();
        } else {
            r = rows_[static_cast<size_t>(index.row())];
        }
        if (index.column() == 0) table_.Set(r, "Year", static_cast<int64_t>(value.toInt()));
        else
            table_.Set(r, index.column() == 1 ? "Daylight_DateTime" : "Standard_DateTime",
                       DateTimeToSerial(value.toDateTime()));
        // A row made for no rule yet belongs to the rule shown.
        if (table_.Int(r, "daylightSavings_Number") == 0)
            table_.Set(r, "daylightSavings_Number", rule_);
        // The whole row is announced because the edit value of an empty date depends on the row's
        // year.
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 2));
        return true;
    }

private:
    TTableCopy& table_;
    // -1 when no rule is shown.
    int64_t rule_ = -1;
    // The table row behind each grid line; the blank line has no entry, so a grid row equal to the
    // size is the blank one.
    std::vector<int> rows_;
};

TDaylightSavingsCrossoverForm::TDaylightSavingsCrossoverForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Daylight Savings Crossovers");
    setObjectName("DaylightSavingsCrossoverForm");

    RuleGrid = new QListWidget(this);
    RuleGrid->setObjectName("RuleGrid");
    auto* nameLabel = new QLabel("Name", this);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName("NameEdit");
    NameEdit->setMaxLength(40);
    nameLabel->setBuddy(NameEdit);
    DatesGrid = new QTableView(this);
    DatesGrid->setObjectName("DatesGrid");
    DatesGrid->setItemDelegate(new TCrossoverDelegate(DatesGrid));
    dates_ = new TCrossoverModel(crossovers_, this);
    DatesGrid->setModel(dates_);
    DatesGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    DatesGrid->verticalHeader()->hide();

    auto button = [this](const char* text, const char* name) { return MakeDialogButton(this, text, name); };
    NewButton = button("New", "NewButton");
    SaveButton = button("Save", "SaveButton");
    CancelButton = button("&Cancel", "CancelButton");
    DeleteButton = button("Delete...", "DeleteButton");
    CloseButton = button("Close", "CloseButton");
    HelpButton = button("Help", "HelpButton");

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel("Daylight Saving Rules", this));
    left->addWidget(RuleGrid);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(NameEdit);
    left->addLayout(nameRow);
    auto* editRow = new QHBoxLayout;
    for (QPushButton* b : {NewButton, SaveButton, CancelButton, DeleteButton}) editRow->addWidget(b);
    left->addLayout(editRow);
    auto* right = new QVBoxLayout;
    right->addWidget(DatesGrid);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(HelpButton);
    closeRow->addWidget(CloseButton);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right, 2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(closeRow);
    resize(880, 380);

    connect(RuleGrid, &QListWidget::currentRowChanged, this, [this] {
        // Refilling the list moves the current row too; FillRules then shows the result once by
        // itself.
        if (!loading_) ShowCurrent();
    });
    connect(NameEdit, &QLineEdit::textChanged, this, [this] {
        // Only a change by the user starts an edit, but the buttons follow every change, since
        // Save depends on the name being non-blank.
        if (!loading_) BeginEdit();
        UpdateControls();
    });
    connect(NewButton, &QPushButton::clicked, this, [this] { NewRule(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveRule(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelRule(); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteRule(); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(HelpButton, &QPushButton::clicked, this, [] { ShowESignalSettingsHelp(); });

    // Comes last because it fills the widgets and the model created above.
    Load();
}

TDaylightSavingsCrossoverForm::~TDaylightSavingsCrossoverForm() = default;

void TDaylightSavingsCrossoverForm::Load() {
    RunGuarded([this] {
        rules_.Load(GetDbFolder(), "DayLightSavings");
        crossovers_.Load(GetDbFolder(), "Crossovers");
    });
    FillRules(rules_.RowCount() ? 0 : -1);
}

// Rebuilds the list from the table and shows the rule at select_row, or nothing for -1. Callers
// set state_ first, as the controls are updated from it at the end.
void TDaylightSavingsCrossoverForm::FillRules(int select_row) {
    loading_ = true;
    RuleGrid->clear();
    int select_item = -1;
    for (int r = 0; r < rules_.RowCount(); ++r) {
        auto* item = new QListWidgetItem(QString::fromStdString(rules_.Text(r, "Name")), RuleGrid);
        item->setData(Qt::UserRole, r);
        // One item is added for each table row in order, so the row number is also the list
        // position.
        if (r == select_row) select_item = r;
    }
    RuleGrid->setCurrentRow(select_item);
    loading_ = false;
    ShowCurrent();
}

// The table row of the selected rule, -1 when none is selected. During an insert it still gives
// the rule selected before.
int TDaylightSavingsCrossoverForm::CurrentRow() const {
    const QListWidgetItem* item = RuleGrid->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void TDaylightSavingsCrossoverForm::ShowCurrent() {
    const int r = CurrentRow();
    loading_ = true;
    NameEdit->setText(r >= 0 ? QString::fromStdString(rules_.Text(r, "Name")) : QString());
    loading_ = false;
    const int64_t number = r >= 0 ? rules_.Int(r, "Record_Number") : 0;
    // A rule without a number gets -1, which empties the grid and takes away its blank line.
    dates_->SetRule(number > 0 ? number : -1);
    UpdateControls();
}

// The first change of the name leaves Browse; later ones find the state already set. Typing with
// no rule selected starts a new rule.
void TDaylightSavingsCrossoverForm::BeginEdit() {
    if (state_ != TState::Browse) return;
    state_ = CurrentRow() >= 0 ? TState::Edit : TState::Insert;
}

// The list selection is left alone, so that Cancel can return to the rule shown before.
void TDaylightSavingsCrossoverForm::NewRule() {
    state_ = TState::Insert;
    loading_ = true;
    NameEdit->clear();
    loading_ = false;
    NameEdit->setFocus();
    UpdateControls();
}

void TDaylightSavingsCrossoverForm::SaveRule() {
    // A name of spaces alone is not saved; spaces around a name are kept as typed.
    if (state_ == TState::Browse || NameEdit->text().trimmed().isEmpty()) return;
    // The state decides, not the selection: during an insert the old rule is still selected and
    // would be overwritten.
    int r = state_ == TState::Insert ? -1 : CurrentRow();
    if (r < 0) r = rules_.Append();
    rules_.Set(r, "Name", NameEdit->text().toStdString());
    // A number is given only to a rule that has none. Renaming keeps it, because the crossover
    // rows find their rule by it.
    if (rules_.Int(r, "Record_Number") == 0) rules_.Set(r, "Record_Number", rules_.NextKey("Record_Number"));
    // Has to precede FillRules, which would otherwise leave the list disabled.
    state_ = TState::Browse;
    FillRules(r);
}

void TDaylightSavingsCrossoverForm::CancelRule() {
    state_ = TState::Browse;
    // Puts the stored name back from the table.
    ShowCurrent();
}

void TDaylightSavingsCrossoverForm::DeleteRule() {
    const int r = CurrentRow();
    if (state_ != TState::Browse || r < 0) return;
    if (!ConfirmDelete("\"" + rules_.Text(r, "Name") + "\" AND all its times")) return;
    // Read before the rule's row is deleted, while r still refers to it.
    const int64_t number = rules_.Int(r, "Record_Number");
    if (number > 0) crossovers_.DeleteWhere("daylightSavings_Number", number);
    rules_.Delete(r);
    // Selects the rule that moved into the gap, or the new last one: deleting row 2 of 3 gives
    // min(2, 1) = 1, and deleting the only rule gives min(0, -1) = -1, no selection.
    FillRules(std::min(r, rules_.RowCount() - 1));
}

void TDaylightSavingsCrossoverForm::UpdateControls() {
    const bool browsing = state_ == TState::Browse;
    // The list is locked during an edit because SaveRule writes the name to whichever rule is
    // selected.
    RuleGrid->setEnabled(browsing);
    NewButton->setEnabled(browsing);
    SaveButton->setEnabled(!browsing && !NameEdit->text().trimmed().isEmpty());
    CancelButton->setEnabled(!browsing);
    DeleteButton->setEnabled(browsing && CurrentRow() >= 0);
    CloseButton->setEnabled(browsing);
    // During an insert the model still holds the previous rule, and a date typed then would be
    // added to that one.
    DatesGrid->setVisible(state_ != TState::Insert);
}

// QDialog brings accept and reject both here, so Escape saves the tables just as Close does.
void TDaylightSavingsCrossoverForm::done(int result) {
    // Escape works even while Close is disabled; a name not yet saved is dropped.
    if (state_ != TState::Browse) CancelRule();
    // A table that could not be read is never written over; after a failed
    // write the user has been told, and a second close lets the dialog go.
    const bool written = RunGuarded([this] {
        if (rules_.Loaded()) rules_.Save();
        if (crossovers_.Loaded()) crossovers_.Save();
    });
    if (!written && !write_failed_) {
        write_failed_ = true;
        return;
    }
    QDialog::done(result);
}
